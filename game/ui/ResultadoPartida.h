#pragma once
// The game-over page's result: the final score in `puntos`, and `nuevoRecord` switched on when
// the game raised the stored best score. It reads the score counter of the game-state singleton
// and follows it while a last count-up finishes. Put it on an object that stays active (the
// best score before the game is noted during play, while the page is hidden).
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

    void update() override;

private:
    float mejorAntes_ = 0;  // the stored best while the game was played
};

}  // namespace game
