#pragma once
// Scales its object's sprite to the main camera's orthographic view, keeping the sprite's shape
// or not.
#include "engine/scene/Fields.h"

namespace game {

class AutoStretchSprite : public engine::Behaviour<AutoStretchSprite> {
public:
    static constexpr const char* kTypeName = "AutoStretchSprite";
    bool KeepAspectRatio = true;
    bool ExecuteOnUpdate = true;

    template <class V>
    static void fields(V& v) {
        v("KeepAspectRatio", &AutoStretchSprite::KeepAspectRatio);
        v("ExecuteOnUpdate", &AutoStretchSprite::ExecuteOnUpdate);
    }

    void Resize(bool keepAspect);
    void start() override { Resize(KeepAspectRatio); }
    void fixedUpdate() override {
        if (ExecuteOnUpdate) Resize(KeepAspectRatio);
    }
};

}  // namespace game
