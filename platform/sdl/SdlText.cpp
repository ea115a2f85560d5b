/*
 * Turns strings into textures, keeping both the opened fonts and the results. The font files are
 * read once; font opens them from memory for a size and weight, and get renders with that font on
 * a cache miss. startFrame advances the counter that get stamps on what it hands out, so it has to
 * run once a frame for unused strings to age.
 */
#include "platform/sdl/SdlText.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/render/FontFile.h"

namespace sdl {

TextRenderer::TextRenderer(SDL_Renderer* renderer, const std::string& regularPath, const std::string& boldPath)
    : renderer_(renderer) {
    regular_ = engine::FontFile::open(regularPath);
    if (!regular_) {
        engine::Log::warn("runestack: font " + regularPath + " could not be read; text is not drawn");
        return;
    }
    if (!boldPath.empty()) bold_ = engine::FontFile::open(boldPath);
}

TTF_Font* TextRenderer::font(int pixelSize, bool bold) {
    const FontKey key{pixelSize, bold};
    if (FontPtr* f = fonts_.find(key)) return f->get();
    const bool ownBold = bold && bold_;
    const engine::FontFile& bytes = ownBold ? *bold_ : *regular_;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    // At 72 dpi a point is a pixel: the em is exactly pixelSize pixels.
    FontPtr f(TTF_OpenFontRW(rw, 1, pixelSize));
    if (!f) return nullptr;
    if (bold && !ownBold) TTF_SetFontStyle(f.get(), TTF_STYLE_BOLD);
    TTF_Font* raw = f.get();
    fonts_.put(key, std::move(f));
    return raw;
}

std::shared_ptr<const TextTexture> TextRenderer::get(const std::string& text, int pixelSize, bool bold, HAlign align,
                                                     SDL_Color colour) {
    if (text.empty() || !ready()) return nullptr;
    // Clamped before the key is built, so sizes 600 and 900 share the entry for 512.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    const Uint32 rgb = (Uint32{colour.r} << 16) | (Uint32{colour.g} << 8) | colour.b;
    const TextKey key{text, pixelSize, bold, static_cast<int>(align), rgb};
    if (Kept* hit = texts_.find(key)) {
        hit->asked = frame_;
        return hit->text;
    }

    // A failure is remembered too, so a string that cannot be drawn is not retried every frame.
    std::shared_ptr<TextTexture> made;
    if (TTF_Font* f = font(pixelSize, bold)) {
        // The alignment is a setting of the font, which strings of different alignment share, so
        // it is set before each rendering.
        TTF_SetFontWrappedAlign(f, align == HAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                   : align == HAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                            : TTF_WRAPPED_ALIGN_CENTER);
        // Wrap length 0: lines break at the string's own newlines only.
        if (SDL_Surface* s =
                TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{colour.r, colour.g, colour.b, 255}, 0)) {
            TexturePtr t(SDL_CreateTextureFromSurface(renderer_, s));
            if (t) {
                SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeLinear);
                made = std::make_shared<TextTexture>(TextTexture{std::move(t), s->w, s->h, pixelSize});
            }
            SDL_FreeSurface(s);
        }
    }
    return texts_.put(key, Kept{std::move(made), frame_}).text;
}

void TextRenderer::startFrame() {
    ++frame_;
    // A string last asked for in frame 10 stays through frame 70 and goes in frame 71.
    texts_.eraseIf([&](const TextKey&, const Kept& k) { return k.asked + kKeptFrames < frame_; });
}

}  // namespace sdl
