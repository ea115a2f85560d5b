#pragma once
// Sound on an object: one clip that plays (looping or not) at a volume, plus one-shots layered
// over it. The world's AudioSystem mixes every voice; the headless build records what played.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Fields.h"

namespace engine {

class AudioSource : public Behaviour<AudioSource> {
public:
    static constexpr const char* kTypeName = "AudioSource";

    // A clone takes the fields, never the voices the original is playing.
    Asset<AudioClip> clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    template <class V>
    static void fields(V& v) {
        v("clip", &AudioSource::clip);
        v("volume", &AudioSource::volume);
        v("loop", &AudioSource::loop);
        v("playOnAwake", &AudioSource::playOnAwake);
        v("mute", &AudioSource::mute);
    }

    // Restarts `clip` from its start (nothing without a clip). A disabled source plays nothing.
    void play();
    // Stops the clip and the one-shots of this source.
    void stop();
    // Whether the clip or a one-shot of this source is sounding.
    bool isPlaying() const;
    // Plays a clip once over whatever this source plays, at volume * volumeScale; play() and
    // loop changes leave it alone, stop() and disabling end it.
    void playOneShot(Asset<AudioClip> c, float volumeScale = 1);
    // A one-shot at a place in the scene, not tied to any source.
    static void playClipAtPoint(Asset<AudioClip> c, Vec3 position, float volume = 1);

    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;  // hands volume, mute, loop and clip changes to the mixer

private:
    struct OneShot {
        std::uint64_t voice;
        float volumeScale;
    };
    float effectiveVolume() const { return mute ? 0.0f : volume; }
    void forgetEnded();

    std::uint64_t voice_ = 0;
    Asset<AudioClip> playing_;  // the clip of voice_: giving the source another clip ends it
    float sentVolume_ = 0;      // what the mixer was last told, to push only changes
    bool sentLoop_ = false;
    std::vector<OneShot> oneShots_;
};

}  // namespace engine
