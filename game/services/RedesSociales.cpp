/*
 * Captures the finished frame, writes it as a PNG and hands it to the share sheet. The entry
 * points differ in what they do beforehand, but each one ends in TakeScreenshotAndShare, which
 * waits for the end of the frame and passes the image to writeAndShare. If there is no cache
 * directory or the file cannot be written, the reason is logged and no sheet opens.
 */
#include "game/services/RedesSociales.h"

#include <filesystem>
#include <utility>

#include "engine/log.h"
#include "engine/render/Image.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/World.h"
#include "engine/services/ShareSheet.h"
#include "game/audio/ManagerAudio.h"
#include "game/services/ManagerTextosGames.h"

namespace game {

namespace {

// Uses nothing of the component, so the result may arrive after that is gone.
void logShareResult(engine::share::ShareResult result, const std::string& shareTarget) {
    engine::Log::write(std::string("Share result: ") + engine::share::resultName(result) +
                       ", selected app: " + shareTarget);
}

void notSaved(const std::string& why) {
    engine::Log::write(std::string(RedesSociales::kSharedImageName) + " not saved, nothing shared: " + why);
}

// Writes the frame and opens the sheet; runs within the end-of-frame step, so the picture is
// gone again before the next frame.
void writeAndShare(const engine::Image& screen, const std::filesystem::path& dir, const std::string& shareText,
                   const std::string& url, const std::string& subject) {
    const std::filesystem::path path = dir / RedesSociales::kSharedImageName;
    std::string error;
    // Stops before the request is built, so the sheet is never given a picture that failed to be
    // written.
    if (!engine::writePng(screen, path, &error)) {
        notSaved(error);
        return;
    }
    engine::share::ShareRequest request;
    request.addFile(path.string()).setSubject(subject).setText(shareText).setUrl(url).setCallback(logShareResult);
    engine::share::sheet().share(std::move(request));
    engine::Log::write(subject + shareText + path.string() + url);
}

}  // namespace

void RedesSociales::ShareScreenshotWithText_General() {
    // This file is separate from the shared one, which TakeScreenshotAndShare captures for itself.
    engine::Screenshot::capture(ScreenshotName);
    ShareScreenshotWithText_General_capture();
}

void RedesSociales::ShareScreenshotWithText_General_capture() {
    engine::Log::write("ShareScreenshotWithText_General");
    startRoutine(TakeScreenshotAndShare(ManagerTextosGames::registroActual().androidTextoShare, "", ""));
}

void RedesSociales::ShareScreenshotWithText_Score() {
    ShareScreenshotWithText_Score_capture();
}

void RedesSociales::ShareScreenshotWithText_Score_capture() {
    engine::Log::write("ShareScreenshotWithText_Score");
    ManagerAudio::PlaySound(tipoSonido::CLICK2);
    // The path is only logged; unlike ShareScreenshotWithText_General, this writes no file there.
    engine::Log::write(world().dataDirectory().string() + "/" + ScreenshotName);
    startRoutine(TakeScreenshotAndShare(ManagerTextosGames::registroActual().androidTextoShare, "", ""));
}

void RedesSociales::Share(std::string shareText, const std::string&, std::string url, std::string subject) {
    startRoutine(TakeScreenshotAndShare(std::move(shareText), std::move(url), std::move(subject)));
}

// The texts are taken by value because the routine outlives its caller's statement; references
// could dangle after the wait.
engine::Routine RedesSociales::TakeScreenshotAndShare(std::string shareText, std::string url, std::string subject) {
    co_await engine::EndOfFrame{};
    // Without a cache directory the name alone would land wherever the process happens to run.
    const std::filesystem::path dir = world().cacheDirectory();
    if (dir.empty()) {
        notSaved("the app has no cache directory");
        co_return;
    }
    // The callback owns its copies and captures no `this`, so it depends on neither the routine
    // nor the component.
    engine::Screenshot::captureTexture([dir, shareText = std::move(shareText), url = std::move(url),
                                        subject = std::move(subject)](const engine::Image& screen) {
        writeAndShare(screen, dir, shareText, url, subject);
    });
}

}  // namespace game
