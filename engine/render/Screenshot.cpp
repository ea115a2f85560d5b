#include "engine/render/Screenshot.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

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
    // Opaque, as the screen is: painted over opaque black, every alpha byte is 255.
    return renderScene(w, width, height);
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

// Encodes and writes screenshot files off the main thread, one after another, so a frame never
// waits for the PNG encoder or the disk. Failures are logged on the main thread (the log is
// not shared between threads): at the next frame's requests or at waitForWrites. At exit the
// files still queued are written before the process ends.
class Writer {
public:
    static Writer& instance() {
        static Writer w;
        return w;
    }
    ~Writer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void write(std::shared_ptr<const Image> image, std::filesystem::path path, std::string fileName) {
        std::unique_lock lock(mutex_);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        // A web page without threads: the file is written here and now.
        lock.unlock();
        std::string error;
        if (!writePng(*image, path, &error)) Log::warn("Screenshot \"" + fileName + "\" not saved: " + error);
        return;
#endif
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        // A bound on the pictures held: a burst of requests waits rather than piling up.
        done_.wait(lock, [this] { return jobs_.size() < kMaxQueued; });
        jobs_.push_back({std::move(image), std::move(path), std::move(fileName)});
        ++pending_;
        wake_.notify_all();
    }

    // Waits for the queued files when asked to; logs the failures reported so far.
    void flush(bool wait) {
        // Every frame asks; without a failure to log and nothing to wait for, the lock can wait.
        if (!wait && !failed_.load(std::memory_order_acquire)) return;
        std::vector<std::string> failures;
        {
            std::unique_lock lock(mutex_);
            if (wait) done_.wait(lock, [this] { return pending_ == 0; });
            failures.swap(failures_);
            failed_.store(false, std::memory_order_relaxed);
        }
        for (const auto& f : failures) Log::warn(f);
    }

private:
    static constexpr std::size_t kMaxQueued = 4;
    struct Job {
        std::shared_ptr<const Image> image;  // the frame itself: nothing changes it once drawn
        std::filesystem::path path;
        std::string fileName;
    };

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, with nothing left to write
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            done_.notify_all();
            lock.unlock();
            std::string error;
            const bool ok = writePng(*job.image, job.path, &error);
            lock.lock();
            if (!ok) {
                failures_.push_back("Screenshot \"" + job.fileName + "\" not saved: " + error);
                failed_.store(true, std::memory_order_release);
            }
            --pending_;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> jobs_;
    std::size_t pending_ = 0;
    std::vector<std::string> failures_;
    std::atomic<bool> failed_{false};  // failures_ is not empty (set and cleared under the lock)
    bool stopping_ = false;
    std::thread thread_;
};

void queue(std::function<void(const std::shared_ptr<const Image>&)> request) {
    World* w = World::current();
    if (!w) {
        Log::warn("Screenshot: no world to take it from");
        return;
    }
    w->frameCaptures().push_back(std::move(request));
}

}  // namespace

void capture(const std::string& fileName) {
    const std::filesystem::path name(fileName);
    if (!plainName(name)) {
        Log::warn("Screenshot \"" + fileName + "\" not saved: not a plain file name in the data directory");
        return;
    }
    World* w = World::current();
    queue([fileName, name, w](const std::shared_ptr<const Image>& frame) {
        if (w->dataDirectory().empty()) {
            Log::warn("Screenshot \"" + fileName + "\" not saved: the app has no data directory");
            return;
        }
        if (!frame) {
            Log::warn("Screenshot \"" + fileName + "\" not saved: the frame could not be read");
            return;
        }
        Writer::instance().write(frame, w->dataDirectory() / name, fileName);
    });
}

void captureTexture(std::function<void(const Image&)> done) {
    if (!done) return;
    queue([done = std::move(done)](const std::shared_ptr<const Image>& frame) {
        if (!frame) {
            Log::warn("Screenshot: the frame could not be read for a capture");
            return;
        }
        done(*frame);
    });
}

void waitForWrites() {
    Writer::instance().flush(true);
}

void serveRequests(World& w, Backend& backend) {
    Writer::instance().flush(false);
    if (w.frameCaptures().empty()) return;
    auto requests = std::move(w.frameCaptures());
    w.frameCaptures().clear();
    std::shared_ptr<const Image> picture;
    try {
        if (std::optional<Image> frame = backend.captureFrame(w); frame && !frame->empty())
            picture = std::make_shared<const Image>(std::move(*frame));
    } catch (const std::exception& e) {
        Log::warn(std::string("Screenshot: the frame could not be read: ") + e.what());
    }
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
