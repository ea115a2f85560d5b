/*
 * Turns a world into one frame's draw list. buildDrawList takes the world's active cameras from
 * low to high depth; for each it runs the functions in kSceneKinds, which draw into the scratch
 * list of SceneItems, and flushInto then sorts the items and appends them to the output. Canvases
 * come last, straight to the output in tree order, without a camera or a clip. The kinds share the
 * state in SceneItems, so use() must set the camera before anything is projected, and a kind must
 * begin an item before it adds quads.
 */
#include "engine/render/DrawListBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UI.h"
#include "engine/render/UIGraphic.h"
#include "engine/scene/World.h"
#include "engine/time/FrameStats.h"

namespace engine {

// ---- collecting a camera's items ----

void SceneItems::begin(int sortingOrder, float depth, bool overlay) {
    // The previous item gets its end before the new one takes its start from the same command
    // count, so the ranges neither overlap nor leave a gap.
    close();
    // Items are sorted after they are drawn: one item's quads must not join the previous item's
    // command, or they would be drawn at its place in the order.
    scratch_.fence();
    // Start and end are equal at first, so an item that draws nothing stays an empty range.
    items_.push_back({sortingOrder, depth, overlay, scratch_.commands().size(), scratch_.commands().size()});
}

// flushInto calls this too, to give the final item its end.
void SceneItems::close() {
    if (!items_.empty()) items_.back().last = scratch_.commands().size();
}

// The camera is kept by pointer, so it must outlive the projecting and layer tests that follow.
void SceneItems::use(const Camera& c) {
    camera = &c;
    view_ = c.projection();
}

// depth is written even when the result is false, and addMeshes adds it up before looking at the
// result. With a perspective camera a point level with or behind the camera has no place in the
// picture. The camera's rectangle selects its part of the picture and y is turned over: for a full
// rectangle and height 600, v.y 0.25 lands at 600 - 150 = 450.
bool SceneItems::project(Vec3 world, Vec2& out, float& depth) const {
    const Vec3 v = viewport(world);
    depth = v.z;
    if (!camera->orthographic && v.z <= 0) return false;
    const Rect& r = camera->rect;
    out = {(r.x + v.x * r.width) * static_cast<float>(width),
           static_cast<float>(height) - (r.y + v.y * r.height) * static_cast<float>(height)};
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// A layer outside 0 to 31 has no bit in the mask and counts as seen. The range test has to come
// first, since a shift by such an amount is undefined.
bool SceneItems::sees(int layer) const {
    return layer < 0 || layer >= 32 || ((static_cast<unsigned>(camera->cullingMask) >> layer) & 1u);
}

bool SceneItems::inDepthRange(float depth) const {
    return depth >= camera->nearClipPlane && depth <= camera->farClipPlane;
}

void SceneItems::flushInto(DrawList& out) {
    close();
    // Overlay items go after the rest, then lower sorting orders first, then farther before
    // nearer, because blending needs what lies behind to be drawn already. Items equal in all
    // three keep the order they were begun in.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.overlay != b.overlay) return b.overlay;
        if (a.order != b.order) return a.order < b.order;
        return a.depth > b.depth;
    });
    // append may join neighbouring items when their texture, blend and clip agree. The order is
    // final by now, so this changes only the number of commands.
    for (const Item& i : items_) out.append(scratch_, i.first, i.last);
}

// Both are emptied together: the items hold command positions in the scratch list, which mean
// nothing without its commands.
void SceneItems::reset() {
    items_.clear();
    scratch_.reset();
}

void addImageQuad(DrawList& list, const std::shared_ptr<const Image>& image, Rect region, const Vec2 (&corners)[4],
                  Color tint, bool flipX, bool flipY, const ClipRect* clip) {
    const Rgba8 c = toRgba8(tint);
    // The alpha is tested after conversion to 8 bits, so a tint too faint to reach 1 of 255 is
    // dropped as well.
    if (c.a == 0 || !image || image->empty()) return;
    const float iw = static_cast<float>(image->width), ih = static_cast<float>(image->height);
    // Pixel positions become fractions of the image: a region at x 16 and 16 wide in an image 64
    // wide gives u 0.25 to 0.5. Flipping swaps the coordinates and not the corners, so the quad
    // stays in place.
    float u0 = region.x / iw, u1 = region.xMax() / iw, v0 = region.y / ih, v1 = region.yMax() / ih;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    const DrawVertex v[4] = {
        {corners[0], c, {u0, v0}}, {corners[1], c, {u1, v0}}, {corners[2], c, {u1, v1}}, {corners[3], c, {u0, v1}}};
    list.quad(image, BlendMode::Alpha, clip, v);
}

namespace {

// Makes a world current for a scope and gives the former one back on every way out. If none was
// current before, w stays current afterwards.
class CurrentWorld {
public:
    explicit CurrentWorld(World& w) : previous_(World::current()) { w.makeCurrent(); }
    ~CurrentWorld() {
        if (previous_) previous_->makeCurrent();
    }
    CurrentWorld(const CurrentWorld&) = delete;
    CurrentWorld& operator=(const CurrentWorld&) = delete;

private:
    World* previous_;
};

// The components of type T among those collected for the picture, in their order.
template <class T>
std::vector<const T*> ofType(const std::vector<Component*>& all) {
    // The collected order is kept; the stable sort falls back on it for items of one kind that
    // tie.
    std::vector<const T*> out;
    for (Component* c : all)
        if (const T* t = detail::componentCast<T>(c)) out.push_back(t);
    return out;
}

// Callers follow s->image and divide by the rectangle's size after this test, so it has to refuse
// null, an empty image and a size of 0 or less.
bool drawable(const Asset<Sprite>& s) {
    return s && s->image && !s->image->empty() && s->rect.width > 0 && s->rect.height > 0;
}

// The sprite's region clamped to whole pixels of its image (rows from the top).
Rect sourceRect(const Sprite& s) {
    const float iw = static_cast<float>(s.image->width), ih = static_cast<float>(s.image->height);
    // Rounds outwards, so a partly covered texel is taken whole: x from 3.4 to 7.2 becomes 3 to 8.
    // For a region outside the image the clamp leaves a width or height of 0.
    const float x0 = std::clamp(std::floor(s.rect.x), 0.0f, iw), y0 = std::clamp(std::floor(s.rect.y), 0.0f, ih);
    const float x1 = std::clamp(std::ceil(s.rect.xMax()), 0.0f, iw),
                y1 = std::clamp(std::ceil(s.rect.yMax()), 0.0f, ih);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The largest rectangle of the sprite's shape centred in `r`.
Rect fitted(Rect r, const Sprite& s) {
    // A 200 x 100 rectangle is wider than a square sprite (2 > 1), so its width becomes 100 and x
    // moves 50 to the right.
    const float aspect = s.rect.width / s.rect.height;
    if (r.width / r.height > aspect) {
        const float nw = r.height * aspect;
        r.x += (r.width - nw) * 0.5f;
        r.width = nw;
    } else {
        const float nh = r.width / aspect;
        r.y += (r.height - nh) * 0.5f;
        r.height = nh;
    }
    return r;
}

// Relies on the anchors being numbered row by row, three to a row: value 5 is column 2, row 1.
// Reordering TextAnchor would break this and row() together.
int column(TextAnchor a) {
    return static_cast<int>(a) % 3;
}
int row(TextAnchor a) {
    return static_cast<int>(a) / 3;
}

bool underCanvas(const Object& o) {
    // The walk starts at the parent, so a canvas is not under itself; inScene tests the object's
    // own Canvas separately.
    for (const Object* p = o.transform().parentObject(); p; p = p->transform().parentObject())
        if (p->getComponent<Canvas>()) return true;
    return false;
}

bool inScene(const Object& o) {
    return !o.getComponent<Canvas>() && !underCanvas(o);
}

// A scene element's rectangle in its object's local units (y up): its RectTransform's size about
// the pivot, else none for text (it sits at the object's position by its alignment) and the
// default element size for an image.
Rect localRect(const Object& o, bool image) {
    Vec2 size = image ? Vec2{100, 100} : Vec2{0, 0}, pivot{0.5f, 0.5f};
    if (const auto* rt = o.getComponent<RectTransform>()) {
        size = rt->sizeDelta;
        pivot = rt->pivot;
    }
    // The pivot is a fraction of the size: 100 x 50 pixels with pivot (0.5, 0.5) reach from -50 to
    // 50 and from -25 to 25, each then scaled to world units.
    const float w = size.x * kWorldUnitsPerPixel, h = size.y * kWorldUnitsPerPixel;
    return {-pivot.x * w, -pivot.y * h, w, h};
}

// The picture corners (top left, top right, bottom right, bottom left) of a local rectangle.
bool projectRect(const SceneItems& s, const Transform& t, Rect r, Vec2 (&out)[4]) {
    float d;
    // Local y points up, so yMax is the top edge and comes first. One corner that cannot be
    // projected fails the whole rectangle, and `out` is then only partly filled and must not be
    // used.
    return s.project(t.transformPoint({r.x, r.yMax(), 0}), out[0], d) &&
           s.project(t.transformPoint({r.xMax(), r.yMax(), 0}), out[1], d) &&
           s.project(t.transformPoint({r.xMax(), r.y, 0}), out[2], d) &&
           s.project(t.transformPoint({r.x, r.y, 0}), out[3], d);
}

// Starts an item for a component when the camera sees it; false when it does not.
bool beginItem(SceneItems& s, const Component& c, int sortingOrder, bool overlay = false) {
    if (!s.sees(c.gameObject().layer)) return false;
    // The depth is that of the object's origin, so a large drawable goes as a whole when its
    // origin leaves the clip planes, even if part of it is still inside. On false no item was
    // begun: the caller must skip its drawing, or the quads would fall into the previous item.
    const float depth = s.viewport(c.transform().position()).z;
    if (!s.inDepthRange(depth)) return false;
    s.begin(sortingOrder, depth, overlay);
    return true;
}

// Text in the scene: the string's em is `emUnits` local units; the box is a local rectangle.
void addSceneText(SceneItems& s, const Transform& t, const std::string& text, float emUnits, bool bold,
                  TextAnchor anchor, Rect box, Color colour) {
    Vec2 a, b, c;
    float d;
    // Three points fix the text's frame: a is the top left of the box, b lies one unit above it
    // and c one unit to its right. The axes below come from their differences, so a turned or
    // stretched object carries its text with it.
    if (!s.project(t.transformPoint({box.x, box.yMax(), 0}), a, d) ||
        !s.project(t.transformPoint({box.x, box.yMax() + 1, 0}), b, d) ||
        !s.project(t.transformPoint({box.x + 1, box.yMax(), 0}), c, d))
        return;
    const float perUnit = (b - a).magnitude();  // picture pixels per local unit
    const float wanted = emUnits * perUnit;
    // Drops text smaller than half a pixel, and the negated test catches NaN as well.
    if (!(wanted >= 0.5f) || !std::isfinite(wanted)) return;
    // An em of 0.5 units at 100 pixels per unit gives pixelSize 50 and 0.01 units per text pixel.
    // A box 2 units high is then 200 text pixels, and axisY has length 1, so the string shows at
    // the size it is rendered at.
    const float unitsPerTextPixel = emUnits / wanted;
    TextRun run;
    run.text = text;
    run.pixelSize = wanted;
    run.bold = bold;
    run.column = column(anchor);
    run.row = row(anchor);
    run.boxSize = {box.width / unitsPerTextPixel, box.height / unitsPerTextPixel};
    run.origin = a;
    run.axisX = (c - a) * unitsPerTextPixel;
    run.axisY = (a - b) * unitsPerTextPixel;  // text rows run down the local y axis
    s.list().text(std::move(run), toRgba8(colour), s.clip);
}

// ---- the kinds of drawables in the scene ----

void addSprites(World&, SceneItems& s) {
    for (const SpriteRenderer* r : ofType<SpriteRenderer>(s.components)) {
        if (!r->isActiveAndEnabled() || !drawable(r->sprite)) continue;
        const Sprite& sp = *r->sprite;
        const Rect src = sourceRect(sp);
        if (src.width <= 0 || src.height <= 0) continue;
        const Vec2 size = sp.sizeInUnits();
        Vec2 corners[4];
        // The corners are projected before the item is begun, so a sprite that cannot be placed
        // leaves no item behind.
        if (!projectRect(s, r->transform(), {-sp.pivot.x * size.x, -sp.pivot.y * size.y, size.x, size.y}, corners))
            continue;
        if (!beginItem(s, *r, r->sortingOrder)) continue;
        addImageQuad(s.list(), sp.image, src, corners, r->color, r->flipX, r->flipY, s.clip);
    }
}

void addTextMeshes(World&, SceneItems& s) {
    for (const TextMesh* m : ofType<TextMesh>(s.components)) {
        if (!m->isActiveAndEnabled() || m->text.empty() || !(m->characterSize > 0) || m->fontSize <= 0) continue;
        if (!beginItem(s, *m, m->sortingOrder)) continue;
        // The box has no size and sits at the object's origin, so the anchor alone decides on
        // which side of that point the text lies.
        addSceneText(s, m->transform(), m->text, m->fontSize * m->characterSize, false, m->anchor, {0, 0, 0, 0},
                     m->color);
    }
}

void addSceneImages(World&, SceneItems& s) {
    for (const UIImage* ui : ofType<UIImage>(s.components)) {
        if (!ui->isActiveAndEnabled() || !inScene(ui->gameObject())) continue;
        Rect r = localRect(ui->gameObject(), true);
        // The negated tests refuse a NaN size too, before fitted divides by the height.
        if (!(r.width > 0) || !(r.height > 0) || toRgba8(ui->color).a == 0) continue;
        if (drawable(ui->sprite) && ui->preserveAspect) r = fitted(r, *ui->sprite);
        Vec2 corners[4];
        // Interface elements in the scene are begun as overlay with order 0, so they come after
        // this camera's sprites, meshes, lines and particles, and depth orders them among
        // themselves.
        if (!projectRect(s, ui->transform(), r, corners) || !beginItem(s, *ui, 0, true)) continue;
        if (drawable(ui->sprite)) {
            addImageQuad(s.list(), ui->sprite->image, sourceRect(*ui->sprite), corners, ui->color, false, false,
                         s.clip);
        } else {
            const Rgba8 c = toRgba8(ui->color);
            const DrawVertex v[4] = {
                {corners[0], c, {}}, {corners[1], c, {}}, {corners[2], c, {}}, {corners[3], c, {}}};
            s.list().quad(nullptr, BlendMode::Alpha, s.clip, v);
        }
    }
}

void addSceneTexts(World&, SceneItems& s) {
    for (const UIText* t : ofType<UIText>(s.components)) {
        if (!t->isActiveAndEnabled() || t->text.empty() || t->fontSize <= 0 || !inScene(t->gameObject())) continue;
        if (!beginItem(s, *t, 0, true)) continue;
        // The font size is scaled by the same factor as the rectangle in localRect, so text and
        // box stay in proportion.
        addSceneText(s, t->transform(), t->text, t->fontSize * kWorldUnitsPerPixel, t->bold, t->alignment,
                     localRect(t->gameObject(), false), t->color);
    }
}

// A mesh corner before projection: its world position, its tint, and its texture coordinates
// with the material's scale and offset applied (the texture spans 0..1 and repeats beyond).
struct MeshCorner {
    Vec3 world;
    Color colour;
    Vec2 uv;
};

MeshCorner between(const MeshCorner& a, const MeshCorner& b, float f) {
    return {Vec3::lerp(a.world, b.world, f),
            Color::lerp(a.colour, b.colour, f),
            {lerpf(a.uv.x, b.uv.x, f), lerpf(a.uv.y, b.uv.y, f)}};
}

float uvAxis(const MeshCorner& c, int axis) {
    return axis == 0 ? c.uv.x : c.uv.y;
}

// Cuts the convex polygon `poly` down to the side of the line uv[axis] = edge where the sign
// `keep` (+1: above, -1: below) holds.
void clipSide(std::vector<MeshCorner>& poly, int axis, float edge, float keep, std::vector<MeshCorner>& scratch) {
    scratch.clear();
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const MeshCorner& a = poly[i];
        const MeshCorner& b = poly[(i + 1) % poly.size()];
        // da and db are signed distances, positive on the kept side. With edge 1 and keep -1, a at
        // 0.5 and b at 1.5 give 0.5 and -0.5, so the cut lies at f = 0.5 / 1 = 0.5. The division
        // is reached only when the two fall on different sides, so its divisor is not 0.
        const float da = (uvAxis(a, axis) - edge) * keep, db = (uvAxis(b, axis) - edge) * keep;
        if (da >= 0) scratch.push_back(a);
        if ((da >= 0) != (db >= 0)) scratch.push_back(between(a, b, da / (da - db)));
    }
    // poly and scratch trade buffers, so a chain of cuts reuses the same memory.
    poly.swap(scratch);
}

// Whole texture repeats a triangle's coordinates span, per axis: the tiles it must be cut into.
struct TileRange {
    float first;
    int count;
};
TileRange tiles(float lo, float hi) {
    // Coordinates from -0.5 to 1.5 give first -1 and a count of 2 - (-1) = 3. When all of them sit
    // on one whole number, floor and ceil agree and the count would be 0; the max keeps one tile
    // so the triangle is not lost.
    const float first = std::floor(lo);
    return {first, std::max(1, static_cast<int>(std::ceil(hi) - first))};
}

// A repeating texture: triangles whose coordinates leave 0..1 are cut along the whole-number
// lines into pieces that each lie in one repeat, and each piece is shifted back into 0..1. A
// triangle spread over more repeats than is worth cutting keeps its coordinates (clamped).
void repeatTexture(std::vector<MeshCorner>& corners, std::vector<int>& triangles) {
    constexpr int kMostPieces = 256;
    const auto inside = [](const MeshCorner& c) { return c.uv.x >= 0 && c.uv.x <= 1 && c.uv.y >= 0 && c.uv.y <= 1; };
    // With nothing outside 0..1 the shared corners and indices stay as they are. Otherwise every
    // triangle is rebuilt with corners of its own, including those that need no cut.
    if (std::all_of(corners.begin(), corners.end(), inside)) return;
    std::vector<MeshCorner> outCorners;
    std::vector<int> outTriangles;
    std::vector<MeshCorner> strip, piece, scratch;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const MeshCorner tri[3] = {corners[triangles[i]], corners[triangles[i + 1]], corners[triangles[i + 2]]};
        auto keepWhole = [&] {
            const int base = static_cast<int>(outCorners.size());
            outCorners.insert(outCorners.end(), std::begin(tri), std::end(tri));
            outTriangles.insert(outTriangles.end(), {base, base + 1, base + 2});
        };
        float lo[2], hi[2];
        for (int axis = 0; axis < 2; ++axis) {
            lo[axis] = std::min({uvAxis(tri[0], axis), uvAxis(tri[1], axis), uvAxis(tri[2], axis)});
            hi[axis] = std::max({uvAxis(tri[0], axis), uvAxis(tri[1], axis), uvAxis(tri[2], axis)});
        }
        // The spans are tested before tiles() converts them to int, which is undefined for values
        // an int cannot hold. With both at most 256, the product of the two counts cannot overflow
        // either.
        if (!std::isfinite(lo[0]) || !std::isfinite(hi[0]) || !std::isfinite(lo[1]) || !std::isfinite(hi[1]) ||
            hi[0] - lo[0] > kMostPieces || hi[1] - lo[1] > kMostPieces) {
            keepWhole();
            continue;
        }
        const TileRange tu = tiles(lo[0], hi[0]), tv = tiles(lo[1], hi[1]);
        // Counts the tiles of the bounding box and not the pieces that would come out: 20 by 20
        // repeats are 400 tiles, so such a triangle stays whole.
        if (tu.count * tv.count > kMostPieces) {
            keepWhole();
            continue;
        }
        for (int a = 0; a < tu.count; ++a) {
            const float u0 = tu.first + static_cast<float>(a);
            // The triangle is cut into columns first and each column into tiles, so the cuts along
            // u are done once per column and not again for every tile.
            strip.assign(std::begin(tri), std::end(tri));
            clipSide(strip, 0, u0, 1, scratch);
            clipSide(strip, 0, u0 + 1, -1, scratch);
            if (strip.size() < 3) continue;
            for (int b = 0; b < tv.count; ++b) {
                const float v0 = tv.first + static_cast<float>(b);
                piece = strip;
                clipSide(piece, 1, v0, 1, scratch);
                clipSide(piece, 1, v0 + 1, -1, scratch);
                if (piece.size() < 3) continue;
                const int base = static_cast<int>(outCorners.size());
                for (MeshCorner c : piece) {
                    // Subtracting the tile's start, instead of taking the fraction, keeps the far
                    // edge right: in the tile from 2 to 3, u 2.3 becomes 0.3 and u 3 becomes 1. A
                    // fraction would turn that 3 into 0 and run the texture backwards across the
                    // piece.
                    c.uv = {c.uv.x - u0, c.uv.y - v0};
                    outCorners.push_back(c);
                }
                // A piece is convex, so a fan from its first corner covers it: five corners give
                // three triangles.
                for (int k = 1; k + 1 < static_cast<int>(piece.size()); ++k)
                    outTriangles.insert(outTriangles.end(), {base, base + k, base + k + 1});
            }
        }
    }
    corners.swap(outCorners);
    triangles.swap(outTriangles);
}

void addMeshes(World&, SceneItems& s) {
    std::vector<MeshCorner> corners;
    std::vector<int> triangles;
    for (const MeshRenderer* r : ofType<MeshRenderer>(s.components)) {
        if (!r->isActiveAndEnabled()) continue;
        const auto* filter = r->gameObject().getComponent<MeshFilter>();
        const Asset<Material> mat = r->sharedMaterial();
        if (!filter || !mat) continue;
        const Mesh& m = filter->mesh;
        if (m.vertices.empty() || m.triangles.size() < 3) continue;
        // The material's texture is a sprite's region: mesh coordinates (0..1, y up) map into it.
        const bool textured = drawable(mat->mainTexture);
        Rect region;
        if (textured) region = sourceRect(*mat->mainTexture);
        const Image* img = textured ? mat->mainTexture->image.get() : nullptr;
        if (!s.sees(r->gameObject().layer)) continue;
        corners.resize(m.vertices.size());
        for (std::size_t i = 0; i < m.vertices.size(); ++i) {
            // Short arrays are allowed: a vertex without a colour is white, and one without
            // coordinates gets (0, 0) before scale and offset.
            const Color c = i < m.colors.size() ? m.colors[i] : Color::white();
            const Vec2 uv = i < m.uv.size() ? m.uv[i] : Vec2{};
            corners[i] = {r->transform().transformPoint(m.vertices[i]),
                          {c.r * mat->color.r, c.g * mat->color.g, c.b * mat->color.b, c.a * mat->color.a},
                          {uv.x * mat->mainTextureScale.x + mat->mainTextureOffset.x,
                           uv.y * mat->mainTextureScale.y + mat->mainTextureOffset.y}};
        }
        // Indices left over after the last full triangle are cut off, so 7 become 6.
        triangles.assign(m.triangles.begin(),
                         m.triangles.begin() + static_cast<std::ptrdiff_t>(m.triangles.size() / 3 * 3));
        // repeatTexture looks corners up by these indices without a check, so a mesh with a bad
        // index is skipped whole before it gets there.
        if (std::any_of(triangles.begin(), triangles.end(),
                        [&](int k) { return k < 0 || k >= static_cast<int>(corners.size()); }))
            continue;
        // The cuts are made in world space, before projection, so each new corner gets its own
        // perspective.
        if (img) repeatTexture(corners, triangles);
        std::vector<DrawVertex> v(corners.size());
        bool visible = true, inRange = false;
        float depthSum = 0;
        for (std::size_t i = 0; i < corners.size() && visible; ++i) {
            float d;
            // One corner that cannot be projected drops the whole mesh, as no triangle is cut at
            // the camera here. For the clip planes it is enough that one corner is in range.
            visible = s.project(corners[i].world, v[i].position, d);
            // A mesh stands where its vertices are, wherever its object's origin is.
            depthSum += d;
            inRange = inRange || s.inDepthRange(d);
            v[i].colour = toRgba8(corners[i].colour);
            if (img) {
                const Vec2 uv = corners[i].uv;
                // Mesh coordinates run upwards and image rows downwards: for a region covering
                // rows 8 to 16 of an image 32 high, uv.y 0 gives 0.5 and 1 gives 0.25. The clamp
                // keeps triangles that were left uncut inside the region, away from its neighbours
                // in the image.
                v[i].uv = {(region.x + std::clamp(uv.x, 0.0f, 1.0f) * region.width) / img->width,
                           (region.yMax() - std::clamp(uv.y, 0.0f, 1.0f) * region.height) / img->height};
            }
        }
        // When cutting leaves no corners inRange is still false, so the mean depth below never
        // divides by 0.
        if (!visible || !inRange || triangles.empty()) continue;
        s.begin(r->sortingOrder, depthSum / static_cast<float>(corners.size()));
        s.list().triangles(textured ? mat->mainTexture->image : nullptr, BlendMode::Alpha, s.clip, v.data(), v.size(),
                           triangles.data(), triangles.size());
    }
}

void addLines(World&, SceneItems& s) {
    for (const LineRenderer* l : ofType<LineRenderer>(s.components)) {
        if (!l->isActiveAndEnabled() || l->points.size() < 2 || !(l->width > 0)) continue;
        const Transform& t = l->transform();
        auto place = [&](Vec3 p) { return l->useWorldSpace ? p : t.transformPoint(p); };
        // The width in picture pixels, measured at the line's first point along the camera's up.
        const Vec3 first = place(l->points[0]);
        Vec2 a, b;
        float d;
        // Stepping along the camera's up keeps the offset square to the view, whichever way the
        // line runs. The width found here serves the whole line, even where it recedes, and the
        // max below keeps a thin line one pixel wide.
        if (!s.project(first, a, d) ||
            !s.project(first + s.camera->transform().rotation() * Vec3{0, l->width, 0}, b, d))
            continue;
        const float px = std::max(1.0f, (b - a).magnitude());
        if (!beginItem(s, *l, l->sortingOrder)) continue;
        const Rgba8 c = toRgba8(l->color);
        for (std::size_t i = 0; i + 1 < l->points.size(); ++i) {
            Vec2 p, q;
            // Only the segment with an end that cannot be projected is left out; the others are
            // still drawn.
            if (!s.project(place(l->points[i]), p, d) || !s.project(place(l->points[i + 1]), q, d)) continue;
            const Vec2 e = q - p;
            const float len = e.magnitude();
            if (!(len > 1e-4f)) continue;
            // n is the segment's normal at half the width: for e = (10, 0) and px 4 it is (0, 2),
            // so the quad reaches 2 pixels to each side. The length test above keeps the division
            // away from 0.
            const Vec2 n{-e.y / len * px * 0.5f, e.x / len * px * 0.5f};
            const DrawVertex v[4] = {{p + n, c, {}}, {q + n, c, {}}, {q - n, c, {}}, {p - n, c, {}}};
            s.list().quad(nullptr, BlendMode::Alpha, s.clip, v);
        }
    }
}

// Graphics with their own quads standing in the scene: rectangle units are reference pixels.
void addSceneGraphics(World&, SceneItems& s) {
    for (const RectTransform* rt : ofType<RectTransform>(s.components)) {
        const Object& o = rt->gameObject();
        if (!inScene(o)) continue;
        for (const auto& c : o.components()) {
            auto* g = detail::componentCast<UIMeshGraphic>(c.get());
            if (!g || !c->isActiveAndEnabled()) continue;
            const auto& quads = g->geometry().vertices();
            if (quads.empty() || !beginItem(s, *c, 0, true)) continue;
            std::vector<DrawVertex> v(quads.size());
            bool visible = true;
            for (std::size_t i = 0; i < quads.size() && visible; ++i) {
                float d;
                const Vec3 local = quads[i].position * kWorldUnitsPerPixel;
                visible = s.project(o.transform().transformPoint(local), v[i].position, d);
                v[i].colour = quads[i].color;
                // The graphic's v runs upwards and the list's runs down from the top, so it is
                // turned over.
                v[i].uv = {quads[i].uv0.x, 1 - quads[i].uv0.y};
            }
            // The item begun above then stays empty, and an empty range appends nothing.
            if (!visible) continue;
            std::vector<int> order;
            // Each four vertices make two triangles; one to three left over are not drawn.
            for (int i = 0; i + 3 < static_cast<int>(quads.size()); i += 4)
                for (int k : {0, 1, 2, 2, 3, 0}) order.push_back(i + k);
            auto texture = g->mainTexture();
            s.list().triangles(texture ? texture : whiteTexture(), BlendMode::Alpha, s.clip, v.data(), v.size(),
                               order.data(), order.size());
        }
    }
}

// The picture of one particle: a soft disc, full colour at its centre and faded to 0.3 of it
// at its rim, tinted by the particle's colour.
const std::shared_ptr<const Image>& particleDisc() {
    // Built on first use and then kept. Since all particles share one image, their quads can join
    // into a single command.
    static const std::shared_ptr<const Image> disc = [] {
        constexpr int n = 32;
        auto img = std::make_shared<Image>(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // The distance runs from the pixel's centre and is measured in radii: pixel (16,
                // 16) is about 0.044 out and gets alpha 0.97, while pixel (0, 0) is about 1.37 out
                // and stays clear.
                const float d = Vec2{x + 0.5f - n / 2.0f, y + 0.5f - n / 2.0f}.magnitude() / (n / 2.0f);
                img->setPixel(x, y, d >= 1 ? Color::clear() : Color{1, 1, 1, 1 - 0.7f * d});
            }
        return std::shared_ptr<const Image>(std::move(img));
    }();
    return disc;
}

// Each live particle a disc facing the camera, its size in scene units.
void addParticles(World&, SceneItems& s) {
    for (const ParticleSystem* ps : ofType<ParticleSystem>(s.components)) {
        if (!ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
        // The whole system is one item at the depth of its own position, so its particles are
        // drawn in stored order, not sorted by depth among themselves or against other items.
        if (!beginItem(s, *ps, ps->sortingOrder)) continue;
        const Vec3 up = s.camera->transform().rotation() * Vec3{0, 1, 0};
        for (const Particle& p : ps->particles()) {
            Vec2 c, e;
            float d;
            if (!(p.size > 0) || !(p.color.a > 0) || !s.project(p.position, c, d) ||
                !s.project(p.position + up * (p.size * 0.5f), e, d))
                continue;
            // r is half the particle's size as it appears in the picture. The quad is built from
            // it along the picture's axes, so it faces the camera without being turned; discs
            // under a quarter pixel are skipped.
            const float r = (e - c).magnitude();
            if (!(r >= 0.25f) || !std::isfinite(r)) continue;
            const Rgba8 k = toRgba8(p.color);
            const DrawVertex v[4] = {{{c.x - r, c.y - r}, k, {0, 0}},
                                     {{c.x + r, c.y - r}, k, {1, 0}},
                                     {{c.x + r, c.y + r}, k, {1, 1}},
                                     {{c.x - r, c.y + r}, k, {0, 1}}};
            s.list().quad(particleDisc(), BlendMode::Alpha, s.clip, v);
        }
    }
}

// Every kind of drawable a camera sees. Add a kind here.
constexpr SceneKind kSceneKinds[] = {addSprites,   addTextMeshes,  addMeshes,        addLines,
                                     addParticles, addSceneImages, addSceneGraphics, addSceneTexts};

// ---- the canvases ----

struct CanvasPass {
    DrawList& out;
    int height;
    float fx, fy;  // picture pixels per screen pixel
};

// The rectangle an element fills: its own, or that of the nearest rectangle above it.
Rect elementRect(const Object& o) {
    // The RectTransform is looked at before the Canvas, so a canvas object with a rectangle uses
    // its own. Without one the search ends at the canvas and the whole screen is taken.
    for (const Object* x = &o; x; x = x->transform().parentObject()) {
        if (const auto* rt = x->getComponent<RectTransform>()) return rt->screenRect();
        if (x->getComponent<Canvas>()) break;
    }
    const ScreenState& s = o.world().screen();
    return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}

// A screen rectangle (origin bottom left) in picture pixels (origin top left).
Rect toPicture(const CanvasPass& p, Rect r) {
    // The rectangle's upper edge becomes the top: with picture height 600 and factor 1, y 100 and
    // height 50 give 600 - 150 = 450.
    return {r.x * p.fx, static_cast<float>(p.height) - r.yMax() * p.fy, r.width * p.fx, r.height * p.fy};
}

void addCanvasImage(const CanvasPass& p, const UIImage& ui, Rect r) {
    const Rgba8 c = toRgba8(ui.color);
    if (c.a == 0) return;
    // The fit is made in screen pixels, before fx and fy, so a picture of other proportions
    // stretches the sprite along with everything else.
    if (drawable(ui.sprite) && ui.preserveAspect) r = fitted(r, *ui.sprite);
    const Rect q = toPicture(p, r);
    const Vec2 corners[4] = {{q.x, q.y}, {q.xMax(), q.y}, {q.xMax(), q.yMax()}, {q.x, q.yMax()}};
    if (!drawable(ui.sprite)) {
        const DrawVertex v[4] = {{corners[0], c, {}}, {corners[1], c, {}}, {corners[2], c, {}}, {corners[3], c, {}}};
        p.out.quad(nullptr, BlendMode::Alpha, nullptr, v);
        return;
    }
    const Rect src = sourceRect(*ui.sprite);
    if (src.width <= 0 || src.height <= 0) return;
    addImageQuad(p.out, ui.sprite->image, src, corners, ui.color, false, false, nullptr);
}

void addCanvasText(const CanvasPass& p, const UIText& t, Rect r) {
    if (t.text.empty() || t.fontSize <= 0) return;
    // Screen pixels per reference pixel, and the local scales between the text and its canvas
    // (a panel scaled by an animation scales its text with it).
    float canvas = 1, kx = 1, ky = 1;
    // The canvas ends the walk before its own localScale is counted; only the objects below it add
    // to kx and ky. Through abs, a mirrored element keeps its text readable.
    for (const Object* x = &t.gameObject(); x; x = x->transform().parentObject()) {
        if (const auto* c = x->getComponent<Canvas>()) {
            canvas = c->scaleFactor();
            break;
        }
        kx *= std::abs(x->transform().localScale.x);
        ky *= std::abs(x->transform().localScale.y);
    }
    // The box size is divided by these scales further down, so an element scaled to nothing has to
    // stop here.
    if (!(kx > 0) || !(ky > 0)) return;
    // The exact pixel size the picture shows the text at, so glyphs are never resampled at rest.
    const float wanted = t.fontSize * canvas * p.fy;
    if (!(wanted >= 0.5f) || !std::isfinite(wanted)) return;
    const Rect q = toPicture(p, r);
    TextRun run;
    run.text = t.text;
    run.pixelSize = wanted;
    run.bold = t.bold;
    run.column = column(t.alignment);
    run.row = row(t.alignment);
    run.origin = {q.x, q.y};
    // The pixel size already contains fy, so across only fx / fy is left to apply. With fx 2, fy 1
    // and kx 1, axisX is 2 long, and a box 300 picture pixels wide counts 150 text pixels.
    run.axisX = {kx * p.fx / p.fy, 0};
    run.axisY = {0, ky};
    run.boxSize = {q.width / run.axisX.x, q.height / run.axisY.y};
    p.out.text(std::move(run), toRgba8(t.color), nullptr);
}

// A graphic's own quads, from its rectangle's units (about the pivot, y up) to the picture.
void addCanvasGraphic(const CanvasPass& p, UIMeshGraphic& g, const Object& o) {
    const auto* rt = o.getComponent<RectTransform>();
    if (!rt) return;
    const Rect local = rt->rect(), screen = rt->screenRect();
    if (!(local.width > 0) || !(local.height > 0)) return;
    // With a local rectangle from x -50 and 100 wide, shown 200 wide at screen x 300, sx is 2 and
    // a vertex at x 0 lands at 300 + 50 * 2 = 400. The size test above guards both divisions.
    const float sx = screen.width / local.width, sy = screen.height / local.height;
    const auto& quads = g.geometry().vertices();
    if (quads.empty()) return;
    std::vector<DrawVertex> v(quads.size());
    std::vector<int> order;
    order.reserve(quads.size() / 4 * 6);
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const UIVertex& q = quads[i];
        const float x = screen.x + (q.position.x - local.x) * sx, y = screen.y + (q.position.y - local.y) * sy;
        v[i] = {{x * p.fx, static_cast<float>(p.height) - y * p.fy}, q.color, {q.uv0.x, 1 - q.uv0.y}};
    }
    for (int i = 0; i + 3 < static_cast<int>(quads.size()); i += 4)
        for (int k : {0, 1, 2, 2, 3, 0}) order.push_back(i + k);
    auto texture = g.mainTexture();
    p.out.triangles(texture ? texture : whiteTexture(), BlendMode::Alpha, nullptr, v.data(), v.size(), order.data(),
                    order.size());
}

// An object's elements in the order of its components, then its children: later siblings and
// children draw on top.
void addTree(const CanvasPass& p, const Object& o) {
    // An inactive object ends the walk for everything below it as well.
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (const auto* img = detail::componentCast<UIImage>(c.get())) {
            const Rect r = elementRect(o);
            if (r.width > 0 && r.height > 0) addCanvasImage(p, *img, r);
        } else if (const auto* txt = detail::componentCast<UIText>(c.get())) {
            addCanvasText(p, *txt, elementRect(o));
        } else if (auto* g = detail::componentCast<UIMeshGraphic>(c.get())) {
            addCanvasGraphic(p, *g, o);
        }
    }
    // A canvas further down is walked like any other child, so its place in the tree decides what
    // it covers and its sortingOrder plays no part.
    for (const Object* ch : o.transform().childObjects()) addTree(p, *ch);
}

void addCanvases(World& w, const std::vector<Component*>& all, DrawList& out, int width, int height) {
    // Only the topmost canvases are roots. addTree reaches those below them, and listing them here
    // too would draw them twice.
    std::vector<const Canvas*> roots;
    for (const Canvas* c : ofType<Canvas>(all))
        if (c->isActiveAndEnabled() && !underCanvas(c->gameObject())) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    const ScreenState& s = w.screen();
    // A picture 1920 wide for a screen 960 wide gives fx 2. A screen without a size gives 1
    // instead of a division by 0.
    const CanvasPass p{out, height, s.width > 0 ? static_cast<float>(width) / s.width : 1.0f,
                       s.height > 0 ? static_cast<float>(height) / s.height : 1.0f};
    for (const Canvas* c : roots) addTree(p, c->gameObject());
}

bool clearsColour(const Camera& c) {
    return c.clearFlags == CameraClearFlags::SolidColor || c.clearFlags == CameraClearFlags::Skybox;
}

}  // namespace

void buildDrawList(World& w, int width, int height, DrawList& out) {
    // Emptied before the size test, so a picture without pixels yields an empty list and not the
    // frame before.
    out.reset();
    if (width <= 0 || height <= 0) return;
    FrameStats* stats = FrameStats::active();
    const FrameStats::Stamp start = stats ? FrameStats::now() : FrameStats::Stamp{};
    CurrentWorld current(w);
    std::vector<const Camera*> cameras;
    // The camera list is not limited to this world, so those of other worlds are passed over.
    // After the sort, a camera with a higher depth draws over the ones before it.
    for (const Camera* c : Camera::allCameras())
        if (&c->gameObject().world() == &w && c->isActiveAndEnabled()) cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    auto fullView = [](const Camera& c) {
        return c.rect.x <= 0 && c.rect.y <= 0 && c.rect.xMax() >= 1 && c.rect.yMax() >= 1;
    };
    // The screen itself is opaque: black unless the first camera clears all of it.
    if (cameras.empty() || !clearsColour(*cameras.front()) || !fullView(*cameras.front())) out.clear({0, 0, 0, 255});
    // Kept from picture to picture (its buffers keep their room), and emptied after each.
    thread_local SceneItems items;
    // These items belong to the thread, so a second build started on it from within this one would
    // overwrite them.
    items.width = width;
    items.height = height;
    // Collected once for all cameras and the canvases. These are plain pointers, so no component
    // may be destroyed until they are cleared at the end.
    items.components = w.findObjectsOfType<Component>();
    for (const Camera* cam : cameras) {
        ClipRect viewport;
        const bool full = fullView(*cam);
        if (!full) {
            // The edges are rounded, not the widths, so neighbouring views meet: the halves of a
            // picture 101 wide become 0 to 51 and 51 to 101.
            const int x0 = static_cast<int>(std::lround(cam->rect.x * width));
            const int x1 = static_cast<int>(std::lround(cam->rect.xMax() * width));
            const int y0 = static_cast<int>(std::lround(cam->rect.y * height));
            const int y1 = static_cast<int>(std::lround(cam->rect.yMax() * height));
            viewport = {x0, height - y1, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        }
        if (clearsColour(*cam)) out.clear(toRgba8(cam->backgroundColor), full ? nullptr : &viewport);
        // The order matters: the last camera's items go first, then camera and clip are set, and
        // only then may the kinds project and draw.
        items.reset();
        items.use(*cam);
        // Points at this turn's local viewport. The draw commands store a copy of the rectangle,
        // so it has to live only until flushInto is done.
        items.clip = full ? nullptr : &viewport;
        for (SceneKind kind : kSceneKinds) kind(w, items);
        items.flushInto(out);
    }
    addCanvases(w, items.components, out, width, height);
    // Nothing of this picture is held on to: its pictures may go.
    items.reset();
    items.components.clear();
    items.camera = nullptr;
    items.clip = nullptr;
    if (stats) stats->nested(FrameStats::Phase::DrawList, start);
}

}  // namespace engine
