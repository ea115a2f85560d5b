#include "engine/render/ImageScale.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// v (0..255) rounded half away from zero, as std::lround does, without the library call: the
// fraction v - trunc(v) is exact in floats.
inline std::uint8_t roundByte(float v) {
    if (!(v > 0)) return 0;
    const int i = static_cast<int>(v);
    return static_cast<std::uint8_t>(i + (v - static_cast<float>(i) >= 0.5f ? 1 : 0));
}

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
    const int x0 = std::clamp(r.x, 0, src.width), y0 = std::clamp(r.y, 0, src.height);
    const int x1 = std::clamp(r.x + r.w, 0, src.width), y1 = std::clamp(r.y + r.h, 0, src.height);
    const int sw = x1 - x0, sh = y1 - y0;
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return Image();
    // Filtered in premultiplied floats, so that clear pixels lend no colour to their neighbours.
    std::vector<float> pre(static_cast<std::size_t>(sw) * sh * 4);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const std::uint8_t* p = &src.rgba[(static_cast<std::size_t>(y0 + y) * src.width + x0 + x) * 4];
            float* q = &pre[(static_cast<std::size_t>(y) * sw + x) * 4];
            const float a = p[3] / 255.0f;
            q[0] = p[0] * a;
            q[1] = p[1] * a;
            q[2] = p[2] * a;
            q[3] = p[3];
        }
    const Taps tx = taps(sw, w), ty = taps(sh, h);
    std::vector<float> rows(static_cast<std::size_t>(w) * sh * 4);  // horizontal pass
    for (int y = 0; y < sh; ++y) {
        std::size_t k = 0;
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < tx.count[x]; ++j, ++k) {
                const float* q = &pre[(static_cast<std::size_t>(y) * sw + tx.first[x] + j) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += q[c] * tx.weights[k];
            }
            float* o = &rows[(static_cast<std::size_t>(y) * w + x) * 4];
            for (int c = 0; c < 4; ++c) o[c] = acc[c];
        }
    }
    Image out(w, h);
    // The vertical pass a whole row at a time: each sum is taken in the same order as one
    // pixel at a time, so the result is the same to the bit.
    std::vector<float> acc(static_cast<std::size_t>(w) * 4);
    std::size_t k = 0;
    for (int y = 0; y < h; ++y) {
        const int oy = flipY ? h - 1 - y : y;
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int j = 0; j < ty.count[y]; ++j, ++k) {
            const float* q = &rows[static_cast<std::size_t>(ty.first[y] + j) * w * 4];
            const float wt = ty.weights[k];
            for (std::size_t i = 0; i < acc.size(); ++i) acc[i] += q[i] * wt;
        }
        for (int x = 0; x < w; ++x) {
            const float* p = &acc[static_cast<std::size_t>(x) * 4];
            const int ox = flipX ? w - 1 - x : x;
            std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(oy) * w + ox) * 4];
            const float a = std::clamp(p[3], 0.0f, 255.0f);
            o[3] = roundByte(a);
            for (int c = 0; c < 3; ++c) {
                float v = p[c];
                if (!premultiplied) v = a > 0 ? v * 255.0f / a : 0;
                o[c] = roundByte(std::clamp(v, 0.0f, 255.0f));
            }
        }
    }
    return out;
}

}  // namespace engine
