#include "game/audio/MuteIcon.h"

#include <string>

#include "engine/Error.h"
#include "game/audio/ManagerAudio.h"

namespace game {

namespace {
ManagerAudio& manager() {
    ManagerAudio* m = ManagerAudio::main.get();
    if (!m) throw engine::ConfigError("MuteIcon: no ManagerAudio in the scene");
    return *m;
}
}  // namespace

void MuteIcon::UpdateIconMusic() { show(manager().muteMusic); }

void MuteIcon::UpdateIconSound() { show(manager().muteSound); }

void MuteIcon::show(bool flag) {
    if (!image) image = gameObject().getComponent<engine::UIImage>();
    engine::UIImage* img = image.get();
    if (!img) throw engine::ConfigError("MuteIcon: no Image on '" + gameObject().path() + "'");
    img->sprite = flag ? on : off;
}

}  // namespace game
