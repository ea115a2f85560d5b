#pragma once
// Holds the icons of the more-games board: iconos[k - 1] is the icon of catalogue entry k
// (the test entry has none).
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Fields.h"

namespace game {

class ManagerIconosMoreGames : public engine::Behaviour<ManagerIconosMoreGames> {
public:
    static constexpr const char* kTypeName = "ManagerIconosMoreGames";

    std::vector<engine::Asset<engine::Sprite>> iconos;

    template <class V>
    static void fields(V& v) {
        v("iconos", &ManagerIconosMoreGames::iconos);
    }

    ManagerIconosMoreGames() = default;
    ManagerIconosMoreGames(const ManagerIconosMoreGames&) = default;
    ~ManagerIconosMoreGames() override;
};

}  // namespace game
