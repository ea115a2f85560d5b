#include "engine/render/ImageScale.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// The weights of source samples for each destination sample along one axis: a tent filter as
// wide as one destination pixel (at least one source pixel), centred on the pixel's centre.
struct Taps {
    std::vector<int> first, count;
    std::vector<float> weights;  // count[i] weights per destination sample, after first[i]
};

Taps taps(int srcSize, int dstSize) {
    Taps t;
    t.first.resize(dstSize);
    t.count.resize(dstSize);
    const float scale = static_cast<float>(srcSize) / dstSize;
    const float radius = std::max(1.0f, scale);
    std::size_t offset = 0;
    for (int i = 0; i < dstSize; ++i) {
        const float centre = (i + 0.5f) * scale - 0.5f;
        const int lo = std::max(0, static_cast<int>(std::floor(centre - radius)) + 1);
        const int hi = std::min(srcSize - 1, static_cast<int>(std::ceil(centre + radius)) - 1);
        float total = 0;
        t.first[i] = lo;
        for (int s = lo; s <= hi; ++s) {
            const float wgt = std::max(0.0f, 1 - std::abs(s - centre) / radius);
            t.weights.push_back(wgt);
            total += wgt;
        }
        if (hi < lo || total <= 0) {  // past the edge: the nearest sample alone
            t.first[i] = std::clamp(static_cast<int>(std::lround(centre)), 0, srcSize - 1);
            t.weights.resize(offset);
            t.weights.push_back(1);
            total = 1;
        }
        t.count[i] = static_cast<int>(t.weights.size() - offset);
        for (std::size_t k = offset; k < t.weights.size(); ++k) t.weights[k] /= total;
        offset = t.weights.size();
    }
    return t;
}

// Four floats worked at once (one pixel's channels): each lane takes the same steps as a
// float alone would, so sums come out the same to the bit.
using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));
using U8x4 = std::uint8_t __attribute__((vector_size(4)));

// The lanes clamped to 0..255 and rounded half away from zero, as std::lround does (NaN gives
// 0). The fraction v - trunc(v) is exact in floats, so the test against one half is exact too.
inline I4 rounded(F4 v) {
    const F4 zero{}, top = zero + 255.0f;
    const I4 positive = v > zero;  // false for NaN
    v = positive ? v : zero;
    v = v > top ? top : v;
    const I4 i = __builtin_convertvector(v, I4);
    const I4 up = (v - __builtin_convertvector(i, F4)) >= 0.5f;  // -1 where true
    return (i - up) & positive;
}

// Four pixels' channels as 16 bytes.
inline void storeFour(std::uint8_t* o, const F4* v) {
#if defined(__SSE2__)
    const __m128i ab = _mm_packs_epi32(std::bit_cast<__m128i>(rounded(v[0])), std::bit_cast<__m128i>(rounded(v[1])));
    const __m128i cd = _mm_packs_epi32(std::bit_cast<__m128i>(rounded(v[2])), std::bit_cast<__m128i>(rounded(v[3])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(ab, cd));
#else
    for (int p = 0; p < 4; ++p) {
        const U8x4 b = __builtin_convertvector(rounded(v[p]), U8x4);
        std::memcpy(o + p * 4, &b, sizeof b);
    }
#endif
}

// The four bytes of a pixel as floats.
inline F4 loadPixel(const std::uint8_t* p) {
#if defined(__SSE2__)
    std::int32_t word;
    std::memcpy(&word, p, sizeof word);
    const __m128i zero = _mm_setzero_si128();
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
    return std::bit_cast<F4>(_mm_cvtepi32_ps(wide));
#else
    U8x4 b;
    std::memcpy(&b, p, sizeof b);
    return __builtin_convertvector(b, F4);
#endif
}

// n / 255.0f for every byte n, as the division gives it.
struct Fractions {
    float of[256];
    Fractions() {
        for (int n = 0; n < 256; ++n) of[n] = static_cast<float>(n) / 255.0f;
    }
};
const Fractions kFraction;

}  // namespace

Image premultiply(const Image& src) {
    Image out = src;
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        const unsigned a = out.rgba[i + 3];
        if (a == 255) continue;
        for (int k = 0; k < 3; ++k) out.rgba[i + k] = static_cast<std::uint8_t>((out.rgba[i + k] * a + 127) / 255);
    }
    return out;
}

Image resampleRegion(const Image& src, Region r, int w, int h, bool flipX, bool flipY, bool premultiplied) {
    return resampleWindow(src, r, w, h, flipX, flipY, premultiplied, {0, 0, w, h});
}

Image resampleWindow(const Image& src, Region r, int w, int h, bool flipX, bool flipY, bool premultiplied,
                     Region window) {
    const int x0 = std::clamp(r.x, 0, src.width), y0 = std::clamp(r.y, 0, src.height);
    const int x1 = std::clamp(r.x + r.w, 0, src.width), y1 = std::clamp(r.y + r.h, 0, src.height);
    const int sw = x1 - x0, sh = y1 - y0;
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return Image();
    // The window in the result, then in the result before mirroring ([ux0, ux1) x [uy0, uy1)).
    const int wx0 = std::clamp(window.x, 0, w), wx1 = std::clamp(window.x + window.w, 0, w);
    const int wy0 = std::clamp(window.y, 0, h), wy1 = std::clamp(window.y + window.h, 0, h);
    if (wx1 <= wx0 || wy1 <= wy0) return Image();
    const int ux0 = flipX ? w - wx1 : wx0, uy0 = flipY ? h - wy1 : wy0;
    const int ww = wx1 - wx0, wh = wy1 - wy0;
    // The taps are those of the whole result, so every pixel of the window takes the same sums.
    const Taps tx = taps(sw, w), ty = taps(sh, h);
    // The row is worked four pixels at a time: its buffers are padded to a multiple of four.
    const std::size_t padded = (static_cast<std::size_t>(ww) + 3) / 4 * 4;
    // Across, every output pixel takes as many taps as the widest one; the ones it lacks weigh
    // 0 and read a clear pixel (a source value times 0 adds +0: the sums stay the same to the
    // bit). Four pixels' sums are then taken side by side, each in its own order.
    const int across = std::max(1, *std::max_element(tx.count.begin(), tx.count.end()));
    // Only the source columns the window's taps read are filtered: from `left` on.
    int left = sw, right = 0;
    std::size_t k0 = 0;  // the window's first weight across
    for (int x = 0; x < ux0; ++x) k0 += static_cast<std::size_t>(tx.count[x]);
    for (int x = ux0; x < ux0 + ww; ++x) {
        left = std::min(left, tx.first[x]);
        right = std::max(right, tx.first[x] + tx.count[x]);
    }
    const int span = right - left;
    std::vector<int> firstX(padded, 0);
    std::vector<float> weightX(padded * static_cast<std::size_t>(across), 0.0f);
    for (std::size_t x = 0, k = k0; x < static_cast<std::size_t>(ww); ++x) {
        const int from = ux0 + static_cast<int>(x);
        firstX[x] = tx.first[from] - left;
        for (int j = 0; j < tx.count[from]; ++j, ++k)
            weightX[x * static_cast<std::size_t>(across) + static_cast<std::size_t>(j)] = tx.weights[k];
    }
    // Source rows filtered across, kept in a ring as tall as the most rows one output row
    // needs: output rows take source rows in order, so each is filtered once. A slot says
    // which row it holds.
    const int ringRows = std::max(1, *std::max_element(ty.count.begin(), ty.count.end()));
    std::vector<F4> ring(static_cast<std::size_t>(ringRows) * padded);
    std::vector<int> ringHolds(static_cast<std::size_t>(ringRows), -1);
    std::vector<F4> pre(static_cast<std::size_t>(span + across));
    auto filteredRow = [&](int y) -> const F4* {
        F4* out = &ring[static_cast<std::size_t>(y % ringRows) * padded];
        int& holds = ringHolds[static_cast<std::size_t>(y % ringRows)];
        if (holds == y) return out;
        holds = y;
        // Filtered in premultiplied floats, so that clear pixels lend no colour to their
        // neighbours; alpha stays 0..255.
        const std::uint8_t* p = &src.rgba[(static_cast<std::size_t>(y0 + y) * src.width + x0 + left) * 4];
        for (int x = 0; x < span; ++x, p += 4) {
            const float a = kFraction.of[p[3]];
            pre[static_cast<std::size_t>(x)] = loadPixel(p) * F4{a, a, a, 1.0f};
        }
        const std::size_t n = static_cast<std::size_t>(across);
        for (std::size_t x = 0; x < padded; x += 4) {
            const F4* q0 = &pre[static_cast<std::size_t>(firstX[x])];
            const F4* q1 = &pre[static_cast<std::size_t>(firstX[x + 1])];
            const F4* q2 = &pre[static_cast<std::size_t>(firstX[x + 2])];
            const F4* q3 = &pre[static_cast<std::size_t>(firstX[x + 3])];
            const float* w0 = &weightX[x * n];
            F4 a0{}, a1{}, a2{}, a3{};
            for (std::size_t j = 0; j < n; ++j) {
                a0 += q0[j] * w0[j];
                a1 += q1[j] * w0[n + j];
                a2 += q2[j] * w0[2 * n + j];
                a3 += q3[j] * w0[3 * n + j];
            }
            out[x] = a0;
            out[x + 1] = a1;
            out[x + 2] = a2;
            out[x + 3] = a3;
        }
        return out;
    };
    Image out(ww, wh);
    // Each sum is taken in the same order as one pixel at a time (across, then down, taps in
    // order), so the result is the same to the bit.
    std::vector<F4> acc(padded);
    std::vector<std::uint8_t> bytes(padded * 4);
    std::vector<const F4*> down(static_cast<std::size_t>(ringRows));
    std::size_t k = 0;
    for (int y = 0; y < uy0; ++y) k += static_cast<std::size_t>(ty.count[y]);
    for (int y = uy0; y < uy0 + wh; ++y) {
        const int n = ty.count[y];
        for (int j = 0; j < n; ++j) down[static_cast<std::size_t>(j)] = filteredRow(ty.first[y] + j);
        const float* wt = &ty.weights[k];
        k += static_cast<std::size_t>(n);
        for (std::size_t x = 0; x < padded; ++x) {
            F4 sum{};
            for (int j = 0; j < n; ++j) sum += down[static_cast<std::size_t>(j)][x] * wt[j];
            acc[x] = sum;
        }
        if (!premultiplied)
            for (F4& p : acc) {
                const float a = std::clamp(p[3], 0.0f, 255.0f);
                p = a > 0 ? p * 255.0f / a : F4{0, 0, 0, 0};
                p[3] = a;
            }
        for (std::size_t x = 0; x < padded; x += 4) storeFour(&bytes[x * 4], &acc[x]);
        const int to = (flipY ? h - 1 - y : y) - wy0;
        std::uint8_t* row = &out.rgba[static_cast<std::size_t>(to) * static_cast<std::size_t>(ww) * 4];
        if (!flipX) {
            std::memcpy(row, bytes.data(), static_cast<std::size_t>(ww) * 4);
        } else {
            for (int x = 0; x < ww; ++x)
                std::memcpy(&row[static_cast<std::size_t>(ww - 1 - x) * 4], &bytes[static_cast<std::size_t>(x) * 4], 4);
        }
    }
    return out;
}

}  // namespace engine
