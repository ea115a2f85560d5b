#pragma once
// Puts a two-colour vertical gradient behind everything the main camera draws: a camera of its
// own, drawing first, sees only a plane on a layer reserved for it.
#include <string>

#include "engine/scene/Fields.h"

namespace game {

class GradientBackground : public engine::Behaviour<GradientBackground> {
public:
    static constexpr const char* kTypeName = "GradientBackground";

    engine::Color topColor{0, 0, 1, 1};
    bool randomtop = false;
    engine::Color bottomColor{1, 1, 1, 1};
    bool randombottom = false;
    std::string Shader = "Unlit/VertexColor";
    int gradientLayer = 7;

    template <class V>
    static void fields(V& v) {
        v("topColor", &GradientBackground::topColor);
        v("randomtop", &GradientBackground::randomtop);
        v("bottomColor", &GradientBackground::bottomColor);
        v("randombottom", &GradientBackground::randombottom);
        v("Shader", &GradientBackground::Shader);
        v("gradientLayer", &GradientBackground::gradientLayer);
    }

    void onEnable() override;
};

}  // namespace game
