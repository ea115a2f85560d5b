/*
 * On each enable, copies the renderer's material list, swaps its first entry for a random pick
 * from mats and hands the whole list back, so the materials after the first stay as they were.
 */
#include "game/toolbox/ManagerTexture.h"

#include "engine/log.h"
#include "engine/random.h"

namespace game {

void ManagerTexture::onEnable() {
    auto* r = gameObject().getComponent<engine::MeshRenderer>();
    if (!r) {
        engine::Log::error("ManagerTexture: the object has no MeshRenderer");
        return;
    }
    // With no entry to index, the pick below would read outside the vector, so the renderer keeps
    // its materials.
    if (mats.empty()) {
        engine::Log::error("ManagerTexture: mats has no materials to choose from");
        return;
    }
    matsTMP = r->materials();
    const auto chosen = mats[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(mats.size())))];
    // A renderer without materials gets the chosen one as its first.
    if (matsTMP.empty())
        matsTMP.push_back(chosen);
    else
        matsTMP[0] = chosen;
    r->setMaterials(matsTMP);
}

}  // namespace game
