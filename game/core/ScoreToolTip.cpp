#include "game/core/ScoreToolTip.h"

#include <string>

#include "engine/Error.h"
#include "engine/scene/World.h"
#include "game/objects/ManagerContenido.h"

namespace game {

void ScoreToolTip::ToolTip(int score, const engine::Object& trans, int id) {
    const engine::Vec3 lugar = trans.transform().position();
    ManagerContenido* registro = ManagerContenido::main.get();
    if (!registro) throw engine::ConfigError("ToolTip: there is no ManagerContenido");
    ScoreToolTip* popup = registro->GetItem<ScoreToolTip>("ScoreToolTip", lugar);
    if (!popup) {
        // Without this component nothing would ever remove the clone.
        registro->world().destroy(registro->zObj.get());
        throw engine::ConfigError("ToolTip: the template \"ScoreToolTip\" has no ScoreToolTip component");
    }
    popup->score = score;
    popup->colorID = id;
}

void ScoreToolTip::awake() {
    animationc = gameObject().getComponent<engine::Animation>();
    // The pop-up then goes in its first frame, as one whose animation has ended.
    if (!animationc) throw engine::ConfigError("no Animation on " + gameObject().name);
}

void ScoreToolTip::start() {
    engine::UIText* t = text.get();
    if (!t) throw engine::ConfigError("no text set on " + gameObject().name);
    t->text = std::to_string(score);
    // An index outside the palette keeps the template's colour.
    if (colorID < 0 || colorID >= static_cast<int>(colors.size()))
        throw engine::ConfigError("colorID " + std::to_string(colorID) + " is outside 0 to 5");
    t->color = colors[static_cast<std::size_t>(colorID)];
}

void ScoreToolTip::update() {
    const engine::Animation* anim = animationc.get();
    if (!anim || !anim->isPlaying()) world().destroy(&gameObject());
}

}  // namespace game
