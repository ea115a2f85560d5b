#pragma once
// A list of listeners. add returns the id that remove takes. A listener added with an owner
// component is dropped once that component is destroyed, so a gone listener is never called.
// A listener added or removed while the event is raised takes effect from the next raise.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    int add(Listener l) { return push(std::move(l), {}, false); }
    int add(Component& owner, Listener l) { return push(std::move(l), Ref<Component>(&owner), true); }
    void remove(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    // The listeners that would be called now.
    std::size_t size() const {
        dropGone();
        return listeners_.size();
    }
    void invoke(Args... args) const {
        dropGone();
        const auto snapshot = listeners_;
        for (const Entry& e : snapshot)
            if (e.listener && (!e.owned || e.owner)) e.listener(args...);
    }

private:
    struct Entry {
        int id;
        Listener listener;
        Ref<Component> owner;
        bool owned;
    };
    int push(Listener l, Ref<Component> owner, bool owned) {
        listeners_.push_back({next_, std::move(l), owner, owned});
        return next_++;
    }
    void dropGone() const {
        std::erase_if(listeners_, [](const Entry& e) { return e.owned && !e.owner; });
    }
    mutable std::vector<Entry> listeners_;
    int next_ = 1;
};

}  // namespace engine
