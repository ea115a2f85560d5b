// Named scenes: building one from its source, loading alone or additively, merging, unloading.
#include <algorithm>
#include <stdexcept>

#include "engine/log.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/World.h"

namespace engine {

int World::createScene(std::string name) {
    int id = 0;
    for (const auto& s : scenes_) id = std::max(id, s.id + 1);
    scenes_.push_back(SceneInfo{id, std::move(name), true, {}, {}});
    return id;
}

SceneInfo* World::scene(std::string_view name) {
    for (auto& s : scenes_)
        if (s.name == name) return &s;
    return nullptr;
}

SceneInfo* World::sceneById(int id) {
    for (auto& s : scenes_)
        if (s.id == id) return &s;
    return nullptr;
}

void World::addSceneSource(std::string name, SceneSource source) { sceneSources_[std::move(name)] = std::move(source); }

void World::addSceneFile(std::string name, std::string path) {
    addSceneSource(std::move(name), [path](World& w, int sceneId) { loadSceneFile(w, path, sceneId); });
}

bool World::hasSceneSource(std::string_view name) const { return sceneSources_.find(name) != sceneSources_.end(); }

bool World::isSceneLoaded(std::string_view name) const {
    return std::any_of(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.loaded && s.name == name; });
}

int World::buildScene(const std::string& name, const SceneSource& source) {
    const int id = createScene(name);
    sceneById(id)->loaded = false;  // objects stay inert until the whole scene is in place
    const int previousActive = activeScene_;
    activeScene_ = id;
    try {
        source(*this, id);
    } catch (...) {
        activeScene_ = previousActive;
        SceneInfo* s = sceneById(id);
        auto roots = s->roots;
        auto templates = s->templates;
        for (Object* o : roots) destroyNow(o);
        for (Object* o : templates) destroyNow(o);
        std::erase_if(scenes_, [id](auto& x) { return x.id == id; });
        throw;
    }
    activeScene_ = previousActive;
    SceneInfo* s = sceneById(id);
    s->loaded = true;
    // One tree at a time would let a root's enable run before a later root's awake; a fake
    // common parent gives the scene the same awake-all-then-enable order as one tree.
    std::vector<Component*> all;
    for (Object* r : s->roots) r->getComponentsInChildren<Component>(all, true);
    std::vector<Ref<Object>> roots(s->roots.begin(), s->roots.end());
    for (Object* r : s->roots) {
        // Mark the trees active without callbacks, then run the callbacks for the lot.
        std::vector<Object*> stack{r};
        while (!stack.empty()) {
            Object* x = stack.back();
            stack.pop_back();
            Object* p = x->transform_.parent_;
            x->activeInHierarchy_ = x->activeSelf_ && (!p || p->activeInHierarchy_);
            for (Object* ch : x->transform_.children_) stack.push_back(ch);
        }
    }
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
    auto it = sceneSources_.find(name);
    if (it == sceneSources_.end()) {
        Log::error("Scene '" + name + "' couldn't be loaded because it has not been added to the build");
        return false;
    }
    const SceneSource source = it->second;
    try {
        // Build first: a refused scene leaves the running ones untouched.
        const int id = buildScene(name, source);
        std::vector<std::string> others;
        for (auto& s : scenes_)
            if (s.id != id && s.id != dontDestroyScene_) others.push_back(s.name);
        for (auto& n : others) unloadScene(n);
        activeScene_ = id;
        return true;
    } catch (const std::exception& e) {
        Log::error(e.what());
        return false;
    }
}

std::shared_ptr<AsyncOperation> World::loadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    loads_.push_back(PendingLoad{op, clock_.frameCount});
    return op;
}

void World::progressLoads() {
    // A load started in one frame completes at the start of the next: the reading and
    // building happen there, and the operation reports done with the scene in place.
    auto pending = std::move(loads_);
    loads_.clear();
    for (auto& p : pending) {
        if (p.startFrame >= clock_.frameCount)
            loads_.push_back(std::move(p));
        else
            finishLoad(p);
    }
}

void World::finishLoad(PendingLoad& p) {
    AsyncOperation& op = *p.op;
    auto it = sceneSources_.find(op.sceneName);
    if (it == sceneSources_.end()) {
        op.error = "Scene '" + op.sceneName + "' couldn't be loaded because it has not been added to the build";
        Log::error(op.error);
    } else {
        try {
            buildScene(op.sceneName, it->second);
        } catch (const std::exception& e) {
            op.error = e.what();
            Log::error(op.error);
        }
    }
    op.progress = 1;
    op.isDone = true;
    for (auto& f : op.completed) f(op);
}

bool World::mergeScenes(std::string_view source, std::string_view destination) {
    SceneInfo* src = scene(source);
    SceneInfo* dst = scene(destination);
    if (!src || !dst || !src->loaded || !dst->loaded || src == dst) {
        Log::error("MergeScenes: cannot merge '" + std::string(source) + "' into '" + std::string(destination) + "'");
        return false;
    }
    const int srcId = src->id, dstId = dst->id;
    auto roots = std::move(src->roots);
    auto templates = std::move(src->templates);
    for (Object* r : roots) {
        std::vector<Object*> stack{r};
        while (!stack.empty()) {
            Object* x = stack.back();
            stack.pop_back();
            x->sceneId_ = dstId;
            for (Object* ch : x->transform_.children_) stack.push_back(ch);
        }
    }
    dst = sceneById(dstId);
    dst->roots.insert(dst->roots.end(), roots.begin(), roots.end());
    dst->templates.insert(dst->templates.end(), templates.begin(), templates.end());
    std::erase_if(scenes_, [srcId](auto& s) { return s.id == srcId; });
    if (activeScene_ == srcId) activeScene_ = dstId;
    return true;
}

void World::unloadScene(std::string_view name) {
    SceneInfo* s = scene(name);
    if (!s || s->id == dontDestroyScene_) return;
    const int id = s->id;
    auto roots = s->roots;
    auto templates = s->templates;
    for (Object* o : roots) destroyNow(o);
    for (Object* o : templates) destroyNow(o);
    std::erase_if(scenes_, [id](auto& x) { return x.id == id; });
    if (activeScene_ == id) activeScene_ = scenes_.empty() ? -1 : scenes_.back().id;
}

}  // namespace engine
