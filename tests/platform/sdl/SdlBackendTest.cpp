// The window backend on a real (virtual) display. Run under xvfb-run with SDL_VIDEODRIVER=x11 and
// SDL_AUDIODRIVER=dummy; without a display every test here is skipped.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/log.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UI.h"
#include "engine/services/TestAdNetwork.h"
#include "platform/sdl/InputScript.h"
#include "platform/sdl/SdlAds.h"
#include "platform/sdl/SdlBackend.h"

using namespace engine;

namespace {

constexpr Color kBackground{0, 0, 1, 1};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// A pixel in screen coordinates (origin bottom left), as the game places things.
Rgb at(const Image& img, int x, int y) {
    const Color c = img.pixel(x, img.height - 1 - y);
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}

std::shared_ptr<Sprite> solidSprite(Color c, int size = 16) {
    auto s = std::make_shared<Sprite>();
    s->image = std::make_shared<Image>(size, size, c);
    s->rect = {0, 0, static_cast<float>(size), static_cast<float>(size)};
    s->pixelsPerUnit = static_cast<float>(size);  // one unit across
    return s;
}

// Four quadrants: red top left, green top right, blue bottom left, white bottom right.
std::shared_ptr<Sprite> quadrantSprite() {
    auto img = std::make_shared<Image>(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool right = x >= 16, bottom = y >= 16;
            img->setPixel(x, y,
                          bottom ? (right ? Color::white() : Color{0, 0, 1, 1})
                                 : (right ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1}));
        }
    auto s = std::make_shared<Sprite>();
    s->image = img;
    s->rect = {0, 0, 32, 32};
    s->pixelsPerUnit = 32;
    return s;
}

// Holds one display connection for the whole run: Xvfb resets itself when its last client
// leaves, and a window test starting during that reset would find no display.
class DisplayConnection : public ::testing::Environment {
public:
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;  // the tests will skip
        held_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    void TearDown() override {
        if (!held_) return;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
    }

private:
    bool held_ = false;
};
[[maybe_unused]] auto* const kDisplay = ::testing::AddGlobalTestEnvironment(new DisplayConnection);

class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        world.makeCurrent();
        sdl::WindowOptions o;
        o.softwareRenderer = true;  // the GL renderers differ at edges
        o.vsync = false;
        std::string error;
        backend = sdl::SdlBackend::create(o, &error);
        if (!backend) GTEST_SKIP() << "no window: " << error;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // nothing left from an earlier test's window
    }
    void TearDown() override { backend.reset(); }

    Camera* addCamera() {
        Object* o = world.createObject("Main Camera");
        o->tag = "MainCamera";
        o->transform().localPosition = {0, 0, -10};
        auto* cam = o->addComponent<Camera>();
        cam->backgroundColor = kBackground;
        return cam;
    }
    SpriteRenderer* addSprite(const char* name, std::shared_ptr<const Sprite> s, Vec3 p) {
        Object* o = world.createObject(name);
        o->transform().localPosition = p;
        auto* r = o->addComponent<SpriteRenderer>();
        r->sprite = std::move(s);
        return r;
    }
    Canvas* addCanvas() {
        Object* o = world.createObject("Canvas");
        auto* c = o->addComponent<Canvas>();
        // One reference pixel per screen pixel at the window's size.
        c->referenceResolution = {static_cast<float>(world.screen().width), static_cast<float>(world.screen().height)};
        return c;
    }
    RectTransform* addElement(const char* name, Canvas* canvas, Vec2 anchor, Vec2 position, Vec2 size) {
        Object* o = world.createObject(name);
        o->transform().setParent(&canvas->transform(), false);
        auto* rt = o->addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        return rt;
    }
    // Frames until the world's screen has the window's size, so layouts are final.
    void settle(int frames = 2) {
        for (int i = 0; i < frames; ++i) world.frame(*backend);
    }
    Image frame() {
        world.frame(*backend);
        return backend->capture();
    }
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    World world;
    std::unique_ptr<sdl::SdlBackend> backend;
};

TEST_F(SdlWindow, ReportsTheDrawableSizeAsAPortraitScreen) {
    settle();
    const ScreenState& s = world.screen();
    EXPECT_GT(s.width, 0);
    EXPECT_GE(s.height, s.width);
    EXPECT_EQ(s.orientation, ScreenOrientation::Portrait);
    EXPECT_EQ(s.safeArea, (Rect{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)}));
    const Image img = frame();
    EXPECT_EQ(img.width, s.width);
    EXPECT_EQ(img.height, s.height);
}

TEST_F(SdlWindow, FollowsTheWindowsSize) {
    settle();
    SDL_Window* window = SDL_GetWindowFromID(backend->windowId());
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 480, 300);
    // The server applies the size in its own time, which a loaded machine stretches: frames run
    // until it has, or for as long as no display would take.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (world.screen().width != 480 && std::chrono::steady_clock::now() < until) world.frame(*backend);
    ASSERT_EQ(world.screen().width, 480) << "the display did not resize the window";
    EXPECT_EQ(world.screen().height, 300);
    EXPECT_EQ(world.screen().orientation, ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(world.screen().safeArea, (Rect{0, 0, 480, 300}));
    const Image img = frame();
    EXPECT_EQ(img.width, 480);
    EXPECT_EQ(img.height, 300);
}

TEST_F(SdlWindow, DrawsASpriteThroughTheMainCameraOnItsBackground) {
    addCamera();
    addSprite("Red", solidSprite(Color{1, 0, 0, 1}), {0, 0, 0});
    settle();
    const Image img = frame();
    ASSERT_FALSE(img.empty());
    const int cx = img.width / 2, cy = img.height / 2;
    // Orthographic size 5: the screen is ten units tall, the unit square is height/10 pixels.
    const int half = img.height / 20;
    EXPECT_EQ(at(img, cx, cy), (Rgb{255, 0, 0}));
    EXPECT_EQ(at(img, cx - half + 2, cy + half - 2), (Rgb{255, 0, 0}));
    EXPECT_EQ(at(img, cx + half + 2, cy), (Rgb{0, 0, 255}));
    EXPECT_EQ(at(img, cx, cy - half - 2), (Rgb{0, 0, 255}));
    EXPECT_EQ(at(img, 2, 2), (Rgb{0, 0, 255}));
}

TEST_F(SdlWindow, SortsByOrderThenFartherFirst) {
    struct Case {
        const char* what;
        float greenZ;
        int greenOrder;
        Rgb centre;
    };
    const Case cases[] = {
        {"green farther", 1, 0, {255, 0, 0}},
        {"green nearer", -1, 0, {0, 255, 0}},
        {"green farther but a higher order", 1, 1, {0, 255, 0}},
    };
    addCamera();
    addSprite("Red", solidSprite(Color{1, 0, 0, 1}), {0, 0, 0});
    SpriteRenderer* green = addSprite("Green", solidSprite(Color{0, 1, 0, 1}), {0, 0, 0});
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        green->transform().localPosition = {0, 0, c.greenZ};
        green->sortingOrder = c.greenOrder;
        const Image img = frame();
        EXPECT_EQ(at(img, img.width / 2, img.height / 2), c.centre);
    }
}

TEST_F(SdlWindow, TurnsFlipsAndTintsSprites) {
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    struct Case {
        const char* what;
        float angle;
        bool flipX, flipY;
        float scaleX;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {"as drawn", 0, false, false, 1, red, green, blue, white},
        {"flipped across", 0, true, false, 1, green, red, white, blue},
        {"flipped upside down", 0, false, true, 1, blue, white, red, green},
        {"a quarter turn counter-clockwise", 90, false, false, 1, green, white, red, blue},
        {"mirrored by its scale", 0, false, false, -1, green, red, white, blue},
        {"half a turn", 180, false, false, 1, white, blue, green, red},
    };
    Camera* cam = addCamera();
    cam->backgroundColor = Color::black();
    SpriteRenderer* r = addSprite("Quadrants", quadrantSprite(), {0, 0, 0});
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r->transform().setLocalEulerAngles({0, 0, c.angle});
        r->transform().localScale = {2 * c.scaleX, 2, 1};
        r->flipX = c.flipX;
        r->flipY = c.flipY;
        const Image img = frame();
        // The sprite is two units (a fifth of the height) across; sample each quadrant's middle.
        const int cx = img.width / 2, cy = img.height / 2, q = img.height / 20;
        EXPECT_EQ(at(img, cx - q, cy + q), c.topLeft);
        EXPECT_EQ(at(img, cx + q, cy + q), c.topRight);
        EXPECT_EQ(at(img, cx - q, cy - q), c.bottomLeft);
        EXPECT_EQ(at(img, cx + q, cy - q), c.bottomRight);
    }
    // A tint multiplies the picture and its alpha blends it over what lies below.
    r->transform().setLocalEulerAngles({0, 0, 0});
    r->transform().localScale = {2, 2, 1};
    r->flipX = r->flipY = false;
    r->color = Color{1, 0.5f, 1, 0.5f};
    const Image img = frame();
    const Rgb tinted = at(img, img.width / 2 + img.height / 20, img.height / 2 - img.height / 20);  // white quadrant
    EXPECT_NEAR(tinted.r, 128, 3);
    EXPECT_NEAR(tinted.g, 64, 3);
    EXPECT_NEAR(tinted.b, 128, 3);
}

TEST_F(SdlWindow, DrawsUIImagesInTheirScreenRectsOverTheScene) {
    addCamera();
    addSprite("Red", solidSprite(Color{1, 0, 0, 1}), {0, 0, 0});
    settle();
    Canvas* canvas = addCanvas();
    RectTransform* plain = addElement("Plain", canvas, {0, 0}, {0, 0}, {120, 80});
    plain->pivot = {0, 0};
    plain->anchoredPosition = {30, 40};
    plain->gameObject().addComponent<UIImage>()->color = Color{0, 1, 0, 1};
    // A sprite image over the middle of the scene's red square.
    RectTransform* pictured = addElement("Pictured", canvas, {0.5f, 0.5f}, {0, 0}, {20, 20});
    pictured->gameObject().addComponent<UIImage>()->sprite = solidSprite(Color::white(), 4);
    settle();
    const Image img = frame();
    const Rect r = plain->screenRect();
    ASSERT_EQ(r, (Rect{30, 40, 120, 80}));
    EXPECT_EQ(at(img, 31, 41), (Rgb{0, 255, 0}));
    EXPECT_EQ(at(img, 148, 118), (Rgb{0, 255, 0}));
    EXPECT_EQ(at(img, 29, 60), (Rgb{0, 0, 255}));
    EXPECT_EQ(at(img, 151, 60), (Rgb{0, 0, 255}));
    EXPECT_EQ(at(img, 60, 39), (Rgb{0, 0, 255}));
    EXPECT_EQ(at(img, 60, 121), (Rgb{0, 0, 255}));

    const Rect p = pictured->screenRect();
    const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
    EXPECT_EQ(at(img, px + 10, py + 10), (Rgb{255, 255, 255}));
    EXPECT_EQ(at(img, px - 3, py + 10), (Rgb{255, 0, 0}));  // the scene around it
}

TEST_F(SdlWindow, ShowsWhatTheEnginesSoftwareRendererDraws) {
    addCamera();
    SpriteRenderer* turned = addSprite("Turned", solidSprite(Color{1, 0.5f, 0, 1}), {-1, 2, 0});
    turned->transform().setLocalEulerAngles({0, 0, 30});
    turned->transform().localScale = {2, 1, 1};
    SpriteRenderer* glass = addSprite("Glass", solidSprite(Color{0, 1, 0, 1}), {1, 2, -1});
    glass->color = Color{1, 1, 1, 0.5f};
    SpriteRenderer* behind = addSprite("Behind", solidSprite(Color{1, 0, 1, 1}), {1.3f, 2.3f, 1});
    behind->sortingOrder = -1;
    settle();
    Canvas* canvas = addCanvas();
    canvas->referenceResolution = {1080, 1920};
    RectTransform* bar = addElement("Bar", canvas, {0.5f, 0}, {0, 300}, {800, 120});
    bar->gameObject().addComponent<UIImage>()->color = Color{1, 1, 1, 0.25f};
    RectTransform* icon = addElement("Icon", canvas, {0, 0}, {200, 600}, {300, 150});
    auto* iconImage = icon->gameObject().addComponent<UIImage>();
    iconImage->sprite = solidSprite(Color{0.2f, 0.4f, 0.9f, 1});
    iconImage->preserveAspect = true;
    settle();
    const Image window = frame();
    const Image reference = renderScene(world, window.width, window.height);
    ASSERT_EQ(reference.width, window.width);
    ASSERT_EQ(reference.height, window.height);
    // The two rasterise edges differently; everything else must match.
    int differing = 0;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) {
            const Rgb a = at(window, x, y), b = at(reference, x, y);
            if (std::abs(a.r - b.r) > 6 || std::abs(a.g - b.g) > 6 || std::abs(a.b - b.b) > 6) ++differing;
        }
    EXPECT_LT(differing, window.width * window.height / 200) << differing << " pixels differ";
}

// The bounding box of the pixels that differ from the background, in screen coordinates.
struct Ink {
    int count = 0, x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};
Ink inkIn(const Image& img, Rgb background, Rect area) {
    Ink k;
    for (int y = std::max(0, static_cast<int>(area.y)); y < std::min(img.height, static_cast<int>(area.yMax())); ++y)
        for (int x = std::max(0, static_cast<int>(area.x)); x < std::min(img.width, static_cast<int>(area.xMax())); ++x)
            if (!(at(img, x, y) == background)) {
                ++k.count;
                k.x0 = std::min(k.x0, x);
                k.y0 = std::min(k.y0, y);
                k.x1 = std::max(k.x1, x);
                k.y1 = std::max(k.y1, y);
            }
    return k;
}

TEST_F(SdlWindow, DrawsTextInsideItsRectAlignedByItsAnchor) {
    Camera* cam = addCamera();
    cam->backgroundColor = Color::black();
    settle();
    Canvas* canvas = addCanvas();
    RectTransform* box = addElement("Label", canvas, {0.5f, 0.5f}, {0, 0}, {400, 200});
    auto* text = box->gameObject().addComponent<UIText>();
    text->text = "Runestack";
    text->fontSize = 40;
    settle();
    const Rect r = box->screenRect();
    const Rect screen{0, 0, static_cast<float>(world.screen().width), static_cast<float>(world.screen().height)};
    struct Case {
        TextAnchor anchor;
        int column, row;  // 0 left/bottom, 1 middle, 2 right/top
    };
    const Case cases[] = {
        {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::UpperLeft, 0, 2}, {TextAnchor::LowerRight, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        text->alignment = c.anchor;
        const Image img = frame();
        const Ink inside = inkIn(img, {0, 0, 0}, r);
        const Ink all = inkIn(img, {0, 0, 0}, screen);
        ASSERT_GT(inside.count, 200);
        EXPECT_EQ(all.count, inside.count) << "text outside its rect";
        // Glyphs of a 40 px font: taller than 20 px, narrower than the rect.
        EXPECT_GT(inside.y1 - inside.y0, 20);
        EXPECT_LT(inside.x1 - inside.x0, r.width - 100);
        const float midX = (inside.x0 + inside.x1) / 2.0f, midY = (inside.y0 + inside.y1) / 2.0f;
        const float thirdX = r.width / 3, thirdY = r.height / 3;
        EXPECT_EQ(static_cast<int>((midX - r.x) / thirdX), c.column);
        EXPECT_EQ(static_cast<int>((midY - r.y) / thirdY), c.row);
    }
    // Colour and alpha reach the glyphs: the brightest pixel is the text's colour at half strength.
    text->alignment = TextAnchor::MiddleCenter;
    text->color = Color{1, 0, 0, 0.5f};
    const Image img = frame();
    int maxR = 0, maxG = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
            maxR = std::max(maxR, at(img, x, y).r);
            maxG = std::max(maxG, at(img, x, y).g);
        }
    EXPECT_NEAR(maxR, 128, 4);
    EXPECT_EQ(maxG, 0);
}

TEST_F(SdlWindow, TextFollowsTheCanvasScale) {
    Camera* cam = addCamera();
    cam->backgroundColor = Color::black();
    settle();
    Canvas* canvas = addCanvas();
    RectTransform* box = addElement("Label", canvas, {0.5f, 0.5f}, {0, 0}, {500, 300});
    auto* text = box->gameObject().addComponent<UIText>();
    text->text = "HH";
    text->fontSize = 40;
    settle();
    const Ink one = inkIn(frame(), {0, 0, 0}, box->screenRect());
    // Half the reference resolution: each reference pixel is two screen pixels.
    canvas->referenceResolution = canvas->referenceResolution * 0.5f;
    const Ink two = inkIn(frame(), {0, 0, 0}, box->screenRect());
    ASSERT_GT(one.count, 0);
    const float h1 = static_cast<float>(one.y1 - one.y0 + 1), h2 = static_cast<float>(two.y1 - two.y0 + 1);
    EXPECT_NEAR(h2 / h1, 2.0f, 0.15f);
    // A panel's own scale (a pop-in animation) scales its text about the panel's pivot.
    box->transform().localScale = {0.5f, 0.5f, 1};
    const Ink half = inkIn(frame(), {0, 0, 0}, box->screenRect());
    ASSERT_GT(half.count, 0);
    EXPECT_NEAR((half.y1 - half.y0 + 1) / h2, 0.5f, 0.1f);
}

TEST_F(SdlWindow, DrawsTextMeshesInTheScene) {
    Camera* cam = addCamera();
    cam->backgroundColor = Color::black();
    Object* o = world.createObject("Label");
    o->transform().localPosition = {0, 2, 0};
    auto* m = o->addComponent<TextMesh>();
    m->text = "88";
    m->characterSize = 0.02f;  // 40 font pixels: 0.8 units
    m->fontSize = 40;
    settle();
    const Image img = frame();
    const Rect screen{0, 0, static_cast<float>(img.width), static_cast<float>(img.height)};
    const Ink ink = inkIn(img, {0, 0, 0}, screen);
    ASSERT_GT(ink.count, 50);
    // Centred on its position: two units above the middle of a ten-unit-tall screen.
    const float unit = img.height / 10.0f;
    EXPECT_NEAR((ink.x0 + ink.x1) / 2.0f, img.width / 2.0f, 4);
    EXPECT_NEAR((ink.y0 + ink.y1) / 2.0f, img.height / 2.0f + 2 * unit, unit * 0.3f);
}

// The clock a window gives the game: real time between frames (a slow frame is a longer step,
// up to a quarter second), or with a fixed step exactly that step, however long the frame took.
TEST(SdlWindowClock, FollowsRealTimeOrAdvancesByTheFixedStepHoweverLongAFrameTook) {
    for (const double fixed : {0.0, 1.0 / 60.0}) {
        SCOPED_TRACE(fixed);
        World world;
        world.makeCurrent();
        sdl::WindowOptions o;
        o.softwareRenderer = true;
        o.vsync = false;
        o.fixedStep = fixed;
        o.paced = fixed == 0;
        std::string error;
        auto backend = sdl::SdlBackend::create(o, &error);
        if (!backend) GTEST_SKIP() << "no window: " << error;
        world.frame(*backend);
        world.frame(*backend);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));  // a frame the machine was slow to make
        world.frame(*backend);
        const double slow = world.clock().unscaledDeltaTime;
        world.frame(*backend);
        if (fixed > 0) {
            EXPECT_EQ(slow, static_cast<float>(fixed));
            EXPECT_DOUBLE_EQ(world.clock().unscaledTime, 4 * fixed);
        } else {
            EXPECT_GE(slow, 0.12f);
            EXPECT_LE(slow, 0.25f);
        }
    }
}

TEST_F(SdlWindow, CaptureRequestsRunOnceAtTheEndOfTheNextFrame) {
    addCamera();
    settle();
    int calls = 0, nested = 0;
    Image seen;
    backend->requestCapture([&](const Image& img) {
        ++calls;
        seen = img;
        backend->requestCapture([&](const Image&) { ++nested; });
    });
    EXPECT_EQ(calls, 0);
    world.frame(*backend);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(nested, 0);  // asked for during a frame's end: the next frame's
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(at(seen, 5, 5), (Rgb{0, 0, 255}));
    EXPECT_EQ(seen.rgba, backend->capture().rgba);  // the drawn frame stays readable after presenting
    world.frame(*backend);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(nested, 1);
}

TEST_F(SdlWindow, PushedKeysAndMouseReachTheInputWithEdgesAndBottomLeftCoordinates) {
    settle(3);  // the window's own first events (enter, focus, exposure) are through
    const InputState& in = world.input();
    const int h = world.screen().height;
    auto key = [](Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = k;
        return e;
    };
    auto button = [](Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        return e;
    };
    const auto A = InputState::idx(KeyCode::A), Esc = InputState::idx(KeyCode::Escape);

    push(key(SDL_KEYDOWN, SDLK_a));
    push(key(SDL_KEYDOWN, SDLK_ESCAPE));
    push(button(SDL_MOUSEBUTTONDOWN, 100, 200));
    world.frame(*backend);
    EXPECT_TRUE(in.keyDown[A] && in.keyHeld[A] && !in.keyUp[A]);
    EXPECT_TRUE(in.keyDown[Esc]);
    EXPECT_TRUE(in.mouseDown[0] && in.mouseHeld[0]);
    EXPECT_EQ(in.mousePosition, (Vec2{100, static_cast<float>(h - 1 - 200)}));

    world.frame(*backend);  // nothing new: edges gone, holds stay
    EXPECT_TRUE(!in.keyDown[A] && in.keyHeld[A]);
    EXPECT_TRUE(!in.mouseDown[0] && in.mouseHeld[0]);

    push(key(SDL_KEYUP, SDLK_a));
    push(button(SDL_MOUSEBUTTONUP, 10, h - 1));
    world.frame(*backend);
    EXPECT_TRUE(in.keyUp[A] && !in.keyHeld[A]);
    EXPECT_TRUE(in.mouseUp[0] && !in.mouseHeld[0]);
    EXPECT_EQ(in.mousePosition, (Vec2{10, 0}));

    // SDL's mouse events made from touches are not a second pointer.
    push(button(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_TOUCH_MOUSEID));
    world.frame(*backend);
    EXPECT_FALSE(in.mouseDown[0]);
    EXPECT_EQ(in.mousePosition, (Vec2{10, 0}));
}

TEST_F(SdlWindow, PushedTouchesHavePhasesAndTheFirstIsThePointer) {
    settle(3);
    const InputState& in = world.input();
    const float w = static_cast<float>(world.screen().width), h = static_cast<float>(world.screen().height);
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    };
    push(finger(SDL_FINGERDOWN, 1001, 0.25f, 0.75f));
    world.frame(*backend);
    ASSERT_EQ(in.touches.size(), 1u);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(in.touches[0].fingerId, 0);
    EXPECT_EQ(in.touches[0].position, (Vec2{0.25f * w, 0.25f * h}));
    EXPECT_TRUE(in.mouseDown[0]);
    EXPECT_EQ(in.mousePosition, in.touches[0].position);
    EXPECT_TRUE(in.touchSupported);

    push(finger(SDL_FINGERMOTION, 1001, 0.5f, 0.75f));
    push(finger(SDL_FINGERDOWN, 1002, 0.9f, 0.1f));
    world.frame(*backend);
    ASSERT_EQ(in.touches.size(), 2u);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Moved);
    EXPECT_EQ(in.touches[0].deltaPosition, (Vec2{0.25f * w, 0}));
    EXPECT_EQ(in.touches[1].phase, TouchPhase::Began);
    EXPECT_EQ(in.touches[1].fingerId, 1);
    EXPECT_EQ(in.mousePosition, (Vec2{0.5f * w, 0.25f * h}));  // the second finger does not move the pointer

    world.frame(*backend);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(in.touches[0].deltaPosition, (Vec2{0, 0}));

    push(finger(SDL_FINGERUP, 1001, 0.5f, 0.75f));
    world.frame(*backend);
    ASSERT_EQ(in.touches.size(), 2u);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(in.mouseUp[0]);
    world.frame(*backend);
    ASSERT_EQ(in.touches.size(), 1u);  // removed the frame after it ended
    EXPECT_EQ(in.touches[0].fingerId, 1);
}

TEST_F(SdlWindow, WindowEventsAndShortcutsAreTheWindowsOwn) {
    settle(3);
    EXPECT_FALSE(backend->quitRequested());
    EXPECT_FALSE(backend->takeFocusLost());

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.type = SDL_WINDOWEVENT;
    focus.window.windowID = backend->windowId();
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(focus);
    world.frame(*backend);
    EXPECT_TRUE(backend->takeFocusLost());
    EXPECT_FALSE(backend->takeFocusLost());  // once per loss

    // F11 toggles fullscreen and is not a key press for the game.
    const bool wasFullscreen = backend->fullscreen();
    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    push(f11);
    world.frame(*backend);
    EXPECT_FALSE(world.input().keyDown[InputState::idx(KeyCode::F11)]);
    EXPECT_NE(backend->fullscreen(), wasFullscreen);
    backend->setFullscreen(wasFullscreen);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    world.frame(*backend);
    EXPECT_TRUE(backend->quitRequested());
}

std::shared_ptr<AudioClip> tone(float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = "tone";
    c->samples.assign(static_cast<std::size_t>(seconds * c->sampleRate), 0.25f);
    return c;
}

// Sets an environment variable for a scope (SDL reads its driver choice from the environment).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST_F(SdlWindow, AudioPlaysThroughTheDeviceAndStopsWithTheBackend) {
    AudioSystem& audio = world.audio();
    {
        ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");  // a device that every SDL build has
        backend->attachAudio(audio);
    }
    ASSERT_TRUE(audio.hasDevice());
    // Only the device's callback moves the voice on: no frame runs while we wait.
    const auto id = audio.start(tone(0.05f), 1, false, {}, AudioEventKind::OneShot);
    ASSERT_TRUE(audio.isPlaying(id));
    // The device's thread may be kept waiting on a loaded machine: generous, and done as soon as it ends.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (audio.isPlaying(id) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(audio.isPlaying(id));
    backend->detachAudio();
    EXPECT_FALSE(audio.hasDevice());
}

TEST_F(SdlWindow, NoSoundDeviceLogsOneLineAndStaysSilent) {
    LogCapture log;
    {
        ScopedEnv none("SDL_AUDIODRIVER", "no-such-driver");
        backend->attachAudio(world.audio());
    }
    EXPECT_FALSE(world.audio().hasDevice());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no sound device"), std::string::npos) << log.lines()[0];
    world.frame(*backend);  // the game goes on
}

SDL_Event keyEvent(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = k;
    return e;
}

SDL_Event buttonEvent(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The pixels of exactly one colour in an area (screen coordinates).
int count(const Image& img, Rgb c, Rect area) {
    int n = 0;
    for (int y = std::max(0, static_cast<int>(area.y)); y < std::min(img.height, static_cast<int>(area.yMax())); ++y)
        for (int x = std::max(0, static_cast<int>(area.x)); x < std::min(img.width, static_cast<int>(area.xMax())); ++x)
            n += at(img, x, y) == c;
    return n;
}

// A test network that is ready and fills every ad at the next frame; the window draws it.
class SdlWindowAds : public SdlWindow {
protected:
    void SetUp() override {
        SdlWindow::SetUp();
        if (!backend) return;
        auto now = std::make_shared<double>(0);
        network = std::make_shared<ads::TestAdNetwork>(ads::TestAdNetwork::Timing{0, 0, 0}, [now] { return *now; });
        ads::setSdk(network);
    }
    void TearDown() override {
        ads::setSdk(nullptr);
        SdlWindow::TearDown();
    }
    // The next frame as the window shows it, and as the game's own screenshot reads it.
    std::pair<Image, Image> shown() {
        Image window, game;
        backend->requestWindowCapture([&](const Image& i) { window = i; });
        Screenshot::captureTexture([&](const Image& i) { game = i; });
        world.frame(*backend);
        return {window, game};
    }
    std::shared_ptr<ads::TestAdNetwork> network;
};

constexpr Rgb kStripe{30, 30, 36}, kBadge{255, 212, 0}, kBlue{0, 0, 255};

TEST_F(SdlWindowAds, TheBannerIsDrawnOverTheWindowAndTakesThePressesOnIt) {
    addCamera();
    settle(3);
    auto banner = network->createBanner("unit", ads::AdSize::fullWidth(), ads::AdPosition::Bottom);
    banner->loadAd({});
    world.frame(*backend);
    ASSERT_TRUE(network->bannerVisible());
    const Rect r = network->bannerRect(world.screen());
    ASSERT_GT(r.height, 10);
    const auto [window, game] = shown();
    ASSERT_FALSE(window.empty());
    // A dark stripe with a yellow badge and a light label; the game above it untouched.
    EXPECT_GT(count(window, kStripe, r), r.width * r.height / 3);
    EXPECT_GT(count(window, kBadge, r), 100);
    EXPECT_GT(inkIn(window, kStripe, {r.width * 0.35f, r.y + 2, r.width * 0.6f, r.height - 4}).count, 50) << "no label";
    EXPECT_EQ(at(window, window.width / 2, static_cast<int>(r.yMax()) + 3), kBlue);
    // The game's picture never contains the ad.
    ASSERT_FALSE(game.empty());
    EXPECT_EQ(count(game, kBlue, r), static_cast<int>(r.width) * static_cast<int>(r.height));

    const InputState& in = world.input();
    const int h = world.screen().height;
    push(buttonEvent(SDL_MOUSEBUTTONDOWN, 40, h - 1 - static_cast<int>(r.height / 2)));
    world.frame(*backend);
    EXPECT_FALSE(in.mouseDown[0]) << "a press on the banner reached the game";
    push(buttonEvent(SDL_MOUSEBUTTONUP, 40, h / 2));
    world.frame(*backend);
    EXPECT_FALSE(in.mouseUp[0]) << "the banner's press was released to the game";
    push(buttonEvent(SDL_MOUSEBUTTONDOWN, 40, h / 2));
    world.frame(*backend);
    EXPECT_TRUE(in.mouseDown[0]);
}

// The window keeps the frame's pixels between frames and draws the ads over them: the game moving
// under an ad, a capture of the game's picture while an ad is up, an ad going, each leave the
// window as the frame with exactly the ads of the moment over it.
TEST_F(SdlWindowAds, TheWindowShowsTheFrameWithTheAdsOfTheMomentAsBothChange) {
    addCamera();
    SpriteRenderer* mover = addSprite("mover", solidSprite(Color{1, 0, 0, 1}), {0, 0, 0});
    settle(3);
    auto banner = network->createBanner("unit", ads::AdSize::fullWidth(), ads::AdPosition::Bottom);
    banner->loadAd({});
    world.frame(*backend);
    ASSERT_TRUE(network->bannerVisible());
    const Rect r = network->bannerRect(world.screen());
    auto [before, bare] = shown();
    const int stripe = count(before, kStripe, r);
    ASSERT_GT(stripe, r.width * r.height / 3);

    // The red square moves into the banner's rows and out again, and the game's picture is read
    // on its own (which draws the frame bare in the window) between two window pictures.
    const Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    const Vec3 low = cam->screenToWorldPoint({world.screen().width * 0.5f, r.y + r.height * 0.5f, 10});
    mover->transform().localPosition = {low.x, low.y, 0};
    auto [over, game] = shown();
    EXPECT_EQ(count(over, kStripe, r), stripe) << "the banner is whole over the moved square";
    EXPECT_EQ(count(over, {255, 0, 0}, r), 0) << "the square shows through the banner";
    EXPECT_GT(count(game, {255, 0, 0}, r), 0) << "the game's picture has the square under the banner";
    const Image alone = backend->capture();
    EXPECT_EQ(alone.rgba, game.rgba);
    auto [again, game2] = shown();
    EXPECT_EQ(again.rgba, over.rgba) << "the capture left the window without its banner";

    // The banner goes: the window is the frame, pixel for pixel.
    mover->transform().localPosition = {0, 0, 0};
    banner->destroy();
    world.frame(*backend);
    auto [after, frame] = shown();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.rgba, frame.rgba);
    EXPECT_EQ(after.rgba, bare.rgba);

    // A full-screen ad comes and goes the same way.
    auto interstitial = network->createInterstitial("unit");
    interstitial->loadAd({});
    world.frame(*backend);
    interstitial->show();
    auto [full, under] = shown();
    EXPECT_NE(full.rgba, under.rgba);
    push(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    world.frame(*backend);
    ASSERT_FALSE(network->interstitialShowing());
    auto [closed, frame2] = shown();
    EXPECT_EQ(closed.rgba, frame2.rgba);
    EXPECT_EQ(closed.rgba, bare.rgba);

    // So do debug lines, which are the window's only.
    Debug::setOverlayEnabled(true);
    Debug::drawLine({-3, -1, 0}, {3, 1, 0}, Color{0, 1, 0, 1}, 1e6f);
    auto [lined, game3] = shown();
    const Rect all{0, 0, static_cast<float>(lined.width), static_cast<float>(lined.height)};
    EXPECT_GT(count(lined, {0, 255, 0}, all), 20);
    EXPECT_EQ(game3.rgba, bare.rgba);
    Debug::setOverlayEnabled(false);
    auto [unlined, game4] = shown();
    EXPECT_EQ(unlined.rgba, bare.rgba);
}

TEST_F(SdlWindowAds, AFullScreenAdTakesAllInputUntilItsCloseButtonOrEscape) {
    addCamera();
    settle(3);
    const InputState& in = world.input();
    const auto A = InputState::idx(KeyCode::A), B = InputState::idx(KeyCode::B), Esc = InputState::idx(KeyCode::Escape);
    auto interstitial = network->createInterstitial("unit");
    auto rewarded = network->createRewarded("unit");
    bool rewardedClosed = false;
    rewarded->onAdClosed = [&] { rewardedClosed = true; };
    interstitial->loadAd({});
    rewarded->loadAd({});
    push(keyEvent(SDL_KEYDOWN, SDLK_a));
    world.frame(*backend);
    ASSERT_TRUE(interstitial->isLoaded() && rewarded->isLoaded());
    ASSERT_TRUE(in.keyHeld[A]);

    interstitial->show();
    ASSERT_TRUE(network->interstitialShowing());
    const auto [window, game] = shown();
    // What the game held is let go when the ad comes up.
    EXPECT_TRUE(in.keyUp[A] && !in.keyHeld[A]);
    const int w = window.width, h = window.height;
    const SDL_Rect close = sdl::TestAdLayer::closeButton(w, h);
    EXPECT_NE(at(window, w / 2, h / 2), kBlue) << "no ad over the game";
    EXPECT_NE(at(window, 3, 3), kBlue);
    EXPECT_GT(count(window, kBadge, {0, h * 0.8f, w * 0.5f, h * 0.2f}), 100) << "no TEST AD badge at the top left";
    EXPECT_GT(inkIn(window, at(window, close.x + 2, h - 1 - close.y - 2),
                    {static_cast<float>(close.x), static_cast<float>(h - close.y - close.h),
                     static_cast<float>(close.w), static_cast<float>(close.h)})
                  .count,
              20)
        << "no cross on the close button";
    EXPECT_EQ(at(game, w / 2, h / 2), kBlue);

    // Keys, presses and moves all stay with the ad; a click away from the button closes nothing.
    const Vec2 pointer = in.mousePosition;
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 10;
    move.motion.y = 10;
    push(keyEvent(SDL_KEYDOWN, SDLK_b));
    push(move);
    push(buttonEvent(SDL_MOUSEBUTTONDOWN, w / 2, h / 2));
    world.frame(*backend);
    push(keyEvent(SDL_KEYUP, SDLK_b));
    push(buttonEvent(SDL_MOUSEBUTTONUP, w / 2, h / 2));
    world.frame(*backend);
    EXPECT_FALSE(in.keyDown[B] || in.keyHeld[B] || in.keyUp[B]);
    EXPECT_FALSE(in.mouseDown[0] || in.mouseHeld[0] || in.mouseUp[0]);
    EXPECT_EQ(in.mousePosition, pointer);
    EXPECT_TRUE(network->interstitialShowing());

    // Escape closes it and is not the game's back key, neither going down nor coming up.
    push(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    world.frame(*backend);
    EXPECT_FALSE(network->interstitialShowing());
    EXPECT_FALSE(in.keyDown[Esc]);
    push(keyEvent(SDL_KEYUP, SDLK_ESCAPE));
    world.frame(*backend);
    EXPECT_FALSE(in.keyUp[Esc]);

    // The close button closes a rewarded ad with a click: down and up on it.
    rewarded->show();
    world.frame(*backend);
    ASSERT_TRUE(network->rewardedShowing());
    const int cx = close.x + close.w / 2, cy = close.y + close.h / 2;
    push(buttonEvent(SDL_MOUSEBUTTONDOWN, cx, cy));
    world.frame(*backend);
    EXPECT_TRUE(network->rewardedShowing()) << "closed on the press alone";
    push(buttonEvent(SDL_MOUSEBUTTONUP, cx, cy));
    world.frame(*backend);
    EXPECT_FALSE(network->rewardedShowing());
    world.frame(*backend);  // the network delivers its notifications at the next frame
    EXPECT_TRUE(rewardedClosed);
    EXPECT_FALSE(in.mouseDown[0] || in.mouseUp[0]);
    // The game has its input back.
    push(keyEvent(SDL_KEYDOWN, SDLK_b));
    world.frame(*backend);
    EXPECT_TRUE(in.keyDown[B]);
}

TEST_F(SdlWindow, DrawsUIElementsWithoutACanvasInTheSceneThroughTheCameraAboveSprites) {
    Camera* cam = addCamera();
    cam->backgroundColor = Color::black();
    Object* o = world.createObject("Popup");
    o->transform().localPosition = {1, 1, 0};
    auto* t = o->addComponent<UIText>();
    t->text = "88";
    t->fontSize = 100;  // one scene unit
    t->color = Color{1, 0, 0, 1};
    settle();
    const Rect everywhere{0, 0, static_cast<float>(world.screen().width), static_cast<float>(world.screen().height)};
    const float unit = world.screen().height / 10.0f;
    struct Box {
        float x, y, height;
    };
    auto box = [&] {
        const Ink k = inkIn(frame(), {0, 0, 0}, everywhere);
        return Box{(k.x0 + k.x1) / 2.0f, (k.y0 + k.y1) / 2.0f, static_cast<float>(k.y1 - k.y0 + 1)};
    };
    const Box one = box();
    const Vec3 p = cam->worldToScreenPoint(o->transform().position());
    EXPECT_NEAR(one.x, p.x, 3);
    EXPECT_NEAR(one.y, p.y, unit * 0.2f);
    // Digits are about three quarters of the em tall.
    EXPECT_GT(one.height, unit * 0.6f);
    EXPECT_LT(one.height, unit * 0.85f);

    // Where the camera looks: one unit to the right moves the text one unit to the left.
    cam->transform().localPosition = {1, 0, -10};
    const Box moved = box();
    EXPECT_NEAR(moved.x, one.x - unit, 2);
    EXPECT_NEAR(moved.y, one.y, 1);
    cam->transform().localPosition = {0, 0, -10};

    // The object's scale, through its parent too.
    Object* parent = world.createObject("Parent");
    parent->transform().localScale = {2, 2, 1};
    o->transform().setParent(&parent->transform(), false);
    o->transform().localPosition = {0.5f, 0.5f, 0};  // the same place in the scene
    const Box scaled = box();
    EXPECT_NEAR(scaled.height / one.height, 2.0f, 0.15f);
    EXPECT_NEAR(scaled.x, one.x, 3);
    o->transform().setParent(nullptr, false);
    o->transform().localPosition = {1, 1, 0};

    // Colour and alpha from the component.
    t->color = Color{1, 0, 0, 0.5f};
    const Image faded = frame();
    int maxR = 0, maxG = 0;
    for (int y = 0; y < faded.height; ++y)
        for (int x = 0; x < faded.width; ++x) {
            maxR = std::max(maxR, at(faded, x, y).r);
            maxG = std::max(maxG, at(faded, x, y).g);
        }
    EXPECT_NEAR(maxR, 128, 4);
    EXPECT_EQ(maxG, 0);

    // Above a sprite of a much higher order, nearer the camera, at the same place.
    t->color = Color{1, 0, 0, 1};
    SpriteRenderer* under = addSprite("Under", solidSprite(Color{0, 1, 0, 1}), {1, 1, -5});
    under->sortingOrder = 1000;
    under->transform().localScale = {3, 3, 1};
    const Image covered = frame();
    EXPECT_GT(count(covered, {255, 0, 0}, everywhere), 50) << "the text is hidden by the sprite";

    // An image without a canvas: a plain square of its default size, one unit across.
    t->setEnabled(false);
    under->gameObject().setActive(false);
    Object* square = world.createObject("Square");
    square->transform().localPosition = {-2, -1, 0};
    auto* plain = square->addComponent<UIImage>();
    plain->color = Color{0, 0, 1, 1};
    const Ink img = inkIn(frame(), {0, 0, 0}, everywhere);
    const Vec3 q = cam->worldToScreenPoint({-2, -1, 0});
    EXPECT_NEAR((img.x0 + img.x1) / 2.0f, q.x, 2);
    EXPECT_NEAR((img.y0 + img.y1) / 2.0f, q.y, 2);
    EXPECT_NEAR(img.x1 - img.x0 + 1, unit, 2);
    plain->color = Color{0, 0, 1, 0.5f};
    EXPECT_NEAR(at(frame(), static_cast<int>(q.x), static_cast<int>(q.y)).b, 128, 3);
}

TEST_F(SdlWindow, ScreenshotsOfTheGameReadTheDrawnFrame) {
    const auto dir = std::filesystem::temp_directory_path() / ("runestack-sdl-shot-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    world.setDataDirectory(dir);
    addCamera();
    addSprite("Red", solidSprite(Color{1, 0, 0, 1}), {0, 0, 0});
    settle();
    // Text: what only the window draws, so a second drawing by the engine's renderer would differ.
    Canvas* canvas = addCanvas();
    RectTransform* box = addElement("Label", canvas, {0.5f, 0.25f}, {0, 0}, {300, 100});
    box->gameObject().addComponent<UIText>()->text = "Runestack";
    settle();
    Image texture;
    Screenshot::capture("shot.png");
    Screenshot::captureTexture([&](const Image& i) { texture = i; });
    world.frame(*backend);
    const Image drawn = backend->capture();
    ASSERT_FALSE(drawn.empty());
    EXPECT_GT(inkIn(drawn, kBlue, box->screenRect()).count, 100);
    EXPECT_EQ(texture.rgba, drawn.rgba);
    Screenshot::waitForWrites();  // the file is written on the worker thread
    std::string error;
    const auto file = readPng(dir / "shot.png", &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->width, drawn.width);
    EXPECT_EQ(file->rgba, drawn.rgba);
    std::filesystem::remove_all(dir);
}

TEST_F(SdlWindow, AnInputScriptGoesInThroughSdlsEventQueue) {
    const auto dir = std::filesystem::temp_directory_path() / ("runestack-sdl-script-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    addCamera();
    settle(3);
    const std::string shot = (dir / "frame3.png").string();
    std::istringstream text("1 key down RightArrow\n2 key up RightArrow\n1 click 30 40\n3 screenshot " + shot +
                            "\n3 screenshot " + (dir / "missing" / "x.png").string() + "\n4 quit\n");
    auto parsed = sdl::parseInputScript(text, "script");
    ASSERT_EQ(parsed.error, "");
    sdl::InputScriptPlayer player(std::move(parsed.actions));
    std::vector<std::string> reports;
    auto report = [&](const std::string& line) { reports.push_back(line); };
    const InputState& in = world.input();
    const auto right = InputState::idx(KeyCode::RightArrow);
    const float h = static_cast<float>(world.screen().height);

    player.beginFrame(1, *backend, report);
    world.frame(*backend);
    EXPECT_TRUE(in.keyDown[right]);
    EXPECT_TRUE(in.mouseDown[0]);
    EXPECT_EQ(in.mousePosition, (Vec2{30, h - 1 - 40}));  // top-left pixels in, bottom-left for the game
    player.beginFrame(2, *backend, report);
    world.frame(*backend);
    EXPECT_TRUE(in.keyUp[right]);
    EXPECT_TRUE(in.mouseHeld[0]);
    player.beginFrame(3, *backend, report);
    world.frame(*backend);
    EXPECT_TRUE(in.mouseUp[0]);
    EXPECT_FALSE(player.quitAfter(3));
    EXPECT_TRUE(player.quitAfter(4));

    std::string error;
    const auto file = readPng(shot, &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->width, world.screen().width);
    EXPECT_EQ(file->height, world.screen().height);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("screenshot " + (dir / "missing" / "x.png").string() + " not written: ", 0), 0u)
        << reports[0];
    std::filesystem::remove_all(dir);
}

}  // namespace

TEST(SdlServices, LinksWithoutASchemeAreRefusedAndNeverReachTheOpener) {
    World w;
    w.makeCurrent();
    sdl::installServices(w);
    ASSERT_TRUE(w.application().urlOpener);
    LogCapture log;
    for (const char* bad : {"", "--version", "no scheme here", "1http://x", "ht tp://x", "http://a\nb"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Application::openURL(bad));
    }
    EXPECT_EQ(log.lines().size(), 6u);
}

TEST_F(SdlWindow, TheShareSheetsTextReachesTheClipboard) {
    sdl::installServices(world);
    ASSERT_TRUE(world.application().clipboardWriter);
    ASSERT_TRUE(world.application().clipboardWriter("Playing #Runestack"));
    char* text = SDL_GetClipboardText();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Playing #Runestack");
    SDL_free(text);
}

// The OpenGL probe is a program of its own; these stand-ins answer as a driver would. Its answer
// is its first line, and only a run that ends well with one counts; a probe that hangs is ended.
TEST(SdlWindowGlProbe, TakesTheFirstLineOfAProbeThatEndsWellAndEndsOneThatHangs) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("runestack-gl-probe-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        const char* body;  // the stand-in's shell script after the check of its environment
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {"llvmpipe", "echo 'llvmpipe (LLVM 99.0, 256 bits)'", "llvmpipe (LLVM 99.0, 256 bits)"},
        {"lines", "printf 'softpipe\\nmore\\n'", "softpipe"},
        {"failed", "echo 'llvmpipe'; exit 1", std::nullopt},
        {"silent", "exit 0", std::nullopt},
        {"hangs", "echo 'llvmpipe'; exec sleep 30", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::filesystem::path probe = dir / c.name;
        // Run without RUNESTACK_GL_PROBE=1 the stand-in names another driver.
        std::ofstream(probe) << "#!/bin/sh\n[ \"$RUNESTACK_GL_PROBE\" = 1 ] || { echo 'unasked'; exit 0; }\n"
                             << c.body << "\n";
        std::filesystem::permissions(probe, std::filesystem::perms::owner_all);
        sdl::useOpenGlProbe(probe.string());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(sdl::probeOpenGl(1.0), c.answer) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.name;
    }
    sdl::useOpenGlProbe((dir / "none").string());
    EXPECT_EQ(sdl::probeOpenGl(1.0), std::nullopt) << "a probe that cannot start";
    sdl::useOpenGlProbe("");
    EXPECT_EQ(sdl::probeOpenGl(1.0), std::nullopt) << "no probe";
    std::filesystem::remove_all(dir);
}

// A CPU emulation the probe names is passed over before any OpenGL loads: the window has SDL's
// software renderer and says why.
TEST(SdlWindowGlProbe, AnEmulatedDriverItNamesIsPassedOverForTheSoftwareRenderer) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    const std::filesystem::path probe =
        std::filesystem::temp_directory_path() / ("runestack-gl-probe-" + std::to_string(getpid()) + ".sh");
    std::ofstream(probe) << "#!/bin/sh\necho 'llvmpipe (LLVM 99.0, 256 bits)'\n";
    std::filesystem::permissions(probe, std::filesystem::perms::owner_all);
    sdl::useOpenGlProbe(probe.string());
    sdl::WindowOptions o;
    o.vsync = false;
    std::string error;
    auto backend = sdl::SdlBackend::create(o, &error);
    sdl::useOpenGlProbe("");
    std::filesystem::remove(probe);
    ASSERT_TRUE(backend) << error;
    EXPECT_EQ(backend->rendererName(), "software (the only OpenGL is llvmpipe (LLVM 99.0, 256 bits), a CPU emulation)");
}
