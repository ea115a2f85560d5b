#pragma once
// Draws a world with an SDL_Renderer: the background of the main camera, the scene's sprites and
// text meshes through that camera with the UI elements that stand in the scene (no canvas above
// them) on top, then the canvases. The same picture as the engine's software
// renderer, plus text.
#include <SDL.h>

#include <memory>

#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "platform/sdl/LruCache.h"
#include "platform/sdl/SdlDrawList.h"
#include "platform/sdl/SdlText.h"

namespace engine {
class World;
class Camera;
class Object;
class UIImage;
class UIText;
class TextMesh;
class ParticleSystem;
class SpriteRenderer;
class Transform;
}  // namespace engine

namespace sdl {

class SceneDrawer {
public:
    SceneDrawer(SDL_Renderer* renderer, TextRenderer& text);

    // Draws `w` into the renderer's current target, which is width x height pixels: the world's
    // screen size.
    void draw(engine::World& w, int width, int height);
    // Records into `out` (emptied first) what draw() would draw, without drawing it.
    void record(engine::World& w, int width, int height, DrawList& out);

    // Forgets every texture (the renderer lost them).
    void clearTextures();

    // The texture of an image (made on first use, kept while the image lives); nullptr when the
    // renderer cannot hold it. Images are assets, never changed once made.
    SDL_Texture* texture(const std::shared_ptr<const engine::Image>& image);

private:
    void drawWorld(engine::World& w, int width, int height);

    struct ImageTexture {
        std::weak_ptr<const engine::Image> image;  // to see that the address is still this image
        std::shared_ptr<SDL_Texture> texture;      // shared with the draw lists that name it
        bool opaque = false;                       // every pixel has full alpha
    };
    const ImageTexture* entry(const std::shared_ptr<const engine::Image>& image);
    struct Quad {
        engine::Vec2 origin, ex, ey;  // screen pixels (origin bottom left): corner and the two edges
    };

    void drawScene(engine::World& w, const engine::Camera& cam);
    void drawCanvases(engine::World& w);
    void drawTree(const engine::Object& o);
    void drawImage(const engine::UIImage& ui, engine::Rect r);
    void drawText(const engine::UIText& t, engine::Rect r);
    void drawSprite(const engine::SpriteRenderer& r, const Quad& q);
    void drawTextMesh(const engine::TextMesh& t, const engine::Camera& cam);
    void drawParticles(const engine::ParticleSystem& ps, const engine::Camera& cam);
    // UI elements with no canvas, drawn in the scene through the camera.
    void drawWorldImage(const engine::UIImage& ui, const engine::Camera& cam);
    void drawWorldText(const engine::UIText& t, const engine::Camera& cam);
    // A rectangle in an object's local units, on the screen.
    static Quad project(const engine::Transform& t, const engine::Camera& cam, engine::Rect local);
    // Copies (a region of) a texture onto the quad; `snap` puts an upright quad on whole pixels.
    // `keep` owns the texture; an opaque one drawn upright at full alpha is copied without blending.
    void drawQuad(std::shared_ptr<const void> keep, SDL_Texture* tex, const SDL_Rect* src, const Quad& q, bool flipX,
                  bool flipY, engine::Color tint, bool snap, bool opaque = false);

    SDL_Renderer* renderer_;
    TextRenderer& text_;
    DrawList* out_ = nullptr;  // the list being recorded
    int width_ = 0, height_ = 0;
    LruCache<const engine::Image*, ImageTexture> images_{512};
};

}  // namespace sdl
