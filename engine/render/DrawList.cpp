/*
 * Records drawing as commands over shared vertex, index and text arrays, so that a painter can
 * replay it in order. quad goes through triangles, and append replays another list's commands
 * through clear, text and triangles, so the same dropping and joining rules hold for copied
 * content. A triangle command names a range of indices into the list's own vertices, so whatever
 * is copied in has to be re-based. uprightQuadAt reads a list back and picks out index groups that
 * form an axis-aligned rectangle.
 */
#include "engine/render/DrawList.h"

#include <cmath>

namespace engine {

namespace {
// Written as !(v > 0) so that NaN gives 0 along with the negatives instead of reaching lround.
// Values in between are rounded: 0.5 becomes 127.5 and then 128.
std::uint8_t channel(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}
}  // namespace

Rgba8 toRgba8(Color c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

void DrawList::clear(Rgba8 colour, const ClipRect* clip) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Clear;
    c.blend = BlendMode::None;
    // The alpha passed in is ignored: a clear is stored opaque whatever the caller's colour holds.
    colour.a = 255;
    c.colour = colour;
    if (clip) {
        c.clipped = true;
        c.clip = *clip;
    }
    commands_.push_back(std::move(c));
}

void DrawList::triangles(const std::shared_ptr<const Image>& texture, BlendMode blend, const ClipRect* clip,
                         const DrawVertex* vertices, std::size_t vertexCount, const int* indices,
                         std::size_t indexCount) {
    if (indexCount < 3 || vertexCount == 0) return;
    // Indices are stored before vertices, so when no triangle is valid the vertices are left out
    // too and the list is unchanged. With 4 vertices already present, input 0, 1, 2 is stored as
    // 4, 5, 6.
    const int base = static_cast<int>(vertices_.size());
    const auto firstIndex = static_cast<std::uint32_t>(indices_.size());
    auto valid = [vertexCount](int i) { return i >= 0 && static_cast<std::size_t>(i) < vertexCount; };
    for (std::size_t i = 0; i + 2 < indexCount; i += 3) {
        // A triangle naming a vertex it was not given is left out rather than read past the end.
        if (!valid(indices[i]) || !valid(indices[i + 1]) || !valid(indices[i + 2])) continue;
        for (int k = 0; k < 3; ++k) indices_.push_back(base + indices[i + k]);
    }
    if (indices_.size() == firstIndex) return;
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    const auto added = static_cast<std::uint32_t>(indices_.size()) - firstIndex;
    if (added == 0) return;
    // A pending break is used up only here, once triangles were really added; a call that adds
    // nothing leaves it waiting for the next one.
    const bool joinable = !batchBroken_;
    batchBroken_ = false;
    // Only the last command can grow, so joining never moves triangles past something drawn in
    // between.
    if (joinable && !commands_.empty()) {
        DrawCommand& last = commands_.back();
        if (last.kind == DrawCommand::Kind::Triangles && last.texture == texture && last.blend == blend &&
            last.clipped == (clip != nullptr) && (!clip || last.clip == *clip) &&
            last.first + last.count == firstIndex) {
            last.count += added;
            return;
        }
    }
    DrawCommand c;
    c.kind = DrawCommand::Kind::Triangles;
    c.blend = blend;
    c.texture = texture;
    c.first = firstIndex;
    c.count = added;
    if (clip) {
        c.clipped = true;
        c.clip = *clip;
    }
    commands_.push_back(std::move(c));
}

void DrawList::quad(const std::shared_ptr<const Image>& texture, BlendMode blend, const ClipRect* clip,
                    const DrawVertex (&corners)[4]) {
    // Corner 0 starts both triangles and the diagonal runs to corner 2. uprightQuadAt matches just
    // this pattern, so another order would make it return nullopt.
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    triangles(texture, blend, clip, corners, 4, kOrder, 6);
}

void DrawList::text(TextRun run, Rgba8 tint, const ClipRect* clip) {
    if (run.text.empty() || tint.a == 0) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::Text;
    c.colour = tint;
    c.first = static_cast<std::uint32_t>(texts_.size());
    c.count = 1;
    if (clip) {
        c.clipped = true;
        c.clip = *clip;
    }
    texts_.push_back(std::move(run));
    commands_.push_back(std::move(c));
}

// `other` must be a different list: c and clip point into its vectors, which adding to it could
// reallocate. A `to` past the end is cut to the commands there are.
void DrawList::append(const DrawList& other, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < other.commands_.size(); ++i) {
        const DrawCommand& c = other.commands_[i];
        const ClipRect* clip = c.clipped ? &c.clip : nullptr;
        switch (c.kind) {
            case DrawCommand::Kind::Clear:
                clear(c.colour, clip);
                break;
            case DrawCommand::Kind::Text:
                text(other.texts_[c.first], c.colour, clip);
                break;
            case DrawCommand::Kind::Triangles: {
                // Re-based on this list's vertices: the indices of one command span few vertices.
                int lo = other.indices_[c.first], hi = lo;
                // Indices 10, 11, 12, 10, 12, 13 give lo 10 and hi 13: four vertices are copied
                // and the local indices become 0, 1, 2, 0, 2, 3.
                for (std::uint32_t k = c.first; k < c.first + c.count; ++k) {
                    lo = std::min(lo, other.indices_[k]);
                    hi = std::max(hi, other.indices_[k]);
                }
                std::vector<int> local(c.count);
                for (std::uint32_t k = 0; k < c.count; ++k) local[k] = other.indices_[c.first + k] - lo;
                triangles(c.texture, c.blend, clip, other.vertices_.data() + lo, static_cast<std::size_t>(hi - lo + 1),
                          local.data(), local.size());
                break;
            }
        }
    }
}

void DrawList::reset() {
    commands_.clear();
    vertices_.clear();
    indices_.clear();
    texts_.clear();
    batchBroken_ = false;
}

// Textures compare by pointer, so equal pixels in two separate images make the lists differ. A
// pending batch break is not compared.
bool DrawList::operator==(const DrawList& o) const {
    return commands_ == o.commands_ && vertices_ == o.vertices_ && indices_ == o.indices_ && texts_ == o.texts_;
}

std::optional<UprightQuad> uprightQuadAt(const DrawList& list, const DrawCommand& c, std::uint32_t at) {
    const auto& ix = list.indices();
    if (at + 6 > c.first + c.count) return std::nullopt;
    if (ix[at] != ix[at + 3] || ix[at + 2] != ix[at + 4]) return std::nullopt;
    const auto& vs = list.vertices();
    const DrawVertex& a = vs[ix[at]];
    const DrawVertex& b = vs[ix[at + 1]];
    const DrawVertex& cc = vs[ix[at + 2]];
    const DrawVertex& d = vs[ix[at + 5]];
    // These comparisons are exact: edges that differ by a rounding error, or a NaN, give nullopt.
    if (a.position.y != b.position.y || cc.position.y != d.position.y || a.position.x != d.position.x ||
        b.position.x != cc.position.x)
        return std::nullopt;
    if (a.uv.y != b.uv.y || cc.uv.y != d.uv.y || a.uv.x != d.uv.x || b.uv.x != cc.uv.x) return std::nullopt;
    if (!(a.colour == b.colour && a.colour == cc.colour && a.colour == d.colour)) return std::nullopt;
    // The edges are sorted but each keeps its own texture coordinate, so mirroring survives: a at
    // x 100 with u 0 and b at x 50 with u 1 give xl 50, xr 100, ul 1, ur 0.
    const bool ab = a.position.x <= b.position.x, ad = a.position.y <= d.position.y;
    const float xl = ab ? a.position.x : b.position.x, xr = ab ? b.position.x : a.position.x;
    const float yt = ad ? a.position.y : d.position.y, yb = ad ? d.position.y : a.position.y;
    const float ul = ab ? a.uv.x : b.uv.x, ur = ab ? b.uv.x : a.uv.x;
    const float vt = ad ? a.uv.y : d.uv.y, vb = ad ? d.uv.y : a.uv.y;
    return UprightQuad{xl, xr, yt, yb, ul, ur, vt, vb, a.colour};
}

}  // namespace engine
