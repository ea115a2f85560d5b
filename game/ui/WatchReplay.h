#pragma once
// The game-over page's "Watch" button: asks the app to play the kept best game again. The app
// ends the session after the frame, plays the game in the same window and then starts afresh.
#include "engine/scene/Fields.h"

namespace game {

class WatchReplay : public engine::Behaviour<WatchReplay> {
public:
    static constexpr const char* kTypeName = "WatchReplay";

    template <class V>
    static void fields(V&) {}

    template <class V>
    void operations(V& v) {
        v("WatchBest", &WatchReplay::WatchBest);
    }

    void WatchBest();
};

}  // namespace game
