/*
 * Keeps assets in a two-level table, by C++ type and then by name, so a sprite and a clip may
 * share a name without clashing.
 */
#pragma once
// Named, shared, immutable assets (sprites, sound clips, animation clips, fonts).
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace engine {

class World;

class Assets {
public:
    template <class T>
    void add(const std::string& name, std::shared_ptr<const T> asset) {
        // A second add of the same type and name replaces the entry; holders of the old pointer
        // keep that asset alive.
        table_[std::type_index(typeid(T))][name] = std::move(asset);
    }
    template <class T>
    std::shared_ptr<const T> find(const std::string& name) const {
        auto t = table_.find(std::type_index(typeid(T)));
        if (t == table_.end()) return nullptr;
        auto it = t->second.find(name);
        if (it == t->second.end()) return nullptr;
        // The outer key matched T, so the cast restores the type that add erased.
        return std::static_pointer_cast<const T>(it->second);
    }
    template <class T>
    bool has(const std::string& name) const {
        return find<T>(name) != nullptr;
    }

private:
    std::map<std::type_index, std::map<std::string, std::shared_ptr<const void>>> table_;
};

Assets& assetsOf(World& w);

}  // namespace engine
