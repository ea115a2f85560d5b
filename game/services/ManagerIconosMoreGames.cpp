#include "game/services/ManagerIconosMoreGames.h"

#include "game/services/ManagerTextosGames.h"

namespace game {

ManagerIconosMoreGames::~ManagerIconosMoreGames() {
    // The static outlives the world; a stale handle could resolve to a stranger in the next one.
    if (!handle().empty() && ManagerTextosGames::iconosManagerIconosMoreGames.handle() == handle())
        ManagerTextosGames::iconosManagerIconosMoreGames.reset();
}

}  // namespace game
