#pragma once
// Pictures derived from image assets (premultiplied, resampled to a drawn size), kept with a
// bound on their total bytes: when full, the one used longest ago goes. An entry names its asset
// weakly, so an asset that is gone never hands its entries to a new image at the same address.
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <tuple>

#include "engine/render/Image.h"
#include "engine/render/ImageScale.h"

namespace engine {

template <class Value>
class ImageCache {
public:
    // What an entry is made from: the asset, its region, the drawn size and mirroring.
    struct Key {
        const Image* image = nullptr;
        Region region;
        int w = 0, h = 0;
        bool flipX = false, flipY = false;
        auto operator<=>(const Key&) const = default;  // NOLINT(modernize-use-nullptr): a tidy false positive
    };

    explicit ImageCache(std::size_t capacityBytes) : capacity_(capacityBytes) {}

    void setCapacity(std::size_t bytes) {
        capacity_ = bytes;
        trim();
    }
    std::size_t capacity() const { return capacity_; }
    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return order_.size(); }

    // The entry for `key` made from `image`, now the most recently used; nullptr when absent.
    Value* find(const Key& key, const std::shared_ptr<const Image>& image) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        if (it->second->source.lock() != image) {  // the address holds a newer image
            erase(it);
            return nullptr;
        }
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->value;
    }

    // Stores a value of `bytes` bytes; the least recently used go beyond the capacity (the new
    // one stays even when it alone is larger). Returns the stored value.
    Value& put(const Key& key, const std::shared_ptr<const Image>& image, Value value, std::size_t bytes) {
        if (auto it = index_.find(key); it != index_.end()) erase(it);
        order_.push_front(Entry{key, image, std::move(value), bytes});
        index_.emplace(key, order_.begin());
        bytes_ += bytes;
        trim();
        return order_.front().value;
    }

    // Drops the entries for which pred(key, value) holds.
    template <class Pred>
    void eraseIf(Pred pred) {
        for (auto it = order_.begin(); it != order_.end();) {
            auto next = std::next(it);
            if (pred(it->key, it->value)) erase(index_.find(it->key));
            it = next;
        }
    }

    // Calls f(key, value) for every entry, most recently used first.
    template <class F>
    void forEach(F f) const {
        for (const Entry& e : order_) f(e.key, e.value);
    }

    // Drops the entries whose asset is gone.
    void sweep() {
        for (auto it = order_.begin(); it != order_.end();) {
            auto next = std::next(it);
            if (it->source.expired()) erase(index_.find(it->key));
            it = next;
        }
    }

    void clear() {
        index_.clear();
        order_.clear();
        bytes_ = 0;
    }

private:
    struct Entry {
        Key key;
        std::weak_ptr<const Image> source;
        Value value;
        std::size_t bytes;
    };
    using Index = std::map<Key, typename std::list<Entry>::iterator>;

    void erase(typename Index::iterator it) {
        bytes_ -= it->second->bytes;
        order_.erase(it->second);
        index_.erase(it);
    }
    void trim() {
        while (bytes_ > capacity_ && order_.size() > 1) erase(index_.find(order_.back().key));
    }

    std::size_t capacity_;
    std::size_t bytes_ = 0;
    std::list<Entry> order_;  // most recently used first
    Index index_;
};

}  // namespace engine
