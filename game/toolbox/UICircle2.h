/*
 * Joins the scene's settings for a circle to the graphic interface that asks for its mesh.
 * Changing the sprite through setTexture marks vertices and material dirty, and onPopulateMesh
 * rebuilds the quads from the values the fields hold at that moment.
 */
#pragma once
// A UI graphic that draws a share of a circle as quads: solid sectors from the centre, or a ring.
#include <array>

#include "engine/render/UIGraphic.h"
#include "engine/scene/Fields.h"

namespace game {

class UICircle2 : public engine::Behaviour<UICircle2>, public engine::UIMeshGraphic {
public:
    static constexpr const char* kTypeName = "UICircle2";

    engine::Asset<engine::Sprite> m_Texture;
    // Share of the full turn to draw, in per cent; below one quad's worth nothing is drawn.
    int fillPercent = 0;
    bool fill = true;
    // Width of the ring, used when fill is false; update holds it between 0 and half the rect's
    // width.
    int thikness = 5;
    // Steps in a full turn, which must be above 0; 360 makes each one degree wide.
    int segments = 360;
    engine::Color color = engine::Color::white();

    template <class V>
    static void fields(V& v) {
        v("m_Texture", &UICircle2::m_Texture);
        v("fillPercent", &UICircle2::fillPercent);
        v("fill", &UICircle2::fill);
        v("thikness", &UICircle2::thikness);
        v("segments", &UICircle2::segments);
        v("color", &UICircle2::color);
    }

    engine::Asset<engine::Sprite> texture() const { return m_Texture; }
    void setTexture(engine::Asset<engine::Sprite> t);
    std::shared_ptr<const engine::Image> mainTexture() const override;

    std::array<engine::UIVertex, 4> SetVbo(const engine::Vec2 (&vertices)[4], const engine::Vec2 (&uvs)[4]) const;

    void update() override;
    void onPopulateMesh(engine::VertexHelper& vh) override;
};

}  // namespace game
