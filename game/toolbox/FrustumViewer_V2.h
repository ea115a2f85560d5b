#pragma once
// Outlines its camera's view volume in cyan, from the camera's field of view, clip distances and
// aspect, at the object's position and rotation (scale left out). It is a development aid: it
// draws only while the debug overlay is on (`--debug-draw`), so the game's own picture never
// has it.
#include "engine/scene/Fields.h"

namespace game {

class FrustumViewer_V2 : public engine::Behaviour<FrustumViewer_V2> {
public:
    static constexpr const char* kTypeName = "FrustumViewer_V2";

    template <class V>
    static void fields(V&) {}

    void onEnable() override;
    void update() override;
};

}  // namespace game
