/*
 * Keeps own_, a renderer's private material copy, tied to slot 0 of its list.
 */
#include "engine/render/Mesh.h"

namespace engine {

void MeshRenderer::setSharedMaterial(Asset<Material> m) {
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(m));
    else
        sharedMaterials[0] = std::move(m);
    own_.reset();
}

Material& MeshRenderer::material() {
    // The list is a public field, so slot 0 can change without a setter; the pointer comparison
    // catches that and copies afresh.
    if (!own_ || sharedMaterial() != own_) {
        own_ = std::make_shared<Material>(sharedMaterial() ? *sharedMaterial() : Material{});
        if (sharedMaterials.empty())
            sharedMaterials.push_back(own_);
        else
            sharedMaterials[0] = own_;
    }
    return *own_;
}

void MeshRenderer::setMaterials(std::vector<Asset<Material>> list) {
    sharedMaterials = std::move(list);
    if (sharedMaterial() != own_) own_.reset();
}

}  // namespace engine
