#pragma once
// A sound in memory: interleaved PCM, as 32-bit floats or, in half the memory, as 16-bit
// integers (what long clips such as music loops are kept as).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1..1
    // Interleaved, a sample of v standing for v / 32767; the sound when `samples` is empty.
    std::vector<std::int16_t> pcm16{};

    std::size_t sampleCount() const { return samples.empty() ? pcm16.size() : samples.size(); }
    // Sample i of either form, -1..1.
    float sample(std::size_t i) const { return samples.empty() ? pcm16[i] * kPcm16Step : samples[i]; }
    int frames() const { return channels > 0 ? static_cast<int>(sampleCount()) / channels : 0; }
    float length() const { return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0.0f; }

    // Moves the float samples to the 16-bit form, each rounded to the nearest step and clamped
    // to -1..1; the floats' memory is given back.
    void toPcm16();

    static constexpr float kPcm16Step = 1.0f / 32767.0f;
};

}  // namespace engine
