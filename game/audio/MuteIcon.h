#pragma once
// Shows one of the sound manager's two switches on its button's image: `on` while the switch's
// flag is true, `off` otherwise. The buttons do not refresh it; the scene's controls call it.
#include "engine/render/Sprite.h"
#include "engine/render/UI.h"
#include "engine/scene/Fields.h"

namespace game {

class MuteIcon : public engine::Behaviour<MuteIcon> {
public:
    static constexpr const char* kTypeName = "MuteIcon";

private:
    // Found on this object the first time it is needed; looked up again once it is gone.
    engine::Ref<engine::UIImage> image;

public:
    engine::Asset<engine::Sprite> on;
    engine::Asset<engine::Sprite> off;

    template <class V>
    static void fields(V& v) {
        v("on", &MuteIcon::on);
        v("off", &MuteIcon::off);
        // A clone finds its own image rather than keep the original's.
        v.runtime("image", &MuteIcon::image);
    }

    // For the scene's controls: a switch button calls its icon's update after the switch.
    template <class V>
    void operations(V& v) {
        v("UpdateIconMusic", &MuteIcon::UpdateIconMusic);
        v("UpdateIconSound", &MuteIcon::UpdateIconSound);
    }

    void UpdateIconMusic();
    void UpdateIconSound();

private:
    void show(bool flag);
};

}  // namespace game
