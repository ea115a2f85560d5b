/*
 * Checks the draw list at two levels: filled by hand with quads and raw triangles, and built by
 * buildDrawList from a small world of cameras and sprites. The built list is read back through
 * three arrays: a command's first and count select a run of indices, and an index selects the
 * vertex that carries the colour. Scene supplies the world, so a test places cameras and sprites,
 * changes their fields, and only then builds the list.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/DrawListBuilder.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// The other two members take their defaults, so vertices made here differ only in position.
DrawVertex vtx(float x, float y) {
    return {{x, y}, {}, {}};
}

TEST(DrawList, BatchesOneTextureAndDropsTrianglesNamingMissingVertices) {
    auto tex = std::make_shared<Image>(2, 2, Color::white());
    DrawList l;
    const DrawVertex q[4] = {vtx(0, 0), vtx(1, 0), vtx(1, 1), vtx(0, 1)};
    l.quad(tex, BlendMode::Alpha, nullptr, q);
    l.quad(tex, BlendMode::Alpha, nullptr, q);
    ASSERT_EQ(l.commands().size(), 1u) << "the same texture, blend and clip: one command";
    // A quad is two triangles of three indices, so two quads in one command make 2 * 6 = 12.
    EXPECT_EQ(l.commands()[0].count, 12u);
    // Each of these two quads changes one thing from the command before it: first the texture goes
    // from tex to null, then the clip from none to a rectangle. That gives 1 + 1 + 1 = 3 commands.
    l.quad(nullptr, BlendMode::Alpha, nullptr, q);
    const ClipRect clip{0, 0, 1, 1};
    l.quad(nullptr, BlendMode::Alpha, &clip, q);
    EXPECT_EQ(l.commands().size(), 3u) << "another texture, another clip: new commands";

    // With four vertices the valid indices are 0 to 3, so 7 is past the end and -1 is below the
    // start. The count must stay at 3 although texture and clip differ from the last command: a
    // call whose triangles are all dropped leaves no empty command behind.
    const int bad[6] = {0, 1, 7, 0, 2, -1};
    l.triangles(tex, BlendMode::Alpha, nullptr, q, 4, bad, 6);
    EXPECT_EQ(l.commands().size(), 3u) << "both triangles name a vertex that is not there";

    DrawList copy;
    // The range given is the whole list, so appending it to an empty list must give an equal one.
    copy.append(l, 0, l.commands().size());
    EXPECT_TRUE(copy == l);
    DrawList moved = copy;
    const DrawVertex q2[4] = {vtx(0, 0), vtx(2, 0), vtx(2, 1), vtx(0, 1)};
    moved.quad(nullptr, BlendMode::Alpha, nullptr, q2);
    EXPECT_FALSE(moved == l);
}

struct Scene {
    World w;
    Scene() {
        w.makeCurrent();
        // The same size is passed to buildDrawList. An orthographicSize of 5 is half the height,
        // so ten units fill 100 pixels: ten pixels a unit.
        w.screen().width = 100;
        w.screen().height = 100;
    }
    // The default mask of -1 has every bit set, so such a camera draws all layers.
    Camera* camera(float depth, CameraClearFlags flags, Color bg, int mask = -1) {
        Object* o = w.createObject("Cam");
        auto* c = o->addComponent<Camera>();
        c->orthographicSize = 5;
        c->depth = depth;
        c->clearFlags = flags;
        c->backgroundColor = bg;
        c->cullingMask = mask;
        o->transform().localPosition = {0, 0, -10};
        return c;
    }
    // Each call makes its own image, so two sprites from here do not share a texture until a test
    // assigns one to the other. The image is white so that the tint reaches the vertices
    // unchanged.
    SpriteRenderer* sprite(int layer, Color c) {
        auto s = std::make_shared<Sprite>();
        s->image = std::make_shared<Image>(10, 10, Color::white());
        s->rect = {0, 0, 10, 10};
        s->pixelsPerUnit = 10;
        Object* o = w.createObject("S");
        o->layer = layer;
        auto* r = o->addComponent<SpriteRenderer>();
        r->sprite = s;
        r->color = c;
        return r;
    }
};

TEST(DrawListBuilder, CamerasDrawByDepthWithTheirClearsAndMasks) {
    Scene s;
    // Created in the opposite order to their depths.
    s.camera(5, CameraClearFlags::Depth, Color::black(), 1 << 3);         // draws last: layer 3 only
    s.camera(-1, CameraClearFlags::SolidColor, {0, 0, 1, 1}, ~(1 << 3));  // first: everything else
    s.sprite(0, {1, 0, 0, 1});
    s.sprite(3, {0, 1, 0, 1});
    DrawList l;
    buildDrawList(s.w, 100, 100, l);
    std::vector<DrawCommand::Kind> kinds;
    std::vector<Rgba8> colours;
    for (const DrawCommand& c : l.commands()) {
        kinds.push_back(c.kind);
        // A clear keeps its colour in the command, while triangles keep theirs in the vertices.
        // The first vertex can stand for the whole command because each sprite has one tint.
        colours.push_back(c.kind == DrawCommand::Kind::Clear ? c.colour : l.vertices()[l.indices()[c.first]].colour);
    }
    using K = DrawCommand::Kind;
    // There is one Clear for two cameras, since the depth-only one leaves the colours below it in
    // place.
    ASSERT_EQ(kinds, (std::vector<K>{K::Clear, K::Triangles, K::Triangles}));
    EXPECT_EQ(colours[0], (Rgba8{0, 0, 255, 255})) << "the first camera's background fills the picture";
    EXPECT_EQ(colours[1], (Rgba8{255, 0, 0, 255})) << "its sprite; the layer-3 one is masked out";
    EXPECT_EQ(colours[2], (Rgba8{0, 255, 0, 255})) << "the depth-only camera adds the layer-3 sprite on top";
}

TEST(DrawListBuilder, SpritesOfOneTextureDrawInTheirSortingOrder) {
    Scene s;
    s.camera(0, CameraClearFlags::SolidColor, Color::black());
    // One texture for all three, made in an order that is not their sorting order.
    SpriteRenderer* top = s.sprite(0, {1, 0, 0, 1});
    SpriteRenderer* bottom = s.sprite(0, {0, 1, 0, 1});
    SpriteRenderer* middle = s.sprite(0, {0, 0, 1, 1});
    // Sharing the sprite makes the three eligible for one batch, so the test cannot rely on the
    // number of commands and follows the triangle order instead.
    bottom->sprite = middle->sprite = top->sprite;
    top->sortingOrder = 40;
    bottom->sortingOrder = -100;
    middle->sortingOrder = 5;
    DrawList l;
    buildDrawList(s.w, 100, 100, l);
    // The vertices in the order the triangles use them: each sprite's colour in turn.
    std::vector<Rgba8> drawn;
    for (const DrawCommand& c : l.commands()) {
        if (c.kind != DrawCommand::Kind::Triangles) continue;
        // Walking the indices gives the drawing order even if the vertices are stored in another.
        // Equal neighbours collapse, so a sprite's six indices leave one entry, and interleaved
        // sprites would leave more than three.
        for (std::uint32_t i = c.first; i < c.first + c.count; ++i) {
            const Rgba8 k = l.vertices()[l.indices()[i]].colour;
            if (drawn.empty() || !(drawn.back() == k)) drawn.push_back(k);
        }
    }
    EXPECT_EQ(drawn, (std::vector<Rgba8>{{0, 255, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}}));
}

TEST(DrawListBuilder, AViewportCameraIsClippedToItsRectangle) {
    Scene s;
    Camera* c = s.camera(0, CameraClearFlags::SolidColor, {1, 1, 1, 1});
    c->rect = {0.5f, 0, 0.5f, 0.5f};  // the bottom right quarter
    s.sprite(0, {1, 0, 0, 1});
    DrawList l;
    buildDrawList(s.w, 100, 100, l);
    // The checks below index up to command 2, so a shorter list has to end the test here.
    ASSERT_GE(l.commands().size(), 3u);
    EXPECT_EQ(l.commands()[0].kind, DrawCommand::Kind::Clear);
    EXPECT_FALSE(l.commands()[0].clipped) << "black behind a camera that does not fill the screen";
    // The camera's rect is in fractions measured from the bottom, the clip in pixels from the top:
    // x = 0.5 * 100 = 50, y = (1 - 0 - 0.5) * 100 = 50, and both sides are 50.
    const ClipRect quarter{50, 50, 50, 50};
    EXPECT_TRUE(l.commands()[1].clipped && l.commands()[1].clip == quarter);
    EXPECT_TRUE(l.commands()[2].clipped && l.commands()[2].clip == quarter);
}

}  // namespace
