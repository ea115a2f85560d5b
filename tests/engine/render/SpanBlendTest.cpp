#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/render/SpanBlend.h"

using namespace engine;

namespace {

// Every premultiplied source pixel (each colour channel at most its alpha) over destinations of
// every level: the pixels of a span, in an order that puts each kind at every place of a group
// of four.
struct Spans {
    std::vector<std::uint8_t> source, destination;
};

Spans everyPremultipliedPixel() {
    Spans s;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c <= a; ++c)
            for (int d = 0; d < 256; d += 1 + (a + c) % 15) {
                const std::uint8_t src[4] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>((c * 7) % (a + 1)),
                                             static_cast<std::uint8_t>(a - c), static_cast<std::uint8_t>(a)};
                const std::uint8_t dst[4] = {static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(255 - d),
                                             static_cast<std::uint8_t>(d * 3), static_cast<std::uint8_t>(d | 0x80)};
                s.source.insert(s.source.end(), src, src + 4);
                s.destination.insert(s.destination.end(), dst, dst + 4);
            }
    return s;
}

template <span::Source kSource, bool kTinted>
void expectSameAsTheGeneralBlend(const Spans& in, const unsigned tint[4], const char* what) {
    const int n = static_cast<int>(in.source.size() / 4);
    std::vector<std::uint8_t> want = in.destination, got = in.destination;
    span::blend<kSource, kTinted>(want.data(), in.source.data(), n, tint);
    // Spans of many lengths and starts: the four-pixel steps and the pixels left over.
    for (int at = 0, len = 1; at < n; at += len, len = len % 13 + 1)
        span::blendPremultiplied<kSource, kTinted>(&got[static_cast<std::size_t>(at) * 4],
                                                   &in.source[static_cast<std::size_t>(at) * 4], std::min(len, n - at),
                                                   tint);
    std::size_t wrong = 0, first = want.size();
    for (std::size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i]) {
            ++wrong;
            if (first == want.size()) first = i;
        }
    EXPECT_EQ(wrong, 0u) << what << ": first wrong byte " << first << " of " << want.size();
}

}  // namespace

// The four-pixel blend for premultiplied sources gives the bytes of the general one, with and
// without a tint and for a coverage source (text), over every source and destination level.
TEST(SpanBlend, PremultipliedSourcesBlendAsTheGeneralStepDoes) {
    const Spans in = everyPremultipliedPixel();
    const unsigned white[4] = {255, 255, 255, 255};
    expectSameAsTheGeneralBlend<span::Source::Texels, false>(in, white, "untinted");
    expectSameAsTheGeneralBlend<span::Source::Coverage, false>(in, white, "coverage");
    // Premultiplied tints: a fade, a colour, nearly clear.
    const unsigned tints[][4] = {{140, 140, 140, 140}, {200, 100, 31, 200}, {0, 3, 1, 3}, {90, 200, 255, 255}};
    for (const auto& t : tints) {
        expectSameAsTheGeneralBlend<span::Source::Texels, true>(in, t, "tinted");
        expectSameAsTheGeneralBlend<span::Source::Coverage, true>(in, t, "tinted coverage");
    }
}
