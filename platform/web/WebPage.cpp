/*
 * Gives the world its browser link opener and clipboard writer, and mirrors a watched directory
 * into IndexedDB. Both services are lambdas stored in the world's application; they return true on
 * success, and log and return false on refusal. The directory watcher keeps its last listing and
 * compares a new one with it on each call, so an unchanged directory costs a walk but no write.
 * The write itself runs asynchronously in JavaScript, with its state kept on Module between calls.
 */
#include "platform/web/WebPage.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "engine/log.h"
#include "engine/scene/World.h"
#include "engine/services/Application.h"
#include "engine/services/LinkSchemes.h"
#include "platform/sdl/DesktopLinks.h"

namespace web {

namespace {

// 1 when the browser opened the tab, 0 when it refused (a pop-up blocker). The new tab gets
// no handle on the game's page.
EM_JS(int, rs_open_in_new_tab, (const char* url), {
    var w = window.open(UTF8ToString(url), "_blank");
    if (!w) return 0;
    w.opener = null;
    return 1;
});

// 1 when the browser has a clipboard the page may write to.
EM_JS(int, rs_write_clipboard, (const char* text), {
    if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
    navigator.clipboard.writeText(UTF8ToString(text)).catch(function(e) {
        console.warn("runestack: the clipboard could not be set: " + e);
    });
    return 1;
});

// Keeps a logged link to one short line: at most 200 bytes, with control bytes such as a newline
// turned into '?'. Bytes from 0x80 up pass through, so UTF-8 text stays readable.
std::string printable(const std::string& s) {
    std::string shown = s.substr(0, 200);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return shown;
}

}  // namespace

void installPageServices(engine::World& w) {
    w.application().urlOpener = [](const std::string& given) {
        const std::string url = sdl::desktopFormOfLink(given);
        // Both forms must pass: the link as given and the one that would be opened, so the
        // conversion cannot turn a refused link into an accepted one.
        if (!engine::linkAllowed(given) || !engine::linkAllowed(url)) {
            engine::Log::warn("runestack: not a link the game opens (https, http, mailto or a store's), not opened: " +
                              printable(given));
            return false;
        }
        if (!rs_open_in_new_tab(url.c_str())) {
            engine::Log::warn("runestack: the browser did not open a tab for " + printable(url));
            engine::Application::notify("The browser blocked the link");
            return false;
        }
        return true;
    };
    w.application().clipboardWriter = [](const std::string& text) {
        if (!rs_write_clipboard(text.c_str())) {
            engine::Log::warn("runestack: the browser gives the page no clipboard");
            return false;
        }
        return true;
    };
}

// look() reads dir_, so dir_ must stay declared before seen_ in the class. Files already there
// count as seen and cause no write.
StoredFiles::StoredFiles(std::filesystem::path dir) : dir_(std::move(dir)), seen_(look()) {}

std::vector<StoredFiles::Entry> StoredFiles::look() const {
    std::vector<Entry> out;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        // lstat judges the entry itself, so a symbolic link is skipped rather than listed as its
        // target.
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // The inode exposes a file replaced by another of the same name, size and time.
        out.push_back({it->path().lexically_relative(dir_).string(), static_cast<unsigned long long>(st.st_ino),
                       static_cast<unsigned long long>(st.st_size),
                       static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec});
    }
    // Directory order is unspecified; without the sort, equal contents could compare as changed.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return out;
}

bool StoredFiles::flushIfChanged() {
    std::vector<Entry> now = look();
    if (now == seen_) return false;
    seen_ = std::move(now);
    // One write-back at a time: IndexedDB keeps the order of what the page asked, and a change
    // made while one is running is written by the one after it.
    EM_ASM({
        var s = Module.rsStore || (Module.rsStore = {busy : false, again : false});
        function run() {
            s.busy = true;
            FS.syncfs(
                false, function(err) {
                    if (err) console.warn("runestack: the stored settings could not be written to IndexedDB: " + err);
                    s.busy = false;
                    // However many changes arrive during one write, a single further write covers
                    // them, since it stores the files as they are then.
                    if (s.again) {
                        s.again = false;
                        run();
                    }
                });
        }
        if (s.busy)
            s.again = true;
        else
            run();
    });
    return true;
}

}  // namespace web
