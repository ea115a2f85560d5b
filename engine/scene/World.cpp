// Objects, components and their lifecycle: creation, activation, cloning, destruction.
#include "engine/scene/World.h"

#include <algorithm>
#include <stdexcept>

#include "engine/audio/AudioSystem.h"
#include "engine/log.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"
#include "engine/physics/PointerEvents.h"
#include "engine/scene/Fields.h"

namespace engine {

World* World::current_ = nullptr;

World* World::current() {
    return current_;
}
void World::makeCurrent() {
    current_ = this;
}

// Looks the handle up in the current world, not in the one that issued it, so makeCurrent decides
// what a handle means. Without a world the result is null.
void* resolveHandle(Handle h) {
    World* w = World::current();
    return w ? w->resolve(h) : nullptr;
}

Assets& assetsOf(World& w) {
    return w.assets();
}

World::World()
    : audio_(std::make_unique<AudioSystem>()),
      physics2D_(std::make_unique<Physics2D>()),
      physics3D_(std::make_unique<Physics3D>()),
      pointerEvents_(std::make_unique<PointerEvents>()),
      previous_(current_) {
    // previous_ took the old value in the initializer list, so worlds nest: with A current,
    // creating B makes B current and destroying B brings A back.
    current_ = this;
    scenes_.dontDestroy = createScene("DontDestroyOnLoad");
    scenes_.active = createScene("Untitled");
}

World::~World() {
    // Tear down without callbacks into half-destroyed neighbours: hooks are not run here.
    scheduler_.clear();
    objects_.clear();
    // Restores only if this world is still the current one; a world made current later keeps its
    // place.
    if (current_ == this) current_ = previous_;
}

void* World::resolve(Handle h) const {
    return objects_.resolve(h);
}

// ---- creation -----------------------------------------------------------------------------

Object* World::newObject(std::string name) {
    // The object comes back in no scene. The caller then attaches it, marks it as a template or
    // links it into a clone.
    std::unique_ptr<Object> o(new Object(*this));
    o->name = std::move(name);
    o->handle_ = objects_.allocate(o.get());
    Object* raw = o.get();
    objects_.own(std::move(o));
    return raw;
}

Object* World::createObject(std::string name) {
    Object* o = newObject(std::move(name));
    // The scene must be set before refreshActive, which reads it: in a scene still being built the
    // object stays inactive until buildScene turns the whole scene on.
    attachToScene(o, scenes_.active);
    refreshActive(*o, true);
    return o;
}

Object* World::createTemplate(std::string name) {
    Object* o = newObject(std::move(name));
    o->template_ = true;
    return o;
}

void World::attachToScene(Object* o, int sceneId) {
    SceneInfo* s = sceneById(sceneId);
    if (!s) throw std::logic_error("no scene " + std::to_string(sceneId));
    // Only a parentless object is listed as a root; a child is reached through its parent. So a
    // parent link has to be in place before this call, or the object would be listed twice over.
    if (!o->transform_.parent_) s->roots.push_back(o);
    walkTree(*o, [&](Object& x) {
        x.sceneId_ = sceneId;
        x.template_ = false;
        for (auto& c : x.components_) registerComponent(x, *c);
    });
}

void World::detachFromScene(Object* o) {
    if (SceneInfo* s = sceneById(o->sceneId_)) std::erase(s->roots, o);
}

void World::registerComponent(Object&, Component& c) {
    // Components can come here more than once, for example when setParent moves a tree to another
    // scene; the flag keeps each in the order a single time.
    if (c.inOrder_) return;
    c.inOrder_ = true;
    objects_.addToOrder(c);
}

void World::attachComponent(Object& o, std::unique_ptr<Component> c) {
    // Taken before the move below empties c. Owner and handle are set before any callback, so
    // awake can already use both.
    Component& ref = *c;
    ref.object_ = &o;
    ref.handle_ = objects_.allocate(&ref);
    o.components_.push_back(std::move(c));
    ++shapeVersion_;
    if (o.sceneId_ < 0) return;  // templates and objects being built wait for their scene
    registerComponent(o, ref);
    if (o.activeInHierarchy_) {
        awakeComponent(ref);
        // Checked again because awake may have disabled the component or deactivated its object.
        if (ref.enabled_ && o.activeInHierarchy_) enableComponent(ref);
    }
}

// ---- activation ---------------------------------------------------------------------------

void World::awakeComponent(Component& c) {
    // Set before the call, so a hook that leads back here does not run awake twice. enabled_ plays
    // no part: a disabled component on an active object is awoken too.
    if (c.awoken_) return;
    c.awoken_ = true;
    dispatch(c, "Awake", [&] { c.awake(); });
}

void World::enableComponent(Component& c) {
    // enabledCalled_ pairs the hooks: OnEnable does not repeat without an OnDisable between, and
    // disableComponent does nothing for a component that was not enabled. One waiting for
    // destruction cannot be enabled again.
    if (c.enabledCalled_ || c.destroyPending_) return;
    c.enabledCalled_ = true;
    if (!c.started_) objects_.join(ObjectTable::Pass::Start, c);
    dispatch(c, "OnEnable", [&] { c.onEnable(); });
}

void World::disableComponent(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    dispatch(c, "OnDisable", [&] { c.onDisable(); });
}

void World::refreshActive(Object& root, bool parentActive) {
    // Collect first, then call: all awakes of a newly active tree run before its enables, so
    // a component may rely in its enable on what another registered in its awake.
    std::vector<Component*> turnedOn, turnedOff;
    std::vector<std::pair<Object*, bool>> stack{{&root, parentActive}};
    while (!stack.empty()) {
        auto [o, pa] = stack.back();
        stack.pop_back();
        const SceneInfo* s = sceneById(o->sceneId_);
        const bool now = pa && o->activeSelf_ && s && s->loaded && !o->destroyPending_;
        // A child's state depends on its parent's, so when this object does not change, nothing
        // below it can and the subtree is skipped.
        if (now == o->activeInHierarchy_) continue;
        o->activeInHierarchy_ = now;
        for (auto& c : o->components_) (now ? turnedOn : turnedOff).push_back(c.get());
        // Pushed in reverse so the stack yields children in order: for A, B it pushes B then A,
        // and A comes off first with its whole subtree.
        for (auto it = o->transform_.children_.rbegin(); it != o->transform_.children_.rend(); ++it)
            stack.push_back({*it, now});
    }
    for (Component* c : turnedOff) {
        disableComponent(*c);
        // Deactivating an object ends its components' routines; setComponentEnabled(false) only
        // runs OnDisable and leaves them alone.
        scheduler_.stopAllRoutines(*c);
    }
    // Held as Refs because the hooks may destroy components later in the list, or deactivate their
    // objects.
    std::vector<Ref<Component>> on(turnedOn.begin(), turnedOn.end());
    for (auto& r : on)
        if (Component* c = r.get(); c && c->object_->activeInHierarchy_) awakeComponent(*c);
    for (auto& r : on)
        if (Component* c = r.get(); c && c->enabled_ && c->object_->activeInHierarchy_) enableComponent(*c);
}

void World::setObjectActive(Object& o, bool active) {
    if (o.activeSelf_ == active) return;
    o.activeSelf_ = active;
    // Templates only record the flag, which cloneTree copies, so it takes effect on the instances.
    if (o.template_) return;
    Object* p = o.transform_.parent_;
    refreshActive(o, p ? p->activeInHierarchy_ : true);
}

void World::setComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    // On an inactive object the flag is just stored; refreshActive reads it when the object turns
    // on.
    if (!c.object_ || !c.object_->activeInHierarchy_) return;
    if (enabled) {
        awakeComponent(c);
        enableComponent(c);
    } else {
        disableComponent(c);
    }
}

void World::setParent(Object& child, Object* parent, bool worldPositionStays) {
    Transform& t = child.transform_;
    // Read before relinking, since afterwards the same calls would go through the new parent.
    const Vec3 wp = t.position();
    const Quat wr = t.rotation();
    const Vec3 ws = t.lossyScale();
    if (t.parent_)
        std::erase(t.parent_->transform_.children_, &child);
    else
        detachFromScene(&child);
    t.parent_ = parent;
    ++shapeVersion_;
    if (parent) {
        parent->transform_.children_.push_back(&child);
        // Crossing into another scene, or between template and live object, changes the whole
        // subtree. Templates have no scene, so their components stay out of the order until they
        // get one.
        if (parent->sceneId_ != child.sceneId_ || parent->template_ != child.template_) {
            walkTree(child, [&](Object& x) {
                x.sceneId_ = parent->sceneId_;
                x.template_ = parent->template_;
                if (x.sceneId_ >= 0)
                    for (auto& c : x.components_) registerComponent(x, *c);
            });
        }
    } else if (child.sceneId_ >= 0) {
        if (SceneInfo* s = sceneById(child.sceneId_)) s->roots.push_back(&child);
    }
    if (worldPositionStays) {
        t.setPosition(wp);
        t.setRotation(wr);
        const Vec3 ps = parent ? parent->transform_.lossyScale() : Vec3{1, 1, 1};
        // World scale divided by the new parent's, per axis: 6 under a parent of 2 gives 3. A
        // parent axis of 0 gives 0 instead of dividing by zero.
        t.localScale = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
    }
    if (!child.template_) refreshActive(child, parent ? parent->activeInHierarchy_ : true);
}

// ---- cloning --------------------------------------------------------------------------------

void World::cloneTree(const Object& src, Object* dst, std::unordered_map<std::uint64_t, Handle>& map,
                      std::vector<Object*>& created) {
    created.push_back(dst);
    dst->tag = src.tag;
    dst->layer = src.layer;
    dst->activeSelf_ = src.activeSelf_;
    dst->transform_.localPosition = src.transform_.localPosition;
    dst->transform_.localRotation = src.transform_.localRotation;
    dst->transform_.localScale = src.transform_.localScale;
    // Maps the source's handle to the copy's, for objects here and components below. cloneDetached
    // uses the map to redirect references.
    map[RefRemapper::key(src.handle_)] = dst->handle_;
    for (auto& c : src.components_) {
        auto copy = c->clone();
        copy->enabled_ = c->enabled_;
        copy->object_ = dst;
        copy->handle_ = objects_.allocate(copy.get());
        map[RefRemapper::key(c->handle_)] = copy->handle_;
        dst->components_.push_back(std::move(copy));
    }
    for (Object* ch : src.transform_.children_) {
        Object* d = newObject(ch->name);
        d->transform_.parent_ = dst;
        dst->transform_.children_.push_back(d);
        cloneTree(*ch, d, map, created);
    }
}

Object* World::cloneDetached(const Object& original) {
    Object* root = newObject(original.name + "(Clone)");
    std::unordered_map<std::uint64_t, Handle> map;
    std::vector<Object*> created;
    cloneTree(original, root, map, created);
    // A second pass, because a component may refer to a sibling that is copied after it; the map
    // is complete only once the whole tree exists.
    RefRemapper remap(map);
    for (Object* o : created)
        for (auto& c : o->components_) c->remapRefs(remap);
    return root;
}

Object* World::attachClone(Object* root, Object* parent, const std::optional<std::pair<Vec3, Quat>>& pose) {
    if (parent) {
        // Linked before the pose is set, so the world position is converted through this parent,
        // and before attachToScene, so the clone is not listed as a root.
        root->transform_.parent_ = parent;
        parent->transform_.children_.push_back(root);
        ++shapeVersion_;
    }
    // Placed before its callbacks run, so its awake already sees where it stands.
    if (pose) {
        root->transform_.setPosition(pose->first);
        root->transform_.setRotation(pose->second);
    }
    if (parent && parent->template_) {
        // A clone placed under a template becomes part of it: no scene, no registration, no hooks.
        walkTree(*root, [](Object& x) { x.template_ = true; });
        return root;
    }
    attachToScene(root, parent ? parent->sceneId_ : scenes_.active);
    refreshActive(*root, parent ? parent->activeInHierarchy_ : true);
    return root;
}

Object* World::instantiate(const Object& original, Transform* parent) {
    // Without a pose the clone keeps the original's local position, rotation and scale, now
    // relative to the new parent.
    return attachClone(cloneDetached(original), parent ? &parent->object() : nullptr, std::nullopt);
}

Object* World::instantiate(const Object& original, Vec3 position, Quat rotation, Transform* parent) {
    return attachClone(cloneDetached(original), parent ? &parent->object() : nullptr, std::pair{position, rotation});
}

// ---- destruction ---------------------------------------------------------------------------

void World::destroy(Object* o) {
    if (!o || o->destroyPending_) return;
    // Only marked and queued: the object lives on until removeDestroyed, and the flag keeps a
    // second call from queueing it again.
    o->destroyPending_ = true;
    objects_.destroyQueue.emplace_back(o);
}

void World::destroy(Component* c) {
    if (!c || c->destroyPending_) return;
    c->destroyPending_ = true;
    objects_.componentDestroyQueue.emplace_back(c);
}

void World::destroyComponentNow(Component* c) {
    // OnDisable comes before OnDestroy, and a component that was never awoken gets no OnDestroy.
    // The handle is released last, so Refs still resolve inside the hooks. The memory stays with
    // the object's component list, which the caller clears.
    disableComponent(*c);
    if (c->awoken_) dispatch(*c, "OnDestroy", [&] { c->onDestroy(); });
    scheduler_.stopAllRoutines(*c);
    scheduler_.cancelInvoke(*c, std::nullopt);
    if (c->inOrder_) objects_.removeFromOrder(*c);
    objects_.release(c->handle_);
}

void World::destroyNow(Object* o) {
    ++shapeVersion_;
    if (o->activeInHierarchy_) {
        // Set first so that a hook calling setObjectActive cannot turn the object back on:
        // refreshActive treats a pending object as inactive.
        o->destroyPending_ = true;
        refreshActive(*o, false);  // onDisable for the whole tree first
    }
    // A copy, because each child erases itself from the original list. Children go before this
    // object's own components, so OnDestroy runs from the leaves up.
    const auto children = o->transform_.children_;
    for (Object* ch : children) destroyNow(ch);
    for (auto& c : o->components_) destroyComponentNow(c.get());
    if (Object* p = o->transform_.parent_)
        std::erase(p->transform_.children_, o);
    else
        detachFromScene(o);
    const Handle h = o->handle_;
    // Ownership is taken out of the table and the handle released before the object is freed, so
    // no Ref resolves to it while its destructor runs.
    auto owned = objects_.disown(h);
    objects_.release(h);
    owned.reset();
}

void World::removeDestroyed() {
    // Repeats because OnDestroy hooks may queue more. Each round moves the queues out first, so
    // new entries go to the next round instead of growing a list being walked.
    while (!objects_.destroyQueue.empty() || !objects_.componentDestroyQueue.empty()) {
        auto comps = std::move(objects_.componentDestroyQueue);
        objects_.componentDestroyQueue.clear();
        for (auto& rc : comps) {
            Component* c = rc.get();
            if (!c) continue;
            Object* o = c->object_;
            if (o->destroyPending_) continue;  // goes with its object
            destroyComponentNow(c);
            auto& v = o->components_;
            v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
            ++shapeVersion_;
        }
        auto objs = std::move(objects_.destroyQueue);
        objects_.destroyQueue.clear();
        // The Ref is null when an earlier entry already took this object along, as when a parent
        // and its child were both queued.
        for (auto& r : objs)
            if (Object* o = r.get()) destroyNow(o);
    }
    objects_.compactOrder();
}

void World::dontDestroyOnLoad(Object* o) {
    if (!o) return;
    // Whole trees move: called on "Canvas/Score", it keeps Canvas and everything under it. Only
    // the scene id and root lists change, so no hook runs.
    Object* root = o;
    while (root->transform_.parent_) root = root->transform_.parent_;
    if (root->sceneId_ == scenes_.dontDestroy) return;
    detachFromScene(root);
    walkTree(*root, [&](Object& x) { x.sceneId_ = scenes_.dontDestroy; });
    sceneById(scenes_.dontDestroy)->roots.push_back(root);
}

// ---- lookup --------------------------------------------------------------------------------

Object* World::find(std::string_view pathOrName) const {
    const bool isPath = pathOrName.find('/') != std::string_view::npos;
    for (const auto& s : scenes_.all()) {
        if (!s.loaded) continue;
        for (Object* r : s.roots) {
            if (isPath) {
                const auto slash = pathOrName.find('/');
                // The first segment must be the name of a root: "Canvas/Score/Text" matches root
                // "Canvas" and looks up "Score/Text" below it. An inactive match is passed over
                // and the search goes on with the next root.
                if (r->name == pathOrName.substr(0, slash))
                    if (Transform* t = r->transform_.find(pathOrName.substr(slash + 1));
                        t && t->object().activeInHierarchy())
                        return &t->object();
                continue;
            }
            Object* found = nullptr;
            walkTree(*r, [&](Object& x) {
                // Nothing below an inactive object is active, so skipping its subtree loses no
                // match.
                if (!x.activeInHierarchy_) return TreeWalk::Skip;
                if (x.name != pathOrName) return TreeWalk::Into;
                found = &x;
                return TreeWalk::Stop;
            });
            if (found) return found;
        }
    }
    return nullptr;
}

Object* World::findWithTag(std::string_view tag) const {
    for (const auto& s : scenes_.all()) {
        if (!s.loaded) continue;
        for (Object* r : s.roots) {
            Object* found = nullptr;
            // Same walk as the plain-name search in find: the first active match wins, by scene
            // order, then root order.
            walkTree(*r, [&](Object& x) {
                if (!x.activeInHierarchy_) return TreeWalk::Skip;
                if (x.tag != tag) return TreeWalk::Into;
                found = &x;
                return TreeWalk::Stop;
            });
            if (found) return found;
        }
    }
    return nullptr;
}

// ---- errors --------------------------------------------------------------------------------

void World::logError(std::string_view who, std::string_view hook, std::string_view what) {
    // For who "Board", hook "Awake" and what "bad row" the line reads "Error in Board.Awake: bad
    // row".
    std::string line = "Error in ";
    line += who;
    line += '.';
    line += hook;
    line += ": ";
    line += what;
    Log::error(line);
}

}  // namespace engine
