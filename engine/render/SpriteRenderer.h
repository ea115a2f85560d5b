#pragma once
// Draws a sprite at its object's place in the scene, tinted by `color`.
#include "engine/render/Sprite.h"
#include "engine/scene/Fields.h"

namespace engine {

class SpriteRenderer : public Behaviour<SpriteRenderer> {
public:
    static constexpr const char* kTypeName = "SpriteRenderer";

    Asset<Sprite> sprite;
    Color color = Color::white();
    int sortingOrder = 0;  // higher draws on top; equal orders draw by depth (z), far first
    bool flipX = false;
    bool flipY = false;

    template <class V>
    static void fields(V& v) {
        v("sprite", &SpriteRenderer::sprite);
        v("color", &SpriteRenderer::color);
        v("sortingOrder", &SpriteRenderer::sortingOrder);
        v("flipX", &SpriteRenderer::flipX);
        v("flipY", &SpriteRenderer::flipY);
    }
};

}  // namespace engine
