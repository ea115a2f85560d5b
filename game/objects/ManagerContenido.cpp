/*
 * Builds a map from name to template on awake and clones from it on request. The GetItem overloads
 * chain: the one with a rotation calls the one with a position, which calls the plain one, which
 * finds the template through plantilla and clones it at the template's own pose. Lookups find
 * nothing until awake has run.
 */
#include "game/objects/ManagerContenido.h"

#include <string>

#include "engine/Error.h"
#include "engine/scene/World.h"

namespace game {

engine::Ref<ManagerContenido> ManagerContenido::main;

void ManagerContenido::awake() {
    // Set before the list is checked, so main points here even when an entry below throws.
    main = this;
    content.clear();
    for (std::size_t i = 0; i < cItems.size(); ++i) {
        engine::Object* item = engine::require(cItems[i].item.get(), "cItems[", std::to_string(i), "] has no item");
        if (!content.emplace(item->name, item->ref()).second)
            throw engine::ConfigError("duplicate key \"" + item->name + "\" in cItems");
    }
}

engine::Object& ManagerContenido::plantilla(std::string_view key) const {
    auto it = content.find(key);
    if (it == content.end()) throw engine::ConfigError("key not found: \"" + std::string(key) + "\"");
    // The map holds handles, so a template destroyed after awake is reported here and not as an
    // unknown key.
    engine::Object* tpl = engine::require(it->second.get(), "the template of \"", key, "\" no longer exists");
    return *tpl;
}

engine::Object* ManagerContenido::GetItem(std::string_view key) {
    const engine::Object& tpl = plantilla(key);
    return world().instantiate(tpl, tpl.transform().position(), tpl.transform().rotation());
}

engine::Object* ManagerContenido::GetItem(std::string_view key, engine::Vec3 position) {
    engine::Object* clone = GetItem(key);
    zObj = clone;
    clone->transform().setPosition(position);
    return clone;
}

engine::Object* ManagerContenido::GetItem(std::string_view key, engine::Vec3 position, engine::Quat rotation) {
    engine::Object* clone = GetItem(key, position);
    zObj = clone;
    clone->transform().setRotation(rotation);
    return clone;
}

}  // namespace game
