#pragma once
// What the app lends a world for its components: the asset store, the application's state, the
// stored settings, the app's directories and the frame captures asked for. The world keeps them
// and runs none of them; a process-wide service that needs a turn each frame registers a frame
// hook instead (engine/time/FrameHooks.h).
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/Image.h"
#include "engine/scene/Assets.h"
#include "engine/services/Application.h"

namespace engine {

class Settings;

struct AppServices {
    Assets assets;
    ApplicationState application;
    Settings* settings = nullptr;  // the app's; written at the end of a frame that changed it
    std::filesystem::path dataDirectory;
    std::filesystem::path cacheDirectory;
    // Each is handed the frame (shared: a file writer keeps it without a copy), or null.
    std::vector<std::function<void(const std::shared_ptr<const Image>&)>> frameCaptures;
};

}  // namespace engine
