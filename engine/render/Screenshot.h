#pragma once
// Screenshots of the drawn frame. Requests made during a frame are served at its end (step 9,
// after the routines waiting for the end of the frame), from the backend's picture of the
// frame; a request made between frames is served at the end of the next one.
#include <functional>
#include <string>

#include "engine/render/Image.h"

namespace engine {

class World;
class Backend;

namespace Screenshot {

// Saves the frame as a PNG file named `fileName` in the app's data directory (World::
// dataDirectory), replacing a file of that name. The file is encoded and written (atomically)
// on a worker thread after the frame; waitForWrites waits for it. A name that is not a plain relative file name
// (absolute, or climbing out with ".."), a world without a data directory, an unreadable frame
// or a failed write logs one line naming the file and the reason (a failed write at the next
// frame or at waitForWrites); nothing else changes.
void capture(const std::string& fileName);

// Hands the frame to `done` at the end of the frame: the whole screen, its size in pixels,
// opaque (every alpha 255: the picture is RGB). Not called when the frame cannot be read,
// which logs one line.
void captureTexture(std::function<void(const Image&)> done);

// Returns once every screenshot file asked for so far is written (or failed and logged).
void waitForWrites();

// Serves the world's pending requests with one reading of the frame. Backend::endOfFrame calls
// it; requests made by the callbacks wait for the next frame.
void serveRequests(World& w, Backend& backend);

}  // namespace Screenshot
}  // namespace engine
