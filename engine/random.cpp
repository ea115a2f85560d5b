#include "engine/random.h"

namespace engine {

std::mt19937& Random::engine() {
    static std::mt19937 e(12345u);
    return e;
}

void Random::seed(std::uint32_t s) {
    engine().seed(s);
}

// The conversions are written out rather than left to std distributions, whose results are
// not fixed across standard libraries: a seed must give the same game everywhere.
float Random::value() {
    return static_cast<float>(engine()() & 0xFFFFFFu) / static_cast<float>(0xFFFFFFu);
}

float Random::range(float min, float max) {
    return min + (max - min) * value();
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t r;
    do {
        r = engine()();
    } while (r >= limit);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

}  // namespace engine
