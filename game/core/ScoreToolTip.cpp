#include "game/core/ScoreToolTip.h"

#include <string>

#include "engine/Error.h"
#include "engine/scene/World.h"
#include "game/objects/ManagerContenido.h"

namespace game {

void ScoreToolTip::ToolTip(int score, const engine::Object& trans, int id) {
    const engine::Vec3 lugar = trans.transform().position();
    ManagerContenido* registro = engine::require(ManagerContenido::main.get(), "ToolTip: there is no ManagerContenido");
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
    // Without it the pop-up goes in its first frame, as one whose animation has ended.
    animationc = engine::require(gameObject().getComponent<engine::Animation>(), "no Animation on ", gameObject().name);
}

void ScoreToolTip::start() {
    engine::UIText* t = engine::require(text.get(), "no text set on ", gameObject().name);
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
