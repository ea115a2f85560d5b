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
    lists_[static_cast<int>(Pass::Start)].push_back(&c);
    const unsigned hooks = c.frameHooks();
    if (hooks & Component::kUpdateHook) lists_[static_cast<int>(Pass::Update)].push_back(&c);
    if (hooks & Component::kLateUpdateHook) lists_[static_cast<int>(Pass::LateUpdate)].push_back(&c);
    if (hooks & Component::kFixedUpdateHook) lists_[static_cast<int>(Pass::FixedUpdate)].push_back(&c);
}

void ObjectTable::removeFromOrder(Component& c) {
    for (auto& list : lists_) std::replace(list.begin(), list.end(), &c, static_cast<Component*>(nullptr));
    orderDirty_ = true;
}

void ObjectTable::compactOrder() {
    if (!orderDirty_) return;
    for (auto& list : lists_) std::erase(list, nullptr);
    orderDirty_ = false;
}

// The first n of the start list were walked: those that started leave it, the rest keep their
// order (with those appended during the pass after them).
void ObjectTable::dropStarted(std::size_t n) {
    auto& list = lists_[static_cast<int>(Pass::Start)];
    const auto end = list.begin() + static_cast<std::ptrdiff_t>(n);
    list.erase(std::remove_if(list.begin(), end, [](const Component* c) { return c && c->started(); }), end);
}

}  // namespace engine
