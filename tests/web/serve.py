#!/usr/bin/env python3
"""Serves a built web page on localhost, as a plain static host would: the files of one
folder, with their types (wasm as application/wasm, so the browser compiles it as it arrives)
and gzip to a browser that takes it. Prints the address it serves on.

    serve.py FOLDER [--port N]     (port 0, the default here, picks a free one)
"""
import argparse
import gzip
import http.server
import os
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
}


def make_handler(root):
    cache = {}
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, fmt, *args):
            pass

        def do_GET(self):
            self.respond(body=True)

        def do_HEAD(self):
            self.respond(body=False)

        def respond(self, body):
            name = self.path.split("?", 1)[0].split("#", 1)[0]
            if name.endswith("/"):
                name += "index.html"
            # Only plain names of files in the folder: nothing above it, nothing hidden.
            parts = [p for p in name.split("/") if p]
            if not parts or any(p in (".", "..") or p.startswith(".") for p in parts):
                self.send_error(404)
                return
            path = os.path.realpath(os.path.join(root, *parts))
            if not path.startswith(root + os.sep) or not os.path.isfile(path):
                self.send_error(404)
                return
            with open(path, "rb") as f:
                data = f.read()
            gz = "gzip" in self.headers.get("Accept-Encoding", "")
            if gz:
                key = (path, os.path.getmtime(path))
                with lock:
                    if key not in cache:
                        cache[key] = gzip.compress(data, 9)
                    data = cache[key]
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Cache-Control", "no-cache")
            if gz:
                self.send_header("Content-Encoding", "gzip")
            self.end_headers()
            if body:
                self.wfile.write(data)

    return Handler


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=0)
    a = parser.parse_args()
    root = os.path.realpath(a.folder)
    if not os.path.isfile(os.path.join(root, "index.html")):
        print(f"serve: {a.folder} has no index.html (build it with scripts/web.sh --build-only)", file=sys.stderr)
        return 1
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), make_handler(root))
    print(f"serving {a.folder} at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
