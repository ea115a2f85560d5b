#pragma once
// The inner loops of the software painter: premultiplied texels, times a tint, drawn source-over
// onto a row of an opaque picture. Two pixels are worked at once in 16-bit lanes (the compiler's
// vector types: SSE2 on x86-64, NEON on ARM, plain code elsewhere), with the same integer
// rounding as one pixel at a time, so the result does not depend on where a span starts.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::span {

using U8x8 = std::uint8_t __attribute__((vector_size(8)));
using U16x8 = std::uint16_t __attribute__((vector_size(16)));

// x / 255 rounded, in every lane (x up to 255 * 255 + 255).
inline U16x8 div255(U16x8 x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline U16x8 load2(const std::uint8_t* p) {
    U8x8 v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, U16x8);
}
inline void store2(std::uint8_t* p, U16x8 v) {
    const U8x8 b = __builtin_convertvector(v, U8x8);
    std::memcpy(p, &b, sizeof b);
}

// Each pixel's alpha in all four of its lanes.
inline U16x8 alphas(U16x8 v) {
    return __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7);
}

// A tint as lane factors (premultiplied: no colour factor above the alpha one).
inline U16x8 tintLanes(unsigned r, unsigned g, unsigned b, unsigned a) {
    const auto R = static_cast<std::uint16_t>(r), G = static_cast<std::uint16_t>(g);
    const auto B = static_cast<std::uint16_t>(b), A = static_cast<std::uint16_t>(a);
    return U16x8{R, G, B, A, R, G, B, A};
}

// One step of two pixels: s (premultiplied) over d, alpha too (an opaque picture stays opaque).
// A clear source leaves d as it was; a sum is held at 255.
inline U16x8 over(U16x8 s, U16x8 d) {
    const U16x8 a = alphas(s);
    U16x8 out = s + div255(d * (255 - a));
    const auto high = std::bit_cast<U16x8>(out > 255);
    out = (high & 255) | (~high & out);
    const auto keep = std::bit_cast<U16x8>(a == 0);
    return (keep & d) | (~keep & out);
}

// The one-pixel form of the same step (the ends of a span).
inline void overPixel(std::uint8_t* d, const unsigned s[4]) {
    if (s[3] == 0) return;
    const unsigned k = 255 - s[3];
    for (int c = 0; c < 4; ++c) {
        const unsigned x = d[c] * k + 128;
        const unsigned v = s[c] + ((x + (x >> 8)) >> 8);
        d[c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
    }
}

inline unsigned div255(unsigned x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

enum class Source {
    Texels,    // premultiplied RGBA
    Coverage,  // the alpha byte alone, as white (rendered text)
};

// n pixels of `s` times `tint` over `d`. `tinted` false: the tint is white and is skipped.
template <Source kSource, bool kTinted>
inline void blend(std::uint8_t* d, const std::uint8_t* s, int n, const unsigned tint[4]) {
    const U16x8 t = tintLanes(tint[0], tint[1], tint[2], tint[3]);
    int i = 0;
    for (; i + 2 <= n; i += 2, s += 8, d += 8) {
        U16x8 v = load2(s);
        if constexpr (kSource == Source::Coverage) v = alphas(v);
        if constexpr (kTinted) v = div255(v * t);
        store2(d, over(v, load2(d)));
    }
    for (; i < n; ++i, s += 4, d += 4) {
        unsigned v[4];
        for (int c = 0; c < 4; ++c) v[c] = kSource == Source::Coverage ? s[3] : s[c];
        if constexpr (kTinted)
            for (int c = 0; c < 4; ++c) v[c] = div255(v[c] * tint[c]);
        overPixel(d, v);
    }
}

// The same as blend, for sources whose colour channels are each at most their alpha (as
// premultiplying gives; a coverage source always is), tinted by a premultiplied tint. Such a
// sum never passes 255, and a clear source pixel is 0 and leaves d as it is: neither needs a
// test, and four pixels are worked at once.
template <Source kSource, bool kTinted>
inline void blendPremultiplied(std::uint8_t* d, const std::uint8_t* s, int n, const unsigned tint[4]) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), k255 = _mm_set1_epi16(255), k128 = _mm_set1_epi16(128);
    const __m128i k257 = _mm_set1_epi16(257);
    const auto lane = [&](int c) { return static_cast<short>(tint[c]); };
    const __m128i t = _mm_setr_epi16(lane(0), lane(1), lane(2), lane(3), lane(0), lane(1), lane(2), lane(3));
    // x / 255 rounded: (x + 128) * 257 >> 16 is the same as div255 for every x it is given.
    const auto divide = [&](__m128i x) { return _mm_mulhi_epu16(_mm_add_epi16(x, k128), k257); };
    const auto alpha = [](__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xff), 0xff); };
    const auto two = [&](__m128i sv, __m128i dv) {
        if constexpr (kSource == Source::Coverage) sv = alpha(sv);
        if constexpr (kTinted) sv = divide(_mm_mullo_epi16(sv, t));
        return _mm_add_epi16(sv, divide(_mm_mullo_epi16(dv, _mm_sub_epi16(k255, alpha(sv)))));
    };
    for (; i + 4 <= n; i += 4, s += 16, d += 16) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i lo = two(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        const __m128i hi = two(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
    }
#endif
    blend<kSource, kTinted>(d, s, n - i, tint);
}

}  // namespace engine::span
