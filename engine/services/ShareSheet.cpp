/*
 * Carries a share request to the process's current sheet and its outcome back to the request's
 * callback. The desktop form finishes inside share(): files are checked first, then the text is
 * copied, and the log, the notice and the callback follow only on success. The fake form stores
 * requests and answers them in order of arrival as close() is called. Both report through
 * runResultCallback, so a throwing callback does not unwind into the sheet.
 */
#include "engine/services/ShareSheet.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "engine/log.h"
#include "engine/scene/World.h"
#include "engine/services/Application.h"
#include "engine/services/ServiceSlot.h"

namespace engine::share {

namespace {

ServiceSlot<ShareSheet, DesktopShareSheet>& sheetSlot() {
    static ServiceSlot<ShareSheet, DesktopShareSheet> slot;
    return slot;
}

// What goes on the clipboard: the text, then the URL, as one line a player can paste.
std::string clipboardText(const ShareRequest& r) {
    if (r.url.empty()) return r.text;
    if (r.text.empty()) return r.url;
    return r.text + " " + r.url;
}

void notShared(const ShareRequest& r, const std::string& why) {
    Log::warn("Share sheet: not shared: " + why);
    runResultCallback(r.callback, ShareResult::NotShared, {});
}

// Fills `why` only when it returns false. The world is tested first because the clipboard writer
// is reached through it.
bool copyToClipboard(const std::string& text, std::string& why) {
    World* w = World::current();
    if (!w || !w->application().clipboardWriter) {
        why = "this desktop has no clipboard to copy the text to";
        return false;
    }
    try {
        if (w->application().clipboardWriter(text)) return true;
        why = "the text could not be copied to the clipboard";
    } catch (const std::exception& e) {
        why = std::string("the text could not be copied to the clipboard: ") + e.what();
    }
    return false;
}

}  // namespace

const char* resultName(ShareResult r) {
    switch (r) {
        case ShareResult::Shared:
            return "Shared";
        case ShareResult::NotShared:
            return "NotShared";
        case ShareResult::Unknown:
            break;
    }
    return "Unknown";
}

void runResultCallback(const ResultCallback& callback, ShareResult result, const std::string& shareTarget) {
    if (!callback) return;
    try {
        callback(result, shareTarget);
    } catch (const std::exception& e) {
        Log::error(std::string("Error in ShareSheet.callback: ") + e.what());
    } catch (...) {
        Log::error("Error in ShareSheet.callback: unknown error");
    }
}

void DesktopShareSheet::share(ShareRequest request) {
    std::string files;
    for (const SharedFile& f : request.files) {
        std::error_code ec;
        // The error_code overload returns false for a missing or unreadable path instead of
        // throwing. One bad file refuses the whole request before the clipboard is touched.
        if (f.path.empty() || !std::filesystem::is_regular_file(f.path, ec)) {
            notShared(request, "no file at '" + f.path + "'");
            return;
        }
        // The opening quote carries the separator: a.png and b.png give 'a.png', 'b.png'.
        files += (files.empty() ? "'" : ", '") + f.path + "'";
    }
    const std::string clip = clipboardText(request);
    // A subject alone does not count as content.
    if (files.empty() && clip.empty()) {
        notShared(request, "nothing to share");
        return;
    }
    if (!clip.empty()) {
        std::string why;
        if (!copyToClipboard(clip, why)) {
            notShared(request, why);
            return;
        }
    }
    std::string line = "Share sheet: shared ";
    line += files.empty() ? "no file" : files;
    if (!request.subject.empty()) line += " (subject \"" + request.subject + "\")";
    if (!clip.empty()) line += "; copied to the clipboard: " + clip;
    Log::write(line);
    // The desktop has no sheet to show: the player is told where the text went.
    if (!clip.empty()) Application::notify("Copied to clipboard");
    runResultCallback(request.callback, ShareResult::Shared, clip.empty() ? std::string() : kClipboardTarget);
}

void FakeShareSheet::share(ShareRequest request) {
    // The index is read before the push, so it is the place the request is about to take: 2 when
    // two are already stored. Requests are never erased, so it stays valid.
    open_.push_back(requests_.size());
    requests_.push_back(std::move(request));
}

bool FakeShareSheet::close(ShareResult result, const std::string& shareTarget) {
    if (open_.empty()) return false;
    const std::size_t i = open_.front();
    // Taken off the open list before the callback runs, so a nested close() answers the next
    // sheet, not this one again.
    open_.erase(open_.begin());
    // A copy: the callback may share again, which grows requests_.
    const ResultCallback callback = requests_[i].callback;
    runResultCallback(callback, result, shareTarget);
    return true;
}

ShareSheet& sheet() {
    return sheetSlot().get();
}
void setSheet(std::shared_ptr<ShareSheet> next) {
    sheetSlot().set(std::move(next));
}

}  // namespace engine::share
