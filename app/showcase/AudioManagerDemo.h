#pragma once
// The showcase cell of the channel-volume audio manager: buttons for its two tracks (the two
// music sources' volumes drawn as bars, so the cross-fade can be watched as it is heard), for a
// 2D effect and for effects at the view's left and right edges, and a row per channel with -
// and + and the channel's bar. It works the scene's one AudioManager (AudioManager::instance),
// which lives on an object of its own since it keeps its object across scene loads.
//
// The controls are scene objects built under the cell on its first frame, in the cell's units;
// a press of the primary pointer on one runs its action.
#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/scene/Fields.h"

namespace engine {
class SpriteRenderer;
class TextMesh;
}  // namespace engine

namespace app {

class AudioManagerDemo : public engine::Behaviour<AudioManagerDemo> {
public:
    static constexpr const char* kTypeName = "AudioManagerDemo";
    float step = 0.1f;  // a channel's change per press

    template <class V>
    static void fields(V& v) {
        v("step", &AudioManagerDemo::step);
    }

    void start() override;
    void update() override;
    void lateUpdate() override;

    // Runs the action of the control named `name` ("GAME", "MENU", "2D", "LEFT", "RIGHT",
    // "Master-", "Sfx+", ...), as a press on it does; false when there is none.
    bool press(const std::string& name);

private:
    struct Control {
        std::string name;
        engine::Ref<engine::Object> object;
        engine::Vec2 half;  // half size, in cell units
        std::function<void()> action;
    };
    struct Bar {
        engine::Ref<engine::Object> fill;
        engine::Ref<engine::SpriteRenderer> renderer;
        float left = 0, width = 0;
    };

    engine::Object* box(const std::string& name, engine::Vec2 at, engine::Vec2 size, engine::Color colour, int order);
    void text(const std::string& name, const std::string& s, engine::Vec2 at, float height, engine::Color colour);
    void button(const std::string& name, const std::string& label, engine::Vec2 at, engine::Vec2 size,
                std::function<void()> action);
    Bar bar(const std::string& name, engine::Vec2 at, float width, float height, engine::Color colour);
    static void show(const Bar& b, float value);

    std::vector<Control> controls_;
    Bar sources_[2];
    Bar channels_[3];
    engine::Ref<engine::TextMesh> status_;
};

}  // namespace app
