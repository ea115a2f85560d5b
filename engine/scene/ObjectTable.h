#pragma once
// The world's object table: the slots that own objects and resolve handles, the creation order
// the per-frame hooks follow, and the queues of objects and components to remove at step 7.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"

namespace engine {

class ObjectTable {
public:
    ObjectTable();
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    // A slot for p, with a generation no handle has carried before.
    Handle allocate(void* p);
    void release(Handle h);
    void* resolve(Handle h) const;
    // Objects are owned by their slot; components by their object.
    void own(std::unique_ptr<Object> o);
    std::unique_ptr<Object> disown(Handle h);
    // Drops every object without callbacks (the world's teardown).
    void clear();

    // Creation order, for the per-frame hooks: components not yet started, and for each of
    // update, lateUpdate and fixedUpdate those whose type has it (Component::frameHooks), so a
    // pass walks only the components it calls. Removal leaves a hole until compact().
    enum class Pass { Start, Update, LateUpdate, FixedUpdate };
    void addToOrder(Component& c);
    void removeFromOrder(Component& c);
    void compactOrder();
    // Runs f on each component of the pass's list, in creation order, that passes `live`.
    // Components added during the pass are appended and wait for the next pass. After a Start
    // pass the started components leave its list.
    template <class Live, class F>
    void eachInOrder(Pass pass, Live&& live, F&& f) {
        std::vector<Component*>& list = lists_[static_cast<int>(pass)];
        const std::size_t n = list.size();
        for (std::size_t i = 0; i < n; ++i)
            if (Component* c = list[i]; c && live(*c)) f(*c);
        if (pass == Pass::Start) dropStarted(n);
    }
    // The components of a pass's list, holes included (for tests).
    std::size_t listed(Pass pass) const { return lists_[static_cast<int>(pass)].size(); }

    // Weak handles: an object queued from a hook that runs while its ancestor is being
    // destroyed is gone by the time the queue is read.
    std::vector<Ref<Object>> destroyQueue;
    std::vector<Ref<Component>> componentDestroyQueue;

private:
    struct Slot {
        void* ptr = nullptr;
        std::uint32_t generation = 0;
        std::unique_ptr<Object> owned;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    void dropStarted(std::size_t n);

    std::vector<Component*> lists_[4];  // by Pass
    bool orderDirty_ = false;
};

}  // namespace engine
