#pragma once
// The seeded random source. One process-wide stream, so a seed fixes a whole headless run.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static void seed(std::uint32_t s);
    // Uniform float in [min, max] (both ends possible), as a scene script expects.
    static float range(float min, float max);
    // Uniform integer in [min, max); returns min when max <= min.
    static int range(int min, int max);
    // Uniform float in [0, 1].
    static float value();

private:
    static std::mt19937& engine();
};

}  // namespace engine
