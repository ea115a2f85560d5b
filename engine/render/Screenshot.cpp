#include "engine/render/Screenshot.h"

#include <exception>

#include "engine/log.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/World.h"

namespace engine {

void Backend::endOfFrame(World& w) {
    Screenshot::serveRequests(w, *this);
}

std::optional<Image> Backend::captureFrame(World& w) {
    const int width = w.screen().width, height = w.screen().height;
    if (width <= 0 || height <= 0) return std::nullopt;
    Image img = renderScene(w, width, height);
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // the screen is opaque
    return img;
}

namespace Screenshot {

namespace {

// A plain relative name: it stays inside the data directory.
bool plainName(const std::filesystem::path& p) {
    if (p.empty() || p.has_root_path() || !p.has_filename()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

void queue(std::function<void(const Image*)> request) {
    World* w = World::current();
    if (!w) {
        Log::write("Screenshot: no world to take it from");
        return;
    }
    w->frameCaptures().push_back(std::move(request));
}

}  // namespace

void capture(std::string fileName) {
    const std::filesystem::path name(fileName);
    if (!plainName(name)) {
        Log::write("Screenshot \"" + fileName + "\" not saved: not a plain file name in the data directory");
        return;
    }
    World* w = World::current();
    queue([fileName, name, w](const Image* frame) {
        if (w->dataDirectory().empty()) {
            Log::write("Screenshot \"" + fileName + "\" not saved: the app has no data directory");
            return;
        }
        if (!frame) {
            Log::write("Screenshot \"" + fileName + "\" not saved: the frame could not be read");
            return;
        }
        std::string error;
        if (!writePng(*frame, w->dataDirectory() / name, &error))
            Log::write("Screenshot \"" + fileName + "\" not saved: " + error);
    });
}

void captureTexture(std::function<void(const Image&)> done) {
    if (!done) return;
    queue([done = std::move(done)](const Image* frame) {
        if (!frame) {
            Log::write("Screenshot: the frame could not be read for a capture");
            return;
        }
        done(*frame);
    });
}

void waitForWrites() {}

void serveRequests(World& w, Backend& backend) {
    if (w.frameCaptures().empty()) return;
    auto requests = std::move(w.frameCaptures());
    w.frameCaptures().clear();
    std::optional<Image> frame;
    try {
        frame = backend.captureFrame(w);
    } catch (const std::exception& e) {
        Log::write(std::string("Screenshot: the frame could not be read: ") + e.what());
    }
    const Image* picture = frame && !frame->empty() ? &*frame : nullptr;
    for (auto& r : requests) {
        try {
            r(picture);
        } catch (const std::exception& e) {
            World::logError("Screenshot", "captureTexture", e.what());
        } catch (...) {
            World::logError("Screenshot", "captureTexture", "unknown error");
        }
    }
}

}  // namespace Screenshot
}  // namespace engine
