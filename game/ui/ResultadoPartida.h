#pragma once
// The game-over page's result: the final score in `puntos`, and `nuevoRecord` switched on when
// the game raised the stored best score. It shows the number the score counter of the game-state
// singleton settles at, and follows it while a last clearing adds points. It runs after the
// frame's updates, so the page shows the result already in the frame the game ends, the one
// whose picture is saved. Put it on an object that stays active (the best score before the game
// is noted during play, while the page is hidden).
//   { "type": "ResultadoPartida", "puntos": "Canvas/.../FinalScore", "nuevoRecord": "Canvas/.../NewBest" }
#include <string>

#include "engine/render/UI.h"
#include "engine/scene/Fields.h"

namespace game {

class ResultadoPartida : public engine::Behaviour<ResultadoPartida> {
public:
    static constexpr const char* kTypeName = "ResultadoPartida";

    engine::Ref<engine::UIText> puntos;
    engine::Ref<engine::Object> nuevoRecord;
    std::string clave = "scoreMax";

    template <class V>
    static void fields(V& v) {
        v("puntos", &ResultadoPartida::puntos);
        v("nuevoRecord", &ResultadoPartida::nuevoRecord);
        v("clave", &ResultadoPartida::clave);
    }

    void lateUpdate() override;

private:
    float mejorAntes_ = 0;  // the stored best while the game was played
};

}  // namespace game
