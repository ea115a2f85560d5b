#pragma once
// The World owns every scene object and runs the frame (World::frame, in Frame.cpp) and the
// objects' lifecycle (World.cpp). Its parts, one job each:
//   objects_   the object table: slots and handles, creation order, removal queues
//   scenes_    the scene set: loaded scenes, sources, pending loads (loading: Scenes.cpp)
//   scheduler_ routines and scheduled calls (Scheduler.cpp)
//   frame_     the frame context: clock, input, screen
//   services_  what the app lends the components: assets, settings, directories, captures
// and the per-world machinery the frame steps (the mixer, the 2D physics).
// One world is current at a time; Ref<T>, Time, Input and Screen read it.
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

#include "engine/scene/AppServices.h"
#include "engine/scene/Backend.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/ObjectTable.h"
#include "engine/scene/SceneSet.h"
#include "engine/time/FrameContext.h"
#include "engine/time/Scheduler.h"

namespace engine {

class Settings;
class AudioSystem;
class Physics2D;
class Physics3D;
class PointerEvents;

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
        for (const auto& s : scenes_.all())
            if (s.loaded)
                for (Object* r : s.roots)
                    if (auto* t = r->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& s : scenes_.all())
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
    int activeSceneId() const { return scenes_.active; }
    int createScene(std::string name) { return scenes_.create(std::move(name)); }  // empty, loaded
    // Builds content into a new scene; on failure nothing of it remains and the error is thrown.
    int buildScene(const std::string& name, const SceneSource& source);

    // ---- the frame ------------------------------------------------------------------------
    void frame(Backend& backend);
    // Steps the world with a fixed step and no backend (tests).
    void step(double dt = 1.0 / 60.0);

    Clock& clock() { return frame_.clock; }
    InputState& input() { return frame_.input; }
    ScreenState& screen() { return frame_.screen; }
    // Changes whenever an object gains or loses a component or changes parent: what is worked
    // out from the shape of the hierarchy (a UI rectangle's chain of parents) is kept until then.
    std::uint64_t shapeVersion() const { return shapeVersion_; }
    Assets& assets() { return services_.assets; }
    ApplicationState& application() { return services_.application; }
    AudioSystem& audio() { return *audio_; }
    Physics2D& physics2D() { return *physics2D_; }
    Physics3D& physics3D() { return *physics3D_; }
    Settings* settings() const { return services_.settings; }
    void setSettings(Settings* s) { services_.settings = s; }
    // The app's data directory: screenshots are written there. Empty until the app sets it.
    const std::filesystem::path& dataDirectory() const { return services_.dataDirectory; }
    void setDataDirectory(std::filesystem::path p) { services_.dataDirectory = std::move(p); }
    // The app's cache directory, for files the app may lose (the shared picture). Empty until set.
    const std::filesystem::path& cacheDirectory() const { return services_.cacheDirectory; }
    void setCacheDirectory(std::filesystem::path p) { services_.cacheDirectory = std::move(p); }
    // Frame captures asked for and not yet served (Screenshot.h); each gets the frame or null.
    std::vector<std::function<void(const std::shared_ptr<const Image>&)>>& frameCaptures() {
        return services_.frameCaptures;
    }

    // ---- used by components and the scheduler -----------------------------------------
    void setComponentEnabled(Component& c, bool enabled);
    void setUpdating(Component& c, bool on) {
        on ? objects_.join(ObjectTable::Pass::Update, c) : objects_.leave(ObjectTable::Pass::Update, c);
    }
    bool updating(const Component& c) const { return objects_.listedIn(ObjectTable::Pass::Update, c); }
    void setObjectActive(Object& o, bool active);
    void setParent(Object& child, Object* parent, bool worldPositionStays);
    void attachComponent(Object& o, std::unique_ptr<Component> c);

    void startRoutine(Component& owner, std::string name, Routine r) {
        scheduler_.startRoutine(owner, std::move(name), std::move(r));
    }
    void stopRoutines(const Component& owner, std::string_view name) { scheduler_.stopRoutines(owner, name); }
    void stopAllRoutines(const Component& owner) { scheduler_.stopAllRoutines(owner); }
    bool isRoutineRunning(const Component& owner, std::string_view name) const {
        return scheduler_.isRoutineRunning(owner, name);
    }
    void invoke(Component& owner, std::string name, double delay, std::function<void()> call) {
        scheduler_.invoke(owner, std::move(name), delay, std::move(call));
    }
    void cancelInvoke(const Component& owner, std::optional<std::string_view> name) {
        scheduler_.cancelInvoke(owner, name);
    }
    bool isInvoking(const Component& owner, std::string_view name) const { return scheduler_.isInvoking(owner, name); }
    std::size_t routineCount() const { return scheduler_.routineCount(); }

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

    // One pass of a per-frame hook (Frame.cpp) over the started, enabled components.
    template <class Hook>
    void runPass(ObjectTable::Pass pass, const char* name, Hook hook);
    void runStarts();
    void removeDestroyed();
    void progressLoads();
    void finishLoad(SceneSet::PendingLoad& p);

    static World* current_;

    ObjectTable objects_;
    std::uint64_t shapeVersion_ = 1;
    SceneSet scenes_;
    FrameContext frame_;
    Scheduler scheduler_{frame_.clock};
    AppServices services_;

    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<Physics2D> physics2D_;          // 2D bodies, stepped in frame step 2
    std::unique_ptr<Physics3D> physics3D_;          // 3D bodies, stepped beside the 2D ones
    std::unique_ptr<PointerEvents> pointerEvents_;  // presses on colliders, after the steps
    World* previous_ = nullptr;
};

}  // namespace engine
