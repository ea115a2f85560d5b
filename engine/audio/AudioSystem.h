#pragma once
// The world's mixer: voices started by audio sources and one-shots. It keeps a record of the
// latest plays for tests (bounded, so a long session does not grow) and mixes float stereo for a
// device (the desktop backend pulls from mix()).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math.h"
#include "engine/scene/Fields.h"

namespace engine {

enum class AudioEventKind { Play, OneShot, AtPoint, Stop };

struct AudioEvent {
    AudioEventKind kind;
    std::string clip;  // the clip's name
    float volume;
    unsigned long long frame;
    double unscaledTime;
    Handle source;    // empty for one-shots at a point
    float pan = 0;    // -1 left .. 1 right; one-shots at a point only
    Vec3 position{};  // where a one-shot at a point was placed
};

class AudioSystem {
public:
    using VoiceId = std::uint64_t;

    // Records the play and starts a voice; 0 (no voice, no event) without a clip, 0 (an event but
    // no voice) for a clip with nothing in it. Every call is on the main thread but mix().
    VoiceId start(Asset<AudioClip> clip, float volume, bool loop, Handle source, AudioEventKind kind);
    // A one-shot placed in the scene: `volume` already attenuated, `pan` -1 (left) .. 1 (right).
    VoiceId startAt(Asset<AudioClip> clip, float volume, float pan, Vec3 position);
    // Ends a voice that still plays, recording a Stop.
    void stop(VoiceId id);
    void setVolume(VoiceId id, float volume);
    void setLoop(VoiceId id, bool loop);
    bool isPlaying(VoiceId id) const;
    void stopAllOf(Handle source);

    // Writes `frames` stereo frames at `sampleRate` to out (interleaved L R, clamped to -1..1;
    // silence where nothing plays), advancing voices. Called from the audio device's thread;
    // guarded by the mutex.
    void mix(float* out, int frames, int sampleRate);
    // Without a device, voices advance by the frame's unscaled time so isPlaying ends on time.
    void advance(double seconds);
    bool hasDevice() const { return hasDevice_; }
    void setHasDevice(bool d) { hasDevice_ = d; }

    // The last kMaxEvents plays and stops, oldest first.
    static constexpr std::size_t kMaxEvents = 4096;
    const std::deque<AudioEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }
    std::size_t voiceCount() const;

private:
    void record(AudioEventKind kind, const std::string& clip, float volume, Handle source, float pan = 0,
                Vec3 position = {});

    // What a voice of a streamed clip has at hand: a run of frames read from its own reader,
    // and the clip's first frame, which a loop's last frame blends into.
    struct StreamWindow {
        std::unique_ptr<AudioStream::Reader> reader;
        std::vector<std::int16_t> frames;  // kStreamWindow frames, interleaved
        int start = 0, count = 0;          // frames [start, start + count) of the clip are held
        std::vector<std::int16_t> head;    // frame 0, once read
        bool hasHead = false;
    };
    static constexpr int kStreamWindow = 2048;

    struct Voice {
        VoiceId id;
        Asset<AudioClip> clip;
        double position = 0;  // in clip frames
        float volume = 1;
        bool loop = false;
        Handle source;
        float pan = 0;
        std::unique_ptr<StreamWindow> stream{};  // for a streamed clip
    };
    static std::unique_ptr<StreamWindow> openStream(const AudioClip& clip);
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::deque<AudioEvent> events_;
    VoiceId next_ = 1;
    bool hasDevice_ = false;
};

}  // namespace engine
