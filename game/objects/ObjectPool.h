#pragma once
// The scene's object pool: inactive clones of a fixed list of templates, made once when the pool
// is created, handed out by template or by name and given back for reuse. An empty list grows
// by one clone per request (with a line in the log) unless growth is switched off. Clients reach
// the pool through `current`.
#include <deque>
#include <string_view>
#include <vector>

#include "engine/scene/Fields.h"

namespace game {

class ObjectPool : public engine::Behaviour<ObjectPool> {
public:
    static constexpr const char* kTypeName = "ObjectPool";

    // The pool that serves the scene; the first pool created while it is empty or gone.
    static engine::Ref<ObjectPool> current;

    std::vector<engine::Ref<engine::Object>> templates;  // a template's name is its key
    // One list per template, same index: the waiting objects, given back longest ago first.
    std::vector<std::deque<engine::Ref<engine::Object>>> pooledObjects;
    std::vector<int> amountToBuffer;  // may be shorter than templates
    int defaultBufferAmount = 10;
    bool canGrow = true;
    engine::Ref<engine::Object> containerObject;  // "ObjectPool", the parent of the waiting objects

    template <class V>
    static void fields(V& v) {
        v("templates", &ObjectPool::templates);
        v("amountToBuffer", &ObjectPool::amountToBuffer);
        v("defaultBufferAmount", &ObjectPool::defaultBufferAmount);
        v("canGrow", &ObjectPool::canGrow);
    }

    // Becomes `current` and builds the buffers, or, when another pool serves, destroys its own
    // object and builds nothing.
    void awake() override;

    // An object for the template (matched by name), inactive and at the top level of the scene;
    // nullptr when the template is not pooled, or its list is empty and the pool may not grow.
    engine::Object* GetObject(const engine::Object* objectTemplate);
    // The same for the first template of that name (exact, case-sensitive).
    engine::Object* GetObject(std::string_view name);
    // An object from `current`, placed at `position` and active when `visible`; nullptr (and
    // nothing else done) when there is none.
    engine::Object* GetObject(const engine::Object* objectTemplate, engine::Vec3 position, bool visible);
    // Deactivates the object and keeps it for reuse when its name is a template's; leaves any
    // other object as it is. An object given back twice is listed twice.
    void PoolObject(engine::Object* obj);

    // The waiting objects of the template at index i.
    int freeCount(std::size_t i) const;
    int freeCount(std::string_view name) const;

private:
    int indexOf(std::string_view name) const;
    std::deque<engine::Ref<engine::Object>>& list(int i);
};

}  // namespace game
