// Named scenes: building one from its source, loading alone or additively, merging, unloading.
#include <algorithm>
#include <stdexcept>

#include "engine/log.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/World.h"

namespace engine {

// ---- the scene set ---------------------------------------------------------------------------

int SceneSet::create(std::string name) {
    int id = 0;
    // One above the highest id present, so ids 0, 1 and 4 give 5 and an empty set gives 0. After
    // the highest scene is erased its id can be handed out again, so an id must not be kept past
    // erase.
    for (const auto& s : scenes_) id = std::max(id, s.id + 1);
    scenes_.push_back(SceneInfo{id, std::move(name), true, {}, {}});
    return id;
}

// Names need not be unique: the first match wins, which is the older scene because create appends.
// The pointer goes into a vector, so a later create or erase may invalidate it.
SceneInfo* SceneSet::byName(std::string_view name) {
    for (auto& s : scenes_)
        if (s.name == name) return &s;
    return nullptr;
}

SceneInfo* SceneSet::byId(int id) {
    for (auto& s : scenes_)
        if (s.id == id) return &s;
    return nullptr;
}

const SceneInfo* SceneSet::byId(int id) const {
    return const_cast<SceneSet*>(this)->byId(id);
}

// Drops only the entry; callers destroy the scene's objects or move them to another scene first.
void SceneSet::erase(int id) {
    std::erase_if(scenes_, [id](auto& x) { return x.id == id; });
}

bool SceneSet::isLoaded(std::string_view name) const {
    return std::any_of(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.loaded && s.name == name; });
}

const SceneSource* SceneSet::source(std::string_view name) const {
    auto it = sources_.find(name);
    return it == sources_.end() ? nullptr : &it->second;
}

// Does not check the name: an unknown scene also gets an operation, and finishLoad puts the error
// on it.
std::shared_ptr<AsyncOperation> SceneSet::queueLoad(const std::string& name, unsigned long long frame) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    loads_.push_back(PendingLoad{op, frame});
    return op;
}

std::vector<SceneSet::PendingLoad> SceneSet::takeDueLoads(unsigned long long frame) {
    std::vector<PendingLoad> due, later;
    // A load queued in frame 10 stays when asked with frame 10 and comes out with frame 11. Both
    // lists keep the queue's order.
    for (auto& p : loads_) (p.startFrame >= frame ? later : due).push_back(std::move(p));
    loads_ = std::move(later);
    return due;
}

// ---- loading -----------------------------------------------------------------------------------

SceneInfo* World::scene(std::string_view name) {
    return scenes_.byName(name);
}
SceneInfo* World::sceneById(int id) {
    return scenes_.byId(id);
}
void World::addSceneSource(std::string name, SceneSource source) {
    scenes_.addSource(std::move(name), std::move(source));
}

void World::addSceneFile(std::string name, std::string path) {
    addSceneSource(std::move(name),
                   [path = std::move(path)](World& w, int sceneId) { loadSceneFile(w, path, sceneId); });
}

bool World::hasSceneSource(std::string_view name) const {
    return scenes_.source(name) != nullptr;
}

bool World::isSceneLoaded(std::string_view name) const {
    return scenes_.isLoaded(name);
}

int World::buildScene(const std::string& name, const SceneSource& source) {
    const int id = scenes_.create(name);
    sceneById(id)->loaded = false;  // objects stay inert until the whole scene is in place
    const int previousActive = scenes_.active;
    // createObject uses the active scene, so what the source creates lands here. The previous
    // value returns on success and on failure, before the hooks below run.
    scenes_.active = id;
    try {
        source(*this, id);
    } catch (...) {
        scenes_.active = previousActive;
        SceneInfo* s = sceneById(id);
        // Copies, because destroyNow takes each root out of s->roots. refreshActive keeps objects
        // of a scene that is not loaded inactive, so these were never awoken and get no OnDestroy.
        auto roots = s->roots;
        auto templates = s->templates;
        for (Object* o : roots) destroyNow(o);
        for (Object* o : templates) destroyNow(o);
        scenes_.erase(id);
        throw;
    }
    scenes_.active = previousActive;
    SceneInfo* s = sceneById(id);
    s->loaded = true;
    // One tree at a time would let a root's enable run before a later root's awake; a fake
    // common parent gives the scene the same awake-all-then-enable order as one tree.
    std::vector<Component*> all;
    for (Object* r : s->roots) r->getComponentsInChildren<Component>(all, true);
    std::vector<Ref<Object>> roots(s->roots.begin(), s->roots.end());
    for (Object* r : s->roots) {
        // Mark the trees active without callbacks, then run the callbacks for the lot.
        walkTree(*r, [](Object& x) {
            // Relies on walkTree visiting a parent before its children: the parent's flag must be
            // final when the child's is computed.
            Object* p = x.transform_.parent_;
            x.activeInHierarchy_ = x.activeSelf_ && (!p || p->activeInHierarchy_);
        });
    }
    // Refs, because a hook may destroy or deactivate a component further down the list; both loops
    // look each one up again. A disabled component still gets its awake, as only the second loop
    // checks enabled_.
    std::vector<Ref<Component>> live;
    for (Component* c : all)
        if (c->object_->activeInHierarchy_) live.emplace_back(c);
    for (auto& r : live)
        if (Component* c = r.get(); c && c->object_->activeInHierarchy_) awakeComponent(*c);
    for (auto& r : live)
        if (Component* c = r.get(); c && c->enabled_ && c->object_->activeInHierarchy_) enableComponent(*c);
    return id;
}

bool World::loadScene(const std::string& name) {
    const SceneSource* found = scenes_.source(name);
    if (!found) {
        Log::error("Scene '" + name + "' couldn't be loaded because it has not been added to the build");
        return false;
    }
    // A copy, because adding a source under the same name during the build would overwrite the
    // stored function while it runs.
    const SceneSource source = *found;
    try {
        // Build first: a refused scene leaves the running ones untouched.
        const int id = buildScene(name, source);
        // Names are collected first because unloadScene erases from the list walked here.
        // Reloading a running "Menu" works by name too: byName finds the old entry before the one
        // just built.
        std::vector<std::string> others;
        for (auto& s : scenes_.all())
            if (s.id != id && s.id != scenes_.dontDestroy) others.push_back(s.name);
        for (auto& n : others) unloadScene(n);
        // Comes after the unloads, since unloadScene picks another active scene when the active
        // one goes.
        scenes_.active = id;
        return true;
    } catch (const std::exception& e) {
        Log::error(e.what());
        return false;
    }
}

std::shared_ptr<AsyncOperation> World::loadSceneAsync(const std::string& name) {
    return scenes_.queueLoad(name, frame_.clock.frameCount);
}

void World::progressLoads() {
    // A load started in one frame completes at the start of the next: the reading and
    // building happen there, and the operation reports done with the scene in place.
    for (auto& p : scenes_.takeDueLoads(frame_.clock.frameCount)) finishLoad(p);
}

void World::finishLoad(SceneSet::PendingLoad& p) {
    AsyncOperation& op = *p.op;
    const SceneSource* source = scenes_.source(op.sceneName);
    if (!source) {
        op.error = "Scene '" + op.sceneName + "' couldn't be loaded because it has not been added to the build";
        Log::error(op.error);
    } else {
        try {
            buildScene(op.sceneName, *source);
        } catch (const std::exception& e) {
            op.error = e.what();
            Log::error(op.error);
        }
    }
    // A refused load finishes as well, with progress 1 and isDone true, so waiting routines
    // resume. Callbacks tell the outcome by whether error is empty.
    op.progress = 1;
    op.isDone = true;
    for (auto& f : op.completed) f(op);
}

bool World::mergeScenes(std::string_view source, std::string_view destination) {
    SceneInfo* src = scenes_.byName(source);
    SceneInfo* dst = scenes_.byName(destination);
    if (!src || !dst || !src->loaded || !dst->loaded || src == dst) {
        Log::error("MergeScenes: cannot merge '" + std::string(source) + "' into '" + std::string(destination) + "'");
        return false;
    }
    const int srcId = src->id, dstId = dst->id;
    auto roots = std::move(src->roots);
    auto templates = std::move(src->templates);
    // Only the scene id changes. Both scenes are loaded, so the active flags stay valid and no
    // hook runs.
    for (Object* r : roots) walkTree(*r, [dstId](Object& x) { x.sceneId_ = dstId; });
    dst = sceneById(dstId);
    dst->roots.insert(dst->roots.end(), roots.begin(), roots.end());
    dst->templates.insert(dst->templates.end(), templates.begin(), templates.end());
    scenes_.erase(srcId);
    // Merging scene 3 into scene 1 while 3 is active leaves 1 active, so new objects still have a
    // scene to go to.
    if (scenes_.active == srcId) scenes_.active = dstId;
    return true;
}

void World::unloadScene(std::string_view name) {
    SceneInfo* s = scene(name);
    if (!s || s->id == scenes_.dontDestroy) return;
    const int id = s->id;
    // Copied because destroyNow edits the scene's root list while the loop runs.
    auto roots = s->roots;
    auto templates = s->templates;
    for (Object* o : roots) destroyNow(o);
    for (Object* o : templates) destroyNow(o);
    scenes_.erase(id);
    // Falls back to the last scene in the list, or -1 when none is left; with -1, createObject
    // throws in attachToScene.
    if (scenes_.active == id) scenes_.active = scenes_.all().empty() ? -1 : scenes_.all().back().id;
}

}  // namespace engine
