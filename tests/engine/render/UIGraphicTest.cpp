/*
 * Runs a grid layout over three cells for one headless frame and checks where they land, once with
 * the group loose in the scene and once under a canvas. The fixture's constructor does all the
 * work and ends with that single frame, so the test only reads the results.
 */
#include <gtest/gtest.h>

#include "engine/render/UIGraphic.h"
#include "engine/scene/World.h"
#include "platform/headless/HeadlessBackend.h"

using namespace engine;

namespace {

// A 2-column grid of three cells on a 300 x 200 group with its pivot at the centre; `onCanvas`
// puts the group under a canvas.
struct Grid {
    World w;
    headless::HeadlessBackend b;
    Object* group = nullptr;
    Object* cells[3] = {};
    explicit Grid(bool onCanvas) {
        w.makeCurrent();
        b.setScreen(300, 200);
        Object* parent = nullptr;
        if (onCanvas) {
            parent = w.createObject("Canvas");
            parent->addComponent<Canvas>()->referenceResolution = {300, 200};
        }
        group = w.createObject("Group");
        if (parent) group->transform().setParent(&parent->transform(), false);
        group->addComponent<RectTransform>()->sizeDelta = {300, 200};
        auto* g = group->addComponent<GridLayoutGroup>();
        g->cellSize = {100, 50};
        g->spacing = {20, 10};
        g->constraintCount = 2;
        for (Object*& c : cells) {
            c = w.createObject("Cell");
            c->transform().setParent(&group->transform(), false);
            c->addComponent<RectTransform>();
            // Zero x and y show whether the layout moved the transform; the depth of 0.5 shows
            // whether z was left alone.
            c->transform().localPosition = {0, 0, 0.5f};
        }
        b.run(w, 1);
    }
};

TEST(GridLayoutGroup, PlacesCellsFromTheTopLeftAndInTheSceneMovesTheirTransforms) {
    for (const bool onCanvas : {false, true}) {
        Grid g(onCanvas);
        // One column step is 100 + 20 = 120 and one row step is 50 + 10 = 60, downwards as
        // negative y. With two columns the third cell wraps to the second row.
        const Vec2 anchored[3] = {{0, 0}, {120, 0}, {0, -60}};
        for (int i = 0; i < 3; ++i) {
            const auto* rt = g.cells[i]->getComponent<RectTransform>();
            EXPECT_EQ(rt->sizeDelta, (Vec2{100, 50})) << i;
            EXPECT_EQ(rt->pivot, (Vec2{0, 1})) << i;
            EXPECT_EQ(rt->anchoredPosition, anchored[i]) << i;
        }
        const Vec3 third = g.cells[2]->transform().localPosition;
        if (onCanvas) {
            EXPECT_EQ(third, (Vec3{0, 0, 0.5f})) << "the canvas places it by its anchors";
        } else {
            // The group's top left is (-150, 100) reference pixels from its pivot; 0.01 units each.
            EXPECT_FLOAT_EQ(third.x, -1.5f);
            // 100 - 60 = 40 pixels above the pivot, so 0.4 units.
            EXPECT_FLOAT_EQ(third.y, 0.4f);
            EXPECT_EQ(third.z, 0.5f) << "depth stays";
            EXPECT_FLOAT_EQ(g.cells[1]->transform().localPosition.x, -0.3f);
        }
    }
}

}  // namespace
