// The event-to-input mapping with hand-made events: no display needed.
#include <gtest/gtest.h>

#include "platform/sdl/LruCache.h"
#include "platform/sdl/SdlInput.h"

using namespace engine;

namespace {

// Builds a touch event as SDL would send it. x and y are fractions of the window from 0 to 1, with
// y counted from the top, so a test's Geometry decides which pixel they mean. The device id is
// fixed, so fingers differ by fingerId alone.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

}  // namespace

TEST(SdlInput, MapsTheKeysTheGameNames) {
    // Two SDL keys may give one KeyCode: Android's back button reads as Escape, just like the
    // Escape key. Keys the game has no name for, such as F13 and Caps Lock, must give None and not
    // some neighbouring key.
    const std::pair<SDL_Keycode, KeyCode> cases[] = {
        {SDLK_a, KeyCode::A},
        {SDLK_z, KeyCode::Z},
        {SDLK_0, KeyCode::Alpha0},
        {SDLK_9, KeyCode::Alpha9},
        {SDLK_F1, KeyCode::F1},
        {SDLK_F12, KeyCode::F12},
        {SDLK_SPACE, KeyCode::Space},
        {SDLK_RETURN, KeyCode::Return},
        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_AC_BACK, KeyCode::Escape},
        {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_DOWN, KeyCode::DownArrow},
        {SDLK_RSHIFT, KeyCode::RightShift},
        {SDLK_LCTRL, KeyCode::LeftControl},
        {SDLK_RALT, KeyCode::RightAlt},
        {SDLK_TAB, KeyCode::Tab},
        {SDLK_BACKSPACE, KeyCode::Backspace},
        {SDLK_F13, KeyCode::None},
        {SDLK_CAPSLOCK, KeyCode::None},
    };
    for (const auto& [sdlKey, expected] : cases) EXPECT_EQ(sdl::mapKey(sdlKey), expected) << SDL_GetKeyName(sdlKey);
    // Every key the game names has an SDL key that comes back as it (scripted input presses them).
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
        EXPECT_EQ(sdl::mapKey(sdl::sdlKeyFor(static_cast<KeyCode>(k))), static_cast<KeyCode>(k)) << keyName(KeyCode(k));
    // None is checked apart because the loop above starts at 1.
    EXPECT_EQ(sdl::sdlKeyFor(KeyCode::None), SDLK_UNKNOWN);
}

TEST(SdlInput, MouseCoordinatesScaleToDrawablePixelsFromTheBottom) {
    // A high-DPI window: 270 x 480 points, 540 x 960 pixels.
    const sdl::Geometry g{270, 480, 540, 960};
    // The scale is 540 / 270 = 2, so x 100 becomes 200. The y axis is turned over after scaling:
    // the top row 0 gives 960 - 1 - 0 = 959, and the last point 479 gives 959 - 958 = 1. It is not
    // 0 because one point covers two pixel rows.
    sdl::InputTranslator t;
    InputState in;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 0;
    t.beginFrame(in, 1 / 60.0);
    EXPECT_TRUE(t.handle(e, in, g));
    EXPECT_EQ(in.mousePosition, (Vec2{200, 959}));
    e.motion.y = 479;
    t.handle(e, in, g);
    EXPECT_EQ(in.mousePosition, (Vec2{200, 1}));
}

// Two steps of y -1 add up to -2. The flipped event then carries only x, and its 1 is negated to
// -1, so the frame's total is (-1, -2). beginFrame sets the total back to zero, so it has to run
// before a frame's events are handled.
TEST(SdlInput, WheelStepsAddUpWithinAFrameAndFlippedWheelsReadTheSameWay) {
    const sdl::Geometry g{540, 960, 540, 960};
    sdl::InputTranslator t;
    InputState in;
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -1;
    t.beginFrame(in, 1 / 60.0);
    EXPECT_TRUE(t.handle(e, in, g));
    t.handle(e, in, g);
    e.wheel.y = 0;
    e.wheel.x = 1;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    t.handle(e, in, g);
    EXPECT_EQ(in.mouseScrollDelta, (Vec2{-1, -2}));
    t.beginFrame(in, 1 / 60.0);
    EXPECT_EQ(in.mouseScrollDelta, (Vec2{0, 0})) << "one frame's steps only";
}

// Down and up arrive between two beginFrame calls. The release is held back so that the game sees
// a frame with Began, and it also drives mouse button 0.
TEST(SdlInput, ATapWithinOneFrameStillBeginsBeforeItEnds) {
    const sdl::Geometry g{100, 200, 100, 200};
    sdl::InputTranslator t;
    InputState in;
    t.beginFrame(in, 1 / 60.0);
    t.handle(finger(SDL_FINGERDOWN, 55, 0.5f, 0.5f), in, g);
    t.handle(finger(SDL_FINGERUP, 55, 0.75f, 0.5f), in, g);
    ASSERT_EQ(in.touches.size(), 1u);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Began);
    EXPECT_TRUE(in.mouseDown[0]);

    // Now the held release comes out: x is 0.75 * 100 = 75, which is 25 from the 50 where the
    // touch began, and y is half of 200.
    t.beginFrame(in, 1 / 60.0);
    ASSERT_EQ(in.touches.size(), 1u);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(in.touches[0].position, (Vec2{75, 100}));
    EXPECT_EQ(in.touches[0].deltaPosition, (Vec2{25, 0}));
    EXPECT_TRUE(in.mouseUp[0]);
    EXPECT_FALSE(in.mouseHeld[0]);

    // An ended touch is listed for one frame only.
    t.beginFrame(in, 1 / 60.0);
    EXPECT_TRUE(in.touches.empty());
}

// SDL's finger ids (9000 and up here) are mapped to the lowest number no listed touch uses: 9000
// gets 0, 9001 gets 1.
TEST(SdlInput, FingerIdsAreSmallAndFreedOnlyWhenTheTouchIsGone) {
    const sdl::Geometry g{100, 100, 100, 100};
    sdl::InputTranslator t;
    InputState in;
    t.beginFrame(in, 1 / 60.0);
    t.handle(finger(SDL_FINGERDOWN, 9000, 0.1f, 0.1f), in, g);
    t.handle(finger(SDL_FINGERDOWN, 9001, 0.2f, 0.2f), in, g);
    t.beginFrame(in, 1 / 60.0);
    t.handle(finger(SDL_FINGERUP, 9000, 0.1f, 0.1f), in, g);
    // Ended this frame: its id is still listed, so a new finger takes the next free one.
    t.handle(finger(SDL_FINGERDOWN, 9002, 0.3f, 0.3f), in, g);
    ASSERT_EQ(in.touches.size(), 3u);
    EXPECT_EQ(in.touches[0].fingerId, 0);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(in.touches[1].fingerId, 1);
    EXPECT_EQ(in.touches[2].fingerId, 2);
    t.beginFrame(in, 1 / 60.0);
    // The beginFrame above dropped the ended touch, so 0 is free again and 9003 takes it. New
    // touches go to the end of the list, so its order is that of arrival and not of the ids.
    t.handle(finger(SDL_FINGERDOWN, 9003, 0.4f, 0.4f), in, g);
    ASSERT_EQ(in.touches.size(), 3u);
    EXPECT_EQ(in.touches[2].fingerId, 0);
    // Motion and release of a finger the window never saw go down are ignored.
    t.handle(finger(SDL_FINGERMOTION, 4242, 0.9f, 0.9f), in, g);
    t.handle(finger(SDL_FINGERUP, 4242, 0.9f, 0.9f), in, g);
    EXPECT_EQ(in.touches.size(), 3u);
}

TEST(SdlInput, LosingFocusReleasesWhatIsHeld) {
    const sdl::Geometry g{100, 100, 100, 100};
    sdl::InputTranslator t;
    InputState in;
    t.beginFrame(in, 1 / 60.0);
    in.pressKey(KeyCode::LeftArrow);
    in.pressMouse(0);
    t.handle(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), in, g);
    // A new frame first, so that key, button and finger count as held from before and not as
    // pressed in this frame.
    t.beginFrame(in, 1 / 60.0);
    t.releaseAll(in);
    EXPECT_TRUE(in.keyUp[InputState::idx(KeyCode::LeftArrow)]);
    EXPECT_FALSE(in.keyHeld[InputState::idx(KeyCode::LeftArrow)]);
    EXPECT_TRUE(in.mouseUp[0]);
    ASSERT_EQ(in.touches.size(), 1u);
    // Canceled, not Ended: the game can tell a touch that was cut off from a finished tap.
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Canceled);
    t.beginFrame(in, 1 / 60.0);
    EXPECT_TRUE(in.touches.empty());
}

// With room for two, finding 1 makes 2 the oldest entry, so adding 3 drops 2. A lookup thus
// changes what goes next, and a missing key gives null.
TEST(LruCache, EvictsTheLeastRecentlyUsed) {
    sdl::LruCache<int, std::string> c(2);
    c.put(1, "one");
    c.put(2, "two");
    ASSERT_NE(c.find(1), nullptr);  // 1 is now the most recent
    c.put(3, "three");
    EXPECT_EQ(c.find(2), nullptr);
    ASSERT_NE(c.find(1), nullptr);
    EXPECT_EQ(*c.find(1), "one");
    EXPECT_EQ(*c.find(3), "three");
    c.put(3, "drei");  // replacing keeps the size
    EXPECT_EQ(c.size(), 2u);
    EXPECT_EQ(*c.find(3), "drei");
    c.eraseIf([](int k, const std::string&) { return k == 1; });
    EXPECT_EQ(c.find(1), nullptr);
    EXPECT_EQ(c.size(), 1u);
}
