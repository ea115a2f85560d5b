#pragma once
// The scenes of a world: those loaded now, the sources the build has for each name, and the
// additive loads waiting for the next frame. Loading itself (building, replacing, merging,
// unloading) is in Scenes.cpp: it runs the objects' lifecycle.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/time/Routine.h"

namespace engine {

class World;
class Object;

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
    void await_suspend(Routine::Handle h) const { detail::beginWait(WaitKind::Operation, h).operation = op; }
    void await_resume() const noexcept {}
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

class SceneSet {
public:
    struct PendingLoad {
        std::shared_ptr<AsyncOperation> op;
        unsigned long long startFrame;
    };

    int create(std::string name);  // an empty loaded scene
    SceneInfo* byName(std::string_view name);
    SceneInfo* byId(int id);
    const SceneInfo* byId(int id) const;
    void erase(int id);
    const std::vector<SceneInfo>& all() const { return scenes_; }
    bool isLoaded(std::string_view name) const;

    void addSource(std::string name, SceneSource source) { sources_[std::move(name)] = std::move(source); }
    // The source of that name, or nullptr when the build has none.
    const SceneSource* source(std::string_view name) const;

    std::shared_ptr<AsyncOperation> queueLoad(const std::string& name, unsigned long long frame);
    // The loads started before `frame`, taken off the queue; later ones wait.
    std::vector<PendingLoad> takeDueLoads(unsigned long long frame);

    int active = -1;       // new objects go here
    int dontDestroy = -1;  // the scene of objects kept across loads

private:
    std::vector<SceneInfo> scenes_;
    std::map<std::string, SceneSource, std::less<>> sources_;
    std::vector<PendingLoad> loads_;
};

}  // namespace engine
