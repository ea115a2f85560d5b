#pragma once
// The World owns every scene object, runs the frame (World::frame, in Frame.cpp) and the
// lifecycle (World.cpp), the routines and scheduled calls (Scheduler.cpp) and the scenes
// (Scenes.cpp). One world is current at a time; Ref<T>, Time, Input and Screen read it.
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Image.h"
#include "engine/render/Screen.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/services/Application.h"
#include "engine/time/Clock.h"
#include "engine/time/Routine.h"

namespace engine {

class Settings;
class AudioSystem;
class Physics2D;

// A background scene load: progress 0..1, done when the scene's objects are in place.
struct AsyncOperation {
    std::string sceneName;
    float progress = 0;
    bool isDone = false;
    std::string error;  // set when the load was refused
    std::vector<std::function<void(AsyncOperation&)>> completed;
};

// co_await WaitFor(op): resumes in the frame after the operation finished.
// The caller keeps the operation alive. (A raw pointer on purpose: g++ 12 destroys some
// temporaries of a co_await expression twice, which a trivially destructible awaiter survives.)
struct WaitFor {
    const AsyncOperation* op;
    explicit WaitFor(const std::shared_ptr<AsyncOperation>& o) : op(o.get()) {}
    bool await_ready() const noexcept { return !op || op->isDone; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::beginWait(WaitKind::Operation, h);
        currentWait()->operation = op;
    }
    void await_resume() const noexcept {}
};

// What the world asks of the backend each frame.
class Backend {
public:
    virtual ~Backend() = default;
    // Fills the input and the screen for the coming frame; returns the frame step in seconds.
    virtual double beginFrame(InputState& input, ScreenState& screen) = 0;
    virtual void draw(World&) {}
    // Step 9, after the routines waiting for the end of the frame. The default serves the
    // frame's screenshot requests (Screenshot::serveRequests); a backend that overrides it
    // calls Backend::endOfFrame(w) while its drawn frame can still be read.
    virtual void endOfFrame(World& w);
    // The frame as drawn, opaque, at the screen's size; nullopt when it cannot be read. The
    // default draws it again with the software renderer (defined in Screenshot.cpp).
    virtual std::optional<Image> captureFrame(World& w);
};

struct SceneInfo {
    int id = -1;
    std::string name;
    bool loaded = false;
    std::vector<Object*> roots;
    std::vector<Object*> templates;  // template objects the scene file brought
};

// Builds a scene's content from data or code; throws on a refused file before creating anything.
using SceneSource = std::function<void(World&, int sceneId)>;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* current();
    void makeCurrent();

    // ---- objects -------------------------------------------------------------------------
    // A new active object at the root of the active scene.
    Object* createObject(std::string name);
    // A template object: never in a scene, never called, only cloned.
    Object* createTemplate(std::string name);
    // Copies the whole tree with its components' fields; references into the template point
    // into the clone. The clone's root is created under `parent` (if given) keeping its place.
    Object* instantiate(const Object& original, Transform* parent = nullptr);
    Object* instantiate(const Object& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
    // Removed at the end of this frame's update, with its children; refs then read as empty.
    void destroy(Object* o);
    void destroy(Component* c);
    void dontDestroyOnLoad(Object* o);

    void* resolve(Handle h) const;

    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (const auto& s : scenes_)
            if (s.loaded)
                for (Object* r : s.roots)
                    if (auto* t = r->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& s : scenes_)
            if (s.loaded)
                for (Object* r : s.roots) r->getComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    // An active object by '/'-path from a root in any loaded scene, or by name anywhere.
    Object* find(std::string_view pathOrName) const;
    Object* findWithTag(std::string_view tag) const;

    // ---- scenes --------------------------------------------------------------------------
    // Scenes the build contains, by name: a data file or a builder in code.
    void addSceneSource(std::string name, SceneSource source);
    void addSceneFile(std::string name, std::string path);
    bool hasSceneSource(std::string_view name) const;
    // Loads a scene alone: every other scene is unloaded, objects kept across loads stay.
    bool loadScene(const std::string& name);
    // Starts an additive load that completes in a later frame.
    std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name);
    bool isSceneLoaded(std::string_view name) const;
    // Moves every root of `source` into `destination` and unloads `source`.
    bool mergeScenes(std::string_view source, std::string_view destination);
    void unloadScene(std::string_view name);
    SceneInfo* scene(std::string_view name);
    SceneInfo* sceneById(int id);
    int activeSceneId() const { return activeScene_; }
    void setActiveScene(int id) { activeScene_ = id; }
    int createScene(std::string name);  // an empty loaded scene
    // Builds content into a new scene; on failure nothing of it remains and the error is thrown.
    int buildScene(const std::string& name, const SceneSource& source);

    // ---- the frame ------------------------------------------------------------------------
    void frame(Backend& backend);
    // Steps the world with a fixed step and no backend (tests).
    void step(double dt = 1.0 / 60.0);

    Clock& clock() { return clock_; }
    InputState& input() { return input_; }
    ScreenState& screen() { return screen_; }
    Assets& assets() { return assets_; }
    ApplicationState& application() { return application_; }
    AudioSystem& audio() { return *audio_; }
    Physics2D& physics2D() { return *physics2D_; }
    Settings* settings() const { return settings_; }
    void setSettings(Settings* s) { settings_ = s; }
    // The app's data directory: screenshots are written there. Empty until the app sets it.
    const std::filesystem::path& dataDirectory() const { return dataDirectory_; }
    void setDataDirectory(std::filesystem::path p) { dataDirectory_ = std::move(p); }
    // The app's cache directory, for files the app may lose (the shared picture). Empty until set.
    const std::filesystem::path& cacheDirectory() const { return cacheDirectory_; }
    void setCacheDirectory(std::filesystem::path p) { cacheDirectory_ = std::move(p); }
    // Frame captures asked for and not yet served (Screenshot.h); each gets the frame or null.
    std::vector<std::function<void(const Image*)>>& frameCaptures() { return frameCaptures_; }

    // ---- used by components and the scheduler -----------------------------------------
    void setComponentEnabled(Component& c, bool enabled);
    void setObjectActive(Object& o, bool active);
    void setParent(Object& child, Object* parent, bool worldPositionStays);
    void attachComponent(Object& o, std::unique_ptr<Component> c);

    void startRoutine(Component& owner, std::string name, Routine r);
    void stopRoutines(const Component& owner, std::string_view name);
    void stopAllRoutines(const Component& owner);
    bool isRoutineRunning(const Component& owner, std::string_view name) const;
    void invoke(Component& owner, std::string name, double delay, std::function<void()> call);
    void cancelInvoke(const Component& owner, std::optional<std::string_view> name);
    bool isInvoking(const Component& owner, std::string_view name) const;
    std::size_t routineCount() const;

    // Runs one hook; an exception is logged with the component's and the hook's names.
    template <class F>
    static void dispatch(Component& c, const char* hook, F&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            logError(c.typeName(), hook, e.what());
        } catch (...) {
            logError(c.typeName(), hook, "unknown error");
        }
    }
    static void logError(std::string_view who, std::string_view hook, std::string_view what);

private:
    struct Slot {
        void* ptr = nullptr;
        std::uint32_t generation = 0;
        std::unique_ptr<Object> owned;  // objects are owned here; components by their object
    };
    struct RoutineEntry {
        Component* owner;
        std::string name;
        Routine root;
        WaitState wait;
        bool cancelled = false;
        bool running = false;
    };
    struct ScheduledCall {
        Component* owner;
        std::string name;
        double due;
        unsigned long long frame;
        std::function<void()> call;
        bool cancelled = false;
    };
    struct PendingLoad {
        std::shared_ptr<AsyncOperation> op;
        unsigned long long startFrame;
    };

    Handle allocate(void* p);
    void release(Handle h);
    Object* newObject(std::string name);
    void registerComponent(Object& o, Component& c);
    void refreshActive(Object& o, bool parentActive);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void awakeComponent(Component& c);
    void destroyNow(Object* o);
    void destroyComponentNow(Component* c);
    void detachFromScene(Object* o);
    void attachToScene(Object* o, int sceneId);
    void cloneTree(const Object& src, Object* dst, std::unordered_map<std::uint64_t, Handle>& map,
                   std::vector<Object*>& created);
    // A clone with its references remapped, not yet in any scene or tree.
    Object* cloneDetached(const Object& original);
    // Puts a detached clone under `parent` (or at a root of the active scene), placed at `pose`.
    Object* attachClone(Object* root, Object* parent, const std::optional<std::pair<Vec3, Quat>>& pose);

    void runStarts();
    void runUpdates();
    void runFixedUpdates();
    void runLateUpdates();
    void runScheduledCalls();
    void runRoutines(bool endOfFrame);
    void resumeEntry(RoutineEntry& e);
    void sweepRoutines();
    void removeDestroyed();
    void progressLoads();
    void finishLoad(PendingLoad& p);

    static World* current_;

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Component*> order_;          // creation order, for per-frame hooks
    // Weak handles: an object queued from a hook that runs while its ancestor is being
    // destroyed is gone by the time the queue is read.
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<ScheduledCall>> calls_;
    std::vector<SceneInfo> scenes_;
    std::map<std::string, SceneSource, std::less<>> sceneSources_;
    std::vector<PendingLoad> loads_;
    int activeScene_ = -1;
    int dontDestroyScene_ = -1;
    bool orderDirty_ = false;

    Clock clock_;
    InputState input_;
    ScreenState screen_;
    Assets assets_;
    ApplicationState application_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<Physics2D> physics2D_;  // 2D bodies, stepped in frame step 2
    Settings* settings_ = nullptr;
    std::filesystem::path dataDirectory_;
    std::filesystem::path cacheDirectory_;
    std::vector<std::function<void(const Image*)>> frameCaptures_;
    World* previous_ = nullptr;
};

}  // namespace engine
