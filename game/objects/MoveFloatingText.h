#pragma once
// A pooled text in the scene that flies from where it is shown towards `destino` while it
// shrinks to a floor, and goes back to the pool one second of game time after each showing.
#include <string>

#include "engine/render/Color32.h"
#include "engine/scene/Fields.h"

namespace engine {
class TextMesh;
}

namespace game {

class MoveFloatingText : public engine::Behaviour<MoveFloatingText> {
public:
    static constexpr const char* kTypeName = "MoveFloatingText";
    static constexpr float kStartSize = 0.05f;
    static constexpr float kShrinkPerFrame = 0.0007f;
    static constexpr float kMinSize = 0.03f;

    float speed = 10;                           // scene units per second
    engine::Vec3 destino;                       // where it flies; Nuevo sets it
    engine::Ref<engine::TextMesh> textMeshTMP;  // the object's text mesh, found when created

    template <class V>
    static void fields(V& v) {
        v("speed", &MoveFloatingText::speed);
        v("destino", &MoveFloatingText::destino);
    }

    // Takes an object for `objectTemplate` from ObjectPool::current, shows `texto` in `color` at
    // posSource at the starting size, aims it at posTarget and activates it.
    static void Nuevo(const engine::Object* objectTemplate, engine::Vec3 posSource, engine::Vec3 posTarget,
                      const std::string& texto, engine::Color32 color);

    void awake() override;
    void onEnable() override;
    void update() override;

private:
    void Die2();
};

}  // namespace game
