// Meshes drawn with a material whose offset and scale take the texture coordinates beyond one
// texture: the texture repeats, as a scrolling background needs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

const Color kStripes[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};

char nameOf(Color c) {
    const auto on = [](float x) { return x > 0.5f; };
    if (on(c.r) && on(c.g) && on(c.b)) return 'W';
    if (on(c.r) && !on(c.g) && !on(c.b)) return 'R';
    if (!on(c.r) && on(c.g) && !on(c.b)) return 'G';
    if (!on(c.r) && !on(c.g) && on(c.b)) return 'B';
    return '?';
}

// A 100 x 100 picture of 10 x 10 units; an 8 x 8 quad at the centre textured with four stripes
// (red, green, blue, white, left to right), through a material with the given scale and offset.
std::string stripesSeen(Vec2 scale, Vec2 offset, int samples) {
    World w;
    w.screen().width = 100;
    w.screen().height = 100;
    Object* cam = w.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {0, 0, -10};
    auto* camera = cam->addComponent<Camera>();
    camera->orthographicSize = 5;
    camera->backgroundColor = Color::black();

    auto sprite = std::make_shared<Sprite>();
    auto stripes = std::make_shared<Image>(4, 1);
    for (int x = 0; x < 4; ++x) stripes->setPixel(x, 0, kStripes[x]);
    sprite->image = stripes;
    sprite->rect = {0, 0, 4, 1};
    auto mat = std::make_shared<Material>();
    mat->mainTexture = sprite;
    mat->mainTextureScale = scale;
    mat->mainTextureOffset = offset;

    Object* quad = w.createObject("Quad");
    Mesh& m = quad->addComponent<MeshFilter>()->mesh;
    m.vertices = {{-4, -4, 0}, {4, -4, 0}, {4, 4, 0}, {-4, 4, 0}};
    m.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.triangles = {0, 1, 2, 0, 2, 3};
    quad->addComponent<MeshRenderer>()->setSharedMaterial(mat);

    const Image img = renderScene(w, 100, 100);
    std::string seen;
    for (int i = 0; i < samples; ++i) {
        const float x = -4 + (static_cast<float>(i) + 0.5f) * 8 / static_cast<float>(samples);
        for (const int row : {15, 50, 84}) {  // the same stripe from the quad's top to its bottom
            const char c = nameOf(img.pixel(static_cast<int>(std::lround(50 + x * 10)), row));
            if (row == 15)
                seen += c;
            else if (c != seen.back())
                seen += '|';
        }
    }
    return seen;
}

TEST(DrawListBuilder, AMeshTextureRepeatsBeyondOneTexture) {
    struct Case {
        Vec2 scale, offset;
        int samples;
        const char* seen;
    };
    for (const Case& k : {
             Case{{1, 1}, {0, 0}, 4, "RGBW"}, Case{{1, 1}, {0.25f, 0}, 4, "GBWR"},
             Case{{1, 1}, {0.5f, 0.5f}, 4, "BWRG"},  // the offset up the texture shows the same row
             Case{{1, 1}, {-0.5f, 0}, 4, "BWRG"}, Case{{1, 1}, {3.75f, 0}, 4, "WRGB"},
             Case{{2, 1}, {0, 0}, 8, "RGBWRGBW"}, Case{{-1, 1}, {0, 0}, 4, "WBGR"},  // mirrored
         }) {
        SCOPED_TRACE("scale " + std::to_string(k.scale.x) + " offset " + std::to_string(k.offset.x) + ", " +
                     std::to_string(k.offset.y));
        EXPECT_EQ(stripesSeen(k.scale, k.offset, k.samples), k.seen);
    }
}

// Two sprites of one picture, the one made first sorted on top: the second one's triangles must
// not join the first one's batch, or they would be drawn with it, on top.
TEST(DrawListBuilder, ItemsOfOnePictureKeepTheirOwnSortingOrder) {
    World w;
    w.screen().width = 100;
    w.screen().height = 100;
    Object* cam = w.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {0, 0, -10};
    cam->addComponent<Camera>()->orthographicSize = 5;
    auto sprite = std::make_shared<Sprite>();
    sprite->image = std::make_shared<const Image>(10, 10, Color::white());
    sprite->rect = {0, 0, 10, 10};
    sprite->pixelsPerUnit = 2;
    struct Made {
        Color tint;
        int order;
    };
    for (const Made m : {Made{{1, 0, 0, 1}, 5}, Made{{0, 1, 0, 1}, 1}, Made{{0, 0, 1, 1}, 3}}) {
        auto* r = w.createObject("Sprite")->addComponent<SpriteRenderer>();
        r->sprite = sprite;
        r->color = m.tint;
        r->sortingOrder = m.order;
    }
    EXPECT_EQ(nameOf(renderScene(w, 100, 100).pixel(50, 50)), 'R') << "the highest order on top";
}

}  // namespace
