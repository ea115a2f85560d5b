#pragma once
// Says which catalogue record is the game being run, for every service, and where the
// more-games icons are. The catalogue itself is built once and never changes.
#include <array>

#include "engine/scene/Fields.h"
#include "game/services/Catalogo.h"
#include "game/services/ManagerIconosMoreGames.h"

namespace game {

class ManagerTextosGames : public engine::Behaviour<ManagerTextosGames> {
public:
    static constexpr const char* kTypeName = "ManagerTextosGames";

    namesGames juegoActualLocal = namesGames::APPTEST;
    // What the most recently created component copied; kept when that component goes away.
    static inline namesGames juegoActual = namesGames::APPTEST;
    engine::Ref<ManagerIconosMoreGames> iconosManagerIconosMoreGamesLocal;
    static inline engine::Ref<ManagerIconosMoreGames> iconosManagerIconosMoreGames;
    static const std::array<textoGamesType, kNumGames> textoGames;

    template <class V>
    static void fields(V& v) {
        v("juegoActualLocal", &ManagerTextosGames::juegoActualLocal);
        v("iconosManagerIconosMoreGamesLocal", &ManagerTextosGames::iconosManagerIconosMoreGamesLocal);
    }

    void awake() override;

    // textoGames[juegoActual]; services read it each time rather than keep a copy.
    static const textoGamesType& registroActual();
};

}  // namespace game
