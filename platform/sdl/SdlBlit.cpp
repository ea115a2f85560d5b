#include "platform/sdl/SdlBlit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sdl::blit {

namespace {

// v / 255 for 0 <= v <= 255 * 255, without a division.
inline Uint32 div255(Uint32 v) {
    return (v + 1 + (v >> 8)) >> 8;
}

// One source pixel blended over `d` as SDL's generic blitters do (its copies with a colour or
// alpha mod, and its triangles): the mods, then the colour times the alpha, then over.
struct Modulated {
    Uint32 r, g, b, a;
    bool alpha;  // the target keeps alpha
    Uint32 operator()(Uint32 s, Uint32 d) const {
        Uint32 sa = div255((s >> 24) * a);
        Uint32 sr = div255(((s >> 16) & 255) * r), sg = div255(((s >> 8) & 255) * g), sb = div255((s & 255) * b);
        // SDL skips this for an opaque pixel; times 255 over 255 changes nothing there.
        sr = div255(sr * sa);
        sg = div255(sg * sa);
        sb = div255(sb * sa);
        const Uint32 k = 255 - sa;
        const Uint32 dr = sr + div255(k * ((d >> 16) & 255)), dg = sg + div255(k * ((d >> 8) & 255)),
                     db = sb + div255(k * (d & 255));
        const Uint32 rgb = (dr << 16) | (dg << 8) | db;
        if (!alpha) return rgb;
        return (sa + div255(k * (d >> 24))) << 24 | rgb;
    }
};

// SDL's per-pixel alpha blit between 32-bit pixels of the same channel order (its MMX one on
// x86): each channel, the alpha byte too, as (s * a >> 8) + (d * (255 - a) >> 8), with the alpha
// byte's source weight 255; a transparent pixel leaves the target, an opaque one replaces it.
inline Uint32 overPlain(Uint32 s, Uint32 d) {
    const Uint32 a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    const Uint32 k = 255 - a;
    const Uint32 b = (((s & 255) * a) >> 8) + (((d & 255) * k) >> 8);
    const Uint32 g = ((((s >> 8) & 255) * a) >> 8) + ((((d >> 8) & 255) * k) >> 8);
    const Uint32 r = ((((s >> 16) & 255) * a) >> 8) + ((((d >> 16) & 255) * k) >> 8);
    const Uint32 al = (((s >> 24) * 255) >> 8) + (((d >> 24) * k) >> 8);
    return (al << 24) | (r << 16) | (g << 8) | b;
}

// A run of pixels blended over `d` in place: by `over` (a Modulated), or plainly.
#if defined(__SSE2__)
// Four pixels at a time in 16-bit lanes, with the same sums as the pixel-at-a-time forms.
inline __m128i div255x8(__m128i v) {
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
}
// Each pixel's lane 3 (alpha) copied to its four lanes.
inline __m128i alphas(__m128i v) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
}
#endif

void blendRun(const Uint32* s, Uint32* d, int n, const Modulated& over) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i mod = _mm_setr_epi16(
        static_cast<short>(over.b), static_cast<short>(over.g), static_cast<short>(over.r), static_cast<short>(over.a),
        static_cast<short>(over.b), static_cast<short>(over.g), static_cast<short>(over.r), static_cast<short>(over.a));
    const __m128i alphaLane = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i keep = over.alpha ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00ffffff);
    const auto half = [&](__m128i src, __m128i dst) {
        const __m128i t = div255x8(_mm_mullo_epi16(src, mod));  // the mods
        const __m128i a = alphas(t);
        // The colour times its alpha; the alpha lane keeps the alpha.
        const __m128i p =
            _mm_or_si128(_mm_andnot_si128(alphaLane, div255x8(_mm_mullo_epi16(t, a))), _mm_and_si128(alphaLane, t));
        return _mm_add_epi16(p, div255x8(_mm_mullo_epi16(_mm_sub_epi16(full, a), dst)));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
    }
#endif
    for (; i < n; ++i) d[i] = over(s[i], d[i]);
}

void blendRunPlain(const Uint32* s, Uint32* d, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i alphaLane = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const auto half = [&](__m128i src, __m128i dst) {
        const __m128i a = alphas(src);
        const __m128i weight = _mm_or_si128(a, _mm_and_si128(alphaLane, full));  // 255 for the alpha lane
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(src, weight), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(dst, _mm_sub_epi16(full, a)), 8));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i a = _mm_srli_epi32(sv, 24);
        const __m128i clear = _mm_cmpeq_epi32(a, zero), opaque = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
        const __m128i mixed = _mm_packus_epi16(half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero)),
                                               half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero)));
        const __m128i out = _mm_or_si128(_mm_or_si128(_mm_and_si128(clear, dv), _mm_and_si128(opaque, sv)),
                                         _mm_andnot_si128(_mm_or_si128(clear, opaque), mixed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
#endif
    for (; i < n; ++i) d[i] = overPlain(s[i], d[i]);
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return {0, 0, 0, 0};
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

int cross(const SDL_Point& a, const SDL_Point& b, int cx, int cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

bool topLeft(const SDL_Point& a, const SDL_Point& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// floor(n / d) and its remainder, for d > 0.
void floorDiv(std::int64_t n, std::int64_t d, std::int64_t& q, std::int64_t& r) {
    q = n / d;
    r = n - q * d;
    if (r < 0) {
        --q;
        r += d;
    }
}

// A quotient n / area followed along a row: n grows by a fixed step at each pixel.
struct Stepper {
    std::int64_t q = 0, r = 0, dq = 0, dr = 0, area = 1;
    void start(std::int64_t n, std::int64_t step, std::int64_t a) {
        area = a;
        floorDiv(n, a, q, r);
        floorDiv(step, a, dq, dr);
    }
    void next() {
        q += dq;
        r += dr;
        if (r >= area) {
            r -= area;
            ++q;
        }
    }
};

// SDL's scaler: where the first pixel's centre falls in the source and the step per pixel, in
// 16.16 fixed point, and how many pixels at each end lie beyond the outermost source centres.
struct Scaler {
    int start = 0, step = 0, leftPad = 0, rightPad = 0;
    Scaler(int srcN, int dstN) {
        step = static_cast<int>((static_cast<Uint32>(srcN) << 16) / static_cast<Uint32>(dstN));
        int x0 = 1 << 15;
        const std::int64_t hi = static_cast<std::int64_t>(step) * (x0 >> 16);
        const std::int64_t lo = static_cast<std::int64_t>(step) * (x0 & 0xFFFF);
        x0 = static_cast<int>(hi + ((lo + 0x8000) >> 16));
        x0 -= 1 << 15;
        start = x0;
        int sum = x0;
        for (int i = 0; i < dstN; ++i) {
            if (sum < 0)
                ++leftPad;
            else if (static_cast<int>(static_cast<Uint32>(sum) >> 16) > srcN - 2)
                ++rightPad;
            sum += step;
        }
    }
};

#if defined(__SSE2__)
constexpr int kPrecision = 7;

inline int fraction(int fp) {
    return static_cast<int>(static_cast<Uint32>(fp >> (16 - kPrecision)) & ((1u << kPrecision) - 1));
}

// Two source pixels side by side on two rows, weighed as SDL's SSE2 scaler does: down the rows
// first (kept at full precision), then across.
struct Bilinear {
    __m128i h0, h1, zero = _mm_setzero_si128();
    Bilinear(int fh0, int fh1)
        : h0(_mm_set1_epi16(static_cast<short>(fh0))), h1(_mm_set1_epi16(static_cast<short>(fh1))) {}
    Uint32 operator()(const Uint32* top, const Uint32* bottom, int fw) const {
        const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom));
        const __m128i k = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), h1),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), h0));
        const short f = static_cast<short>(fw), f2 = static_cast<short>((1 << kPrecision) - fw);
        const __m128i across =
            _mm_madd_epi16(_mm_unpacklo_epi16(k, _mm_srli_si128(k, 8)), _mm_setr_epi16(f2, f, f2, f, f2, f, f2, f));
        const __m128i v = _mm_srli_epi32(across, 2 * kPrecision);
        const __m128i w = _mm_packs_epi32(v, v);
        return static_cast<Uint32>(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
    }
};

// SDL_SoftStretchLinear of all of `src` (at least 2 x 2) onto all of `out`.
void stretchLinear(const Pixels& src, const Pixels& out) {
    const Scaler sh(src.h, out.h), sw(src.w, out.w);
    constexpr int kOne = 1 << kPrecision;
    int sumH = sh.start;
    for (int i = 0; i < out.h; ++i) {
        const bool padded = i < sh.leftPad || i > out.h - 1 - sh.rightPad;
        int indexH = static_cast<int>(static_cast<Uint32>(sumH) >> 16);
        int fh0 = fraction(sumH);
        if (padded) {
            indexH = i < sh.leftPad ? 0 : src.h - 1;
            fh0 = 0;
        }
        const Uint32* top = src.row(indexH);
        const Uint32* bottom = padded ? top : src.row(indexH + 1);
        sumH += sh.step;
        const Bilinear mix(fh0, kOne - fh0);
        Uint32* d = out.row(i);
        int x = 0;
        for (int k = 0; k < sw.leftPad; ++k) d[x++] = mix(top, bottom, 0);
        int sumW = sw.start + sw.leftPad * sw.step;
        for (int k = out.w - sw.leftPad - sw.rightPad; k > 0; --k) {
            const int index = static_cast<int>(static_cast<Uint32>(sumW) >> 16);
            d[x++] = mix(top + index, bottom + index, fraction(sumW));
            sumW += sw.step;
        }
        for (int k = 0; k < sw.rightPad; ++k) d[x++] = mix(top + src.w - 2, bottom + src.w - 2, kOne);
    }
}
#endif

// A picture made for one call, in ARGB8888: small ones in a buffer kept for the next call (and
// let go once no call used it for kScratchFrames frames), a large one (the first frame of a
// background) made and freed with it.
class Scratch {
public:
    Pixels pixels(int w, int h) {
        const std::size_t n = static_cast<std::size_t>(w) * h;
        Uint32* data = nullptr;
        if (n <= kKept) {
            if (kept_.size() < n) kept_.resize(n);
            data = kept_.data();
            idle_ = 0;
        } else {
            large_.reset(new Uint32[n]);
            data = large_.get();
        }
        return {data, w * 4, w, h, true};
    }
    static std::size_t keptBytes() { return kept_.capacity() * sizeof(Uint32); }
    static void frameEnded() {
        if (!kept_.empty() && ++idle_ > kScratchFrames) std::vector<Uint32>().swap(kept_);
    }

private:
    static constexpr std::size_t kKept = 512 * 512;
    static thread_local std::vector<Uint32> kept_;
    static thread_local std::uint64_t idle_;  // frames ended since a call used kept_
    std::unique_ptr<Uint32[]> large_;
};
thread_local std::vector<Uint32> Scratch::kept_;
thread_local std::uint64_t Scratch::idle_ = 0;

[[maybe_unused]] Pixels part(const Pixels& p, const SDL_Rect& r) {
    return {p.row(r.y) + r.x, p.pitch, r.w, r.h, p.alpha};
}

}  // namespace

bool stretch(const Pixels& src, const SDL_Rect& from, const Pixels& dst, const SDL_Rect& to, const SDL_Rect& clip,
             SDL_Color mod, bool blend) {
    if (from.w < 2 || from.h < 2 || to.w <= 0 || to.h <= 0 || from.w > 65535 || from.h > 65535 || to.w > 65535 ||
        to.h > 65535)
        return false;
#if !defined(__SSE2__)
    // SDL scales with other sums there.
    (void)src, (void)dst, (void)clip, (void)mod, (void)blend;
    return false;
#else
    Scratch scratch;
    if (to.x < 0 || to.y < 0 || to.x + to.w > dst.w || to.y + to.h > dst.h) {
        // Partly off the picture: all of it is stretched first, then copied as a picture that size.
        const Pixels whole = scratch.pixels(to.w, to.h);
        stretchLinear(part(src, from), whole);
        copy(whole, {0, 0, to.w, to.h}, dst, to.x, to.y, clip, mod, blend);
        return true;
    }
    // SDL_BlitScaled's clipping: the target cut to the clip in fractions of source pixels, both
    // rounded, then stretched apart and copied.
    const double scaleW = static_cast<double>(to.w) / from.w, scaleH = static_cast<double>(to.h) / from.h;
    double dx0 = to.x - clip.x, dy0 = to.y - clip.y, dx1 = dx0 + to.w, dy1 = dy0 + to.h;
    double sx0 = from.x, sy0 = from.y, sx1 = sx0 + from.w, sy1 = sy0 + from.h;
    if (dx0 < 0) {
        sx0 -= dx0 / scaleW;
        dx0 = 0;
    }
    if (dx1 > clip.w) {
        sx1 -= (dx1 - clip.w) / scaleW;
        dx1 = clip.w;
    }
    if (dy0 < 0) {
        sy0 -= dy0 / scaleH;
        dy0 = 0;
    }
    if (dy1 > clip.h) {
        sy1 -= (dy1 - clip.h) / scaleH;
        dy1 = clip.h;
    }
    dx0 += clip.x;
    dx1 += clip.x;
    dy0 += clip.y;
    dy1 += clip.y;
    const auto round = [](double v) { return static_cast<int>(std::round(v)); };
    SDL_Rect fs{round(sx0), round(sy0), round(sx1 - sx0), round(sy1 - sy0)};
    SDL_Rect fd{round(dx0), round(dy0), round(dx1 - dx0), round(dy1 - dy0)};
    fs = intersect({0, 0, src.w, src.h}, fs);
    fd = intersect(clip, fd);
    if (fd.w <= 0 || fd.h <= 0 || fs.w <= 0 || fs.h <= 0) return true;
    if (fs.w < 2 || fs.h < 2) return false;  // SDL's scaler reads outside such a sliver
    const Pixels scaled = scratch.pixels(fd.w, fd.h);
    stretchLinear(part(src, fs), scaled);
    copy(scaled, {0, 0, fd.w, fd.h}, dst, fd.x, fd.y, fd, mod, blend);
    return true;
#endif
}

void frameEnded() {
    Scratch::frameEnded();
}

std::size_t scratchBytes() {
    return Scratch::keptBytes();
}

bool drawsInto(Uint32 format) {
#if defined(__x86_64__) && defined(__SSE2__)
    return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
#else
    // SDL picks other blitters (NEON, plain C) with other roundings elsewhere: it draws it all.
    (void)format;
    return false;
#endif
}

void copy(const Pixels& src, const SDL_Rect& from, const Pixels& dst, int x, int y, const SDL_Rect& clip, SDL_Color mod,
          bool blend) {
    // The clipping of SDL_BlitSurface: the target rectangle cut to the clip, the source with it.
    int sx = from.x, sy = from.y, w = from.w, h = from.h;
    if (const int d = clip.x - x; d > 0) {
        w -= d;
        x += d;
        sx += d;
    }
    if (const int d = x + w - clip.x - clip.w; d > 0) w -= d;
    if (const int d = clip.y - y; d > 0) {
        h -= d;
        y += d;
        sy += d;
    }
    if (const int d = y + h - clip.y - clip.h; d > 0) h -= d;
    if (w <= 0 || h <= 0) return;
    if (!blend) {  // a straight copy; without an alpha channel SDL clears the top byte
        for (int j = 0; j < h; ++j) {
            const Uint32* s = src.row(sy + j) + sx;
            Uint32* d = dst.row(y + j) + x;
            if (dst.alpha)
                std::copy(s, s + w, d);
            else
                for (int i = 0; i < w; ++i) d[i] = s[i] & 0x00ffffffu;
        }
        return;
    }
    const bool plain = mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255;
    const Modulated over{mod.r, mod.g, mod.b, mod.a, dst.alpha};
    for (int j = 0; j < h; ++j) {
        const Uint32* s = src.row(sy + j) + sx;
        Uint32* d = dst.row(y + j) + x;
        if (plain)
            blendRunPlain(s, d, w);
        else
            blendRun(s, d, w, over);
    }
}

bool triangle(const Pixels& src, const SDL_Point texel[3], const Pixels& dst, const SDL_Point at[3],
              const SDL_Rect& clip, SDL_Color colour, bool check) {
    // SDL's rasteriser works in half pixels with plain ints: far-off points would overflow it.
    constexpr int kFar = 8000;
    for (int i = 0; i < 3; ++i)
        if (std::abs(at[i].x) > kFar || std::abs(at[i].y) > kFar) return false;
    const SDL_Point d0{at[0].x * 2, at[0].y * 2}, d1{at[1].x * 2, at[1].y * 2}, d2{at[2].x * 2, at[2].y * 2};
    SDL_Point s0 = texel[0], s1 = texel[1], s2 = texel[2];
    int area = cross(d0, d1, d2.x, d2.y);
    if (area == 0) return true;  // flat: SDL draws nothing

    // Texture coordinates reach their largest value included: the largest is taken one less.
    const int maxX = std::max({s0.x, s1.x, s2.x}), minX = std::min({s0.x, s1.x, s2.x});
    const int maxY = std::max({s0.y, s1.y, s2.y}), minY = std::min({s0.y, s1.y, s2.y});
    if (maxX > minX)
        for (SDL_Point* s : {&s0, &s1, &s2})
            if (s->x == maxX) --s->x;
    if (maxY > minY)
        for (SDL_Point* s : {&s0, &s1, &s2})
            if (s->y == maxY) --s->y;
    for (const SDL_Point* s : {&s0, &s1, &s2})
        if (s->x < 0 || s->y < 0 || s->x >= src.w || s->y >= src.h) return false;
    const std::int64_t absArea = std::abs(static_cast<std::int64_t>(area));
    if (absArea * std::max({s0.x, s1.x, s2.x, s0.y, s1.y, s2.y}) > std::numeric_limits<int>::max()) return false;
    if (check) return true;

    const int minDx = std::min({d0.x, d1.x, d2.x}), maxDx = std::max({d0.x, d1.x, d2.x});
    const int minDy = std::min({d0.y, d1.y, d2.y}), maxDy = std::max({d0.y, d1.y, d2.y});
    SDL_Rect r{minDx >> 1, minDy >> 1, (maxDx - minDx) >> 1, (maxDy - minDy) >> 1};
    r = intersect(intersect(r, {0, 0, dst.w, dst.h}), clip);
    if (r.w <= 0 || r.h <= 0) return true;

    const bool clockwise = area > 0;
    area = static_cast<int>(absArea);
    const int sign = clockwise ? 1 : -1;
    const int d2d1y = sign * (d1.y - d2.y) * 2, d0d2y = sign * (d2.y - d0.y) * 2, d1d0y = sign * (d0.y - d1.y) * 2;
    const int d1d2x = sign * (d2.x - d1.x) * 2, d2d0x = sign * (d0.x - d2.x) * 2, d0d1x = sign * (d1.x - d0.x) * 2;
    const int px = r.x * 2 + 1, py = r.y * 2 + 1;  // the middle of the first pixel
    int w0row = sign * cross(d1, d2, px, py), w1row = sign * cross(d2, d0, px, py),
        w2row = sign * cross(d0, d1, px, py);
    const int bias0 = topLeft(d1, d2, clockwise) ? 0 : -1, bias1 = topLeft(d2, d0, clockwise) ? 0 : -1,
              bias2 = topLeft(d0, d1, clockwise) ? 0 : -1;
    const std::int64_t s20x = s0.x - s2.x, s21x = s1.x - s2.x, s20y = s0.y - s2.y, s21y = s1.y - s2.y;
    const std::int64_t stepX = d2d1y * s20x + d0d2y * s21x, stepY = d2d1y * s20y + d0d2y * s21y;
    const std::int64_t baseX = static_cast<std::int64_t>(s2.x) * area, baseY = static_cast<std::int64_t>(s2.y) * area;

    const Modulated over{colour.r, colour.g, colour.b, colour.a, dst.alpha};
    Stepper u, v;
    std::vector<Uint32> run(static_cast<std::size_t>(r.w));  // the texels of a row's inside
    // The pixels x of a row where w + step * x + bias >= 0, as [lo, hi).
    const auto keep = [&](std::int64_t w, std::int64_t step, int bias, int& lo, int& hi) {
        const std::int64_t need = -bias - w;  // step * x >= need
        if (step > 0) {
            std::int64_t q = 0, rem = 0;
            floorDiv(need, step, q, rem);
            lo = static_cast<int>(std::clamp<std::int64_t>(q + (rem != 0), lo, hi));
        } else if (step < 0) {
            std::int64_t q = 0, rem = 0;
            floorDiv(-need, -step, q, rem);  // x <= floor(-need / -step)
            hi = static_cast<int>(std::clamp<std::int64_t>(q + 1, lo, hi));
        } else if (need > 0) {
            hi = lo;
        }
    };
    for (int y = 0; y < r.h; ++y) {
        int lo = 0, hi = r.w;
        keep(w0row, d2d1y, bias0, lo, hi);
        keep(w1row, d0d2y, bias1, lo, hi);
        keep(w2row, d1d0y, bias2, lo, hi);
        if (lo < hi) {
            const std::int64_t w0 = w0row + static_cast<std::int64_t>(lo) * d2d1y;
            const std::int64_t w1 = w1row + static_cast<std::int64_t>(lo) * d0d2y;
            // Inside the triangle the coordinate is a mean of the three, never negative: the floor
            // the steps keep is SDL's truncated quotient there.
            u.start(w0 * s20x + w1 * s21x + baseX, stepX, area);
            v.start(w0 * s20y + w1 * s21y + baseY, stepY, area);
            for (int x = lo; x < hi; ++x) {
                run[static_cast<std::size_t>(x - lo)] = src.row(static_cast<int>(v.q))[u.q];
                u.next();
                v.next();
            }
            blendRun(run.data(), dst.row(r.y + y) + r.x + lo, hi - lo, over);
        }
        w0row += d1d2x;
        w1row += d2d0x;
        w2row += d0d1x;
    }
    return true;
}

}  // namespace sdl::blit
