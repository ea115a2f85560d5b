#pragma once
// Text drawn on the CPU with the window's fonts, so that a picture made without a window (a
// headless capture, the game-over screenshot) shows the same words as the window. Strings are
// shaped with HarfBuzz and their glyphs rendered by FreeType, laid out as the window's text
// renderer (SDL_ttf) lays them out: hinted glyphs on whole pixels, lines broken at the string's
// own newlines only, each line aligned in the box of the widest. Glyphs and whole strings are
// kept in bounded caches, since counters make a new string nearly every frame.
//
// The font files are the window's: the window names the files it opened (useTextFonts); without
// a window they are found through fontconfig as the window finds them. With no font at all, one
// line says so and text is left out.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Image.h"

namespace engine {

// The family the game's text is set in; fontconfig substitutes a scalable font where it is missing.
inline constexpr const char* kTextFontFamily = "DejaVu Sans";

// The font files text is drawn with from now on (`bold` empty: the regular face emboldened);
// an empty `regular` looks them up through fontconfig again. A regular face that cannot be
// read leaves text out, said in one line when text is first drawn.
void useTextFonts(const std::string& regular, const std::string& bold);

// A string rendered white with straight alpha, at `pixelSize` (the em, in pixels).
struct RenderedText {
    std::shared_ptr<const Image> image;
    int pixelSize = 0;
};

// Where a run's rendered string is drawn: its corners (top left, top right, bottom right, bottom
// left) in picture pixels. An upright run is put on whole pixels, so its glyphs are copied, not
// resampled. Both painters place text by it.
struct TextPlacement {
    Vec2 corners[4];
    bool upright = false;
};
// `width` x `height`: the rendered string's size; `renderedSize`: the em it was rendered at.
TextPlacement placeText(const TextRun& run, int width, int height, int renderedSize);

class TextRaster {
public:
    // Larger strings are rendered at this em and scaled, as the window does.
    static constexpr int kMaxPixelSize = 512;

    TextRaster();
    ~TextRaster();
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;

    // `text` at `pixelSize` (clamped to 1..kMaxPixelSize), its lines aligned by `column` (0 left,
    // 1 centre, 2 right). No image for an empty string, one without a glyph, or without a font.
    RenderedText render(const std::string& text, int pixelSize, bool bold, int column);

    // Draws the text command `c` of `list` over `target` (an opaque picture), placed as the
    // window places it. An upright run at its rendered size is blended here, glyph pixels as
    // they are; any other is appended to `quad` as one textured quad for the caller to draw,
    // and then true is returned.
    bool paint(const DrawList& list, const DrawCommand& c, Image& target, DrawList& quad);

private:
    struct Face;
    struct Glyph {
        int left = 0, top = 0, width = 0, rows = 0;
        std::vector<std::uint8_t> coverage;  // width x rows
    };
    using GlyphKey = std::tuple<int, bool, unsigned>;  // em, bold, glyph index
    using TextKey = std::tuple<std::string, int, bool, int>;

    bool fontsCurrent();
    Face* face(int pixelSize, bool bold);
    const Glyph* glyph(Face& f, unsigned index);
    std::shared_ptr<const Image> make(const std::string& text, Face& f, int column);

    struct Library;
    std::unique_ptr<Library> lib_;
    std::uint64_t fontsVersion_ = 0;
    std::list<std::unique_ptr<Face>> faces_;  // most recently used first
    std::map<GlyphKey, Glyph> glyphs_;
    std::size_t glyphBytes_ = 0;
    std::list<std::pair<TextKey, RenderedText>> texts_;  // most recently used first
    std::map<TextKey, decltype(texts_)::iterator> textIndex_;
    std::size_t textBytes_ = 0;
};

}  // namespace engine
