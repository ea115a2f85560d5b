#pragma once
// Small drivers that keep the showcase's cells busy: each repeats one use of a scene service
// at an interval, or shows a number the cell is about.
#include <span>
#include <string>

#include "engine/physics/Physics2D.h"
#include "engine/scene/Fields.h"

namespace engine {
class TextMesh;
}

namespace app {

enum class ShowcaseAction { PoolTake, Message, FloatingText, Effect, Activate };
std::span<const char* const> enumNames(ShowcaseAction);

// Every `interval` game seconds, from the object's place plus a random offset within `area`:
//   PoolTake      takes `objectTemplate` from the pool and shows it there;
//   Message       MensajeTexto.Nuevo(text, color, there, -, messageTime);
//   FloatingText  MoveFloatingText.Nuevo(objectTemplate, there, there + target, text, color);
//   Effect        ParticleManager.Nuevo(objectTemplate, there, true);
//   Activate      switches `objectTarget` on.
class ShowcaseDriver : public engine::Behaviour<ShowcaseDriver> {
public:
    static constexpr const char* kTypeName = "ShowcaseDriver";
    ShowcaseAction action = ShowcaseAction::PoolTake;
    float interval = 1;
    engine::Vec2 area;  // full width and height of the random offset
    engine::Ref<engine::Object> objectTemplate;
    engine::Ref<engine::Object> objectTarget;
    std::string text;
    engine::Color color = engine::Color::white();
    engine::Vec3 target;
    float messageTime = 1;

    template <class V>
    static void fields(V& v) {
        v("action", &ShowcaseDriver::action);
        v("interval", &ShowcaseDriver::interval);
        v("area", &ShowcaseDriver::area);
        v("objectTemplate", &ShowcaseDriver::objectTemplate);
        v("objectTarget", &ShowcaseDriver::objectTarget);
        v("text", &ShowcaseDriver::text);
        v("color", &ShowcaseDriver::color);
        v("target", &ShowcaseDriver::target);
        v("messageTime", &ShowcaseDriver::messageTime);
    }

    void update() override;
    void act();

private:
    float wait_ = 0;
    unsigned count_ = 0;
};

// Shows on its object's text mesh how many objects of `poolName` wait in the pool.
class ShowcaseFreeCount : public engine::Behaviour<ShowcaseFreeCount> {
public:
    static constexpr const char* kTypeName = "ShowcaseFreeCount";
    std::string poolName;

    template <class V>
    static void fields(V& v) {
        v("poolName", &ShowcaseFreeCount::poolName);
    }
    void lateUpdate() override;
};

// Counts the trigger contacts of the colliders on its object and shows them on its text mesh.
class ShowcaseTriggerCount : public engine::Behaviour<ShowcaseTriggerCount>, public engine::TriggerListener2D {
public:
    static constexpr const char* kTypeName = "ShowcaseTriggerCount";
    engine::Ref<engine::Object> label;  // the object with the text mesh
    int enters = 0, exits = 0;

    template <class V>
    static void fields(V& v) {
        v("label", &ShowcaseTriggerCount::label);
    }
    void start() override { show(); }
    void onTriggerEnter2D(engine::Collider2D&) override;
    void onTriggerExit2D(engine::Collider2D&) override;

private:
    void show();
};

}  // namespace app
