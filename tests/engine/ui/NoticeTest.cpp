/*
 * Sends notices through Application::notify and checks, frame by frame, what the Notice component
 * shows and how many notices are kept when no component takes them.
 */
#include <gtest/gtest.h>

#include "engine/scene/World.h"
#include "engine/services/Application.h"
#include "engine/ui/Notice.h"
#include "platform/headless/HeadlessBackend.h"

using namespace engine;

namespace {

TEST(Notice, ShowsTheLatestNoticeForItsTimeThenHides) {
    World w;
    // Application::notify names no world, so the one meant has to be made current first.
    w.makeCurrent();
    headless::HeadlessBackend b;
    Object* host = w.createObject("Notice");
    Object* box = w.createObject("Box");
    box->transform().setParent(&host->transform(), false);
    auto* text = box->addComponent<UIText>();
    auto* n = host->addComponent<Notice>();
    n->box = box;
    n->label = text;
    n->seconds = 1;
    b.run(w, 1);
    EXPECT_FALSE(box->activeSelf()) << "nothing to say yet";

    Application::notify("Copied to clipboard");
    b.run(w, 1);
    EXPECT_TRUE(box->activeSelf());
    EXPECT_EQ(text->text, "Copied to clipboard");
    b.run(w, 30);
    Application::notify("First");
    Application::notify("No web browser found");
    b.run(w, 1);
    EXPECT_EQ(n->shown(), "No web browser found") << "the newest replaces the one shown";
    // At 60 frames a second the new notice is 51 frames old here. Counted from the first notice it
    // would be past its 60 frames; 20 more take it to 71 and hide it.
    b.run(w, 50);
    EXPECT_TRUE(box->activeSelf()) << "its time starts again with a new notice";
    b.run(w, 20);
    EXPECT_FALSE(box->activeSelf());
    EXPECT_EQ(n->shown(), "");
}

TEST(Notice, WithNoOneShowingThemOnlyTheLatestFewAreKept) {
    World w;
    w.makeCurrent();
    for (int i = 0; i < 100; ++i) Application::notify("n" + std::to_string(i));
    const auto& kept = w.application().notices;
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(kept.size(), 8u);
    // The newest is at the back, so the ones dropped are the oldest.
    EXPECT_EQ(kept.back(), "n99");
}

}  // namespace
