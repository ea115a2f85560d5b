#pragma once
// A map with a bound on its size: when full, the entry used longest ago goes. The window keeps
// its textures and fonts in these so that a score counting up frame by frame cannot grow them
// without end.
#include <cstddef>
#include <list>
#include <map>
#include <utility>

namespace sdl {

template <class Key, class Value>
class LruCache {
public:
    explicit LruCache(std::size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

    // The value for `key`, now the most recently used; nullptr when absent.
    Value* find(const Key& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->second;
    }

    // Stores (or replaces) the value for `key`, evicting the least recently used beyond capacity.
    Value& put(const Key& key, Value value) {
        if (auto it = index_.find(key); it != index_.end()) {
            it->second->second = std::move(value);
            order_.splice(order_.begin(), order_, it->second);
            return it->second->second;
        }
        order_.emplace_front(key, std::move(value));
        index_.emplace(key, order_.begin());
        while (order_.size() > capacity_) {
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        return order_.front().second;
    }

    void erase(const Key& key) {
        if (auto it = index_.find(key); it != index_.end()) {
            order_.erase(it->second);
            index_.erase(it);
        }
    }

    // Drops every entry for which pred(key, value) holds.
    template <class Pred>
    void eraseIf(Pred pred) {
        for (auto it = order_.begin(); it != order_.end();) {
            if (pred(it->first, it->second)) {
                index_.erase(it->first);
                it = order_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void clear() {
        index_.clear();
        order_.clear();
    }
    std::size_t size() const { return order_.size(); }
    std::size_t capacity() const { return capacity_; }

private:
    using Entry = std::pair<Key, Value>;
    std::size_t capacity_;
    std::list<Entry> order_;  // most recently used first
    std::map<Key, typename std::list<Entry>::iterator> index_;
};

}  // namespace sdl
