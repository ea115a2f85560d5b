/*
 * Keeps inactive clones in one queue per template. On awake the queues are filled through
 * PoolObject, the same way back that used objects take; GetObject takes from the front and
 * PoolObject adds at the back. An object's name is its only link to its queue, so renaming one
 * while it is in use keeps it from being taken back.
 */
#include "game/objects/ObjectPool.h"

#include "engine/log.h"
#include "engine/scene/World.h"

namespace game {

engine::Ref<ObjectPool> ObjectPool::current;

void ObjectPool::awake() {
    // A handle to a destroyed pool reads as empty, so a pool created later can take over.
    if (current && current.get() != this) {
        world().destroy(&gameObject());
        return;
    }
    current = this;
    engine::World& w = world();
    engine::Object* container = w.createObject("ObjectPool");
    // At the top level of the pool's own scene, which may not be the active one while it loads.
    container->transform().setParent(&transform(), false);
    container->transform().setParent(nullptr, false);
    // Set before the buffers are built, as PoolObject parents each clone to it.
    containerObject = container;

    pooledObjects.assign(templates.size(), {});
    for (std::size_t i = 0; i < templates.size(); ++i) {
        // With three templates and amountToBuffer {5, 2}, the third gets defaultBufferAmount. A
        // count of zero or less buffers nothing.
        const int n = i < amountToBuffer.size() ? amountToBuffer[i] : defaultBufferAmount;
        const engine::Object* tpl = templates[i].get();
        if (!tpl) continue;
        for (int k = 0; k < n; ++k) {
            engine::Object* clone = w.instantiate(*tpl);
            // The clone must carry the template's exact name before PoolObject looks it up, or it
            // would not be listed.
            clone->name = tpl->name;
            PoolObject(clone);
        }
    }
}

int ObjectPool::indexOf(std::string_view name) const {
    // The first match wins: when two templates share a name, the clones of both go to the first
    // one's list.
    for (std::size_t i = 0; i < templates.size(); ++i)
        if (const engine::Object* t = templates[i].get(); t && t->name == name) return static_cast<int>(i);
    return -1;
}

// Lists for templates added after creation start empty.
std::deque<engine::Ref<engine::Object>>& ObjectPool::list(int i) {
    if (pooledObjects.size() < templates.size()) pooledObjects.resize(templates.size());
    return pooledObjects[static_cast<std::size_t>(i)];
}

engine::Object* ObjectPool::GetObject(const engine::Object* objectTemplate) {
    if (!objectTemplate) return nullptr;
    const int i = indexOf(objectTemplate->name);
    if (i < 0) return nullptr;
    auto& waiting = list(i);
    while (!waiting.empty()) {
        engine::Object* o = waiting.front().get();
        waiting.pop_front();
        if (!o || o->destroyPending()) continue;  // destroyed by someone else while it waited
        o->transform().setParent(nullptr, true);
        return o;
    }
    if (!canGrow) return nullptr;
    engine::Log::write("pool grew when requesting: " + objectTemplate->name + ". consider expanding default size.");
    // The pool's own template is cloned, not the caller's object, which only had to match by name.
    // The clone joins a list when it is given back, not here.
    const engine::Object* tpl = templates[static_cast<std::size_t>(i)].get();
    engine::Object* clone = world().instantiate(*tpl);
    clone->name = tpl->name;
    return clone;
}

engine::Object* ObjectPool::GetObject(std::string_view name) {
    const int i = indexOf(name);
    return i < 0 ? nullptr : GetObject(templates[static_cast<std::size_t>(i)].get());
}

engine::Object* ObjectPool::GetObject(const engine::Object* objectTemplate, engine::Vec3 position, bool visible) {
    // Serves from current, which need not be the pool this is called on.
    ObjectPool* pool = current.get();
    engine::Object* o = pool ? pool->GetObject(objectTemplate) : nullptr;
    if (!o) return nullptr;
    o->transform().setPosition(position);
    o->setActive(visible);
    return o;
}

void ObjectPool::PoolObject(engine::Object* obj) {
    if (!obj) return;
    const int i = indexOf(obj->name);
    if (i < 0) return;
    obj->setActive(false);
    if (engine::Object* container = containerObject.get()) obj->transform().setParent(&container->transform(), true);
    list(i).push_back(obj->ref());
}

int ObjectPool::freeCount(std::size_t i) const {
    // Counts handles, including those of objects destroyed while waiting, which stay listed until
    // GetObject reaches them.
    return i < pooledObjects.size() ? static_cast<int>(pooledObjects[i].size()) : 0;
}

int ObjectPool::freeCount(std::string_view name) const {
    const int i = indexOf(name);
    return i < 0 ? 0 : freeCount(static_cast<std::size_t>(i));
}

}  // namespace game
