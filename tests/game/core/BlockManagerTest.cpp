/*
 * Covers a BlockManager from its first frame to its removal, along with the static colour table
 * behind matching. Blocks are cloned from a template; their first frame draws a value between the
 * static bounds and sets picture and group from it. Destroy() then leaves an effect and a score
 * pop-up behind and sends the block off on a timed flight that ends in its removal. Random numbers
 * are seeded, so a test can repeat the block's draws and compute the expected path. The bounds,
 * the content registry and the random sequence outlive a single test, so SetUp resets them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Error.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/Animation.h"
#include "engine/render/UI.h"
#include "engine/scene/Builtins.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/World.h"
#include "game/core/BlockManager.h"
#include "game/core/ScoreToolTip.h"
#include "game/objects/ManagerContenido.h"

using engine::Object;
using engine::Quat;
using engine::Random;
using engine::Vec3;
using game::BlockManager;
using game::ManagerContenido;
using game::ScoreToolTip;

// ---- the colour table, without an engine --------------------------------------------------

TEST(BlockManagerColor, GroupOfEveryValue) {
    // The outer index is the group number; group 0 stands for values without one. Membership
    // mostly follows v % 8 + 1, as in 18 -> 3, but 22 and 23 would give 7 and 8 that way and
    // belong to 3 and 4 instead.
    const std::vector<std::vector<int>> grupos = {
        {},  // no group 0
        {0, 8, 16, 24},
        {1, 9, 17, 25},
        {2, 10, 18, 22},
        {3, 11, 19, 23},
        {4, 12, 20},
        {5, 13, 21},
        {6, 14},
        {7, 15},
    };
    std::set<int> vistos;
    for (int g = 1; g <= 8; ++g)
        for (int v : grupos[g]) {
            SCOPED_TRACE(v);
            EXPECT_EQ(BlockManager::grupoColor(v), g);
            vistos.insert(v);
        }
    // 26 different values in eight groups means that 0 to 25 are all covered.
    EXPECT_EQ(vistos.size(), 26u);
    // -8 and 30 would land in a group if only the remainder by 8 were taken, so the range has to
    // be checked as well.
    for (int v : {-1, 26, 27, 30, 31, 99, -8, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(BlockManager::grupoColor(v), 0);
    }
}

TEST(BlockManagerColor, MismoColor) {
    struct Caso {
        int a, b;
        bool igual;
    };
    // Values without a group never match, not even themselves: 26 and 26 both give 0, yet the
    // answer is false. Pairs such as 6 and 22 share a remainder by 8 but not a group.
    const std::vector<Caso> casos = {
        {2, 22, true},   {22, 18, true},  {3, 23, true},  {23, 11, true},  {24, 0, true},
        {25, 1, true},   {7, 15, true},   {4, 4, true},   {6, 22, false},  {7, 23, false},
        {14, 22, false}, {15, 23, false}, {0, 1, false},  {26, 26, false}, {99, 99, false},
        {-1, -1, false}, {26, 2, false},  {0, 99, false}, {-1, 7, false},  {100, 200, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
        EXPECT_EQ(BlockManager::mismoColor(c.a, c.b), c.igual);
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(BlockManager::mismoColor(c.b, c.a), c.igual);
    }
}

namespace {

// Position and rotation are taken in world space, scale in local space.
struct Pose {
    Vec3 posicion;
    Vec3 escala;
    Quat rotacion;
};

// Records the block's pose after the frame's routines, the last moment before removal.
class Sonda : public engine::Behaviour<Sonda> {
public:
    static constexpr const char* kTypeName = "Sonda";
    // Points at the fixture's list and must be set before the next frame, as lateUpdate() uses it
    // without a check.
    std::vector<Pose>* poses = nullptr;
    void lateUpdate() override {
        const auto& t = transform();
        poses->push_back({t.position(), t.localScale, t.rotation()});
    }
};

// An empty marker that lets findObjectsOfType count the spawned effects. The template carries it
// too, but templates are not among the results.
class Efecto : public engine::Behaviour<Efecto> {
public:
    static constexpr const char* kTypeName = "Efecto";
};

constexpr double kPaso = 1.0 / 60;

class BlockManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These statics keep their values from one test to the next, so each test starts from an
        // empty registry and bounds of 0/0.
        ManagerContenido::main.reset();
        BlockManager::minBlock = 0;
        BlockManager::maxBlock = 0;
        Random::seed(2024);
        sprites(26);

        // A pop-up whose clip outlasts every fly-off here.
        auto clip = std::make_shared<engine::AnimationClip>();
        clip->name = "Sube";
        clip->length = 60.0f;
        Object* popup = w.createTemplate("ScoreToolTip");
        popup->addComponent<engine::Animation>()->clip = clip;
        popup->addComponent<ScoreToolTip>()->text = popup->addComponent<engine::UIText>();
        Object* contenido = w.createObject("Contenido");
        // Filled before it is attached, so the item list is in place when the component wakes.
        auto registro = std::make_unique<ManagerContenido>();
        registro->cItems = {{popup, ""}};
        contenido->attachComponent(std::move(registro));

        efecto = w.createTemplate("Efecto");
        efecto->addComponent<Efecto>();

        padre = w.createObject("BlockPadre");
        // Away from the origin, so mixing up local and world positions shows: a block at world (2,
        // 3, -1) has the local position (1, -2, -1).
        padre->transform().localPosition = {1, 5, 0};

        plantilla = w.createTemplate("Block");
        plantilla->addComponent<engine::SpriteRenderer>();
        plantilla->addComponent<BlockManager>()->TemplateMatch = efecto;
    }

    // Replaces the list for blocks made afterwards; blocks that already exist keep what they were
    // cloned with.
    void sprites(int n) {
        vSprite.clear();
        for (int i = 0; i < n; ++i) {
            auto s = std::make_shared<engine::Sprite>();
            s->name = "b" + std::to_string(i);
            vSprite.push_back(s);
        }
    }

    // A block under BlockPadre at a place in the scene.
    BlockManager* bloque(Vec3 mundo = {0, 0, 0}) {
        // Set on the template before cloning, so the new block has its pictures when its first
        // frame draws a value.
        plantilla->getComponent<BlockManager>()->vSprite = vSprite;
        Object* o = w.instantiate(*plantilla, &padre->transform());
        o->transform().setPosition(mundo);
        return o->getComponent<BlockManager>();
    }

    // Attach it after the block's first frame, so that entry 0 is the first frame following
    // Destroy(). The list belongs to the fixture, so only one block can be watched in a test.
    std::vector<Pose>* sonda(BlockManager* b) {
        auto* s = b->gameObject().addComponent<Sonda>();
        s->poses = &poses;
        return &poses;
    }

    static const engine::Sprite* spriteDe(const BlockManager* b) {
        return b->gameObject().getComponent<engine::SpriteRenderer>()->sprite.get();
    }

    engine::World w;
    std::vector<engine::Asset<engine::Sprite>> vSprite;
    Object* efecto = nullptr;
    Object* padre = nullptr;
    Object* plantilla = nullptr;
    std::vector<Pose> poses;
};

void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

// ---- the value draw --------------------------------------------------------------------------

TEST_F(BlockManagerTest, DrawsItsValueInTheBoundsOfItsFirstFrame) {
    // The upper bound is exclusive, so 0/3 yields 0, 1 and 2, while equal bounds yield that number
    // itself.
    struct Caso {
        const char* nombre;
        int min, max, nSprites;
        std::set<int> valores;  // every one of them is expected among 60 blocks
        int maxDespues;
    };
    const std::vector<Caso> casos = {
        {"0/0", 0, 0, 26, {0}, 0},
        {"0/3", 0, 3, 26, {0, 1, 2}, 3},
        {"min equals max", 5, 5, 26, {5}, 5},
        {"max clamped to the sprite list", 0, 20, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10},
        {"values without a group", 26, 30, 30, {26, 27, 28, 29}, 30},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sprites(c.nSprites);
        std::vector<BlockManager*> bloques;
        // Created with other bounds: the draw uses those of the first frame.
        BlockManager::minBlock = 1;
        // Bounds of 1 and 2 could only give the value 1, so a draw made at creation would show up
        // in the cases below.
        BlockManager::maxBlock = 2;
        for (int i = 0; i < 60; ++i) bloques.push_back(bloque());
        BlockManager::minBlock = c.min;
        BlockManager::maxBlock = c.max;
        w.step(kPaso);
        // The clamp is written back to the shared static: with 20 asked for and 10 sprites,
        // maxBlock itself becomes 10.
        EXPECT_EQ(BlockManager::maxBlock, c.maxDespues);
        std::set<int> vistos;
        for (BlockManager* b : bloques) {
            vistos.insert(b->numBlock);
            EXPECT_EQ(spriteDe(b), vSprite.at(static_cast<std::size_t>(b->numBlock)).get());
            EXPECT_EQ(b->colorBlock, BlockManager::grupoColor(b->numBlock));
            w.destroy(&b->gameObject());
        }
        // With ten values, a given one is missed by 60 blocks with a chance of 0.9^60, about 0.2
        // %. The fixed seed keeps the outcome the same on every run.
        EXPECT_EQ(vistos, c.valores);
        // Lets the destroyed blocks go before the next case changes the sprites and bounds.
        w.step(kPaso);
    }
}

TEST_F(BlockManagerTest, FirstBlocksOfAGameAreValueZeroInGroupOne) {
    BlockManager* b = bloque();
    EXPECT_EQ(spriteDe(b), nullptr);
    w.step(kPaso);
    EXPECT_EQ(b->numBlock, 0);
    EXPECT_EQ(b->colorBlock, 1);
    EXPECT_EQ(spriteDe(b)->name, "b0");
}

TEST_F(BlockManagerTest, SceneDataSetsEveryFieldAndASpriteDisplayOnAChildIsKept) {
    engine::registerBuiltinComponents();
    engine::ComponentRegistry::add<BlockManager>();
    for (const auto& s : vSprite) w.assets().add<engine::Sprite>(s->name, s);
    const std::string texto = R"({
      "templates": [
        { "name": "Chispa" },
        { "name": "Ficha",
          "components": [
            { "type": "SpriteRenderer" },
            { "type": "BlockManager", "TemplateMatch": "template:Chispa",
              "spriteRenderer": "template:Ficha/Cara", "numBlock": 9, "colorBlock": 7,
              "vSprite": ["b0", "b1", "b2", "b3"] } ],
          "children": [ { "name": "Cara", "components": [ { "type": "SpriteRenderer" } ] } ] }
      ]
    })";
    const int id = w.buildScene("Fichas", [&](engine::World& world, int sceneId) {
        engine::loadSceneText(world, texto, "fichas.json", sceneId);
    });
    const auto& plantillas = w.sceneById(id)->templates;
    ASSERT_EQ(plantillas.size(), 2u);
    const BlockManager* tpl = plantillas[1]->getComponent<BlockManager>();
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->TemplateMatch.get(), plantillas[0]);
    EXPECT_EQ(tpl->numBlock, 9);
    // The group of 9 would be 2, so 7 shows that the template keeps the file's data and does not
    // run its first-frame setup.
    EXPECT_EQ(tpl->colorBlock, 7);
    ASSERT_EQ(tpl->vSprite.size(), 4u);
    EXPECT_EQ(tpl->vSprite[3].get(), vSprite[3].get());

    // Matches the four sprites listed in the scene text, so the drawn value lies in 0 to 3.
    BlockManager::maxBlock = 4;
    Object* o = w.instantiate(*plantillas[1], &padre->transform());
    const auto* b = o->getComponent<BlockManager>();
    w.step(kPaso);
    // The clone shows its picture on its own child, not on the template's nor on its root.
    const auto* cara = o->transform().child(0).object().getComponent<engine::SpriteRenderer>();
    ASSERT_GE(b->numBlock, 0);
    ASSERT_LT(b->numBlock, 4);
    EXPECT_EQ(cara->sprite.get(), vSprite[static_cast<std::size_t>(b->numBlock)].get());
    // The root has a renderer of its own, which stays empty because the spriteRenderer field names
    // the child.
    EXPECT_EQ(spriteDe(b), nullptr);
    EXPECT_EQ(plantillas[1]->transform().child(0).object().getComponent<engine::SpriteRenderer>()->sprite, nullptr);
}

TEST_F(BlockManagerTest, MissingPictureIsLoggedButTheValueStands) {
    engine::LogCapture cap;
    sprites(0);
    BlockManager* b = bloque();
    // A value that the draw cannot give here, so the 1 found afterwards proves that the group is
    // set even when the picture is missing.
    b->colorBlock = 6;
    w.step(kPaso);
    EXPECT_EQ(cap.lines(), std::vector<std::string>{"Error in BlockManager.Start: vSprite has no sprite for value 0"});
    EXPECT_EQ(b->numBlock, 0);
    EXPECT_EQ(b->colorBlock, 1);
    EXPECT_EQ(spriteDe(b), nullptr);
}

// ---- the exit ------------------------------------------------------------------------------

TEST_F(BlockManagerTest, DestroyLeavesEffectAndPopUpAtTheBlock) {
    BlockManager* b = bloque({2, 3, -1});
    w.step(kPaso);
    engine::Ref<Object> bloqueRef = b->gameObject().ref();
    // Effect and pop-up are created inside this call, so they can be checked without stepping a
    // frame.
    b->Destroy();

    auto efectos = w.findObjectsOfType<Efecto>();
    ASSERT_EQ(efectos.size(), 1u);
    const Object& fx = efectos[0]->gameObject();
    // A sibling of the block rather than its child; as a child it would move and vanish with the
    // block.
    EXPECT_EQ(fx.transform().parentObject(), padre);
    expectNear(fx.transform().position(), {2, 3, -1});

    auto popups = w.findObjectsOfType<ScoreToolTip>();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->score, 10);
    EXPECT_EQ(popups[0]->colorID, 1);
    EXPECT_EQ(popups[0]->gameObject().transform().parentObject(), &ManagerContenido::main->gameObject());
    expectNear(popups[0]->gameObject().transform().position(), {2, 3, -1});
    engine::Ref<Object> popup = popups[0]->gameObject().ref();
    engine::Ref<Object> fxRef = efectos[0]->gameObject().ref();

    // The block is still there; both stay where they were while it flies off and after it is gone.
    w.step(kPaso);
    EXPECT_TRUE(bloqueRef);
    // At most ten seconds of frames, so a block that never leaves fails the check below instead of
    // hanging the test.
    for (int i = 0; i < 600 && bloqueRef; ++i) w.step(kPaso);
    EXPECT_FALSE(bloqueRef);
    ASSERT_TRUE(popup);
    ASSERT_TRUE(fxRef);
    expectNear(popup->transform().position(), {2, 3, -1});
    expectNear(fxRef->transform().position(), {2, 3, -1});
}

TEST_F(BlockManagerTest, FlyOffFollowsItsMotionAndEndsBelowMinusTen) {
    // High enough that the fall speed reaches its cap of 50 before the block is gone.
    const Vec3 inicio{0.5f, 200, 2};
    BlockManager* b = bloque(inicio);
    w.step(kPaso);
    auto* ps = sonda(b);
    engine::Ref<Object> ref = b->gameObject().ref();

    // Seeds, makes the same four draws in the order the block makes them, then seeds again so that
    // Destroy() gets identical numbers. Changing the order or number of draws in the block breaks
    // this model.
    Random::seed(77);
    const float ix = Random::range(-3.0f, 3.0f);
    const float iy = Random::range(1.0f, 5.0f);
    const float giro = Random::range(-720.0f, 720.0f);
    const float crece = Random::range(0.0f, 0.5f);
    Random::seed(77);
    b->Destroy();

    // The model: the same steps, frame by frame.
    const float dt = static_cast<float>(kPaso);
    std::vector<Pose> esperado;
    // The flight waits 0.1 s, which is six frames of 1/60 s. Five frames pass unmoved, and the
    // sixth brings both the drop of 10 in z and the first step of motion.
    for (int i = 0; i < 5; ++i) esperado.push_back({inicio, {1, 1, 1}, {}});
    Vec3 p = inicio - Vec3{0, 0, 10};
    float v = 0, s = 1, angulo = 0;
    bool tope = false;
    while (p.y > -10) {
        // Speed grows by 20 a second and reaches 50 after 2.5 s. It is updated before the move,
        // while the scale grows after it, so each move uses the scale of the frame before.
        v = std::min(v + 20 * dt, 50.0f);
        tope = tope || v == 50.0f;
        p += Vec3{ix, iy, 0} * dt * s;
        p -= Vec3{0, 1, 0} * dt * v * s;
        angulo += giro * dt;
        s += crece * dt;
        esperado.push_back({p, {s, s, s}, Quat::euler(0, 0, angulo)});
    }
    // Makes sure the start is high enough for the capped part of the fall to be tested at all.
    ASSERT_TRUE(tope);
    // In the frame that finds y at -10 or below the block is destroyed without moving.
    esperado.push_back(esperado.back());

    for (std::size_t f = 0; f < esperado.size(); ++f) {
        ASSERT_TRUE(ref) << "gone before frame " << f + 1;
        w.step(kPaso);
        ASSERT_EQ(ps->size(), f + 1);
        SCOPED_TRACE("frame " + std::to_string(f + 1));
        const Pose& got = ps->back();
        const Pose& want = esperado[f];
        // Looser than for scale, because rounding adds up over hundreds of frames on coordinates
        // as large as 200.
        expectNear(got.posicion, want.posicion, 2e-3f);
        expectNear(got.escala, want.escala, 1e-4f);
        // For unit quaternions a dot product of 1 or -1 means the same rotation, as q and -q turn
        // alike; hence the absolute value.
        const float dot = got.rotacion.x * want.rotacion.x + got.rotacion.y * want.rotacion.y +
                          got.rotacion.z * want.rotacion.z + got.rotacion.w * want.rotacion.w;
        EXPECT_NEAR(std::abs(dot), 1.0f, 1e-4f);
    }
    EXPECT_FALSE(ref);
    EXPECT_LE(ps->back().posicion.y, -10.0f);
}

TEST_F(BlockManagerTest, BlockAlreadyLowGoesWhenTheWaitEndsAfterOnlyItsDropInZ) {
    const Vec3 inicio{3, -12, 1};
    BlockManager* b = bloque(inicio);
    b->gameObject().transform().localScale = {1.5f, 1.5f, 1.5f};
    w.step(kPaso);
    auto* ps = sonda(b);
    engine::Ref<Object> ref = b->gameObject().ref();
    Random::seed(5);
    std::vector<float> serie;
    // The fly-off uses up the first four numbers, so the fifth must be the next one drawn once the
    // block is gone.
    for (int i = 0; i < 5; ++i) serie.push_back(Random::value());
    Random::seed(5);
    b->Destroy();

    for (int i = 0; i < 5; ++i) w.step(kPaso);
    ASSERT_TRUE(ref);
    expectNear(ps->back().posicion, inicio);
    // The sixth frame ends the wait: z drops from 1 to -9, y is already below -10, and the block
    // is removed with no step of motion.
    w.step(kPaso);
    EXPECT_FALSE(ref);
    ASSERT_EQ(ps->size(), 6u);
    expectNear(ps->back().posicion, inicio - Vec3{0, 0, 10});
    expectNear(ps->back().escala, {1.5f, 1.5f, 1.5f});
    EXPECT_EQ(ps->back().rotacion, Quat{});
    // All four draws of the fly-off were made, so a seeded game stays the same game.
    EXPECT_EQ(Random::value(), serie[4]);
}

TEST_F(BlockManagerTest, FlyOffStandsStillWhileGameTimeIsStopped) {
    BlockManager* b = bloque({0, 0, 0});
    w.step(kPaso);
    auto* ps = sonda(b);
    engine::Ref<Object> ref = b->gameObject().ref();
    b->Destroy();

    // Compares exactly, without a tolerance, since a stopped clock must leave no trace of
    // movement.
    auto quieto = [&](int frames) {
        const Pose antes = ps->back();
        for (int i = 0; i < frames; ++i) w.step(kPaso);
        EXPECT_TRUE(ref);
        EXPECT_EQ(ps->back().posicion, antes.posicion);
        EXPECT_EQ(ps->back().escala, antes.escala);
        EXPECT_EQ(ps->back().rotacion, antes.rotacion);
    };

    // Two frames use up about 0.033 s of the 0.1 s wait, so the clock stops while the wait is
    // still running.
    w.step(kPaso);
    w.step(kPaso);
    w.clock().timeScale = 0;
    quieto(120);  // within the first 0.1 s: the wait does not end
    EXPECT_EQ(ps->back().posicion.z, 0.0f);

    w.clock().timeScale = 1;
    // Enough to finish the wait and be well into the flight, but still far above the height at
    // which the block is removed.
    for (int i = 0; i < 30; ++i) w.step(kPaso);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ps->back().posicion.z, -10.0f);
    w.clock().timeScale = 0;
    quieto(120);  // in flight

    w.clock().timeScale = 1;
    w.step(kPaso);
    EXPECT_NE(ps->back().posicion, (*ps)[ps->size() - 2].posicion);
    for (int i = 0; i < 600 && ref; ++i) w.step(kPaso);
    EXPECT_FALSE(ref);
}

TEST_F(BlockManagerTest, MissingEffectTemplateEndsTheCallButTheBlockStillLeaves) {
    plantilla->getComponent<BlockManager>()->TemplateMatch = nullptr;
    BlockManager* b = bloque({0, 0, 0});
    w.step(kPaso);
    engine::Ref<Object> ref = b->gameObject().ref();
    // The fly-off is already under way when the missing template raises the error, and the pop-up
    // comes after the effect. So there is no pop-up, yet the block still leaves.
    EXPECT_THROW(b->Destroy(), engine::ConfigError);
    EXPECT_TRUE(w.findObjectsOfType<ScoreToolTip>().empty());
    for (int i = 0; i < 600 && ref; ++i) w.step(kPaso);
    EXPECT_FALSE(ref);
}
