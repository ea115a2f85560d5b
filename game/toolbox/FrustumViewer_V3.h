#pragma once
// Draws a blue debug ray from its camera to each of the four corners of the camera's view at the
// far clip distance, every frame (seen with the debug overlay on).
#include "engine/scene/Fields.h"

namespace game {

class FrustumViewer_V3 : public engine::Behaviour<FrustumViewer_V3> {
public:
    static constexpr const char* kTypeName = "FrustumViewer_V3";

    template <class V>
    static void fields(V&) {}

    void onEnable() override;
    void update() override;
};

}  // namespace game
