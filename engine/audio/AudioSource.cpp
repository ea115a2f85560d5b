/*
 * Drives one clip voice and a list of one-shot voices in the world's AudioSystem, holding them by
 * id. Changes to the public fields reach the mixer in lateUpdate(), which compares them with what
 * was last sent; play() sends the current values itself. Voices can end on their own in the mixer,
 * so forgetEnded() drops their ids before one-shots are added or updated. Disabling stops
 * everything, and enabling starts the clip only with playOnAwake.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/log.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"

namespace engine {

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Log::warn("Can not play a disabled audio source");
        return;
    }
    AudioSystem& a = world().audio();
    // AudioSystem::stop() ignores id 0, so a source that has no voice needs no check here.
    a.stop(voice_);
    voice_ = 0;
    playing_ = clip;
    if (!clip) return;
    sentVolume_ = effectiveVolume();
    sentLoop_ = loop;
    voice_ = a.start(clip, sentVolume_, loop, handle(), AudioEventKind::Play);
}

void AudioSource::stop() {
    AudioSystem& a = world().audio();
    a.stop(voice_);
    voice_ = 0;
    playing_.reset();
    for (const auto& s : oneShots_) a.stop(s.voice);
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    const AudioSystem& a = world().audio();
    // The clip's voice stops counting as soon as another clip is assigned, though it sounds until
    // lateUpdate() stops it.
    if (voice_ && playing_ == clip && a.isPlaying(voice_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [&](const OneShot& s) { return a.isPlaying(s.voice); });
}

void AudioSource::playOneShot(Asset<AudioClip> c, float volumeScale) {
    if (!c) return;
    if (!isActiveAndEnabled()) {
        Log::warn("Can not play a disabled audio source");
        return;
    }
    forgetEnded();
    const auto id =
        world().audio().start(std::move(c), effectiveVolume() * volumeScale, false, handle(), AudioEventKind::OneShot);
    if (id) oneShots_.push_back({id, volumeScale});
}

void AudioSource::playClipAtPoint(Asset<AudioClip> c, Vec3 position, float volume) {
    World* w = World::current();
    if (!c || !w) return;
    // Heard from the main camera, in its plane (a 2D game's camera stands back along z): a sound
    // inside the view's half-width plays whole, panned by where it is across the view; beyond
    // that it falls off with the distance.
    Vec3 listener{};
    float reach = 10;
    if (const Camera* cam = Camera::main()) {
        listener = cam->transform().position();
        const float halfWidth = cam->orthographic
                                    ? cam->orthographicSize * cam->aspect()
                                    : std::abs(position.z - listener.z) *
                                          std::tan(cam->fieldOfView * 0.5f * 3.14159265f / 180) * cam->aspect();
        // A zero half-width, as for a perspective camera in the sound's own plane, keeps the
        // default of 10, so the divisions below never divide by zero.
        if (halfWidth > 0) reach = halfWidth;
    }
    const float dx = position.x - listener.x, dy = position.y - listener.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // With reach 5, a sound 10 to the right gets attenuation 5 / 10 = 0.5 and pan 2, which
    // startAt() clamps to 1.
    const float attenuation = distance <= reach ? 1.0f : reach / distance;
    w->audio().startAt(std::move(c), volume * attenuation, dx / reach, position);
}

void AudioSource::forgetEnded() {
    const AudioSystem& a = world().audio();
    std::erase_if(oneShots_, [&](const OneShot& s) { return !a.isPlaying(s.voice); });
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::lateUpdate() {
    AudioSystem& a = world().audio();
    forgetEnded();
    if (voice_ && playing_ != clip) {
        // Giving a playing source another clip ends what it played, as on the phone engines.
        a.stop(voice_);
        voice_ = 0;
        playing_.reset();
    }
    const float v = effectiveVolume();
    if (v != sentVolume_) {
        sentVolume_ = v;
        a.setVolume(voice_, v);
        // Each one-shot keeps its own scale: volume 0.8 with scale 0.5 sends 0.4.
        for (const auto& s : oneShots_) a.setVolume(s.voice, v * s.volumeScale);
    }
    if (loop != sentLoop_) {
        sentLoop_ = loop;
        a.setLoop(voice_, loop);
    }
}

}  // namespace engine
