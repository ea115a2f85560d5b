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

    // Creation order, for the per-frame hooks: components waiting to start, and for each of
    // update, lateUpdate and fixedUpdate those whose type has it (Component::frameHooks) and
    // that have not left the pass, so a pass walks only the components it calls. A component
    // that is not enabled leaves the start list after a pass and comes back when enabled; one
    // may leave and rejoin the update pass (Component::setUpdating). Each list stays in
    // creation order, joining included. Removal leaves a hole until compactOrder().
    enum class Pass { Start, Update, LateUpdate, FixedUpdate };
    void addToOrder(Component& c);
    void removeFromOrder(Component& c);
    // Into the pass's list at its place in creation order (nothing when it is there already,
    // or its type has no such hook). While the pass is walked, a component that joins ahead of
    // the walk and was created before the pass began is walked in this pass, as one that had
    // stayed would be; one joining behind it waits for the next.
    void join(Pass pass, Component& c);
    void leave(Pass pass, Component& c);
    bool listedIn(Pass pass, const Component& c) const { return c.passes_ & bit(pass); }
    void compactOrder();
    // Runs f on each component of the pass's list, in creation order, that passes `live`.
    // Components created during the pass wait for the next pass. After a Start pass the
    // started components leave its list, and so do those not enabled.
    template <class Live, class F>
    void eachInOrder(Pass pass, Live&& live, F&& f) {
        std::vector<Listed>& list = lists_[static_cast<int>(pass)];
        Walk& w = walks_[static_cast<int>(pass)];
        w = {true, 0, list.size(), nextOrder_};
        for (; w.i < w.n; ++w.i)
            if (Component* c = list[w.i].c; c && live(*c)) f(*c);
        w.on = false;
        if (pass == Pass::Start) dropStarted(w.n);
    }
    // The entries of a pass's list, holes included (for tests).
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
    static constexpr std::uint8_t bit(Pass p) { return static_cast<std::uint8_t>(1u << static_cast<int>(p)); }
    static bool hasHook(Pass p, const Component& c);

    struct Listed {
        std::uint64_t order;  // the component's creation number: the lists are sorted by it
        Component* c;         // nullptr: a hole
    };
    // The walk of a pass in progress: at entry i, up to entry n, over components created
    // before number `firstNew`.
    struct Walk {
        bool on = false;
        std::size_t i = 0, n = 0;
        std::uint64_t firstNew = 0;
    };
    // Where c's entry is or would go in a pass's list: the first with its creation number or a
    // later one.
    std::vector<Listed>::iterator place(Pass pass, const Component& c);
    std::vector<Listed> lists_[4];  // by Pass
    Walk walks_[4];
    std::uint64_t nextOrder_ = 1;
    bool orderDirty_ = false;
};

}  // namespace engine
