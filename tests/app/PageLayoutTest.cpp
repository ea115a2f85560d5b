// The buttons of the menu and of the game-over page stand apart from each other, and an
// on-screen notice stands clear of them, at every window shape.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/render/UI.h"
#include "engine/services/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyboardNavigation.h"
#include "game/ui/CPanel.h"
#include "game/ui/ManagerUI.h"
#include "tests/app/IntroSeen.h"

namespace {

// Starts a headless session for each window shape, shows the menu and then the game-over page in
// it, raises a notice on each, and compares the screen rectangles once nothing is moving. Each
// shape gets an emptied data folder, a backend and a game of its own, so no layout carries over to
// the next.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
    // Half a pixel of shared edge is tolerated on either axis, to absorb rounding. If a ends at x
    // = 100, a b starting at 99.6 passes (99.6 < 99.5 is false), while one starting at 99 counts
    // as overlapping when the y ranges meet too.
    return a.x < b.xMax() - 0.5f && b.x < a.xMax() - 0.5f && a.y < b.yMax() - 0.5f && b.y < a.yMax() - 0.5f;
}

std::string show(const engine::Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}

TEST(PageLayout, ButtonsAndTheNoticeStandApartOnTheMenuAndTheGameOverPageAtEveryShape) {
    const auto dir = std::filesystem::temp_directory_path() / ("runestack-layout-" + std::to_string(getpid()));
    struct Shape {
        int w, h;
    };
    for (const Shape s : {Shape{540, 960}, Shape{1080, 1920}, Shape{1280, 720}, Shape{2560, 1080}, Shape{540, 1260},
                          Shape{1260, 540}, Shape{900, 700}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        std::filesystem::remove_all(dir);
        // Has to follow the removal above, which would delete the stored flag along with the
        // folder.
        testutil::presetIntroSeen(dir);
        headless::HeadlessBackend backend;
        backend.setScreen(s.w, s.h);
        auto game = std::make_unique<app::GameApp>();
        app::Options o;
        o.headless = true;
        o.seed = 3;
        o.dataDir = dir.string();
        o.screenWidth = s.w;
        o.screenHeight = s.h;
        std::string error;
        ASSERT_TRUE(game->start(o, &error)) << error;
        engine::World& w = game->world();
        auto frames = [&](int n) {
            backend.run(w, n);
            // Waits for page animations to finish, 600 further frames at most, so that rectangles
            // are measured at rest and not in mid-slide.
            for (int i = 0; i < 600 && game::CPanel::uiAnimation > 0; ++i) backend.run(w, 1);
        };
        frames(10);
        auto* nav = w.find("Canvas")->getComponent<engine::KeyboardNavigation>();
        ASSERT_NE(nav, nullptr);
        const engine::Object* noticeHost = w.find("Canvas/SafeArea/Notice");
        ASSERT_NE(noticeHost, nullptr);
        const engine::Transform* boxTransform = noticeHost->transform().find("Box");  // off until a notice
        ASSERT_NE(boxTransform, nullptr);
        const engine::Object* noticeBox = &boxTransform->object();
        for (const char* page : {"Menu", "GameOver"}) {
            SCOPED_TRACE(page);
            // The page is opened directly, so no game has to be played to its end to measure the
            // game-over page.
            game::ManagerUI::main->ShowPage(page);
            frames(2);
            ASSERT_EQ(game::ManagerUI::main->currentPage, page);
            engine::Application::notify("Copied to clipboard");
            frames(2);
            ASSERT_TRUE(noticeBox->activeInHierarchy());
            const engine::Rect notice = noticeBox->getComponent<engine::RectTransform>()->screenRect();
            const std::vector<engine::Button*> buttons = nav->buttons();
            // Guards the loops below: with an empty list they would check nothing and the test
            // would still pass.
            EXPECT_GE(buttons.size(), 3u);
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                const engine::Rect a = buttons[i]->gameObject().getComponent<engine::RectTransform>()->screenRect();
                const std::string an = buttons[i]->gameObject().path();
                EXPECT_FALSE(overlap(a, notice)) << "the notice " << show(notice) << " covers " << an << " " << show(a);
                // Starting at i + 1 compares each pair once and no button with itself: three
                // buttons give the pairs 0-1, 0-2 and 1-2.
                for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                    const engine::Rect b = buttons[j]->gameObject().getComponent<engine::RectTransform>()->screenRect();
                    EXPECT_FALSE(overlap(a, b))
                        << an << " " << show(a) << " overlaps " << buttons[j]->gameObject().path() << " " << show(b);
                }
            }
        }
        game.reset();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
