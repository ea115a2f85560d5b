#pragma once
// The content registry: templates listed in the scene, handed out as fresh clones by name.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/scene/Fields.h"

namespace game {

// One entry of the registry's list, set in the scene.
struct ContentAssistantItem {
    engine::Ref<engine::Object> item;  // the template; its name is the key
    std::string category;              // a label for the scene author only

    template <class V>
    static void fields(V& v) {
        v("item", &ContentAssistantItem::item);
        v("category", &ContentAssistantItem::category);
    }
};

class ManagerContenido : public engine::Behaviour<ManagerContenido> {
public:
    static constexpr const char* kTypeName = "ManagerContenido";

    // The registry created last. A weak handle: it reads empty once that registry is destroyed.
    static engine::Ref<ManagerContenido> main;

    std::vector<ContentAssistantItem> cItems;
    // Filled once, in awake; later changes to cItems or to template names are not seen.
    std::map<std::string, engine::Ref<engine::Object>, std::less<>> content;
    // The clone most recently produced by a positioned GetItem.
    engine::Ref<engine::Object> zObj;

    template <class V>
    static void fields(V& v) {
        v("cItems", &ManagerContenido::cItems);
    }

    // Registers cItems in list order; a duplicate name or an empty entry stops it there.
    void awake() override;

    // A key that is not registered throws engine::ConfigError before anything is cloned.
    engine::Object* GetItem(std::string_view key);
    engine::Object* GetItem(std::string_view key, engine::Vec3 position);
    engine::Object* GetItem(std::string_view key, engine::Vec3 position, engine::Quat rotation);

    // The clone's first T, or nullptr when it has none (the clone exists all the same).
    template <class T>
    T* GetItem(std::string_view key) {
        return GetItem(key)->getComponent<T>();
    }
    // Also makes the clone a child of the registry's object, keeping its place in the scene.
    template <class T>
    T* GetItem(std::string_view key, engine::Vec3 position) {
        engine::Object* o = GetItem(key, position);
        o->transform().setParent(&transform(), true);
        return o->getComponent<T>();
    }

private:
    engine::Object& plantilla(std::string_view key) const;
};

}  // namespace game
