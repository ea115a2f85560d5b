#pragma once
// What a frame draws, as data: textured, coloured triangles with a clip and a blend mode, and
// runs of text, in drawing order. The engine builds one list per frame (DrawListBuilder.h);
// the window's painter and the software painter draw the same list, and neither knows about
// components. Coordinates are picture pixels with the origin at the top left, y down.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/Image.h"

namespace engine {

struct Rgba8 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Rgba8&) const = default;
};
// A colour (0..1 per channel, clamped) as 8-bit channels.
Rgba8 toRgba8(Color c);

struct DrawVertex {
    Vec2 position;  // picture pixels
    Rgba8 colour;   // multiplies the texel
    Vec2 uv;        // fractions of the whole texture, (0, 0) its top left
    bool operator==(const DrawVertex& o) const {
        return position.x == o.position.x && position.y == o.position.y && colour == o.colour && uv.x == o.uv.x &&
               uv.y == o.uv.y;
    }
};

enum class BlendMode : std::uint8_t {
    None,   // the source replaces what is there
    Alpha,  // source over, by the source's alpha (straight alpha in the texture)
};

struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ClipRect&) const = default;
};

// A string drawn with the window's fonts. It is laid out in its own frame of "text pixels"
// (one texel of the string rendered at `pixelSize`): the box spans (0, 0) to `boxSize` there,
// with y down, and the string sits in it by `column` (0 left, 1 centre, 2 right) and `row`
// (0 top, 1 middle, 2 bottom). A text-frame point p is drawn at origin + p.x * axisX + p.y * axisY.
struct TextRun {
    std::string text;
    float pixelSize = 0;  // the em, in text pixels
    bool bold = false;
    int column = 0, row = 0;
    Vec2 boxSize;
    Vec2 origin, axisX{1, 0}, axisY{0, 1};
    bool operator==(const TextRun& o) const {
        return text == o.text && pixelSize == o.pixelSize && bold == o.bold && column == o.column && row == o.row &&
               boxSize.x == o.boxSize.x && boxSize.y == o.boxSize.y && origin.x == o.origin.x &&
               origin.y == o.origin.y && axisX.x == o.axisX.x && axisX.y == o.axisX.y && axisY.x == o.axisY.x &&
               axisY.y == o.axisY.y;
    }
};

struct DrawCommand {
    enum class Kind : std::uint8_t { Clear, Triangles, Text };
    Kind kind = Kind::Triangles;
    BlendMode blend = BlendMode::Alpha;
    bool clipped = false;
    ClipRect clip;                         // when `clipped`: only these pixels change
    Rgba8 colour;                          // Clear: the colour (opaque); Text: the tint
    std::shared_ptr<const Image> texture;  // Triangles: nullptr draws the vertex colours alone
    std::uint32_t first = 0, count = 0;    // Triangles: indices; Text: the run's index
    bool operator==(const DrawCommand&) const = default;
};

class DrawList {
public:
    // Fills the clip (or the whole picture) with an opaque colour.
    void clear(Rgba8 colour, const ClipRect* clip = nullptr);
    // Triangles from `vertices` by `indices` (three per triangle, into `vertices`). Added to the
    // previous command when that draws the same texture with the same blend and clip.
    void triangles(const std::shared_ptr<const Image>& texture, BlendMode blend, const ClipRect* clip,
                   const DrawVertex* vertices, std::size_t vertexCount, const int* indices, std::size_t indexCount);
    // A quad: corners in the order top left, top right, bottom right, bottom left.
    void quad(const std::shared_ptr<const Image>& texture, BlendMode blend, const ClipRect* clip,
              const DrawVertex (&corners)[4]);
    void text(TextRun run, Rgba8 tint, const ClipRect* clip);
    // The next triangles start a command of their own, even where they could join the last one:
    // a list cut into items that are sorted afterwards keeps every item's triangles in it.
    void breakBatch() { batchBroken_ = true; }

    // Appends commands [from, to) of `other`, with their vertices and text.
    void append(const DrawList& other, std::size_t from, std::size_t to);

    void reset();
    bool empty() const { return commands_.empty(); }

    const std::vector<DrawCommand>& commands() const { return commands_; }
    const std::vector<DrawVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }  // into vertices()
    const std::vector<TextRun>& texts() const { return texts_; }

    // The same pictures drawn: equal commands, vertices and text.
    bool operator==(const DrawList& o) const;

private:
    std::vector<DrawCommand> commands_;
    std::vector<DrawVertex> vertices_;
    std::vector<int> indices_;
    std::vector<TextRun> texts_;
    bool batchBroken_ = false;
};

// An upright rectangle with an upright texture mapping and one colour: its edges in picture
// pixels and the texture coordinates at each.
struct UprightQuad {
    float xl, xr, yt, yb;
    float ul, ur, vt, vb;
    Rgba8 colour;
};
// The two triangles (a, b, c), (a, c, d) at index `at` of `c` as an upright quad; nullopt when
// they are not one. Both painters copy such quads instead of filling triangles.
std::optional<UprightQuad> uprightQuadAt(const DrawList& list, const DrawCommand& c, std::uint32_t at);

}  // namespace engine
