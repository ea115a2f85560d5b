#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/log.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"
#include "game/audio/ManagerAudio.h"
#include "game/toolbox/Carrusel.h"
#include "platform/headless/HeadlessBackend.h"

using engine::Vec2;
using game::Carrusel;

namespace {

// A canvas at half scale (540 x 960 screen, 1080 x 1920 reference), a window 600 wide, N pages
// and a sound manager with the click, so that clicks show as one-shots of "CLICK2".
class CarruselTest : public ::testing::Test {
protected:
    engine::World w;
    headless::HeadlessBackend backend;
    std::vector<engine::Object*> pages;

    void SetUp() override {
        engine::Log::setQuiet(true);
        backend.setScreen(540, 960);
        w.makeCurrent();
        auto* audio = w.createObject("Audio");
        audio->setActive(false);
        audio->addComponent<engine::AudioSource>();
        audio->addComponent<engine::AudioSource>();
        auto* m = audio->addComponent<game::ManagerAudio>();
        auto click =
            std::make_shared<engine::AudioClip>(engine::AudioClip{"CLICK2", 44100, 1, std::vector<float>(441)});
        m->soundGroups = {{game::tipoSonido::CLICK2, click}};
        audio->setActive(true);
    }
    void TearDown() override { engine::Log::setQuiet(false); }

    // The pages and the carousel, just shown: its first frame (its start) not yet run.
    Carrusel* build(int pageCount, int n = 4) {
        auto* canvas = w.createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        auto* window = w.createObject("Window");
        window->transform().setParent(&canvas->transform(), false);
        window->addComponent<engine::RectTransform>()->sizeDelta = {600, 800};
        for (int i = 0; i < n; ++i) {
            auto* p = w.createObject("Page" + std::to_string(i));
            p->transform().setParent(&canvas->transform(), false);
            p->addComponent<engine::RectTransform>()->sizeDelta = {600, 800};
            p->addComponent<engine::UIImage>();
            pages.push_back(p);
        }
        auto* holder = w.createObject("Intro");
        holder->setActive(false);
        auto* c = holder->addComponent<Carrusel>();
        c->cartoonWindow = window;
        for (auto* p : pages) c->introImages.emplace_back(p->getComponent<engine::RectTransform>());
        c->pageCount = pageCount;
        holder->setActive(true);
        return c;
    }
    Carrusel* make(int pageCount, int n = 4) {
        Carrusel* c = build(pageCount, n);
        frames(1);
        return c;
    }

    void frames(int n) { backend.run(w, n); }
    int clicks() {
        int n = 0;
        for (const auto& e : w.audio().events()) n += e.kind == engine::AudioEventKind::OneShot && e.clip == "CLICK2";
        return n;
    }
    // A press at x, a drag by dx in one frame, and (unless held) a release where it ended.
    void swipe(float dx, bool release = true) {
        backend.mouseDown({270, 480});
        frames(1);
        backend.mouseMove({270 + dx, 480});
        frames(1);
        if (!release) return;
        backend.mouseUp({270 + dx, 480});
        frames(1);
    }
    float scale(int i) const { return pages[static_cast<std::size_t>(i)]->transform().localScale.x; }
    float alpha(int i) const { return pages[static_cast<std::size_t>(i)]->getComponent<engine::UIImage>()->color.a; }
};

// Shown, the pages stand in their row at once, so the frame before the carousel's first one
// does not show them piled up where the scene put them; the fields and the pages' looks wait for
// its start.
TEST_F(CarruselTest, ShownItsPagesStandInTheirRowBeforeItsFirstFrame) {
    Carrusel* c = build(-1);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(pages[static_cast<std::size_t>(i)]->getComponent<engine::RectTransform>()->anchoredPosition.x,
                        630.0f * static_cast<float>(i))
            << i;
    EXPECT_FALSE(c->startWelcomeScreen);
    EXPECT_FLOAT_EQ(c->wide, 0);
    EXPECT_FLOAT_EQ(scale(0), 1);
    EXPECT_FLOAT_EQ(alpha(1), 1);
    frames(1);
    EXPECT_TRUE(c->started());
    EXPECT_FLOAT_EQ(c->wide, 600);
}

TEST_F(CarruselTest, FirstFrameMakesUpASwipeTowardsTheNextPage) {
    struct Case {
        int counter, threshold;
        int endCounter;
        const char* side;
        int inView;
    };
    // -1 shows the first page; the default 1 shows the third; a threshold of 100 ignores it.
    for (const Case& k : {Case{-1, 30, 1, "right", 0}, Case{1, 30, 3, "right", 2}, Case{0, 100, 0, "left", 0},
                          Case{4, 30, 4, "left", 4}}) {
        Carrusel* c = make(k.counter);
        c->gameObject().setActive(false);
        c->swipeThrustHold = k.threshold;
        // start() is the component's first frame; run it again with this case's values.
        c->side.clear();
        c->pageCount = k.counter;
        c->screenPosition = c->lastScreenPosition = c->lerpPage = 0;
        c->start();
        EXPECT_TRUE(c->startWelcomeScreen);
        EXPECT_FLOAT_EQ(c->wide, 600);
        EXPECT_FLOAT_EQ(c->dragAmount, -100);
        EXPECT_EQ(c->pageCount, k.endCounter) << k.counter;
        EXPECT_EQ(c->side, k.side) << k.counter;
        EXPECT_EQ(c->PageInView(), k.inView) << k.counter;
        // The counter at N (4 pages) keeps the row on the last page.
        const int target = k.counter == 4 ? 3 : std::min(k.inView, 3);
        EXPECT_FLOAT_EQ(c->lerpPage, 630.0f * static_cast<float>(target)) << k.counter;
        pages.clear();
    }
}

TEST_F(CarruselTest, AShortDragFollowsTheFingerAndSnapsBackOnRelease) {
    Carrusel* c = make(-1);
    frames(30);
    ASSERT_FLOAT_EQ(c->screenPosition, 0);
    swipe(20, false);
    EXPECT_FLOAT_EQ(c->screenPosition, 20) << "the row follows the finger";
    EXPECT_FLOAT_EQ(pages[1]->getComponent<engine::RectTransform>()->anchoredPosition.x, 650);
    backend.mouseUp({290, 480});
    frames(1);
    EXPECT_FLOAT_EQ(c->screenPosition, 0) << "back on release";
    EXPECT_EQ(c->PageInView(), 0);
    EXPECT_EQ(clicks(), 0);
}

TEST_F(CarruselTest, ADragOf40CommitsOnceWithOneClickAndGlidesThereInAThirdOfASecond) {
    Carrusel* c = make(-1);
    frames(30);
    swipe(-40, false);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(c->PageInView(), 1);
    EXPECT_FLOAT_EQ(c->screenPosition, -40) << "the glide starts where the finger left the row";

    // Still held, dragged on: the row no longer follows and no second swipe commits.
    for (int i = 1; i <= 30; ++i) {
        backend.mouseMove({230.0f - 10 * i, 480});
        frames(1);
        // The weight grows with the glide's time, so most of the way is done early and the
        // rest exactly at 1/3 s (20 frames).
        if (i == 10) {
            EXPECT_GT(std::fabs(c->screenPosition + 630), 5) << "still on its way after 1/6 s";
        }
        if (i == 20) {
            EXPECT_FLOAT_EQ(c->screenPosition, -630) << "there at 1/3 s";
        }
    }
    EXPECT_FLOAT_EQ(c->screenPosition, -630);
    backend.mouseUp({0, 480});
    frames(1);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(c->PageInView(), 1);

    // The next press re-arms it.
    swipe(-40);
    EXPECT_EQ(clicks(), 2);
    EXPECT_EQ(c->PageInView(), 2);
}

TEST_F(CarruselTest, AlternatingSwipesFromPageOneLandOnTwoOneTwoOne) {
    Carrusel* c = make(0);
    frames(120);
    ASSERT_EQ(c->PageInView(), 1);
    int expectedClicks = 0;
    for (int target : {2, 1, 2, 1}) {
        swipe(target == 2 ? -40 : 40);
        frames(120);
        EXPECT_EQ(clicks(), ++expectedClicks);
        ASSERT_EQ(c->PageInView(), target);
        EXPECT_FLOAT_EQ(c->screenPosition, -630.0f * static_cast<float>(target));
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(scale(i), i == target ? 1.2f : 0.7f, 1e-3f) << "page " << i;
            EXPECT_FLOAT_EQ(alpha(i), i == target ? 1.0f : 0.6f) << "page " << i;
        }
    }
}

TEST_F(CarruselTest, TheLastPageGlidesBackWithoutASoundAndStillPagesBack) {
    Carrusel* c = make(2);
    frames(60);
    ASSERT_EQ(c->PageInView(), 3);
    ASSERT_EQ(c->pageCount, 4);
    swipe(-40, false);
    EXPECT_EQ(clicks(), 0);
    frames(30);
    EXPECT_FLOAT_EQ(c->screenPosition, -630.0f * 3) << "back to the last page";
    EXPECT_EQ(c->PageInView(), 3);
    backend.mouseUp({230, 480});
    frames(1);

    swipe(40);
    frames(30);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(c->PageInView(), 2);
}

TEST_F(CarruselTest, AStepByKeyPagesAsASwipeDoesWithinTheSameLimits) {
    Carrusel* c = make(-1);
    c->Step(-1);  // on the first page, side "right": the step back is a committed swipe with its click
    EXPECT_EQ(c->PageInView(), 0);
    for (int i = 0; i < 5; ++i) c->Step(+1);
    EXPECT_EQ(c->PageInView(), 3) << "never past the last page";
    EXPECT_EQ(clicks(), 1 + 3) << "the steps past the last page make no sound";
    frames(30);
    EXPECT_FLOAT_EQ(c->screenPosition, -630.0f * 3);
}

}  // namespace
