/*
 * Compares the stored best score seen during play with the one stored at game over. The value is
 * read again each frame, so a record saved after the game ends still counts.
 */
#include "game/ui/ResultadoPartida.h"

#include "engine/scene/World.h"
#include "engine/store/Settings.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/ui/BaseContador.h"

namespace game {

void ResultadoPartida::lateUpdate() {
    ManagerGameSingleton* gm = ManagerGameSingleton::Instance();
    engine::Settings* s = world().settings();
    const float stored = s ? s->getFloat(clave, 0) : 0.0f;
    switch (gm->gameState()) {
        case GameState::PLAYING:
            // Frozen once play stops: with 1200 noted here, a stored 1500 shows the record object
            // and an unchanged 1200 hides it.
            mejorAntes_ = stored;
            break;
        case GameState::GAMEOVER: {
            const BaseContador* score = gm->cBaseContador.get();
            if (engine::UIText* t = puntos.get()) t->text = formatContador(score ? score->total() : 0.0f, 0);
            if (engine::Object* o = nuevoRecord.get()) {
                const bool raised = stored > mejorAntes_;
                if (o->activeSelf() != raised) o->setActive(raised);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace game
