// Floating texts from the pool: the rising message and the flying, shrinking world text.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/log.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"
#include "game/objects/MensajeTexto.h"
#include "game/objects/MoveFloatingText.h"
#include "game/objects/ObjectPool.h"

using engine::Color32;
using engine::Object;
using engine::Vec3;
using game::MensajeTexto;
using game::MoveFloatingText;
using game::ObjectPool;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Holds two templates: a message with a body and a text label below it, and a world text drawn by
// a TextMesh. pool stays null until a test calls makePool, which lets each test choose how many
// copies lie ready.
class FloatingText : public ::testing::Test {
protected:
    engine::World w;
    engine::LogCapture log;
    Object* mensaje = nullptr;
    Object* flotante = nullptr;
    ObjectPool* pool = nullptr;

    void SetUp() override {
        engine::Log::setQuiet(true);
        // The current pool is a static reference, so one set by an earlier test is dropped before
        // this test makes its own.
        ObjectPool::current.reset();
        mensaje = w.createTemplate("MensajeTexto");
        auto* body = mensaje->addComponent<engine::Rigidbody2D>();
        // Without gravity the body keeps a constant speed, which the height check of the rising
        // message depends on.
        body->gravityScale = 0;
        mensaje->addComponent<MensajeTexto>();
        Object* label = w.createTemplate("Label");
        label->transform().setParent(&mensaje->transform());
        // The text sits on a child object, so the message has to search its children to find it.
        label->addComponent<engine::UIText>();
        flotante = w.createTemplate("Puntos");
        flotante->addComponent<engine::TextMesh>();
        flotante->addComponent<MoveFloatingText>();
    }
    void TearDown() override { engine::Log::setQuiet(false); }

    // Templates and amount are set while the object is inactive, so the pool's hooks find them
    // when it is switched on. An amount of 0 leaves nothing ready to hand out.
    void makePool(int each) {
        Object* o = w.createObject("Pool");
        o->setActive(false);
        pool = o->addComponent<ObjectPool>();
        pool->templates = {mensaje, flotante};
        pool->defaultBufferAmount = each;
        o->setActive(true);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step(kFrame);
    }
    // Counts the copies lying free in the pool, not those handed out: with two copies made and
    // both showing it returns 0. Needs makePool first.
    int out(const char* name) { return static_cast<int>(pool->freeCount(name)); }
};

TEST_F(FloatingText, MessagesRiseAndEachGoesBackAfterItsOwnInterval) {
    makePool(2);
    MensajeTexto::Nuevo("Chain x2", Color32{255, 200, 0, 128}, {1, 2, 0}, {7, 7}, 0.5f);
    MensajeTexto::Nuevo("Chain x3", Color32{0, 0, 255, 255}, {-1, 0, 0}, {0, 0}, 1.0f);
    EXPECT_EQ(out("MensajeTexto"), 0);
    std::vector<Object*> shown;
    // The pointers are taken while both messages are showing, because the checks go on after they
    // have gone back. The checks also rely on the first message being listed first.
    for (auto& c : w.findObjectsOfType<MensajeTexto>()) shown.push_back(&c->gameObject());
    ASSERT_EQ(shown.size(), 2u);
    auto* text = shown[0]->getComponentInChildren<engine::UIText>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Chain x2");
    // Colour bytes are scaled to the range 0 to 1, so 128 becomes about 0.502 and the green 200
    // about 0.784.
    EXPECT_FLOAT_EQ(text->color.a, 128 / 255.0f);
    EXPECT_FLOAT_EQ(text->color.g, 200 / 255.0f);
    EXPECT_EQ(shown[0]->getComponent<MensajeTexto>()->intervalo, 0.5f);

    frames(24);  // 0.4 s
    // From y = 2, 0.4 s at 5 units a second leads to y = 4. One frame's rise is about 0.083, so
    // the tolerance of 0.11 forgives being one frame off but not two.
    EXPECT_NEAR(shown[0]->transform().position().y, 2 + 5 * 0.4f, 0.11f)
        << "5 units a second up, whatever lvelocidad says";
    EXPECT_NEAR(shown[0]->transform().position().x, 1, 1e-4f);
    // 32 frames are past the first message's 0.5 s but well short of the second one's 1 s, so
    // exactly one copy is back.
    frames(8);  // 0.53 s
    EXPECT_FALSE(shown[0]->activeSelf());
    EXPECT_TRUE(shown[1]->activeSelf());
    EXPECT_EQ(out("MensajeTexto"), 1);
    frames(30);  // 1.03 s
    EXPECT_FALSE(shown[1]->activeSelf());
    EXPECT_EQ(out("MensajeTexto"), 2);
    // Going back also moves the object under the pool's container.
    EXPECT_EQ(shown[1]->transform().parentObject(), pool->containerObject.get());
}

TEST_F(FloatingText, AMessageDeactivatedEarlyIsNotGivenBackByItsStoppedRoutine) {
    makePool(1);
    MensajeTexto::Nuevo("hola", Color32{}, {0, 0, 0}, {0, 0}, 0.5f);
    Object* m = &w.findObjectOfType<MensajeTexto>()->gameObject();
    frames(6);
    // Switched off after 0.1 s of its 0.5 s. That stops the routine that would have given it back,
    // so even a second later the free count is 0 and the object has no container above it.
    m->setActive(false);
    frames(60);
    EXPECT_EQ(out("MensajeTexto"), 0);
    EXPECT_EQ(m->transform().parentObject(), nullptr);
}

TEST_F(FloatingText, WithNothingToTakeNuevoLogsOneLineAndDoesNothingElse) {
    // No copies and no growth make every request fail.
    makePool(0);
    pool->canGrow = false;
    MensajeTexto::Nuevo("hola", Color32{}, {0, 0, 0}, {0, 0}, 1);
    MoveFloatingText::Nuevo(flotante, {0, 0, 0}, {1, 1, 0}, "+10", Color32{});
    // This template was never listed in the pool, a different cause from an empty stock, yet the
    // outcome is the same single line.
    Object* stranger = w.createTemplate("Otro");
    MoveFloatingText::Nuevo(stranger, {0, 0, 0}, {1, 1, 0}, "+20", Color32{});
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "MensajeTexto.Nuevo: the pool has no \"MensajeTexto\" to give; \"hola\" is not shown",
                               "MoveFloatingText.Nuevo: the pool has no \"Puntos\" to give; \"+10\" is not shown",
                               "MoveFloatingText.Nuevo: the pool has no \"Otro\" to give; \"+20\" is not shown"}));
    EXPECT_TRUE(w.findObjectsOfType<MensajeTexto>().empty());
    EXPECT_TRUE(w.findObjectsOfType<MoveFloatingText>().empty());
}

TEST_F(FloatingText, AWorldTextInPlaceShrinksToItsFloorIn29FramesAndGoesBackAfterOneSecond) {
    makePool(1);
    // Start and target are the same point, so only the size changes and the position can be
    // compared exactly later.
    MoveFloatingText::Nuevo(flotante, {2, 3, 0}, {2, 3, 0}, "+10", Color32{10, 20, 30, 128});
    auto* m = w.findObjectOfType<MoveFloatingText>();
    ASSERT_NE(m, nullptr);
    engine::TextMesh* mesh = m->textMeshTMP.get();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->text, "+10");
    EXPECT_FLOAT_EQ(mesh->color.a, 128 / 255.0f);
    EXPECT_FLOAT_EQ(mesh->characterSize, 0.05f);
    frames(28);  // one step a frame, from the first frame after it is shown
    // The size falls by 0.02, from 0.05 to 0.03. Being above the floor after 28 steps and on it
    // after 29 puts the average step between about 0.00069 and 0.00071.
    EXPECT_GT(mesh->characterSize, 0.03f) << "after 28 steps";
    frames(1);
    EXPECT_FLOAT_EQ(mesh->characterSize, 0.03f) << "the 29th is clamped";
    frames(20);
    EXPECT_FLOAT_EQ(mesh->characterSize, 0.03f);
    EXPECT_EQ(m->transform().position(), (Vec3{2, 3, 0}));
    EXPECT_TRUE(m->gameObject().activeSelf());
    frames(11);  // 61 frames: past one second
    EXPECT_FALSE(m->gameObject().activeSelf());
    EXPECT_EQ(out("Puntos"), 1);
    // Shown again by other means, it keeps the size of its last flight.
    m->gameObject().setActive(true);
    EXPECT_FLOAT_EQ(mesh->characterSize, 0.03f);
}

TEST_F(FloatingText, AFarTargetIsNotReachedBeforeTheTextGoesBack) {
    makePool(1);
    MoveFloatingText::Nuevo(flotante, {0, 0, 0}, {30, 0, 0}, "+10", Color32{});
    auto* m = w.findObjectOfType<MoveFloatingText>();
    float last = 0;
    // last is read before each frame, so it ends as the last place seen while the text was
    // showing, not where the pool put it afterwards. The limit of 90 frames stops the loop if the
    // text never goes back.
    for (int i = 0; i < 90 && m->gameObject().activeSelf(); ++i) {
        last = m->transform().position().x;
        frames(1);
    }
    EXPECT_FALSE(m->gameObject().activeSelf());
    // The target is 30 units away, which would take three seconds at 10 units a second; the text
    // goes back after one, so it gets about a third of the way.
    EXPECT_LE(last, 10.0f + 1e-3f) << "at most 10 units in its second";
    EXPECT_GT(last, 9.0f);
}

// A text given back by hand and shown again within the second is not taken away by the first
// showing's give-back, and is listed once.
TEST_F(FloatingText, AnEarlierShowingsGiveBackDoesNotCutANewShowingShort) {
    makePool(1);
    MoveFloatingText::Nuevo(flotante, {0, 0, 0}, {0, 0, 0}, "uno", Color32{});
    Object* o = &w.findObjectOfType<MoveFloatingText>()->gameObject();
    frames(30);
    pool->PoolObject(o);
    // The pool holds a single copy, so this showing reuses the object o, which is what could let
    // the first showing's give-back reach it.
    MoveFloatingText::Nuevo(flotante, {0, 0, 0}, {0, 0, 0}, "dos", Color32{});
    ASSERT_TRUE(o->activeSelf());
    // 70 frames after the first showing began, about 1.17 s, but only 40 frames or 0.67 s into the
    // second. Only the first give-back would be due by now.
    frames(40);  // the first showing's second is over
    EXPECT_TRUE(o->activeSelf());
    // 65 frames into the second showing, about 1.08 s, its own give-back has run.
    frames(25);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(out("Puntos"), 1);
    // Two more seconds give a late second give-back time to show up; it would raise the free count
    // to 2.
    frames(120);
    EXPECT_EQ(out("Puntos"), 1) << "never listed twice";
}

}  // namespace
