// A window frame that would draw what the last one drew is neither drawn nor presented again,
// and what reads the picture (captures of the frame and of the window) still gets the current
// one. Runs under xvfb-run like the other window tests; without a display it is skipped.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "platform/sdl/SdlBackend.h"

using namespace engine;

namespace {

class SdlWindowFrameSkip : public ::testing::Test {
protected:
    void SetUp() override {
        world.makeCurrent();
        sdl::WindowOptions o;
        o.softwareRenderer = true;
        o.vsync = false;
        std::string error;
        backend = sdl::SdlBackend::create(o, &error);
        if (!backend) GTEST_SKIP() << "no window: " << error;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

        Object* c = world.createObject("Main Camera");
        c->tag = "MainCamera";
        c->transform().localPosition = {0, 0, -10};
        c->addComponent<Camera>()->backgroundColor = Color{0, 0, 1, 1};
        auto s = std::make_shared<Sprite>();
        s->image = std::make_shared<Image>(16, 16, Color{1, 0, 0, 1});
        s->rect = {0, 0, 16, 16};
        s->pixelsPerUnit = 16;
        sprite = world.createObject("Red");
        sprite->addComponent<SpriteRenderer>()->sprite = s;
        // Until the window's first events (shown, exposed) are through and the layout is final.
        for (int i = 0; i < 10; ++i) world.frame(*backend);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        world.frame(*backend);
    }
    void TearDown() override { backend.reset(); }

    // Red at the screen's centre: the sprite is where it was put at the origin.
    static bool redAtCentre(const Image& img) {
        if (img.empty()) return false;
        const Color p = img.pixel(img.width / 2, img.height / 2);
        return std::lround(p.r * 255) == 255 && std::lround(p.b * 255) == 0;
    }

    World world;
    std::unique_ptr<sdl::SdlBackend> backend;
    Object* sprite = nullptr;
};

TEST_F(SdlWindowFrameSkip, AnUnchangedFrameIsNotDrawnOrPresentedAndAChangeIs) {
    const auto before = backend->frameCounts();
    for (int i = 0; i < 5; ++i) world.frame(*backend);
    auto now = backend->frameCounts();
    EXPECT_EQ(now.drawn, before.drawn);
    EXPECT_EQ(now.presented, before.presented);
    EXPECT_TRUE(redAtCentre(backend->capture()));

    // Moved off the centre: drawn and presented once, then left alone again.
    sprite->transform().localPosition = {3, 0, 0};
    world.frame(*backend);
    now = backend->frameCounts();
    EXPECT_EQ(now.drawn, before.drawn + 1);
    EXPECT_EQ(now.presented, before.presented + 1);
    EXPECT_FALSE(redAtCentre(backend->capture()));
    world.frame(*backend);
    EXPECT_EQ(backend->frameCounts().drawn, now.drawn);

    // A tint is part of what is drawn, as is a sprite turned off.
    sprite->transform().localPosition = {0, 0, 0};
    world.frame(*backend);
    sprite->getComponent<SpriteRenderer>()->color = Color{1, 1, 1, 0.5f};
    world.frame(*backend);
    sprite->setActive(false);
    world.frame(*backend);
    EXPECT_EQ(backend->frameCounts().drawn, now.drawn + 3);
}

TEST_F(SdlWindowFrameSkip, CapturesDuringUnchangedFramesGetTheCurrentPicture) {
    sprite->transform().localPosition = {3, 0, 0};
    world.frame(*backend);
    world.frame(*backend);
    const Image drawn = backend->capture();
    ASSERT_FALSE(drawn.empty());
    EXPECT_FALSE(redAtCentre(drawn));

    Image frame, window;
    backend->requestCapture([&](const Image& img) { frame = img; });
    backend->requestWindowCapture([&](const Image& img) { window = img; });
    const auto before = backend->frameCounts();
    world.frame(*backend);
    EXPECT_EQ(frame.rgba, drawn.rgba);
    ASSERT_EQ(window.width, drawn.width);
    ASSERT_EQ(window.height, drawn.height);
    EXPECT_EQ(window.rgba, drawn.rgba);  // no ads here: the window shows just the frame
    // The window's buffer is only filled by drawing it: that frame was presented.
    EXPECT_EQ(backend->frameCounts().presented, before.presented + 1);
    EXPECT_EQ(backend->frameCounts().drawn, before.drawn);
}

TEST_F(SdlWindowFrameSkip, AWindowUpdatedInPartsShowsTheWholeFrame) {
    // Each move redraws and copies to the window only what changed: after several, the window
    // still shows exactly the frame (no trail of the sprite's earlier places).
    for (float x : {2.0f, -3.0f, 1.5f, 4.0f}) {
        sprite->transform().localPosition = {x, 0.5f, 0};
        world.frame(*backend);
    }
    Image frame, window;
    backend->requestCapture([&](const Image& img) { frame = img; });
    backend->requestWindowCapture([&](const Image& img) { window = img; });
    world.frame(*backend);
    ASSERT_FALSE(frame.empty());
    ASSERT_EQ(window.width, frame.width);
    ASSERT_EQ(window.height, frame.height);
    EXPECT_EQ(window.rgba, frame.rgba);
    EXPECT_FALSE(redAtCentre(frame));
}

TEST_F(SdlWindowFrameSkip, AnExposedWindowIsPresentedAgain) {
    const auto before = backend->frameCounts();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = backend->windowId();
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    world.frame(*backend);
    EXPECT_EQ(backend->frameCounts().presented, before.presented + 1);
    EXPECT_EQ(backend->frameCounts().drawn, before.drawn);
    world.frame(*backend);
    EXPECT_EQ(backend->frameCounts().presented, before.presented + 1);
}

}  // namespace
