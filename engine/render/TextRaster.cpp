#include "engine/render/TextRaster.h"

#include <ft2build.h>

#include "engine/render/SpanBlend.h"
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/log.h"
#include "engine/render/FontFile.h"
#include "engine/render/FontLookup.h"

namespace engine {

namespace {

// FreeType's 26.6 fixed point, as SDL_ttf rounds it.
constexpr int floor26(long x) {
    return static_cast<int>((x & -64) / 64);
}
constexpr int ceil26(long x) {
    return floor26(x + 63);
}

// A rendered string larger than this a side, or in all, is not drawn (no renderer keeps such a
// texture); nor is a string longer than any such picture could show.
constexpr int kMaxSide = 16384;
constexpr long kMaxPixels = 1L << 25;
constexpr std::size_t kMaxBytes = 1u << 16;
constexpr std::size_t kMaxFaces = 24;
constexpr std::size_t kMaxTexts = 384;
constexpr std::size_t kMaxTextBytes = 32u << 20;
constexpr std::size_t kMaxGlyphBytes = 8u << 20;

struct FontBytes {
    std::shared_ptr<const FontFile> regular, bold;  // bold null: the regular face emboldened
};

// The process's choice of font files: named by the window, or looked up on first use.
struct FontChoice {
    std::mutex mutex;
    bool named = false;
    std::string regularPath, boldPath;
    bool loaded = false;
    std::shared_ptr<const FontBytes> bytes;  // null: no font
    std::uint64_t version = 1;
};

FontChoice& fontChoice() {
    static FontChoice choice;
    return choice;
}

// The font bytes in use and their version (a new one whenever the files change).
std::shared_ptr<const FontBytes> currentFonts(std::uint64_t* version) {
    FontChoice& f = fontChoice();
    std::lock_guard<std::mutex> lock(f.mutex);
    if (!f.loaded) {
        f.loaded = true;
        std::string why;
        if (!f.named) {
            if (const std::optional<FontFiles> files = findFonts(kTextFontFamily, &why)) {
                f.regularPath = files->regular;
                f.boldPath = files->bold;
            }
        }
        if (!f.regularPath.empty()) {
            auto bytes = std::make_shared<FontBytes>();
            // The window's text renderer opens the same files: one mapping serves both.
            bytes->regular = FontFile::open(f.regularPath);
            if (!f.boldPath.empty()) bytes->bold = FontFile::open(f.boldPath);
            if (bytes->regular)
                f.bytes = std::move(bytes);
            else
                why = "font " + f.regularPath + " could not be read";
        }
        if (!f.bytes) Log::warn("runestack: " + why + "; pictures drawn without the window show no text");
    }
    *version = f.version;
    return f.bytes;
}

}  // namespace

void useTextFonts(const std::string& regular, const std::string& bold) {
    FontChoice& f = fontChoice();
    std::lock_guard<std::mutex> lock(f.mutex);
    if (f.named && !regular.empty() && f.regularPath == regular && f.boldPath == bold) return;
    f.named = !regular.empty();
    f.regularPath = regular;
    f.boldPath = bold;
    f.loaded = false;
    f.bytes.reset();
    ++f.version;
}

TextPlacement placeText(const TextRun& run, int width, int height, int renderedSize) {
    // Its size in text pixels: one texel each unless the size had to be clamped.
    const float k = renderedSize >= TextRaster::kMaxPixelSize ? run.pixelSize / static_cast<float>(renderedSize) : 1.0f;
    const float tw = static_cast<float>(width) * k, th = static_cast<float>(height) * k;
    const float x = run.column == 0 ? 0 : run.column == 1 ? (run.boxSize.x - tw) * 0.5f : run.boxSize.x - tw;
    const float y = run.row == 0 ? 0 : run.row == 1 ? (run.boxSize.y - th) * 0.5f : run.boxSize.y - th;
    auto at = [&](float px, float py) { return run.origin + run.axisX * px + run.axisY * py; };
    TextPlacement p;
    p.upright = run.axisX.y == 0 && run.axisY.x == 0 && run.axisX.x > 0 && run.axisY.y > 0;
    if (p.upright) {
        // On whole pixels, so glyphs are never resampled at rest.
        const Vec2 a = at(x, y), b = at(x + tw, y + th);
        const float x0 = std::round(a.x), y0 = std::round(a.y);
        const float x1 = x0 + std::round(b.x - a.x), y1 = y0 + std::round(b.y - a.y);
        p.corners[0] = {x0, y0};
        p.corners[1] = {x1, y0};
        p.corners[2] = {x1, y1};
        p.corners[3] = {x0, y1};
    } else {
        p.corners[0] = at(x, y);
        p.corners[1] = at(x + tw, y);
        p.corners[2] = at(x + tw, y + th);
        p.corners[3] = at(x, y + th);
    }
    return p;
}

struct TextRaster::Library {
    FT_Library ft = nullptr;
    Library() {
        if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
    }
    ~Library() {
        if (ft) FT_Done_FreeType(ft);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

// One font at one em: FreeType's face, HarfBuzz's view of it, and SDL_ttf's metrics of it.
struct TextRaster::Face {
    int pixelSize = 0;
    bool bold = false;
    bool emboldened = false;  // bold asked for, and drawn from the regular face
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    std::shared_ptr<const FontBytes> bytes;  // FreeType reads the face from these
    int ascent = 0, height = 0, lineskip = 0, overhang = 0;

    Face() = default;
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face() {
        if (hb) hb_font_destroy(hb);
        if (ft) FT_Done_Face(ft);
    }
};

TextRaster::TextRaster() = default;
TextRaster::~TextRaster() {
    // Faces and glyphs go before the library that made them.
    faces_.clear();
    lib_.reset();
}

bool TextRaster::fontsCurrent() {
    std::uint64_t version = 0;
    const std::shared_ptr<const FontBytes> bytes = currentFonts(&version);
    if (version != fontsVersion_) {
        faces_.clear();
        glyphs_.clear();
        glyphBytes_ = 0;
        texts_.clear();
        textIndex_.clear();
        textBytes_ = 0;
        fontsVersion_ = version;
    }
    if (!bytes) return false;
    if (!lib_) lib_ = std::make_unique<Library>();
    return lib_->ft != nullptr;
}

TextRaster::Face* TextRaster::face(int pixelSize, bool bold) {
    for (auto it = faces_.begin(); it != faces_.end(); ++it)
        if ((*it)->pixelSize == pixelSize && (*it)->bold == bold) {
            faces_.splice(faces_.begin(), faces_, it);
            return faces_.front().get();
        }
    std::uint64_t version = 0;
    auto f = std::make_unique<Face>();
    f->bytes = currentFonts(&version);
    if (!f->bytes) return nullptr;
    f->pixelSize = pixelSize;
    f->bold = bold;
    f->emboldened = bold && !f->bytes->bold;
    const FontFile& data = bold && !f->emboldened ? *f->bytes->bold : *f->bytes->regular;
    if (FT_New_Memory_Face(lib_->ft, data.data(), static_cast<FT_Long>(data.size()), 0, &f->ft) != 0) {
        f->ft = nullptr;
        return nullptr;
    }
    // At 72 dpi a point is a pixel: the em is exactly pixelSize pixels.
    if (!FT_IS_SCALABLE(f->ft) || FT_Set_Char_Size(f->ft, 0, static_cast<FT_F26Dot6>(pixelSize) * 64, 0, 0) != 0)
        return nullptr;
    const FT_Fixed scale = f->ft->size->metrics.y_scale;
    f->ascent = ceil26(FT_MulFix(f->ft->ascender, scale));
    f->height = ceil26(FT_MulFix(f->ft->ascender - f->ft->descender, scale));
    f->lineskip = ceil26(FT_MulFix(f->ft->height, scale));
    if (f->emboldened) f->overhang = f->ft->size->metrics.y_ppem / 10;
    f->hb = hb_ft_font_create(f->ft, nullptr);
    if (!f->hb) return nullptr;
    hb_ft_font_set_load_flags(f->hb, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
    faces_.push_front(std::move(f));
    if (faces_.size() > kMaxFaces) {
        // Its glyphs stay: they are keyed by em and style, and made again the same way.
        faces_.pop_back();
    }
    return faces_.front().get();
}

const TextRaster::Glyph* TextRaster::glyph(Face& f, unsigned index) {
    const GlyphKey key{f.pixelSize, f.bold, index};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    Glyph g;
    if (FT_Load_Glyph(f.ft, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0) {
        FT_GlyphSlot slot = f.ft->glyph;
        if (f.emboldened && slot->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_EmboldenXY(&slot->outline, f.overhang * 64, 0);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& b = slot->bitmap;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = static_cast<int>(b.width);
            g.rows = static_cast<int>(b.rows);
            g.coverage.resize(static_cast<std::size_t>(g.width) * g.rows);
            for (int y = 0; y < g.rows; ++y) {
                const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
                for (int x = 0; x < g.width; ++x) {
                    std::uint8_t v = 0;
                    if (b.pixel_mode == FT_PIXEL_MODE_GRAY)
                        v = row[x];
                    else if (b.pixel_mode == FT_PIXEL_MODE_MONO)
                        v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                    g.coverage[static_cast<std::size_t>(y) * g.width + x] = v;
                }
            }
        }
    }
    glyphBytes_ += g.coverage.size() + sizeof(Glyph);
    return &glyphs_.emplace(key, std::move(g)).first->second;
}

std::shared_ptr<const Image> TextRaster::make(const std::string& text, Face& f, int column) {
    // One line per newline; each shaped and measured as SDL_ttf does, then aligned in the widest.
    struct Placed {
        const Glyph* glyph;
        int x, y;  // of the bitmap's top left, from the line's own origin
    };
    struct Line {
        std::vector<Placed> glyphs;
        int minx = 0, width = 0, height = 0, ystart = 0;
    };
    std::vector<Line> lines;
    // Emptied between strings only: a string's glyphs stay put while it is laid out.
    if (glyphBytes_ > kMaxGlyphBytes) {
        glyphs_.clear();
        glyphBytes_ = 0;
    }
    hb_buffer_t* buffer = hb_buffer_create();
    auto shape = [&](const char* chars, std::size_t n) {
        Line line;
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, chars, static_cast<int>(n), 0, static_cast<int>(n));
        // SDL_ttf's defaults: left to right, no script named (so no script's own features).
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, HB_SCRIPT_UNKNOWN);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(f.hb, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        // Pen positions in 26.6; glyphs on whole pixels, as SDL_ttf puts hinted glyphs.
        long x = 0, y = 0;
        int minx = 0, maxx = 0, miny = 0, maxy = f.height;
        for (unsigned i = 0; i < count; ++i) {
            const Glyph* g = glyph(f, info[i].codepoint);
            const long px = x + pos[i].x_offset;
            const long py = y + static_cast<long>(f.ascent) * 64 - pos[i].y_offset;
            x += pos[i].x_advance + static_cast<long>(f.overhang) * 64;
            y += pos[i].y_advance;
            const int gx = floor26(px) + g->left, gy = floor26(py) - g->top;
            minx = std::min(minx, gx);
            maxx = std::max(maxx, gx + g->width);
            miny = std::min(miny, gy);
            maxy = std::max(maxy, gy + g->rows);
            line.glyphs.push_back({g, gx, gy});
        }
        maxx = std::max(maxx, floor26(x));  // a trailing space counts
        line.minx = minx;
        line.width = maxx - minx;
        line.height = maxy - miny;
        line.ystart = miny < 0 ? -miny : 0;
        return line;
    };
    for (std::size_t from = 0;;) {
        const std::size_t to = std::min(text.find('\n', from), text.size());
        lines.push_back(shape(text.data() + from, to - from));
        if (to >= text.size()) break;
        from = to + 1;
    }
    const Line whole = lines.size() > 1 ? shape(text.data(), text.size()) : Line{};
    hb_buffer_destroy(buffer);

    int width = 0;
    for (const Line& l : lines) width = std::max(width, l.width);
    const Line& first = lines.size() > 1 ? whole : lines[0];
    const long height = static_cast<long>(lines.size() - 1) * f.lineskip + first.height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        return nullptr;
    auto img = std::make_shared<Image>(width, static_cast<int>(height), Color{1, 1, 1, 0});
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const int xoff = column == 0 ? 0 : column == 1 ? (width - l.width + 1) / 2 : width - l.width;
        const int x0 = xoff - l.minx, y0 = static_cast<int>(i) * f.lineskip + first.ystart;
        for (const Placed& p : l.glyphs) {
            const Glyph& g = *p.glyph;
            for (int gy = 0; gy < g.rows; ++gy) {
                const int y = y0 + p.y + gy;
                if (y < 0 || y >= img->height) continue;
                for (int gx = 0; gx < g.width; ++gx) {
                    const int x = x0 + p.x + gx;
                    if (x < 0 || x >= img->width) continue;
                    std::uint8_t& a = img->rgba[(static_cast<std::size_t>(y) * img->width + x) * 4 + 3];
                    // Where glyphs overlap their coverages are or-ed, as SDL_ttf does.
                    a = static_cast<std::uint8_t>(a | g.coverage[static_cast<std::size_t>(gy) * g.width + gx]);
                }
            }
        }
    }
    return img;
}

RenderedText TextRaster::render(const std::string& text, int pixelSize, bool bold, int column) {
    if (text.empty() || text.size() > kMaxBytes || !fontsCurrent()) return {};
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    const TextKey key{text, pixelSize, bold, column};
    if (auto it = textIndex_.find(key); it != textIndex_.end()) {
        texts_.splice(texts_.begin(), texts_, it->second);
        return it->second->second;
    }
    RenderedText made;
    made.pixelSize = pixelSize;
    if (Face* f = face(pixelSize, bold)) made.image = make(text, *f, column);
    // A failure is remembered too, so a string that cannot be drawn is not retried every frame.
    if (!made.image) made.pixelSize = 0;
    texts_.emplace_front(key, made);
    textIndex_.emplace(key, texts_.begin());
    textBytes_ += made.image ? made.image->rgba.size() : 0;
    while ((texts_.size() > kMaxTexts || textBytes_ > kMaxTextBytes) && texts_.size() > 1) {
        const auto& last = texts_.back();
        textBytes_ -= last.second.image ? last.second.image->rgba.size() : 0;
        textIndex_.erase(last.first);
        texts_.pop_back();
    }
    return made;
}

bool TextRaster::paint(const DrawList& list, const DrawCommand& c, Image& target, DrawList& quad) {
    if (c.first >= list.texts().size()) return false;
    const TextRun& run = list.texts()[c.first];
    if (!(run.pixelSize >= 0.5f) || !std::isfinite(run.pixelSize)) return false;
    const int size = static_cast<int>(std::lround(std::min(run.pixelSize, static_cast<float>(kMaxPixelSize))));
    const RenderedText t = render(run.text, size, run.bold, run.column);
    if (!t.image) return false;
    const Image& img = *t.image;
    const TextPlacement p = placeText(run, img.width, img.height, t.pixelSize);
    if (p.upright && std::isfinite(p.corners[0].x + p.corners[0].y) && std::abs(p.corners[0].x) < 1e9f &&
        std::abs(p.corners[0].y) < 1e9f && p.corners[2].x - p.corners[0].x == static_cast<float>(img.width) &&
        p.corners[2].y - p.corners[0].y == static_cast<float>(img.height)) {
        const int x0 = static_cast<int>(p.corners[0].x), y0 = static_cast<int>(p.corners[0].y);
        // Source over, the glyphs' coverage by the premultiplied tint, as the painter blends
        // (coverage times such a tint never has a colour above its alpha).
        const unsigned ta = c.colour.a;
        const unsigned tint[4] = {span::div255(c.colour.r * ta), span::div255(c.colour.g * ta),
                                  span::div255(c.colour.b * ta), ta};
        int bx0 = std::max(0, x0), by0 = std::max(0, y0);
        int bx1 = std::min(target.width, x0 + img.width), by1 = std::min(target.height, y0 + img.height);
        if (c.clipped) {
            bx0 = std::max(bx0, c.clip.x);
            by0 = std::max(by0, c.clip.y);
            bx1 = std::min(bx1, c.clip.x + c.clip.w);
            by1 = std::min(by1, c.clip.y + c.clip.h);
        }
        for (int y = by0; y < by1 && bx0 < bx1; ++y) {
            const std::uint8_t* s = &img.rgba[(static_cast<std::size_t>(y - y0) * img.width + (bx0 - x0)) * 4];
            std::uint8_t* d = &target.rgba[(static_cast<std::size_t>(y) * target.width + bx0) * 4];
            span::blendPremultiplied<span::Source::Coverage, true>(d, s, bx1 - bx0, tint);
        }
        return false;
    }
    const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    DrawVertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {p.corners[i], c.colour, uv[i]};
    quad.quad(t.image, BlendMode::Alpha, c.clipped ? &c.clip : nullptr, v);
    return true;
}

}  // namespace engine
