#pragma once
// A sound in memory: interleaved 32-bit float PCM.
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1..1

    int frames() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
    float length() const { return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0.0f; }
};

}  // namespace engine
