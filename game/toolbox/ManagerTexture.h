#pragma once
// Gives its object's renderer a randomly chosen material each time it is enabled.
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/scene/Fields.h"

namespace game {

class ManagerTexture : public engine::Behaviour<ManagerTexture> {
public:
    static constexpr const char* kTypeName = "ManagerTexture";
    std::vector<engine::Asset<engine::Material>> mats;
    std::vector<engine::Asset<engine::Material>> matsTMP;

    template <class V>
    static void fields(V& v) {
        v("mats", &ManagerTexture::mats);
    }

    void onEnable() override;
};

}  // namespace game
