/*
 * Reads single samples from whichever form a clip holds, and converts float clips to 16-bit in
 * place.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

float AudioClip::sample(std::size_t i) const {
    if (stream) {
        const auto ch = static_cast<std::size_t>(channels);
        std::vector<std::int16_t> frame(ch);
        stream->open()->read(static_cast<int>(i / ch), 1, frame.data());
        return frame[i % ch] * kPcm16Step;
    }
    return samples.empty() ? pcm16[i] * kPcm16Step : samples[i];
}

void AudioClip::toPcm16() {
    if (samples.empty()) return;
    pcm16.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // NaN is silence, as everywhere else in the mixer's input.
        const float s = samples[i] == samples[i] ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        pcm16[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
    }
    // Swapping with an empty vector gives back the capacity, which clear() would keep; with
    // `samples` empty, sample() reads pcm16 from here on.
    std::vector<float>().swap(samples);
}

}  // namespace engine
