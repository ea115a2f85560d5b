#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

const Color kBackground{0, 0, 1, 1};
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kWhite = Color::white();

std::shared_ptr<Sprite> solid(int w, int h, Color c, float pixelsPerUnit = 10) {
    auto s = std::make_shared<Sprite>();
    s->image = std::make_shared<Image>(w, h, c);
    s->rect = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
}

// A 100 x 100 screen looking at 10 x 10 scene units: one unit is ten pixels, the scene origin
// is at the picture's centre.
struct Scene {
    World w;
    Camera* camera;
    Scene() {
        w.screen().width = 100;
        w.screen().height = 100;
        Object* cam = w.createObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().localPosition = {0, 0, -10};
        camera = cam->addComponent<Camera>();
        camera->orthographicSize = 5;
        camera->backgroundColor = kBackground;
    }
    SpriteRenderer* sprite(Asset<Sprite> s, Vec3 at, Color tint = Color::white(), int order = 0) {
        Object* o = w.createObject("Sprite");
        o->transform().localPosition = at;
        auto* r = o->addComponent<SpriteRenderer>();
        r->sprite = std::move(s);
        r->color = tint;
        r->sortingOrder = order;
        return r;
    }
};

testing::AssertionResult near(Color actual, Color expected) {
    const float e = 1.5f / 255;
    if (std::abs(actual.r - expected.r) <= e && std::abs(actual.g - expected.g) <= e &&
        std::abs(actual.b - expected.b) <= e && std::abs(actual.a - expected.a) <= e)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got (" << actual.r << ", " << actual.g << ", " << actual.b << ", "
                                       << actual.a << "), expected (" << expected.r << ", " << expected.g << ", "
                                       << expected.b << ", " << expected.a << ")";
}

}  // namespace

TEST(SoftwareRenderer, PutsASpriteWhereTheCameraSays) {
    Scene s;
    s.sprite(solid(10, 10, kRed), {2, 1, 0});
    const Vec3 centre = s.camera->worldToScreenPoint({2, 1, 0});
    ASSERT_FLOAT_EQ(centre.x, 70);
    ASSERT_FLOAT_EQ(centre.y, 60);

    Image img = renderScene(s.w, 100, 100);
    ASSERT_EQ(img.width, 100);
    ASSERT_EQ(img.height, 100);
    // Screen x 65..74 and y 55..64 (origin bottom left) are picture rows 35..44.
    EXPECT_TRUE(near(img.pixel(65, 35), kRed));
    EXPECT_TRUE(near(img.pixel(74, 44), kRed));
    EXPECT_TRUE(near(img.pixel(70, 40), kRed));
    EXPECT_TRUE(near(img.pixel(64, 40), kBackground));
    EXPECT_TRUE(near(img.pixel(75, 40), kBackground));
    EXPECT_TRUE(near(img.pixel(70, 34), kBackground));
    EXPECT_TRUE(near(img.pixel(70, 45), kBackground));

    // The camera moves, the sprite lands in the middle; a bigger picture shows the same view.
    s.camera->transform().localPosition = {2, 1, -10};
    img = renderScene(s.w, 200, 200);
    EXPECT_TRUE(near(img.pixel(90, 90), kRed));
    EXPECT_TRUE(near(img.pixel(109, 109), kRed));
    EXPECT_TRUE(near(img.pixel(89, 100), kBackground));
    EXPECT_TRUE(near(img.pixel(110, 100), kBackground));
}

TEST(SoftwareRenderer, OrientationRotationFlipAndTint) {
    Scene s;
    // A 2 x 2 picture: top row red, green; bottom row blue, white. Two units across.
    auto quad = std::make_shared<Sprite>();
    auto pic = std::make_shared<Image>(2, 2);
    pic->setPixel(0, 0, kRed);
    pic->setPixel(1, 0, kGreen);
    pic->setPixel(0, 1, kBackground);
    pic->setPixel(1, 1, kWhite);
    quad->image = pic;
    quad->rect = {0, 0, 2, 2};
    quad->pixelsPerUnit = 1;
    SpriteRenderer* r = s.sprite(quad, {0, 0, 0});
    s.sprite(solid(2, 2, kBackground), {10, 10, 0});  // off screen

    // Magnified as the window does it (bilinear): each quarter's outer pixels are its texel alone.
    Image img = renderScene(s.w, 100, 100);
    EXPECT_TRUE(near(img.pixel(42, 42), kRed));    // top left
    EXPECT_TRUE(near(img.pixel(57, 42), kGreen));  // top right
    EXPECT_TRUE(near(img.pixel(42, 57), kBackground));
    EXPECT_TRUE(near(img.pixel(57, 57), kWhite));

    r->flipX = true;
    img = renderScene(s.w, 100, 100);
    EXPECT_TRUE(near(img.pixel(42, 42), kGreen));
    r->flipX = false;

    // A quarter turn to the left: the top left corner goes to the bottom left.
    r->transform().localRotation = Quat::euler(0, 0, 90);
    img = renderScene(s.w, 100, 100);
    EXPECT_TRUE(near(img.pixel(45, 55), kRed));
    EXPECT_TRUE(near(img.pixel(45, 45), kGreen));

    // Half-transparent red over the blue background, scaled to cover two units by one.
    r->transform().localRotation = {};
    r->sprite = solid(10, 10, kWhite);
    r->color = {1, 0, 0, 0.5f};
    r->transform().localScale = {2, 1, 1};
    img = renderScene(s.w, 100, 100);
    EXPECT_TRUE(near(img.pixel(41, 50), {0.5f, 0, 0.5f, 1}));
    EXPECT_TRUE(near(img.pixel(58, 50), {0.5f, 0, 0.5f, 1}));
    EXPECT_TRUE(near(img.pixel(50, 44), kBackground));

    // Switched off, or on a layer the camera leaves out: not drawn.
    r->gameObject().layer = 5;
    s.camera->cullingMask = ~(1 << 5);
    EXPECT_TRUE(near(renderScene(s.w, 100, 100).pixel(50, 50), kBackground));
    s.camera->cullingMask = -1;
    r->setEnabled(false);
    EXPECT_TRUE(near(renderScene(s.w, 100, 100).pixel(50, 50), kBackground));
}

TEST(SoftwareRenderer, SortingOrderFirstThenFartherDepthFirst) {
    Scene s;
    // Created in an order that differs from the drawing order.
    s.sprite(solid(20, 20, kGreen), {0, 0, 0});
    s.sprite(solid(30, 30, kBackground), {0, 0, 5});      // farther: under the green
    s.sprite(solid(10, 10, kRed), {0, 0, 8}, kWhite, 1);  // farthest but a higher order: on top
    s.camera->backgroundColor = Color::black();
    const Image img = renderScene(s.w, 100, 100);
    EXPECT_TRUE(near(img.pixel(50, 50), kRed));
    EXPECT_TRUE(near(img.pixel(57, 50), kGreen));
    EXPECT_TRUE(near(img.pixel(63, 50), kBackground));
    EXPECT_TRUE(near(img.pixel(67, 50), Color::black()));
}

TEST(SoftwareRenderer, CanvasImagesDrawOverTheSceneAndTextIsLeftOut) {
    Scene s;
    s.sprite(solid(100, 100, kWhite), {0, 0, 0});  // fills the view
    Object* root = s.w.createObject("Canvas");
    auto* canvas = root->addComponent<Canvas>();
    canvas->referenceResolution = {100, 100};
    auto element = [&](Object* parent, Vec2 pos, Vec2 size) {
        Object* o = s.w.createObject("E");
        o->transform().setParent(&parent->transform(), false);
        auto* rt = o->addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return o;
    };
    Object* box = element(root, {10, 5}, {20, 10});
    box->addComponent<UIImage>()->color = kGreen;
    // A sprite image stretched to its rectangle, drawn after (over) its parent.
    Object* pic = element(box, {0, 0}, {10, 10});
    pic->addComponent<UIImage>()->sprite = solid(1, 1, kRed);
    Object* label = element(root, {0, 0}, {100, 100});
    label->addComponent<UIText>()->text = "Score";
    // A second canvas created later but ordered below the first.
    Object* under = s.w.createObject("Under");
    auto* underCanvas = under->addComponent<Canvas>();
    underCanvas->referenceResolution = {100, 100};
    underCanvas->sortingOrder = -1;
    element(under, {0, 0}, {50, 50})->addComponent<UIImage>()->color = kBackground;

    Image img = renderScene(s.w, 100, 100);
    // Screen rows 5..14 are picture rows 85..94.
    EXPECT_TRUE(near(img.pixel(15, 90), kRed));
    EXPECT_TRUE(near(img.pixel(25, 90), kGreen));
    EXPECT_TRUE(near(img.pixel(29, 85), kGreen));
    EXPECT_TRUE(near(img.pixel(30, 90), kBackground)) << "outside the box: the lower canvas";
    EXPECT_TRUE(near(img.pixel(20, 84), kBackground));
    EXPECT_TRUE(near(img.pixel(70, 20), kWhite)) << "the text draws nothing";

    // The layout follows the world's screen and stretches to the picture.
    img = renderScene(s.w, 200, 200);
    EXPECT_TRUE(near(img.pixel(50, 180), kGreen));
    EXPECT_TRUE(near(img.pixel(61, 180), kBackground));

    // Without a camera: black, and the canvases still draw.
    s.camera->setEnabled(false);
    img = renderScene(s.w, 100, 100);
    EXPECT_TRUE(near(img.pixel(70, 20), Color::black()));
    EXPECT_TRUE(near(img.pixel(25, 90), kGreen));
    box->setActive(false);
    EXPECT_TRUE(near(renderScene(s.w, 100, 100).pixel(15, 90), kBackground));
}
