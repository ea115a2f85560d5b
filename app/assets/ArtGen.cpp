/*
 * Draws the game's pictures in code: block tiles, board cells, background, match burst, panels,
 * icons, app icon and how-to-play pages. For nearly all of them, fill asks a distance function
 * about each pixel centre, turns the distance into coverage and blends a shade's colour there, so
 * the order of the fill calls is the order of the layers. A block value picks its look through
 * colourGroup and its number of pips through rankInGroup. The app icon and how-to-play pages paste
 * finished tiles with drawOver and blit. Apart from constant tables nothing is kept between calls.
 */
#include "app/assets/ArtGen.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace runestack::assets {

using engine::Color;
using engine::Image;
using engine::Vec2;

namespace {

// ---------------------------------------------------------------------------------------------
// A tiny rasteriser of signed-distance shapes. Shapes are written in their own units (usually
// the picture's width is 1), distances are negative inside, and the coverage of each pixel is
// taken from the distance at its centre, which gives exact-looking anti-aliased edges.

float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
float length(Vec2 v) {
    return std::sqrt(dot(v, v));
}
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// Zero up to e0 and one from e1 on, with no kink at either end. The two edges must differ, or the
// division has no meaning.
float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
// Since y grows downward in a picture, angles run clockwise on screen: 0 points right, 90 down and
// -90 straight up.
Vec2 polar(float radius, float deg) {
    return {radius * std::cos(deg * engine::kDeg2Rad), radius * std::sin(deg * engine::kDeg2Rad)};
}

float sdCircle(Vec2 p, Vec2 c, float r) {
    return length(p - c) - r;
}

// The half extents include the rounded corners, so r should not exceed the smaller one. q is
// measured from the box shrunk by r. With centre 0.5, half 0.45 and r 0.2, the point (1.0, 0.5)
// gives q = (0.25, -0.25) and a distance of 0.25 - 0.2 = 0.05, which is right for an edge at 0.95.
float sdBox(Vec2 p, Vec2 c, Vec2 half, float r) {
    const Vec2 q{std::fabs(p.x - c.x) - half.x + r, std::fabs(p.y - c.y) - half.y + r};
    return length({std::max(q.x, 0.0f), std::max(q.y, 0.0f)}) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float sdSegment(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a, ba = b - a;
    // Clamping the projection to the segment is what gives the stroke its round ends. The points a
    // and b must differ, or this divides by zero.
    const float h = clamp01(dot(pa, ba) / dot(ba, ba));
    return length(pa - ba * h) - r;
}

// Exact distance to a simple polygon (any winding); the sign comes from a crossing count.
float sdPolygon(Vec2 p, const std::vector<Vec2>& v) {
    // Works in squared distances and takes a single root at the end. The list must have at least
    // one vertex, and neighbouring vertices must differ.
    float d = dot(p - v[0], p - v[0]);
    float s = 1;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const Vec2 b = w - e * clamp01(dot(w, e) / dot(e, e));
        d = std::min(d, dot(b, b));
        // Each edge that crosses the horizontal line through p on one side of it flips the sign,
        // so an odd count leaves it negative, meaning inside. The half-open comparison (>= at one
        // end, < at the other) keeps a vertex at exactly p's height from being counted twice.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// A ring of radius R and half-thickness w from angle a0 to a1 (degrees, clockwise on screen),
// with round caps.
float sdArc(Vec2 p, Vec2 c, float R, float a0, float a1, float w) {
    const Vec2 q = p - c;
    float t = std::atan2(q.y, q.x) * engine::kRad2Deg - a0;
    // fmod keeps the sign of its argument, hence the second round to bring the angle into 0 to
    // 360. With a0 = -50 and a point at -60 degrees, -10 becomes 350, which lies beyond a span of
    // 100, so the nearer cap decides the distance.
    t = std::fmod(std::fmod(t, 360.0f) + 360.0f, 360.0f);
    if (t <= a1 - a0) return std::fabs(length(q) - R) - w;
    return std::min(length(q - polar(R, a0)), length(q - polar(R, a1))) - w;
}

// Heart with its tip at the bottom, about 1.2 s wide and 1.1 s tall, centred on c.
float sdHeart(Vec2 p, Vec2 c, float s) {
    // Folds the right and left halves together and turns y upward. The unit heart has its tip at
    // the origin, so the 0.52 puts the tip 0.52 s below c.
    Vec2 q{std::fabs(p.x - c.x) / s, (c.y - p.y) / s + 0.52f};
    auto dot2 = [](Vec2 v) { return dot(v, v); };
    float d;
    // Above the line x + y = 1 the nearest outline is the round lobe. Below it the nearest is
    // either the notch at (0, 1) or the straight side x = y, and the side of that line on which q
    // lies gives the sign.
    if (q.y + q.x > 1.0f) {
        d = std::sqrt(dot2(q - Vec2{0.25f, 0.75f})) - std::sqrt(2.0f) / 4.0f;
    } else {
        const float m = 0.5f * std::max(q.x + q.y, 0.0f);
        d = std::sqrt(std::min(dot2(q - Vec2{0.0f, 1.0f}), dot2(q - Vec2{m, m}))) * (q.x - q.y > 0 ? 1.0f : -1.0f);
    }
    // Back from heart units to the caller's, so that the edge is as sharp as that of the other
    // shapes.
    return d * s;
}

// Approximate distance to an ellipse turned by deg degrees; good enough for small note heads.
float sdEllipse(Vec2 p, Vec2 c, Vec2 r, float deg) {
    // Turns the point back by deg, squeezes the ellipse to a unit circle and scales the result by
    // the smaller radius. That is exact along the short axis and too small beyond the ends of the
    // long one.
    const float ca = std::cos(-deg * engine::kDeg2Rad), sa = std::sin(-deg * engine::kDeg2Rad);
    const Vec2 d = p - c;
    const Vec2 q{(d.x * ca - d.y * sa) / r.x, (d.x * sa + d.y * ca) / r.y};
    return (length(q) - 1.0f) * std::min(r.x, r.y);
}

// Corners go clockwise from startDeg. Three corners from -90 lie at -90, 30 and 150 degrees: a
// triangle standing on its base.
std::vector<Vec2> regularPolygon(Vec2 c, float radius, int n, float startDeg) {
    std::vector<Vec2> v;
    for (int i = 0; i < n; ++i) v.push_back(c + polar(radius, startDeg + 360.0f * i / n));
    return v;
}

// Outer and inner corners take turns, 180 / points degrees apart: five points make ten corners, 36
// degrees from one to the next. The default start puts a tip at the top.
std::vector<Vec2> starPolygon(Vec2 c, float outer, float inner, int points, float startDeg = -90) {
    std::vector<Vec2> v;
    for (int i = 0; i < 2 * points; ++i) v.push_back(c + polar(i % 2 ? inner : outer, startDeg + 180.0f * i / points));
    return v;
}

// Like min(a, b) once the two differ by k or more; closer than that, the joint is filled in. Where
// a = b = 0 and k = 0.06, h is 0.5 and the result is -0.015, so the seam between the shapes
// disappears.
float smoothUnion(float a, float b, float k) {
    const float h = clamp01(0.5f + 0.5f * (b - a) / k);
    return b + (a - b) * h - k * h * (1 - h);
}

// Region of the picture, in shape units, outside which a layer is known to be empty.
struct Bounds {
    float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
};

// Paints one layer: shade(p) gives the colour at p, sdf(p) the shape; soft (in pixels) blurs the
// edge, for shadows and glows.
template <class Sdf, class Shade>
void fill(Image& img, float unit, Sdf&& sdf, Shade&& shade, float soft = 0.0f, Bounds b = {}) {
    // Coverage reaches half of 1 + soft pixels past the edge, so this margin keeps a tight box
    // from cutting off the blur or the anti-aliasing.
    const float pad = soft + 1.0f;
    // Clamped as floats first: the default bounds are far outside any int.
    auto pixel = [](float v, int limit) { return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(limit))); };
    const int x0 = pixel(std::floor(b.x0 * unit - pad), img.width);
    const int x1 = pixel(std::ceil(b.x1 * unit + pad), img.width);
    const int y0 = pixel(std::floor(b.y0 * unit - pad), img.height);
    const int y1 = pixel(std::ceil(b.y1 * unit + pad), img.height);
    // The number of pixels over which coverage falls from 1 to 0, centred on the edge. With soft =
    // 0, a pixel centre on the edge gets 0.5 and one half a pixel outside gets 0. With soft = 5
    // the fall takes 6 pixels, three to each side.
    const float width = 1.0f + soft;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Vec2 p{(x + 0.5f) / unit, (y + 0.5f) / unit};
            float t = 0.5f - sdf(p) * unit / width;
            if (t <= 0) continue;
            t = std::min(t, 1.0f);
            // Eases the ends of a wide blur. A hard edge keeps the straight ramp, which stands for
            // the share of the pixel that is covered.
            if (soft > 0) t = t * t * (3 - 2 * t);
            Color c = shade(p);
            c.a *= t;
            img.blend(x, y, c);
        }
    }
}

// Moves a colour toward white (k > 0) or black (k < 0), keeping its hue and alpha.
Color tone(Color c, float k) {
    const Color target = k > 0 ? Color{1, 1, 1, c.a} : Color{0, 0, 0, c.a};
    Color out = Color::lerp(c, target, std::fabs(k));
    out.a = c.a;
    return out;
}

Color withAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

// Shades are called as shade(p) by fill; this one ignores the point. The colour is captured by
// value, because callers pass temporaries.
auto flat(Color c) {
    return [c](Vec2) { return c; };
}

// y0 and y1 are in the units of the fill that uses it: fractions of the side for tiles, pixels for
// panels, whose unit is 1. They must differ.
auto vertical(Color top, Color bottom, float y0, float y1) {
    return [=](Vec2 p) { return Color::lerp(top, bottom, (p.y - y0) / (y1 - y0)); };
}

// ---------------------------------------------------------------------------------------------
// Block tiles.

constexpr int kGroupOfValue[26] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 3, 4, 1, 2};

// Position of the value among the values of its group (0 for the first), from the same table.
int rankInGroup(int value) {
    // Counts the smaller values of the same group. Value 8 is in group 1 after value 0, so its
    // rank is 1; value 22 is in group 3 after 2, 10 and 18, so its rank is 3. The value must be
    // within 0 to 25, as the table is read unchecked.
    int rank = 0;
    for (int v = 0; v < value; ++v) rank += kGroupOfValue[v] == kGroupOfValue[value];
    return rank;
}

// Above the middle of the tile, because the row of pips takes the space around y = 0.79.
const Vec2 kGlyphCentre{0.5f, 0.415f};

// The glyph of a colour group, centred on kGlyphCentre with a radius of about s. Polygon
// vertices are worked out once, not per pixel.
struct Glyph {
    int group = 0;
    float s = 0;
    // Filled for groups 3 to 6; the others are computed from circles, boxes or the heart and leave
    // it empty.
    std::vector<Vec2> poly;
    // How far the polygon's outline is pushed out, which also rounds its corners.
    float round = 0;

    Glyph(int g, float size) : group(g), s(size) {
        const Vec2 c = kGlyphCentre;
        switch (group) {
            case 3:
                // About its own centre the triangle reaches 1.12 s up but 0.56 s down. Lowering it
                // by 0.2 s makes that 0.92 and 0.76, so that it sits nearly level with the other
                // glyphs. The star below is lowered a little for the same balance.
                for (Vec2 t : regularPolygon({0, 0}, 1.0f, 3, -90))
                    poly.push_back(c + Vec2{0, s * 0.2f} + t * (s * 1.12f));
                round = s * 0.1f;
                break;
            case 4:
                poly = {c + Vec2{0, -s * 1.1f}, c + Vec2{s * 0.86f, 0}, c + Vec2{0, s * 1.1f}, c + Vec2{-s * 0.86f, 0}};
                round = s * 0.06f;
                break;
            case 5:
                poly = starPolygon(c + Vec2{0, s * 0.08f}, s * 1.12f, s * 0.5f, 5);
                round = s * 0.06f;
                break;
            case 6:
                poly = regularPolygon(c, s * 0.95f, 6, -90);
                round = s * 0.06f;
                break;
            default:
                break;
        }
    }

    // The signed distance that drawGlyph uses for each layer. It must stay in step with the
    // constructor: a group handled here by sdPolygon needs its vertices from there, since an empty
    // list cannot be measured.
    float operator()(Vec2 p) const {
        const Vec2 c = kGlyphCentre;
        switch (group) {
            case 1:
                return sdCircle(p, c, s * 0.92f);
            case 2:
                return sdBox(p, c, {s * 0.8f, s * 0.8f}, s * 0.16f);
            case 3:
            case 4:
            case 5:
            case 6:
                return sdPolygon(p, poly) - round;
            case 7: {
                const float arm = s * 0.32f;
                return std::min(sdBox(p, c, {s * 0.95f, arm}, arm * 0.35f), sdBox(p, c, {arm, s * 0.95f}, arm * 0.35f));
            }
            case 8:
                // The heart is about 1.2 of its size wide, so 1.45 s makes it some 1.74 s across,
                // close to the circle's 1.84 s.
                return sdHeart(p, c + Vec2{0, s * 0.05f}, s * 1.45f);
            default:
                // Far outside everywhere, so an unknown group paints nothing.
                return 1e9f;
        }
    }
};

void drawGlyph(Image& img, float u, int group, Color base) {
    const float s = 0.225f;
    const Glyph glyph(group, s);
    // Holds the glyph with its rim and shadow; the polygon distance is not worked out for the rest
    // of the tile.
    const Bounds box{0.15f, 0.08f, 0.85f, 0.8f};
    // Taking grow off the distance swells the outline by that much, so one Glyph serves the
    // shadow, the rim and the face. It is held by reference, which lasts because each fill
    // finishes before this function returns.
    auto grown = [&](float grow, Vec2 shift) {
        return [&glyph, grow, shift](Vec2 p) { return glyph(p - shift) - grow; };
    };
    // Drop shadow, dark rim, white face with a faint tint toward the bottom, and a small shine.
    fill(img, u, grown(0.03f, {0, 0.03f}), flat(withAlpha(tone(base, -0.7f), 0.45f)), 0.03f * u, box);
    fill(img, u, grown(0.028f, {0, 0}), flat(tone(base, -0.55f)), 0, box);
    fill(img, u, grown(0.0f, {0, 0}),
         vertical(Color::white(), tone(base, 0.55f), kGlyphCentre.y - s, kGlyphCentre.y + s), 0, box);
    const Vec2 shine = kGlyphCentre + Vec2{-s * 0.4f, -s * 0.55f};
    // The max keeps what lies in both shapes: a spot at the upper left, clipped to stay 0.03
    // inside the edge of the face.
    fill(img, u, [&](Vec2 p) { return std::max(glyph(p) + 0.03f, sdCircle(p, shine, s * 0.55f)); },
         flat(withAlpha(Color::white(), 0.75f)), 0.01f * u,
         {shine.x - s * 0.6f, shine.y - s * 0.6f, shine.x + s * 0.6f, shine.y + s * 0.6f});
}

void drawPips(Image& img, float u, int count, Color base) {
    const float r = 0.052f, gap = 0.14f, y = 0.79f;
    for (int i = 0; i < count; ++i) {
        // Centres the row whatever the count: three pips stand at x = 0.36, 0.5 and 0.64, and
        // four, the largest count the table yields, start at 0.29.
        const Vec2 c{0.5f + (i - (count - 1) * 0.5f) * gap, y};
        const Bounds b{c.x - 0.08f, c.y - 0.08f, c.x + 0.08f, c.y + 0.08f};
        fill(
            img, u,
            [&](Vec2 p) {
                return sdCircle(p, c + Vec2{0, 0.012f}, r + 0.012f);
            },
            flat(withAlpha(tone(base, -0.7f), 0.5f)), 0.012f * u, b);
        // A dark disc slightly larger than the white one drawn next; what stays visible of it is
        // the rim.
        fill(
            img, u, [&](Vec2 p) { return sdCircle(p, c, r + 0.014f); }, flat(tone(base, -0.55f)), 0, b);
        fill(
            img, u, [&](Vec2 p) { return sdCircle(p, c, r); },
            vertical(Color::white(), tone(base, 0.6f), c.y - r, c.y + r), 0, b);
    }
}

// The tile of a colour group with its glyph, without pips (0: a grey tile without glyph).
Image groupTile(int group, int size) {
    Image img(size, size);
    const float u = static_cast<float>(size);
    const Color base = groupColour(group);
    // Leaves 0.05 free on each side of the tile, where the soft shadow can run out before the
    // picture ends.
    const float half = 0.45f, radius = 0.2f;
    // The corner radius shrinks with the inset, so that nested outlines keep an even gap round the
    // corners. An inset of 0.07 gives half extents of 0.38 and a radius of 0.13.
    auto tile = [=](float inset, float dy) {
        return [=](Vec2 p) {
            return sdBox(p, {0.5f, 0.5f + dy}, {half - inset, half - inset}, std::max(radius - inset, 0.03f));
        };
    };
    // Soft shadow, dark outline, a bevel rim lit from above, then the face with a top-left glow.
    fill(img, u, tile(0.01f, 0.025f), flat(Color{0, 0, 0, 0.4f}), 0.04f * u);
    fill(img, u, tile(0.0f, 0.0f), flat(tone(base, -0.6f)));
    // Of this layer only the ring between insets 0.028 and 0.07 remains once the face is painted
    // over it, light at the top and dark at the bottom.
    fill(img, u, tile(0.028f, 0.0f), vertical(tone(base, 0.5f), tone(base, -0.4f), 0.1f, 0.9f));
    const Color faceTop = tone(base, 0.12f), faceBottom = tone(base, -0.14f);
    fill(img, u, tile(0.07f, 0.0f), [=](Vec2 p) {
        const Color c = Color::lerp(faceTop, faceBottom, (p.y - 0.12f) / 0.76f);
        // Lightens by up to 0.22 at (0.32, 0.26) and fades to nothing 0.55 away.
        const float glow = 0.22f * (1 - smoothstep(0.0f, 0.55f, length(p - Vec2{0.32f, 0.26f})));
        return tone(c, glow);
    });
    // Gloss over the upper half of the face.
    fill(
        img, u,
        [=](Vec2 p) {
            // Cuts the inset face with a big circle centred above the tile. Its lowest point is at
            // -0.55 + 1.0 = 0.45, which gives the gloss a curved lower edge.
            return std::max(tile(0.09f, 0.0f)(p), sdCircle(p, {0.5f, -0.55f}, 1.0f));
        },
        [](Vec2 p) {
            // Reaches zero at the same 0.45, so the gloss has no visible border at its lowest
            // point.
            return Color{1, 1, 1, 0.28f * (1 - smoothstep(0.1f, 0.45f, p.y))};
        });
    if (group != 0) drawGlyph(img, u, group, base);
    return img;
}

}  // namespace

int colourGroup(int value) {
    // A value outside 0 to 25 gets group 0, which the drawing code shows as a grey tile without
    // glyph or pips.
    return value >= 0 && value <= 25 ? kGroupOfValue[value] : 0;
}

engine::Color groupColour(int group) {
    // Eight hues spread round the wheel, bright enough for a small phone screen.
    static constexpr Color kColours[9] = {
        Color::rgb8(140, 144, 160),  // no group
        Color::rgb8(232, 62, 72),    // 1 red
        Color::rgb8(52, 118, 232),   // 2 blue
        Color::rgb8(56, 184, 86),    // 3 green
        Color::rgb8(246, 196, 40),   // 4 yellow
        Color::rgb8(152, 80, 224),   // 5 purple
        Color::rgb8(246, 124, 34),   // 6 orange
        Color::rgb8(28, 190, 204),   // 7 teal
        Color::rgb8(236, 88, 172),   // 8 pink
    };
    return kColours[group >= 1 && group <= 8 ? group : 0];
}

engine::Image blockPicture(int value, int size) {
    // The picture can come out larger than asked for: below 8 pixels the size is raised. Code that
    // lays tiles out must allow for that.
    size = std::max(size, 8);
    const int group = colourGroup(value);
    Image img = groupTile(group, size);
    if (group != 0) drawPips(img, static_cast<float>(size), rankInGroup(value) + 1, groupColour(group));
    return img;
}

// Gives the same pictures as blockPicture for values 0 to 25, in order, but draws just eight
// tiles. Values of one group share a tile, and the pips are added to a copy of it.
std::vector<engine::Image> blockPictures(int size) {
    size = std::max(size, 8);
    std::vector<Image> tiles;
    for (int g = 1; g <= 8; ++g) tiles.push_back(groupTile(g, size));
    std::vector<Image> out;
    for (int v = 0; v < 26; ++v) {
        // Group numbers start at 1 and the vector at 0. No value in this loop has group 0, so the
        // index cannot fall below zero.
        out.push_back(tiles[colourGroup(v) - 1]);
        drawPips(out.back(), static_cast<float>(size), rankInGroup(v) + 1, groupColour(colourGroup(v)));
    }
    return out;
}

engine::Image boardCell(int size) {
    size = std::max(size, 8);
    Image img(size, size);
    const float u = static_cast<float>(size);
    const Vec2 c{0.5f, 0.5f}, half{0.46f, 0.46f};
    const float r = 0.17f;
    auto cell = [=](Vec2 p) { return sdBox(p, c, half, r); };
    fill(img, u, cell, flat(Color::rgb8(10, 12, 38, 150)));
    // Inner shadow along the top edge and a faint lit lip along the bottom: the cell reads as sunk.
    fill(img, u, cell, [=](Vec2 p) {
        // Measured against the same shape moved down by 0.07. At the top edge d is about 0.07 and
        // the shadow is at its full 0.5; at the bottom edge d is about -0.07 and there is none.
        // The lip below uses the opposite shift.
        const float d = sdBox(p, c + Vec2{0, 0.07f}, half, r);
        return Color{0, 0, 0.04f, 0.5f * smoothstep(-0.05f, 0.06f, d)};
    });
    fill(img, u, cell, [=](Vec2 p) {
        const float d = sdBox(p, c - Vec2{0, 0.03f}, half, r);
        return Color{0.75f, 0.8f, 1.0f, 0.22f * smoothstep(-0.01f, 0.03f, d)};
    });
    // The absolute distance turns the filled cell into a line along its outline, 0.006 to either
    // side.
    fill(
        img, u, [=](Vec2 p) { return std::fabs(cell(p)) - 0.006f; }, flat(Color{0.7f, 0.75f, 1.0f, 0.14f}));
    return img;
}

// Writes the bytes directly instead of using fill, since each pixel is opaque and is computed
// once. The lattice, the dots and the glow add up to one number k, the share by which the row's
// colour moves toward white.
engine::Image background(int w, int h) {
    Image img(w, h);
    if (img.empty()) return img;
    const Color top = Color::rgb8(64, 52, 140), mid = Color::rgb8(38, 34, 98), bottom = Color::rgb8(18, 20, 56);
    const float cell = std::max(8.0f, std::min(w, h) / 6.0f);  // the lattice pitch, in pixels
    const float line = std::max(1.0f, cell / 64.0f);
    const float glowReach = 0.6f * std::max(w, h);  // a soft light from the top centre, in pixels
    std::uint8_t* out = img.rgba.data();
    for (int y = 0; y < h; ++y) {
        // A picture one pixel high would otherwise divide by zero.
        const float t = h > 1 ? static_cast<float>(y) / (h - 1) : 0.0f;
        // Two straight blends that meet in mid at 0.45 of the height, so there is no step between
        // them.
        const Color row = t < 0.45f ? Color::lerp(top, mid, t / 0.45f) : Color::lerp(mid, bottom, (t - 0.45f) / 0.55f);
        for (int x = 0; x < w; ++x, out += 4) {
            // A diamond lattice (two families of diagonal lines) with a dot on every crossing.
            const float a = (x + y + 0.5f * cell) / cell, b = (x - y + h + 0.5f * cell) / cell;
            // Zero on a line and half a pitch midway between two, counted in pixels along a row.
            // The terms ex and ey run the other way, so the dot is strongest where both da and db
            // are largest.
            const float da = std::fabs(a - std::floor(a) - 0.5f) * cell;
            const float db = std::fabs(b - std::floor(b) - 0.5f) * cell;
            const float ex = 0.5f * cell - da, ey = 0.5f * cell - db;
            float k = 0.045f * clamp01(line + 0.5f - std::min(da, db)) +
                      0.08f * clamp01(line * 2.5f + 0.5f - std::sqrt(ex * ex + ey * ey));
            const float gx = x - 0.5f * w, r2 = gx * gx + static_cast<float>(y) * y;
            // Comparing squares first spares the root for pixels beyond the glow. The glow has
            // already faded to zero at that distance, so the cut leaves no seam.
            if (r2 < glowReach * glowReach) k += 0.12f * (1 - smoothstep(0.0f, glowReach, std::sqrt(r2)));
            // The added 0.5 makes the truncating cast round to the nearest value; the largest
            // result, 255.5, still becomes 255.
            out[0] = static_cast<std::uint8_t>(255.0f * (row.r + (1 - row.r) * k) + 0.5f);
            out[1] = static_cast<std::uint8_t>(255.0f * (row.g + (1 - row.g) * k) + 0.5f);
            out[2] = static_cast<std::uint8_t>(255.0f * (row.b + (1 - row.b) * k) + 0.5f);
            out[3] = 255;
        }
    }
    return img;
}

engine::Image matchEffect(int size) {
    size = std::max(size, 8);
    Image img(size, size);
    const float u = static_cast<float>(size);
    const Vec2 c{0.5f, 0.5f};
    const Color gold = Color::rgb8(255, 214, 110);
    fill(
        img, u, [=](Vec2 p) { return sdCircle(p, c, 0.46f); },
        [=](Vec2 p) {
            // The squared fall-off takes the alpha from 0.75 in the centre to zero at the disc's
            // rim, so the rim itself is never seen.
            const float t = clamp01(length(p - c) / 0.46f);
            return withAlpha(Color::lerp(Color::white(), gold, t), 0.75f * (1 - t) * (1 - t));
        });
    for (int i = 0; i < 12; ++i) {
        // Twelve rays, 30 degrees apart with the first straight up; long, broad ones at even
        // numbers alternate with short, thin ones.
        const float deg = i * 30.0f - 90.0f, reach = i % 2 ? 0.3f : 0.47f, w = i % 2 ? 0.028f : 0.04f;
        // A thin triangle whose base, 2w wide, lies across the centre and whose tip is at reach.
        // The white core drawn later hides where the bases meet.
        const std::vector<Vec2> ray{c + polar(w, deg - 90), c + polar(reach, deg), c + polar(w, deg + 90)};
        fill(
            img, u, [&](Vec2 p) { return sdPolygon(p, ray); },
            [=](Vec2 p) {
                const float t = clamp01(length(p - c) / reach);
                return withAlpha(Color::lerp(Color::white(), gold, t), 0.95f * (1 - t * t));
            });
    }
    fill(
        img, u, [=](Vec2 p) { return sdCircle(p, c, 0.1f); }, flat(Color::white()), 0.05f * u);
    const struct {
        Vec2 at;
        float r;
    } sparkles[] = {{{0.2f, 0.24f}, 0.07f},
                    {{0.8f, 0.3f}, 0.055f},
                    {{0.76f, 0.8f}, 0.075f},
                    {{0.22f, 0.74f}, 0.05f},
                    {{0.52f, 0.12f}, 0.04f}};
    for (const auto& s : sparkles) {
        // A small inner radius of 0.22 pulls the four-pointed star in to a narrow twinkle.
        const std::vector<Vec2> v = starPolygon(s.at, s.r, s.r * 0.22f, 4);
        fill(img, u, [&](Vec2 p) { return sdPolygon(p, v); }, flat(Color::white()), 0,
             {s.at.x - s.r, s.at.y - s.r, s.at.x + s.r, s.at.y + s.r});
    }
    return img;
}

engine::Image roundedPanel(int w, int h, engine::Color colour) {
    Image img(w, h);
    // Too small for rim, shadow and rounded corners, so such a panel is a plain rectangle of the
    // given colour.
    if (w < 4 || h < 4) return Image(w, h, colour);
    // The layers are built from an opaque colour; the caller's alpha is applied to the finished
    // picture at the end.
    const Color base = withAlpha(colour, 1.0f);
    const float m = static_cast<float>(std::min(w, h));
    const float shadow = std::max(1.0f, std::round(m * 0.05f));  // room left under the face
    const float ow = std::max(1.0f, m * 0.025f);
    // Shapes here are in pixels. A 200 by 60 panel has m = 60 and a shadow of 3, hence c = (100,
    // 28.5) and half = (99.5, 28): the body runs from y = 0.5 to 56.5 and leaves the strip below
    // for the shadow.
    const Vec2 c{w * 0.5f, (h - shadow) * 0.5f}, half{w * 0.5f - 0.5f, (h - shadow) * 0.5f - 0.5f};
    // Keeps the corner radius within the half extents, as sdBox needs.
    const float r = std::min(m * 0.2f, std::min(half.x, half.y));
    auto body = [=](float inset, float dy) {
        return [=](Vec2 p) {
            return sdBox(p, c + Vec2{0, dy}, {half.x - inset, half.y - inset}, std::max(r - inset, 1.0f));
        };
    };
    // Moved down by as much as it is shrunk, so its lower edge is level with the body's and just
    // the blur shows beneath.
    fill(img, 1.0f, body(shadow * 0.5f, shadow * 0.5f), flat(Color{0, 0, 0, 0.35f}), shadow);
    fill(img, 1.0f, body(0, 0), flat(tone(base, -0.5f)));
    fill(img, 1.0f, body(ow, 0), vertical(tone(base, 0.22f), tone(base, -0.12f), c.y - half.y, c.y + half.y));
    // A lit lip along the top inside edge, and a soft gloss fading down the upper half.
    const float topY = c.y - half.y;
    // Cuts the face, moved down by 1.5 ow, out of the face itself. What remains is a thin crescent
    // under the top edge, and the bounds stop the work just below the corners.
    fill(img, 1.0f, [=](Vec2 p) { return std::max(body(ow, 0)(p), -body(ow, ow * 1.5f)(p)); },
         flat(withAlpha(Color::white(), 0.35f)), 0, {0, 0, static_cast<float>(w), topY + r + ow * 3});
    fill(img, 1.0f, body(ow * 2.5f, 0),
         [=](Vec2 p) {
             const float t = (p.y - topY) / (half.y * 1.1f);
             // Fades to zero at 1.1 half heights below the top, the same line at which the bounds
             // end the layer.
             return Color{1, 1, 1, 0.16f * (1 - smoothstep(0.0f, 1.0f, t))};
         },
         0, {0, 0, static_cast<float>(w), topY + half.y * 1.1f});
    // A translucent colour makes the whole panel translucent alike, not its layers one by one.
    const float alpha = clamp01(colour.a);
    if (alpha < 1.0f)
        for (std::size_t i = 3; i < img.rgba.size(); i += 4)
            img.rgba[i] = static_cast<std::uint8_t>(img.rgba[i] * alpha + 0.5f);
    return img;
}

std::string_view iconName(IconKind kind) {
    switch (kind) {
        case IconKind::MusicOn:
            return "MusicOn";
        case IconKind::MusicOff:
            return "MusicOff";
        case IconKind::SoundOn:
            return "SoundOn";
        case IconKind::SoundOff:
            return "SoundOff";
        case IconKind::Play:
            return "Play";
        case IconKind::Pause:
            return "Pause";
        case IconKind::Home:
            return "Home";
        case IconKind::Share:
            return "Share";
        case IconKind::Star:
            return "Star";
        case IconKind::Games:
            return "Games";
        case IconKind::Privacy:
            return "Privacy";
        case IconKind::Retry:
            return "Retry";
        case IconKind::Close:
            return "Close";
    }
    // Reached by a value that is no enumerator. With no default label in the switch, compilers
    // that warn about unhandled enumerators can point out a new kind here and in iconSdf.
    return "";
}

namespace {

float musicNotes(Vec2 p) {
    const Vec2 h1{0.33f, 0.72f}, h2{0.71f, 0.64f};
    const float stem = 0.03f;
    float d = std::min(sdEllipse(p, h1, {0.125f, 0.09f}, -22), sdEllipse(p, h2, {0.125f, 0.09f}, -22));
    // The stems stand near the right end of each head. The second head, stem and beam end all sit
    // 0.08 higher than the first, so the stems keep one length and the beam slants.
    const float x1 = h1.x + 0.095f, x2 = h2.x + 0.095f;
    d = std::min(d, sdBox(p, {x1, 0.47f}, {stem, 0.25f}, 0.01f));
    d = std::min(d, sdBox(p, {x2, 0.39f}, {stem, 0.25f}, 0.01f));
    const std::vector<Vec2> beam{{x1 - stem, 0.2f}, {x2 + stem, 0.12f}, {x2 + stem, 0.25f}, {x1 - stem, 0.33f}};
    return std::min(d, sdPolygon(p, beam));
}

float speaker(Vec2 p) {
    const std::vector<Vec2> v{{0.12f, 0.38f}, {0.28f, 0.38f}, {0.5f, 0.18f},
                              {0.5f, 0.82f},  {0.28f, 0.62f}, {0.12f, 0.62f}};
    return sdPolygon(p, v) - 0.025f;
}

// A slash from top left to bottom right with a clear gap cut into the shape underneath.
float slashed(float shape, Vec2 p) {
    const float slash = sdSegment(p, {0.14f, 0.12f}, {0.86f, 0.88f}, 0.05f);
    // First clears a further 0.05 on both sides of the slash from the shape, then adds the slash
    // itself. The order matters: the other way round, the cut would remove the slash.
    return std::min(std::max(shape, -(slash - 0.05f)), slash);
}

float cross(Vec2 p, Vec2 c, float reach, float r) {
    return std::min(sdSegment(p, c - Vec2{reach, reach}, c + Vec2{reach, reach}, r),
                    sdSegment(p, c + Vec2{reach, -reach}, c + Vec2{-reach, reach}, r));
}

// Icons are put together from distances on a picture one unit wide: min joins shapes, and max with
// a negated distance cuts one out of another. icon calls this for each pixel.
float iconSdf(IconKind kind, Vec2 p) {
    switch (kind) {
        case IconKind::MusicOn:
            return musicNotes(p);
        case IconKind::MusicOff:
            return slashed(musicNotes(p), p);
        case IconKind::SoundOn:
            // Angle 0 points right, so both arcs open from the speaker toward the right, one
            // outside the other.
            return std::min({speaker(p), sdArc(p, {0.5f, 0.5f}, 0.16f, -50, 50, 0.045f),
                             sdArc(p, {0.5f, 0.5f}, 0.31f, -52, 52, 0.045f)});
        case IconKind::SoundOff:
            return std::min(speaker(p), cross(p, {0.74f, 0.5f}, 0.12f, 0.045f));
        case IconKind::Play:
            return sdPolygon(p, {{0.3f, 0.2f}, {0.82f, 0.5f}, {0.3f, 0.8f}}) - 0.05f;
        case IconKind::Pause:
            return std::min(sdBox(p, {0.34f, 0.5f}, {0.1f, 0.32f}, 0.05f),
                            sdBox(p, {0.66f, 0.5f}, {0.1f, 0.32f}, 0.05f));
        case IconKind::Home: {
            const std::vector<Vec2> house{{0.5f, 0.13f},  {0.9f, 0.5f},  {0.78f, 0.5f}, {0.78f, 0.86f},
                                          {0.22f, 0.86f}, {0.22f, 0.5f}, {0.1f, 0.5f}};
            // The door reaches down to y = 0.90, past the rounded wall's foot at 0.88, so the cut
            // opens through the bottom edge and leaves no thin sill.
            const float door = sdBox(p, {0.5f, 0.76f}, {0.085f, 0.14f}, 0.03f);
            return std::max(sdPolygon(p, house) - 0.02f, -door);
        }
        case IconKind::Share: {
            const Vec2 a{0.7f, 0.23f}, b{0.28f, 0.5f}, c{0.7f, 0.77f};
            return std::min({sdCircle(p, a, 0.12f), sdCircle(p, b, 0.12f), sdCircle(p, c, 0.12f),
                             sdSegment(p, a, b, 0.04f), sdSegment(p, b, c, 0.04f)});
        }
        case IconKind::Star:
            return sdPolygon(p, starPolygon({0.5f, 0.54f}, 0.42f, 0.19f, 5)) - 0.03f;
        case IconKind::Games: {
            const float grips = std::min(sdCircle(p, {0.25f, 0.6f}, 0.16f), sdCircle(p, {0.75f, 0.6f}, 0.16f));
            // Melts the two round grips into the body with a soft joint; the direction pad and the
            // buttons are then cut out as holes.
            const float pad = smoothUnion(sdBox(p, {0.5f, 0.47f}, {0.38f, 0.18f}, 0.15f), grips, 0.06f);
            const float dpad = std::min(sdBox(p, {0.29f, 0.5f}, {0.11f, 0.035f}, 0.01f),
                                        sdBox(p, {0.29f, 0.5f}, {0.035f, 0.11f}, 0.01f));
            const float buttons = std::min(sdCircle(p, {0.67f, 0.45f}, 0.045f), sdCircle(p, {0.77f, 0.56f}, 0.045f));
            return std::max(pad, -std::min(dpad, buttons));
        }
        case IconKind::Privacy: {
            // Shield outline: a flat-ish top and sides that curve into the point at the bottom.
            static const std::vector<Vec2> shield = [] {
                // Built once, on the first use, and reused for the pixels that follow. The list
                // starts at the top and goes down the right side.
                std::vector<Vec2> v{{0.5f, 0.1f}, {0.82f, 0.21f}, {0.82f, 0.45f}};
                const Vec2 a{0.82f, 0.45f}, k{0.8f, 0.72f}, b{0.5f, 0.9f};
                for (int i = 1; i <= 8; ++i) {
                    const float t = i / 8.0f;
                    // A quadratic Bezier curve from a to b, pulled toward k, in eight straight
                    // pieces. The point a is already in the list, so i starts at 1, and i = 8
                    // lands on the tip b.
                    v.push_back(a * ((1 - t) * (1 - t)) + k * (2 * t * (1 - t)) + b * (t * t));
                }
                // Mirrors the right side back up the left. The top and the tip lie on the axis x =
                // 0.5 and are left out, as they would be doubled: the 11 points become 20.
                for (int i = static_cast<int>(v.size()) - 2; i >= 1; --i) v.push_back({1.0f - v[i].x, v[i].y});
                return v;
            }();
            const float check = std::min(sdSegment(p, {0.36f, 0.5f}, {0.47f, 0.62f}, 0.045f),
                                         sdSegment(p, {0.47f, 0.62f}, {0.66f, 0.38f}, 0.045f));
            return std::max(sdPolygon(p, shield) - 0.02f, -check);
        }
        case IconKind::Retry: {
            const Vec2 c{0.5f, 0.53f};
            // From -30 clockwise to 255 degrees is 285 degrees of ring, which leaves a gap of 75
            // at the upper right for the arrowhead.
            const float R = 0.29f, end = 255.0f;
            const float ring = sdArc(p, c, R, -30, end, 0.06f);
            // The tangent points the way the ring runs, clockwise, so the head carries the stroke
            // on into the gap. Its base lies across the ring along the radius.
            const Vec2 tip = c + polar(R, end), radial = polar(1, end), tangent = polar(1, end + 90);
            const std::vector<Vec2> head{tip + radial * 0.15f, tip + tangent * 0.17f, tip - radial * 0.15f};
            return std::min(ring, sdPolygon(p, head) - 0.015f);
        }
        case IconKind::Close:
            return cross(p, {0.5f, 0.5f}, 0.25f, 0.075f);
    }
    return 1e9f;
}

}  // namespace

engine::Image icon(IconKind kind, int size) {
    size = std::max(size, 8);
    Image img(size, size);
    fill(
        img, static_cast<float>(size), [kind](Vec2 p) { return iconSdf(kind, p); }, flat(Color::white()));
    return img;
}

namespace {

// Source-over of `src` at (x, y) onto `dst`.
void drawOver(Image& dst, const Image& src, int x, int y) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i) dst.blend(x + i, y + j, src.pixel(i, j));
}

}  // namespace

engine::Image appIcon(int size) {
    size = std::max(size, 8);
    constexpr int kDiamond = 3, kHeart = 7, kDiamondToo = 11;  // values of groups 4, 8 and 4
    // Three tiles would be too small to read here, so one block fills the icon.
    if (size < 48) return blockPicture(kDiamond, size);
    Image img = roundedPanel(size, size, Color::rgb8(30, 34, 78));
    // At size 100 a tile is 42 wide, left is 8, right is 50, bottom is 46 and top is 6. The upper
    // tile thus ends at 48, overlaps the lower pair by two pixels and is drawn last to lie over
    // them. From 48 pixels up a tile is at least 20, above blockPicture's own minimum.
    const int tile = static_cast<int>(std::lround(size * 0.42f));
    const int left = static_cast<int>(std::lround(size * 0.08f));
    const int right = size - left - tile;
    const int bottom = static_cast<int>(std::lround(size * 0.88f)) - tile;
    const int top = bottom - tile + static_cast<int>(std::lround(size * 0.02f));
    drawOver(img, blockPicture(kDiamond, tile), left, bottom);
    drawOver(img, blockPicture(kDiamondToo, tile), right, bottom);
    drawOver(img, blockPicture(kHeart, tile), (size - tile) / 2, top);
    return img;
}

// ---------------------------------------------------------------------------------------------
// How-to-play pictures.

namespace {

// Draws src over dst with its top left corner at (x, y).
void blit(Image& dst, const Image& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy)
        for (int sx = 0; sx < src.width; ++sx) {
            // Widened before multiplying, so that the offset of a large picture does not overflow
            // an int. Pixels are four bytes each, row after row.
            const std::size_t i = (static_cast<std::size_t>(sy) * src.width + sx) * 4;
            // A fully transparent pixel would change nothing under it.
            if (src.rgba[i + 3] == 0) continue;
            dst.blend(x + sx, y + sy, Color::rgb8(src.rgba[i], src.rgba[i + 1], src.rgba[i + 2], src.rgba[i + 3]));
        }
}

// An arrow from a to b (picture units), with a head at b.
void arrow(Image& img, float u, Vec2 a, Vec2 b, float width, Color colour) {
    const Vec2 d = b - a;
    const float len = length(d);
    // Without a length there is no direction, and the division below would fail.
    if (len <= 0) return;
    const Vec2 dir{d.x / len, d.y / len}, side{-dir.y, dir.x};
    const float head = width * 3.2f;
    // The shaft ends where the head begins, so its round cap is hidden under the head. For that
    // the arrow must be longer than its head, 3.2 times the width.
    const Vec2 neck = b - Vec2{dir.x * head, dir.y * head};
    const std::vector<Vec2> tip{b, neck + Vec2{side.x * head * 0.8f, side.y * head * 0.8f},
                                neck - Vec2{side.x * head * 0.8f, side.y * head * 0.8f}};
    auto shape = [=](Vec2 p) { return std::min(sdSegment(p, a, neck, width * 0.5f), sdPolygon(p, tip)); };
    fill(
        img, u,
        [=](Vec2 p) {
            return shape(p - Vec2{0, 0.008f});
        },
        flat(Color{0, 0, 0, 0.35f}), 3);
    fill(img, u, shape, flat(colour));
}

}  // namespace

engine::Image introPicture(int page, int size) {
    // At 64 pixels a cell is 11 and a block 9, both over the minimum of 8 that boardCell and
    // blockPicture enforce. A lower limit here could bring back pictures larger than their place.
    size = std::max(size, 64);
    constexpr int kCols = 5, kRows = 5;
    Image img(size, size);
    const float u = static_cast<float>(size);
    const Color gold = Color::rgb8(255, 224, 102);
    // The board's frame, then its cells.
    fill(
        img, u,
        [](Vec2 p) {
            return sdBox(p, {0.5f, 0.5f}, {0.48f, 0.48f}, 0.06f);
        },
        flat(Color::rgb8(22, 26, 66, 235)));
    fill(
        img, u,
        [](Vec2 p) {
            return std::fabs(sdBox(p, {0.5f, 0.5f}, {0.48f, 0.48f}, 0.06f)) - 0.004f;
        },
        flat(Color{0.7f, 0.75f, 1.0f, 0.35f}));
    const float pitch = 0.9f / kCols;  // of the picture's side
    const int cellPx = static_cast<int>(pitch * u);
    const Image cell = boardCell(cellPx);
    // Pixel position of a cell's top left corner, for pasting pictures; centre below gives
    // fractions of the side, for shapes drawn with fill. Each corner is worked out from the
    // board's edge, so rounding does not build up along a row. As an example, centre(4, 2) is
    // (0.5, 0.86).
    auto corner = [&](int row, int col) {
        return std::pair<int, int>{static_cast<int>((0.05f + pitch * col) * u),
                                   static_cast<int>((0.05f + pitch * row) * u)};
    };
    auto centre = [&](int row, int col) { return Vec2{0.05f + pitch * (col + 0.5f), 0.05f + pitch * (row + 0.5f)}; };
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            auto [x, y] = corner(r, c);
            blit(img, cell, x, y);
        }
    // The block takes nine tenths of the cell, and half the difference on each side lets the
    // cell's edge show round it.
    const int blockPx = static_cast<int>(cellPx * 0.9f);
    auto block = [&](int row, int col, int value) {
        auto [x, y] = corner(row, col);
        blit(img, blockPicture(value, blockPx), x + (cellPx - blockPx) / 2, y + (cellPx - blockPx) / 2);
    };
    // A few resting blocks along the bottom, of mixed groups, on every page but the last.
    if (page != 3) {
        block(4, 0, 3);
        block(4, 4, 13);
        block(3, 4, 6);
    }
    const float w = 0.028f;
    switch (page) {
        case 0: {
            block(1, 2, 9);
            const Vec2 c = centre(1, 2);
            // The arrows start 0.62 of a cell from the block's centre, just clear of its edge at
            // about 0.45.
            arrow(img, u, c - Vec2{pitch * 0.62f, 0}, c - Vec2{pitch * 1.55f, 0}, w, gold);
            arrow(img, u, c + Vec2{pitch * 0.62f, 0}, c + Vec2{pitch * 1.55f, 0}, w, gold);
            // A tap beside the block: a ring and a dot, three cells down on the right.
            const Vec2 t = centre(2, 3) + Vec2{pitch * 0.2f, pitch * 0.25f};
            fill(
                img, u, [=](Vec2 p) { return std::fabs(sdCircle(p, t, pitch * 0.32f)) - 0.008f; },
                flat(withAlpha(Color::white(), 0.8f)));
            fill(
                img, u, [=](Vec2 p) { return sdCircle(p, t, pitch * 0.12f); }, flat(Color::white()));
            break;
        }
        case 1: {
            block(0, 2, 9);
            // Where it lands: an outline in the lowest free cell of its column.
            const Vec2 land = centre(4, 2);
            fill(
                img, u,
                [=](Vec2 p) {
                    return std::fabs(sdBox(p, land, {pitch * 0.4f, pitch * 0.4f}, pitch * 0.1f)) - 0.006f;
                },
                flat(withAlpha(gold, 0.9f)));
            arrow(img, u, centre(0, 2) + Vec2{0, pitch * 0.6f}, land - Vec2{0, pitch * 0.55f}, w * 1.2f, gold);
            break;
        }
        case 2: {
            // Three values of one colour group in a row (told apart by their pips), bursting.
            const Image burst = matchEffect(cellPx);
            for (int c = 1; c <= 3; ++c) {
                // Gives values 0, 8 and 16, which are all in group 1 and have ranks 0, 1 and 2:
                // three red tiles with one, two and three pips.
                block(4, c, (c - 1) * 8);
                auto [x, y] = corner(4, c);
                // Weakened to 0.55 of its alpha in a copy, so that the glyph and pips stay visible
                // through the burst pasted over them.
                Image tinted = burst;
                for (std::size_t i = 3; i < tinted.rgba.size(); i += 4)
                    tinted.rgba[i] = static_cast<std::uint8_t>(tinted.rgba[i] * 0.55f);
                blit(img, tinted, x, y);
            }
            // Both ends are 0.62 of a cell above the centres of the bottom row, so this is a level
            // stroke just over the three blocks.
            const Vec2 a = centre(4, 1) - Vec2{pitch * 0.45f, pitch * 0.62f};
            const Vec2 b = centre(4, 3) + Vec2{pitch * 0.45f, -pitch * 0.62f};
            fill(
                img, u, [=](Vec2 p) { return sdSegment(p, a, b, 0.007f); }, flat(gold));
            block(2, 2, 20);
            break;
        }
        case 3: {
            // A column stacked to the top: the top row is marked, and that is the end.
            const int values[kRows] = {5, 12, 2, 17, 7};
            for (int r = 0; r < kRows; ++r) block(r, 2, values[r]);
            block(4, 1, 10);
            block(4, 3, 21);
            block(3, 3, 4);
            // The top row's band, from 0.05 to 0.23 of the height; it is laid over the blocks,
            // tinting the highest one too.
            const float top0 = 0.05f, top1 = 0.05f + pitch;
            fill(
                img, u,
                [=](Vec2 p) {
                    return sdBox(p, {0.5f, (top0 + top1) / 2}, {0.45f, pitch / 2}, 0.02f);
                },
                flat(Color{0.95f, 0.2f, 0.25f, 0.28f}));
            fill(
                img, u,
                [=](Vec2 p) {
                    return std::fabs(sdBox(p, {0.5f, (top0 + top1) / 2}, {0.45f, pitch / 2}, 0.02f)) - 0.006f;
                },
                flat(Color{1, 0.35f, 0.35f, 0.95f}));
            // The cross goes into the last cell of the marked row, which has no block on this
            // page.
            const Vec2 x = centre(0, 4);
            const float k = pitch * 0.28f;
            fill(
                img, u,
                [=](Vec2 p) {
                    return std::min(sdSegment(p, x - Vec2{k, k}, x + Vec2{k, k}, 0.014f),
                                    sdSegment(p, x - Vec2{k, -k}, x + Vec2{k, -k}, 0.014f));
                },
                flat(Color{1, 0.35f, 0.35f, 1}));
            break;
        }
        // Another page number gives the board with its three resting blocks and nothing more.
        default:
            break;
    }
    return img;
}

}  // namespace runestack::assets
