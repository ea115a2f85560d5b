#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/log.h"
#include "engine/scene/World.h"

namespace engine {

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Log::warn("Can not play a disabled audio source");
        return;
    }
    AudioSystem& a = world().audio();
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
    const auto id = world().audio().start(std::move(c), effectiveVolume() * volumeScale, false, handle(),
                                          AudioEventKind::OneShot);
    if (id) oneShots_.push_back({id, volumeScale});
}

void AudioSource::playClipAtPoint(Asset<AudioClip> c, Vec3, float volume) {
    // Sound is not placed in space: a clip at a point plays as a plain one-shot of no source.
    World* w = World::current();
    if (!c || !w) return;
    w->audio().start(std::move(c), volume, false, Handle{}, AudioEventKind::AtPoint);
}

void AudioSource::forgetEnded() {
    const AudioSystem& a = world().audio();
    std::erase_if(oneShots_, [&](const OneShot& s) { return !a.isPlaying(s.voice); });
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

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
        for (const auto& s : oneShots_) a.setVolume(s.voice, v * s.volumeScale);
    }
    if (loop != sentLoop_) {
        sentLoop_ = loop;
        a.setLoop(voice_, loop);
    }
}

}  // namespace engine
