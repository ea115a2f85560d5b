/*
 * Checks the board component, which builds a container of named cells when enabled and removes it
 * when disabled. The fixture configures a board in code and activates it last, then reads the
 * cells back in row order. Other tests switch it off and on to see that the cells are rebuilt
 * exactly once, including when both happen before a frame has run. The last two cover the centring
 * arithmetic on its own and the size limits applied to boards read from a scene.
 */
#include <gtest/gtest.h>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/World.h"
#include "game/core/Tablero.h"

using namespace engine;
using game::Tablero;

namespace {
struct TableroTest : ::testing::Test {
    // Must stay above cell, whose initialiser already creates a template in this world.
    World world;
    Object* cell = world.createTemplate("Cell");
    Tablero* make(int rows, int cols, float sep, bool active = true) {
        Object* o = world.createObject("Tablero");
        // The cells are laid out on activation, so the sizes, spacing and template have to be set
        // while the object is still inactive.
        o->setActive(false);
        auto* t = o->addComponent<Tablero>();
        t->CellTemplate = cell;
        t->numFilas = rows;
        t->numColumnas = cols;
        t->separacion = sep;
        if (active) o->setActive(true);
        return t;
    }
    // Needs an existing container. Cells come back in the order they were built, so index r *
    // columns + c is the cell at row r, column c.
    std::vector<Object*> cells(Tablero* t) {
        std::vector<Object*> out;
        for (Object* c : t->container()->transform().childObjects()) out.push_back(c);
        return out;
    }
};
}  // namespace

TEST_F(TableroTest, LaysOutNamedCellsRowByRowCentredOnTheBoard) {
    Tablero* t = make(8, 8, 1.47f);
    EXPECT_EQ(Tablero::main.get(), t);
    Object* c = t->container();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, "cuadrosTablero");
    EXPECT_EQ(c->transform().parentObject(), &t->gameObject());
    EXPECT_EQ(c->transform().localPosition, (Vec3{0, 0, -30}));
    auto all = cells(t);
    ASSERT_EQ(all.size(), 64u);
    EXPECT_EQ(all.front()->name, "cuadros_0x0");
    EXPECT_EQ(all[7]->name, "cuadros_0x7");
    EXPECT_EQ(all.back()->name, "cuadros_7x7");
    struct Expect {
        int index;
        float x, y;
    };
    // With eight columns, index 7 is the end of row 0 and 56 the start of row 7. The centres run
    // 3.5 x 1.47 = 5.145 either side of zero, and y falls as the row number grows.
    for (auto e : {Expect{0, -5.145f, 5.145f}, Expect{7, 5.145f, 5.145f}, Expect{56, -5.145f, -5.145f},
                   Expect{63, 5.145f, -5.145f}}) {
        const Vec3 p = all[e.index]->transform().position();
        EXPECT_NEAR(p.x, e.x, 1e-4) << e.index;
        EXPECT_NEAR(p.y, e.y, 1e-4) << e.index;
        EXPECT_NEAR(p.z, -30, 1e-4) << e.index;
    }
}

// Sizes set from code are not held to the 1 to 64 limit that a scene file must meet, so zero rows
// yields an empty container.
TEST_F(TableroTest, AnEmptyBoardStillMakesAndMovesItsContainer) {
    Tablero* t = make(0, 5, 1.47f);
    ASSERT_NE(t->container(), nullptr);
    EXPECT_EQ(t->container()->transform().childCount(), 0);
    EXPECT_EQ(t->container()->transform().localPosition, (Vec3{0, 0, -30}));
}

TEST_F(TableroTest, DisableAndEnableRebuildsTheCellsAndASecondEnableBuildsNothing) {
    Tablero* t = make(2, 3, 1.0f);
    Ref<Object> firstCell(cells(t)[0]);
    Ref<Object> firstContainer(t->container());
    t->setEnabled(false);
    // The destroyed cells go when the world steps; only after that do the two references read
    // false.
    world.step();
    EXPECT_FALSE(firstCell);
    EXPECT_FALSE(firstContainer);
    t->setEnabled(true);
    auto again = cells(t);
    ASSERT_EQ(again.size(), 6u);
    EXPECT_EQ(again[5]->name, "cuadros_1x2");
    // The last of three columns at spacing 1 lies at (2 - 1) x 1 = 1.
    EXPECT_NEAR(again[5]->transform().position().x, 1.0f, 1e-5);
    Ref<Object> container(t->container());
    // Switching off the whole object must take the same path as disabling just the component.
    t->gameObject().setActive(false);
    world.step();
    t->gameObject().setActive(true);
    EXPECT_NE(t->container(), nullptr);
    // Enabled while the container still exists: nothing new is built.
    Object* other = world.createObject("o");
    (void)other;
    const int before = t->container()->transform().childCount();
    // Calls the hook directly, as no change of the enabled state would reach it while the board is
    // already on.
    t->onEnable();
    EXPECT_EQ(t->container()->transform().childCount(), before);
}

// No frame runs between the two calls, so the old container may still be awaiting removal when the
// new one is wanted. Exactly 4 cells must remain: not none, and not a doubled 8.
TEST_F(TableroTest, DisablingAndEnablingInOneFrameStillLeavesABoard) {
    Tablero* t = make(2, 2, 1.0f);
    t->setEnabled(false);
    t->setEnabled(true);
    world.step();
    ASSERT_NE(t->container(), nullptr);
    EXPECT_EQ(t->container()->transform().childCount(), 4);
}

// A column centre is (c - (columns - 1) / 2) x spacing, so column 0 of 8 gives -3.5 x 1.47 =
// -5.145. Rows use the same distance with the sign turned round, and a single column sits at 0.
TEST(Tablero, CentresOfColumnsAndRows) {
    EXPECT_NEAR(game::CalculateXTransform(1.47f, 8, 0), -5.145f, 1e-5);
    EXPECT_NEAR(game::CalculateXTransform(1.47f, 8, 7), 5.145f, 1e-5);
    EXPECT_NEAR(game::CalculateYTransform(1.47f, 8, 0), 5.145f, 1e-5);
    EXPECT_NEAR(game::CalculateYTransform(1.47f, 8, 7), -5.145f, 1e-5);
    EXPECT_EQ(game::CalculateXTransform(1.47f, 1, 0), 0.0f);
}

TEST(Tablero, ASceneWithABoardOutsideTheSizeLimitsIsRefusedNamingTheFieldAndThePlace) {
    engine::ComponentRegistry::add<Tablero>();
    struct Case {
        const char* size;
        const char* message;
    };
    // In the last case both sizes are too large, but the message names numFilas, so rows are
    // checked before columns.
    const Case cases[] = {
        {R"("numFilas": 0, "numColumnas": 8)", "numFilas must be 1 to 64, got 0"},
        {R"("numFilas": 8, "numColumnas": -3)", "numColumnas must be 1 to 64, got -3"},
        {R"("numFilas": 3000, "numColumnas": 3000)", "numFilas must be 1 to 64, got 3000"},
    };
    for (const Case& c : cases) {
        World world;
        const std::string text = std::string(R"({ "templates": [ { "name": "Cell" } ], "objects": [ { "name": "Board",
            "components": [ { "type": "Tablero", "CellTemplate": "template:Cell", )") +
                                 c.size + " } ] } ] }";
        try {
            world.buildScene("S", [&](World& w, int id) { engine::loadSceneText(w, text, "board.json", id); });
            // Reached only if loading did not throw; an exception of another type would escape the
            // handler and fail the test as well.
            ADD_FAILURE() << "accepted: " << c.size;
        } catch (const engine::SceneFileError& e) {
            EXPECT_EQ(
                std::string(e.what()),
                std::string("Scene file board.json: at objects[0] \"Board\" / components[0] Tablero: ") + c.message);
        }
        // A refused scene must not leave the half-loaded board object behind in the world.
        EXPECT_EQ(world.find("Board"), nullptr);
    }
}
