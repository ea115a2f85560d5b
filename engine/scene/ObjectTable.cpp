#include "engine/scene/ObjectTable.h"

#include <algorithm>

namespace engine {
namespace {
// Generations come from one process-wide counter, so a handle kept from one world (a static
// reference in a test, say) can never resolve in another world that reuses the slot index.
std::uint32_t g_nextGeneration = 1;
}  // namespace

ObjectTable::ObjectTable() {
    slots_.emplace_back();
}  // index 0 is never handed out

Handle ObjectTable::allocate(void* p) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    if (g_nextGeneration == 0) g_nextGeneration = 1;
    slots_[index].ptr = p;
    slots_[index].generation = g_nextGeneration++;
    return {index, slots_[index].generation};
}

void ObjectTable::release(Handle h) {
    Slot& s = slots_[h.index];
    s.ptr = nullptr;
    s.generation = 0;  // no handle carries 0, so nothing resolves to a free slot
    freeSlots_.push_back(h.index);
}

void* ObjectTable::resolve(Handle h) const {
    if (h.empty() || h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    return s.generation == h.generation ? s.ptr : nullptr;
}

void ObjectTable::own(std::unique_ptr<Object> o) {
    const Handle h = o->handle();
    slots_[h.index].owned = std::move(o);
}

std::unique_ptr<Object> ObjectTable::disown(Handle h) {
    return std::move(slots_[h.index].owned);
}

void ObjectTable::clear() {
    for (auto& s : slots_) s.owned.reset();
}

bool ObjectTable::hasHook(Pass p, const Component& c) {
    switch (p) {
        case Pass::Start:
            return true;
        case Pass::Update:
            return c.frameHooks() & Component::kUpdateHook;
        case Pass::LateUpdate:
            return c.frameHooks() & Component::kLateUpdateHook;
        case Pass::FixedUpdate:
            return c.frameHooks() & Component::kFixedUpdateHook;
    }
    return false;
}

void ObjectTable::addToOrder(Component& c) {
    // The newest component: its entries go at the ends of the lists.
    c.order_ = nextOrder_++;
    for (Pass p : {Pass::Start, Pass::Update, Pass::LateUpdate, Pass::FixedUpdate})
        if (hasHook(p, c)) {
            lists_[static_cast<int>(p)].push_back({c.order_, &c});
            c.passes_ |= bit(p);
        }
}

std::vector<ObjectTable::Listed>::iterator ObjectTable::place(Pass pass, const Component& c) {
    auto& list = lists_[static_cast<int>(pass)];
    return std::lower_bound(list.begin(), list.end(), c.order_,
                            [](const Listed& e, std::uint64_t order) { return e.order < order; });
}

void ObjectTable::join(Pass pass, Component& c) {
    if (c.order_ == 0 || listedIn(pass, c) || !hasHook(pass, c)) return;
    auto& list = lists_[static_cast<int>(pass)];
    const auto it = place(pass, c);
    if (it != list.end() && it->order == c.order_) {
        it->c = &c;  // its own hole, left by a leave in this frame
    } else {
        const auto at = static_cast<std::size_t>(it - list.begin());
        list.insert(it, {c.order_, &c});
        if (Walk& w = walks_[static_cast<int>(pass)]; w.on) {
            if (at <= w.i) {
                ++w.i;  // behind the walk: the entry being walked moved up one
                ++w.n;
            } else if (c.order_ < w.firstNew) {
                ++w.n;
            }
        }
    }
    c.passes_ |= bit(pass);
}

void ObjectTable::leave(Pass pass, Component& c) {
    if (!listedIn(pass, c)) return;
    if (auto it = place(pass, c); it != lists_[static_cast<int>(pass)].end() && it->c == &c) it->c = nullptr;
    c.passes_ &= static_cast<std::uint8_t>(~bit(pass));
    orderDirty_ = true;
}

void ObjectTable::removeFromOrder(Component& c) {
    for (Pass p : {Pass::Start, Pass::Update, Pass::LateUpdate, Pass::FixedUpdate}) leave(p, c);
    c.order_ = 0;
}

void ObjectTable::compactOrder() {
    if (!orderDirty_) return;
    orderDirty_ = false;
    for (int p = 0; p < 4; ++p) {
        if (walks_[p].on) {
            orderDirty_ = true;  // its entries are being counted: compacted next time
            continue;
        }
        std::erase_if(lists_[p], [](const Listed& e) { return e.c == nullptr; });
    }
}

// The first n of the start list were walked: those that started leave it, and those not
// enabled (they join again when they are); the rest keep their order, with those created
// during the pass after them.
void ObjectTable::dropStarted(std::size_t n) {
    auto& list = lists_[static_cast<int>(Pass::Start)];
    const auto end = list.begin() + static_cast<std::ptrdiff_t>(n);
    list.erase(std::remove_if(list.begin(), end,
                              [](const Listed& e) {
                                  if (!e.c) return true;
                                  if (!e.c->started() && e.c->isActiveAndEnabled()) return false;
                                  e.c->passes_ &= static_cast<std::uint8_t>(~bit(Pass::Start));
                                  return true;
                              }),
               end);
}

}  // namespace engine
