#pragma once
// The platform's share sheet as the game sees it: a request carrying files, a subject, a text
// and a URL, handed to the sheet, which calls the request's result callback once when it closes.
//
// The built-in sheet is the desktop form (DesktopShareSheet): the desktop has no system share
// sheet, so it checks that the files are there, copies the text and the URL to the clipboard
// through ApplicationState::clipboardWriter (set by the window backend), logs what it shared
// and reports the result. Tests use the recording FakeShareSheet.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::share {

// What the sheet can tell when it closes; some platforms cannot tell whether anything went out.
enum class ShareResult { Unknown, Shared, NotShared };

// "Unknown", "Shared", "NotShared".
const char* resultName(ShareResult r);

// Called once when the sheet closes, with the result and the name of the app the player chose
// (empty when none was chosen or the platform does not say).
using ResultCallback = std::function<void(ShareResult result, const std::string& shareTarget)>;

struct SharedFile {
    std::string path;
    std::string mimeType;  // empty: the sheet guesses from the file
};

// A share request, built up as the platform's own request is: empty, then files and texts.
struct ShareRequest {
    std::vector<SharedFile> files;
    std::string subject;
    std::string text;
    std::string url;
    ResultCallback callback;

    ShareRequest& addFile(std::string path, std::string mimeType = {}) {
        files.push_back({std::move(path), std::move(mimeType)});
        return *this;
    }
    ShareRequest& setSubject(std::string s) {
        subject = std::move(s);
        return *this;
    }
    ShareRequest& setText(std::string t) {
        text = std::move(t);
        return *this;
    }
    ShareRequest& setUrl(std::string u) {
        url = std::move(u);
        return *this;
    }
    ShareRequest& setCallback(ResultCallback c) {
        callback = std::move(c);
        return *this;
    }
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // Opens the sheet for the request. Its callback runs once, on the main thread, when the
    // sheet closes: inside this call or later, as the platform does it.
    virtual void share(ShareRequest request) = 0;
};

// The desktop form. The callback runs inside share(): there is no sheet to wait for.
class DesktopShareSheet final : public ShareSheet {
public:
    // The name reported as the chosen app when the text went to the clipboard.
    static constexpr const char* kClipboardTarget = "clipboard";
    void share(ShareRequest request) override;
};

// Records every request and closes sheets only when the test says so.
class FakeShareSheet final : public ShareSheet {
public:
    void share(ShareRequest request) override;

    // Every request handed over, oldest first.
    const std::vector<ShareRequest>& requests() const { return requests_; }
    // Sheets opened and not yet closed.
    std::size_t openCount() const { return open_.size(); }
    // Closes the oldest open sheet: its callback runs with the result and the app's name.
    // False when no sheet is open.
    bool close(ShareResult result, const std::string& shareTarget = {});

private:
    std::vector<ShareRequest> requests_;
    std::vector<std::size_t> open_;  // indices into requests_
};

// The sheet the process uses; never null (the desktop form stands in until another is set).
// Setting null puts the desktop form back. The one replaced stays alive until the next
// replacement, so a sheet may be replaced from inside its own callback.
ShareSheet& sheet();
void setSheet(std::shared_ptr<ShareSheet> s);

// Runs a request's result callback for a sheet implementation: what it throws is logged
// ("Error in ShareSheet.callback: ...") and the sheet goes on.
void runResultCallback(const ResultCallback& callback, ShareResult result, const std::string& shareTarget);

}  // namespace engine::share
