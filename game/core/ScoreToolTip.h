#pragma once
// The score pop-up: a number shown at a place in the scene, gone when its animation ends.
#include <array>

#include "engine/render/Animation.h"
#include "engine/render/UI.h"
#include "engine/scene/Fields.h"

namespace game {

class ScoreToolTip : public engine::Behaviour<ScoreToolTip> {
public:
    static constexpr const char* kTypeName = "ScoreToolTip";

    engine::Ref<engine::UIText> text;
    int colorID = 0;  // index into colors
    int score = 0;

private:
    engine::Ref<engine::Animation> animationc;  // taken from the pop-up's own object

public:
    static constexpr std::array<engine::Color, 6> colors{{
        {1.0f, 0.3f, 0.3f, 1.0f},
        {0.3f, 1.0f, 0.3f, 1.0f},
        {0.3f, 0.8f, 1.0f, 1.0f},
        {1.0f, 1.0f, 0.3f, 1.0f},
        {1.0f, 0.3f, 1.0f, 1.0f},
        {1.0f, 0.6f, 0.3f, 1.0f},
    }};

    template <class V>
    static void fields(V& v) {
        v("text", &ScoreToolTip::text);
        v("colorID", &ScoreToolTip::colorID);
        v("score", &ScoreToolTip::score);
    }

    // Clones the registry's "ScoreToolTip" at the place of `trans`, a child of the registry,
    // with score and colour set before its first frame.
    static void ToolTip(int score, const engine::Object& trans, int id);

    void awake() override;
    void start() override;
    void update() override;
};

}  // namespace game
