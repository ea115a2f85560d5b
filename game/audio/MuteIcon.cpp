/*
 * Each update reads its switch afresh from the sound manager and picks the sprite by it, keeping
 * no copy; a missing manager or image component stops the call before the sprite is touched.
 */
#include "game/audio/MuteIcon.h"

#include <string>

#include "engine/Error.h"
#include "game/audio/ManagerAudio.h"

namespace game {

namespace {
ManagerAudio& manager() {
    ManagerAudio* m = engine::require(ManagerAudio::main.get(), "MuteIcon: no ManagerAudio in the scene");
    return *m;
}
}  // namespace

void MuteIcon::UpdateIconMusic() {
    show(manager().muteMusic);
}

void MuteIcon::UpdateIconSound() {
    show(manager().muteSound);
}

void MuteIcon::show(bool flag) {
    if (!image) image = gameObject().getComponent<engine::UIImage>();
    engine::UIImage* img = engine::require(image.get(), "MuteIcon: no Image on ", gameObject());
    img->sprite = flag ? on : off;
}

}  // namespace game
