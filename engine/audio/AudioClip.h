#pragma once
// A sound in memory: interleaved PCM, as 32-bit floats or, in half the memory, as 16-bit
// integers (what long clips such as music loops are kept as); or a sound made as it is played
// (a stream), which holds almost nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Samples made on demand, frame by frame, instead of held: a music loop synthesised as it plays.
// A stream is shared and never changes; each listener reads it through a Reader of its own.
class AudioStream {
public:
    class Reader {
    public:
        virtual ~Reader() = default;
        // Writes frames [first, first + count) as interleaved 16-bit samples (a sample of v
        // standing for v / 32767) to out; 0 <= first and first + count <= the clip's frames.
        // A read that carries on from the last one, or starts again at frame 0, is cheap; any
        // other has to make everything before it again.
        virtual void read(int first, int count, std::int16_t* out) = 0;
    };
    virtual ~AudioStream() = default;
    virtual std::unique_ptr<Reader> open() const = 0;
};

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1..1
    // Interleaved, a sample of v standing for v / 32767; the sound when `samples` is empty.
    std::vector<std::int16_t> pcm16{};
    // When set, the sound (streamFrames frames long) instead of either vector.
    std::shared_ptr<const AudioStream> stream{};
    int streamFrames = 0;

    std::size_t sampleCount() const {
        if (stream) return static_cast<std::size_t>(streamFrames) * static_cast<std::size_t>(channels);
        return samples.empty() ? pcm16.size() : samples.size();
    }
    // Sample i of any form, -1..1. For a stream this makes everything before it: a check's tool,
    // not the mixer's.
    float sample(std::size_t i) const;
    int frames() const { return channels > 0 ? static_cast<int>(sampleCount()) / channels : 0; }
    float length() const { return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0.0f; }

    // Moves the float samples to the 16-bit form, each rounded to the nearest step and clamped
    // to -1..1; the floats' memory is given back.
    void toPcm16();

    static constexpr float kPcm16Step = 1.0f / 32767.0f;
};

}  // namespace engine
