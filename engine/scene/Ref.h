#pragma once
// Weak handles to scene objects and components: an index into the world's slot table plus the
// generation the slot had when the handle was made. A destroyed target, or a slot reused by a
// newer object, never resolves: the generation no longer matches.
#include <cstdint>
#include <type_traits>

namespace engine {

class Object;
class Component;

struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 = empty handle
    constexpr bool operator==(const Handle&) const = default;
    constexpr bool empty() const { return generation == 0; }
};

// Resolves a handle against the current world; nullptr when the target is gone.
void* resolveHandle(Handle h);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? handleOf(target) : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        if (handle_.empty()) return nullptr;
        void* p = resolveHandle(handle_);
        if (!p) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(static_cast<Component*>(p));
        else
            return static_cast<T*>(p);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return handle_ == o.handle_; }
    bool operator==(const T* p) const { return get() == p; }

    Handle handle() const { return handle_; }
    void setHandle(Handle h) { handle_ = h; }  // for the loader and the clone remapper
    void reset() { handle_ = {}; }

private:
    template <class U>
    static Handle handleOf(U* target) {
        return target->handle();
    }
    Handle handle_;
};

}  // namespace engine
