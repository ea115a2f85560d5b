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

void ObjectTable::addToOrder(Component& c) {
    order_.push_back(&c);
}

void ObjectTable::removeFromOrder(Component& c) {
    std::replace(order_.begin(), order_.end(), &c, static_cast<Component*>(nullptr));
    orderDirty_ = true;
}

void ObjectTable::compactOrder() {
    if (!orderDirty_) return;
    std::erase(order_, nullptr);
    orderDirty_ = false;
}

}  // namespace engine
