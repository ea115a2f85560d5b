#!/usr/bin/python3
"""The game as a web page, played in headless Chromium at a phone's size by touch.

    web_test.py BUILD_WEB OUT        (BUILD_WEB holds web/index.html; OUT gets the screenshots)

Serves the page from localhost, loads it at 390 x 844 with touch, skips the how-to-play and
taps PLAY by touch events, plays with taps and swipes until the game is over, and checks the
screenshots' pixels. WATCH BEST on the game-over page plays the kept game back in the page
under the REPLAY mark, with the same log lines, to its end and a fresh game's menu. Then
reloads the page and finds the best score stored in IndexedDB, on the menu and in the stored
settings; plays a second game, and a tap ends its replay. Prints the page's figures: transferred size (gzip), time
to the first frame, frame times during play. Exit status 0 when every check holds.
"""
import gzip
import json
import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402

WIDTH, HEIGHT = 390, 844
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAILED: ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def green(c):
    return c[1] > c[0] + 50 and c[1] > c[2]


def yellow(c):
    return c[0] > 200 and c[1] > 180 and c[2] < 140


def rect(b, path):
    """The UI object's rectangle in page pixels (x, y, w, h) from the top left, or None."""
    text = b.eval(f"Module.ccall('rs_web_rect', 'string', ['string'], [{json.dumps(path)}])")
    return tuple(float(v) for v in text.split()) if text else None


def centre(r):
    return r[0] + r[2] / 2, r[1] + r[3] / 2


def wait_for_log(b, text, timeout, since=0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        b.eval("0")  # takes the console lines that came meanwhile
        if any(line == text for line in b.console[since:]):
            return True
        time.sleep(0.1)
    return False


def swipe_down(b, x, y0, y1):
    b.touch("touchStart", x, y0)
    steps = 4
    for i in range(1, steps + 1):
        b.call("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": x, "y": y0 + (y1 - y0) * i / steps, "id": 1}])
    b.touch("touchEnd", x, y1)


def frames(b):
    return b.eval("Module.rsFrames || 0")


def after_frames(b, n, timeout=30):
    """Waits until the game has run n more frames."""
    start = frames(b)
    b.wait_for(f"(Module.rsFrames || 0) >= {start + n}", timeout)


def red(c):
    return c[0] > 200 and c[1] < 140 and c[2] < 140


SCORE_LINE = re.compile(r"score (\d+) best (\d+) frames (\d+)$")


def game_lines(lines):
    """The game's own log lines: what the app and the page say about themselves are not."""
    return [line for line in lines if not line.startswith("runestack: ") and not SCORE_LINE.match(line)]


def upto_gameover(lines):
    return lines[:lines.index("GAMEOVER") + 1] if "GAMEOVER" in lines else lines


def play_to_gameover(b, shot=None):
    """Plays by touch until the game is over (true) or 120 blocks have dropped (false). A few
    columns at the left, in turn: four taps at the left edge take the block to the first
    column, taps right of it from there to the next ones, and a swipe down drops it."""
    left = 8
    board_y = HEIGHT * 0.55
    start = len(b.console)
    for drop in range(120):
        for _ in range(4):
            b.tap(left, board_y)
            after_frames(b, 3)
        for _ in range(drop % 3):
            b.tap(WIDTH * 0.5, board_y)
            after_frames(b, 3)
        swipe_down(b, WIDTH / 2, HEIGHT * 0.35, HEIGHT * 0.75)
        after_frames(b, 30)
        if drop == 4 and shot:
            b.screenshot(shot)
        b.eval("0")
        if "GAMEOVER" in b.console[start:]:
            return True
    return False


def wait_for_replay_mark(b, start):
    mark = None
    deadline = time.time() + 60
    while time.time() < deadline and mark is None:
        after_frames(b, 5)
        mark = rect(b, "ReplayMark/Label")
    if mark is None:
        print("\n".join(b.console[start:][-20:]))
    return mark


def wait_for_fresh_menu(b, shot):
    """The menu of a fresh game (the replay's mark gone): PLAY's rectangle, or None."""
    deadline = time.time() + 60
    while time.time() < deadline:
        after_frames(b, 10)
        play = rect(b, "Canvas/SafeArea/MenuPanel/PlayButton")
        if not play or rect(b, "ReplayMark/Label"):
            continue
        menu = b.screenshot(shot)
        if menu.share(play[0], play[1], play[0] + play[2], play[1] + play[3], green) > 0.5:
            return play
    return None


def watch_best(b, out, best_score):
    """WATCH BEST on the game-over page: the kept game plays in the page with the REPLAY mark,
    says the same log lines as when it was played, ends with its score, and a fresh game's menu
    follows, as in the desktop window."""
    b.eval("0")
    played = upto_gameover(game_lines(b.console))
    watch = rect(b, "Canvas/SafeArea/GameOverPanel/Box/WatchButton")
    if not check(watch is not None, "the game-over page has WATCH BEST"):
        return
    start = len(b.console)
    b.tap(*centre(watch))
    mark = wait_for_replay_mark(b, start)
    if not check(mark is not None, "a tap on WATCH BEST starts the replay"):
        return
    # Into the kept game: the board under the mark.
    after_frames(b, 120)
    shot = b.screenshot(os.path.join(out, "replay.png"))
    share = shot.share(mark[0], mark[1], mark[0] + mark[2], mark[1] + mark[3], red)
    check(share > 0.05, f"the replay shows the red REPLAY mark ({share:.3f} of its box red)")
    again = rect(b, "Canvas/SafeArea/GameOverPanel/Box/AgainButton")
    check(again is None or shot.share(again[0], again[1], again[0] + again[2], again[1] + again[3], green) < 0.1,
          "the game-over page is gone while the replay plays")

    # To its end, at the pace it was played; a look at it on the way.
    ended = None
    later = b.eval("Module.rsFrames") + 1200
    deadline = time.time() + 240
    while time.time() < deadline and ended is None:
        time.sleep(0.5)
        if later and frames(b) >= later:
            later = None
            shot = b.screenshot(os.path.join(out, "replay-later.png"))
            check(shot.share(mark[0], mark[1], mark[0] + mark[2], mark[1] + mark[3], red) > 0.05,
                  "the REPLAY mark stays over the game as it plays")
        b.eval("0")
        ended = next((m for m in map(SCORE_LINE.match, b.console[start:]) if m), None)
    if not check(ended is not None, "the replay plays to its end and says its score"):
        print("\n".join(b.console[start:][-20:]))
        return
    check(float(ended.group(1)) == best_score and float(ended.group(2)) == best_score,
          f"the replay ends with the kept game's score and best ({ended.group(0)}; stored best {best_score:.0f})")
    replayed = upto_gameover(game_lines(b.console[start:]))
    check(replayed == played and "GAMEOVER" in replayed,
          f"the replay says the game's log lines, in order ({len(replayed)} lines; {len(played)} when played)")
    if replayed != played:
        diff = next((i for i, (x, y) in enumerate(zip(replayed, played)) if x != y), min(len(replayed), len(played)))
        print(f"  first difference at line {diff}: {replayed[diff:diff + 3]} / {played[diff:diff + 3]}")

    # Then the menu of a fresh game, without the mark.
    check(wait_for_fresh_menu(b, os.path.join(out, "after-replay.png")) is not None,
          "after the replay a fresh game's menu comes, as on the desktop")
    check(rect(b, "ReplayMark/Label") is None, "the REPLAY mark is gone after the replay")
    b.eval("0")
    check(b.console[start:].count("load EscenaGame") == 2,
          "the replay and the fresh game each load the game scene "
          f"({b.console[start:].count('load EscenaGame')} times)")


def main():
    build, out = sys.argv[1], sys.argv[2]
    web = os.path.join(build, "web")
    os.makedirs(out, exist_ok=True)

    sizes = {}
    for name in sorted(os.listdir(web)):
        with open(os.path.join(web, name), "rb") as f:
            data = f.read()
        sizes[name] = (len(data), len(gzip.compress(data, 9)))

    server = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "serve.py"), web],
                              stdout=subprocess.PIPE, text=True)
    url = server.stdout.readline().split()[-1]
    b = chromium.Browser(os.path.join(out, "profile"), WIDTH, HEIGHT)
    try:
        return run(b, url, out, sizes)
    finally:
        b.close()
        server.terminate()
        server.wait()


def run(b, url, out, sizes):
    b.navigate(url + "?verbose&seed=3")
    started = b.wait_for("window.Module !== undefined && (Module.rsFrames || 0) > 10", 180)
    if not check(bool(started), "the page runs the game's frames"):
        print("\n".join(b.console[-20:]))
        return 1
    first_frame = b.eval("Module.rsFirstFrame")
    transferred = b.eval("performance.getEntriesByType('resource').map(e => [e.name.split('/').pop(), "
                         "e.transferSize, e.encodedBodySize, e.decodedBodySize])")

    # The how-to-play of a first start: SKIP by touch.
    after_frames(b, 30)
    intro = b.screenshot(os.path.join(out, "intro.png"))
    check((intro.width, intro.height) == (WIDTH, HEIGHT), f"the page is {WIDTH} x {HEIGHT} ({intro.width} x {intro.height})")
    skip = rect(b, "Canvas/SafeArea/IntroPanel/SkipButton")
    check(skip is not None and skip[1] > HEIGHT / 2, f"the how-to-play's SKIP is in the lower half ({skip})")
    b.tap(*centre(skip))

    # The menu: the green PLAY button where the game says it is, BEST 0.
    play = menu = None
    deadline = time.time() + 60
    while time.time() < deadline:
        after_frames(b, 10)
        play = rect(b, "Canvas/SafeArea/MenuPanel/PlayButton")  # once the menu is up
        if not play:
            continue
        menu = b.screenshot(os.path.join(out, "menu.png"))
        if menu.share(play[0], play[1], play[0] + play[2], play[1] + play[3], green) > 0.5:
            break
    if not check(play is not None, "the menu comes after SKIP"):
        return 1
    check(menu.share(play[0], play[1], play[0] + play[2], play[1] + play[3], green) > 0.5,
          "the menu shows the green PLAY button")
    best_rect = rect(b, "Canvas/SafeArea/HUD/BestScore")
    best0 = menu.share(best_rect[0], best_rect[1], best_rect[0] + best_rect[2], best_rect[1] + best_rect[3], yellow)
    check(best0 > 0.01, f"BEST shows a yellow 0 ({best0:.3f})")
    check(abs(centre(play)[0] - WIDTH / 2) < 2,
          f"PLAY is centred across the portrait page ({centre(play)})")

    # A game by touch: taps beside the falling block steer it, a swipe down drops it.
    b.tap(*centre(play))
    check(wait_for_log(b, "PLAYING", 30), "a tap on PLAY starts a game")
    after_frames(b, 20)
    b.eval("Module.rsFrameMs = []")
    game = b.screenshot(os.path.join(out, "game.png"))
    check(game.share(play[0], play[1], play[0] + play[2], play[1] + play[3], green) < 0.1, "the menu is gone")
    pause = rect(b, "Canvas/SafeArea/GamePanel/PauseButton")
    check(pause is not None and pause[1] < HEIGHT / 4, f"the pause button is at the top ({pause})")

    over = play_to_gameover(b, os.path.join(out, "playing.png"))
    check(over, "the game ends once the columns are full")
    frame_ms = b.eval("Module.rsFrameMs.slice()")
    after_frames(b, 180)
    finished = b.screenshot(os.path.join(out, "gameover.png"))
    again = rect(b, "Canvas/SafeArea/GameOverPanel/Box/AgainButton")
    check(finished.share(again[0], again[1], again[0] + again[2], again[1] + again[3], green) > 0.4,
          "the game-over page shows PLAY AGAIN")
    stored = b.wait_for("!(Module.rsStore && Module.rsStore.busy) && "
                        "FS.readFile('/persistent/runestack/settings.txt', {encoding: 'utf8'})", 30) or ""
    best_line = [line for line in stored.splitlines() if line.startswith("float\tscoreMax\t")]
    check(bool(best_line) and float(best_line[0].split("\t")[2]) > 0, f"the game stored a best score ({best_line})")
    best_score = float(best_line[0].split("\t")[2]) if best_line else -1
    watch_best(b, out, best_score)

    # A fresh load of the page: the stored best comes back from IndexedDB, and the how-to-play
    # is not shown again.
    b.console.clear()
    origin = b.eval("performance.timeOrigin")
    b.reload()
    b.wait_for(f"performance.timeOrigin !== {origin} && window.Module !== undefined && (Module.rsFrames || 0) > 60",
               180)
    play = again_menu = None
    deadline = time.time() + 60
    while time.time() < deadline:
        after_frames(b, 10)
        play = rect(b, "Canvas/SafeArea/MenuPanel/PlayButton")
        if not play:
            continue
        again_menu = b.screenshot(os.path.join(out, "reloaded.png"))
        if again_menu.share(play[0], play[1], play[0] + play[2], play[1] + play[3], green) > 0.5:
            break
    if not check(play is not None, "the menu comes after a reload"):
        return 1
    check(again_menu.share(play[0], play[1], play[0] + play[2], play[1] + play[3], green) > 0.5,
          "after a reload the menu comes first (the how-to-play was seen)")
    best_after = again_menu.share(best_rect[0], best_rect[1], best_rect[0] + best_rect[2],
                                  best_rect[1] + best_rect[3], yellow)
    check(best_after > best0 * 1.5, f"BEST shows the stored best after a reload ({best0:.3f} -> {best_after:.3f})")
    reread = b.eval("FS.readFile('/persistent/runestack/settings.txt', {encoding: 'utf8'})")
    check(best_line and best_line[0] in reread.splitlines(), "the stored settings came back from IndexedDB")

    # The tab hidden mid-game: the pause page.
    b.tap(*centre(play))
    check(wait_for_log(b, "PLAYING", 30), "PLAY again after the reload")
    after_frames(b, 20)
    b.call("Emulation.setFocusEmulationEnabled", enabled=False)
    b.eval("Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
           "Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
           "document.dispatchEvent(new Event('visibilitychange'))")
    check(wait_for_log(b, "PAUSED", 30), "hiding the tab mid-game opens the pause page")
    after_frames(b, 60)
    paused = b.screenshot(os.path.join(out, "paused.png"))
    resume = rect(b, "Canvas/SafeArea/PausePanel/Box/ResumeButton")
    check(paused.share(resume[0], resume[1], resume[0] + resume[2], resume[1] + resume[3], green) > 0.4,
          "the pause page shows RESUME")

    origin = url.rstrip("/")
    names = b.eval("performance.getEntriesByType('resource').map(e => e.name)")
    foreign = [n for n in names if not (n.startswith(origin + "/") or n.startswith("data:") or n.startswith("blob:"))]
    check(not foreign, f"every file the page fetched came from its own server ({foreign[:3]})")

    # Keys and the mouse as on the desktop: Escape on the pause page resumes, a click on the
    # pause button pauses again.
    b.console.clear()
    for kind in ("rawKeyDown", "keyUp"):
        b.call("Input.dispatchKeyEvent", type=kind, key="Escape", code="Escape", windowsVirtualKeyCode=27,
               nativeVirtualKeyCode=27)
        after_frames(b, 3)
    check(wait_for_log(b, "PLAYING", 30), "Escape on the pause page resumes the game")
    after_frames(b, 30)
    for kind in ("mousePressed", "mouseReleased"):
        b.call("Input.dispatchMouseEvent", type=kind, x=centre(pause)[0], y=centre(pause)[1], button="left",
               clickCount=1)
        after_frames(b, 3)
    check(wait_for_log(b, "PAUSED", 30), "a mouse click on the pause button pauses")

    # Another game to its end, then WATCH BEST again, and a tap ends the replay: the fresh
    # game's menu, as when a key ends it on the desktop.
    after_frames(b, 60)
    start = len(b.console)
    b.tap(*centre(resume))
    resumed = wait_for_log(b, "PLAYING", 30, start)
    check(resumed and play_to_gameover(b, os.path.join(out, "second-game.png")), "a second game plays to its end")
    watch = None
    deadline = time.time() + 60
    while time.time() < deadline and watch is None:
        after_frames(b, 10)
        watch = rect(b, "Canvas/SafeArea/GameOverPanel/Box/WatchButton")
    after_frames(b, 180)
    start = len(b.console)
    if check(watch is not None, "the second game's game-over page has WATCH BEST"):
        b.tap(*centre(watch))
        mark = wait_for_replay_mark(b, start)
        if check(mark is not None, "WATCH BEST starts the replay again"):
            after_frames(b, 120)
            b.tap(WIDTH / 2, HEIGHT * 0.55)
            stopped = re.compile(r"replay ended by the viewer at frame (\d+)$")
            deadline = time.time() + 30
            line = None
            while time.time() < deadline and line is None:
                after_frames(b, 5)
                line = next((m for m in map(stopped.match, b.console[start:]) if m), None)
            check(line is not None, f"a tap ends the replay and says where ({line and line.group(0)})")
            check(wait_for_fresh_menu(b, os.path.join(out, "after-tap.png")) is not None,
                  "after a tap ends the replay a fresh game's menu comes")

    errors = b.errors + [line for line in b.console if "Aborted" in line]
    check(not errors, f"no script errors ({errors[:3]})")

    print("figures:")
    total_raw = sum(s[0] for s in sizes.values())
    total_gz = sum(s[1] for s in sizes.values())
    for name, (raw, gz) in sizes.items():
        print(f"  {name}: {raw / 1024:.0f} KiB, gzip {gz / 1024:.0f} KiB")
    print(f"  page in all: {total_raw / 1024:.0f} KiB, gzip {total_gz / 1024:.0f} KiB")
    for name, transfer, encoded, decoded in transferred or []:
        print(f"  fetched {name}: {transfer / 1024:.0f} KiB over the wire ({decoded / 1024:.0f} KiB unpacked)")
    print(f"  time to first frame: {first_frame:.0f} ms after the navigation began (headless Chromium, "
          "WebGL on the CPU)")
    if frame_ms:
        frame_ms.sort()
        print(f"  frame time during play ({len(frame_ms)} frames): median {statistics.median(frame_ms):.1f} ms, "
              f"95th percentile {frame_ms[int(len(frame_ms) * 0.95)]:.1f} ms, max {frame_ms[-1]:.1f} ms")
    print(f"screenshots in {out}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
