// Self-expiring objects and particle effects: AutoDie, AutoVisibleDie, Movimiento, ParticleManager.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/World.h"
#include "game/objects/AutoDie.h"
#include "game/objects/AutoVisibleDie.h"
#include "game/objects/Movimiento.h"
#include "game/objects/ObjectPool.h"
#include "game/objects/ParticleManager.h"

using engine::Object;
using engine::Vec3;
using game::AutoDie;
using game::ObjectPool;

namespace {

// A fixed step turns frame counts into times: 30 frames are 0.5 s and 57 are 0.95 s.
constexpr double kFrame = 1.0 / 60.0;

class SelfExpiring : public ::testing::Test {
protected:
    engine::World w;
    engine::LogCapture log;

    void SetUp() override {
        engine::Log::setQuiet(true);
        // A pool left in current by an earlier test would make this test's pool destroy itself,
        // and would spoil the test that needs no pool at all.
        ObjectPool::current.reset();
    }
    void TearDown() override { engine::Log::setQuiet(false); }
    // An active object with an AutoDie of the given lifetime, set before it is enabled.
    template <class C>
    Object* expiring(const char* name, float lifeTime, Object* parent = nullptr) {
        Object* o = w.createObject(name);
        o->setActive(false);
        // The parent is set while the object is still inactive, so the component is first enabled
        // in its final place.
        if (parent) o->transform().setParent(&parent->transform());
        o->addComponent<C>()->lifeTime = lifeTime;
        o->setActive(true);
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step(kFrame);
    }
    ObjectPool* makePool(std::vector<Object*> templates, int each) {
        Object* o = w.createObject("Pool");
        o->setActive(false);
        auto* p = o->addComponent<ObjectPool>();
        for (Object* t : templates) p->templates.emplace_back(t);
        // amountToBuffer stays empty, so this default applies to each template.
        p->defaultBufferAmount = each;
        o->setActive(true);
        return p;
    }
};

TEST_F(SelfExpiring, AutoDieGoesBackAFullLifeTimeAfterTheLatestEnabling) {
    Object* tpl = w.createTemplate("Chispa");
    // Set on the template, so the pool's clone carries the same lifetime.
    tpl->addComponent<AutoDie>()->lifeTime = 1;
    ObjectPool* pool = makePool({tpl}, 1);
    Object* o = pool->GetObject(tpl);
    o->setActive(true);
    frames(30);
    // Half of the one-second lifetime is used up here. If the count went on from there, or ran
    // while the object was off, it would expire before the 57 frames below are over. A full
    // restart expires at 60 frames, within the last five.
    o->setActive(false);
    frames(30);
    o->setActive(true);
    frames(57);  // 0.95 s since the second enabling
    EXPECT_TRUE(o->activeSelf());
    frames(5);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(pool->freeCount(0), 1);
    EXPECT_EQ(o->transform().parentObject(), pool->containerObject.get());
}

TEST_F(SelfExpiring, AutoDieOnAnUnpooledRootLeavesItAlone) {
    // A pool exists but has no lists, so it does not take the object in. The lifetime of 0.2 s is
    // 12 frames, well inside the 30 that run.
    makePool({}, 1);
    Object* o = expiring<AutoDie>("Suelto", 0.2f);
    frames(30);
    EXPECT_TRUE(o->activeSelf());
    EXPECT_EQ(o->transform().parentObject(), nullptr);
}

TEST_F(SelfExpiring, AutoDieOnAChildReturnsThePooledParentWithTheChildUnderIt) {
    Object* tpl = w.createTemplate("Nave");
    Object* child = w.createTemplate("Motor");
    // With the child placed under the template, the pool's clone of Nave comes with its own Motor
    // and that Motor's AutoDie.
    child->transform().setParent(&tpl->transform());
    child->addComponent<AutoDie>()->lifeTime = 0.5f;
    ObjectPool* pool = makePool({tpl}, 1);
    Object* nave = pool->GetObject(tpl);
    nave->setActive(true);
    // 33 frames are 0.55 s, just past the child's 0.5 s.
    frames(33);
    EXPECT_FALSE(nave->activeSelf());
    EXPECT_EQ(pool->freeCount(0), 1);
    ASSERT_EQ(nave->transform().childCount(), 1);
    EXPECT_EQ(nave->transform().child(0).object().name, "Motor");
    EXPECT_TRUE(nave->transform().child(0).object().activeSelf()) << "only the pooled parent is switched off";
}

TEST_F(SelfExpiring, AutoDieWithoutAPoolLogsAndLeavesTheObject) {
    Object* o = expiring<AutoDie>("Chispa", 0.1f);
    // The 0.1 s are over after about 6 frames. The other frames show that the message is logged
    // once and not repeated each frame.
    frames(12);
    EXPECT_TRUE(o->activeSelf());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"AutoDie: no object pool to give \"Chispa\" back to"});
}

TEST_F(SelfExpiring, AutoVisibleDieSwitchesOffOnlyItsOwnObjectAndRestartsOnEachEnabling) {
    Object* parent = w.createObject("Padre");
    Object* o = expiring<game::AutoVisibleDie>("Hijo", 0.5f, parent);
    frames(15);
    // 0.25 s have passed. Without a restart the object would go off after another 0.25 s, but it
    // must last the 27 frames (0.45 s) below and go off by frame 31, about 0.52 s.
    o->setActive(false);
    o->setActive(true);
    frames(27);
    EXPECT_TRUE(o->activeSelf()) << "0.45 s after the second enabling";
    frames(4);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_TRUE(parent->activeSelf());
}

TEST_F(SelfExpiring, MovimientoSendsItsBodyLeftAtItsSpeed) {
    Object* o = w.createObject("Nube");
    o->setActive(false);
    auto* body = o->addComponent<engine::Rigidbody2D>();
    // Without gravity only the component's speed moves the body, so y must stay at 0.
    body->gravityScale = 0;
    o->addComponent<game::Movimiento>()->speed = 3;
    o->setActive(true);
    // The velocity is there as soon as the object is activated, before a step has run.
    EXPECT_EQ(body->velocity(), (engine::Vec2{-3, 0}));
    frames(60);
    // One second at speed 3 gives x = -3. The tolerance of 0.06 is a little more than the 0.05
    // covered in one frame.
    EXPECT_NEAR(o->transform().position().x, -3, 0.06f);
    EXPECT_NEAR(o->transform().position().y, 0, 1e-5f);
}

// The effect's template: a one-second system whose particles live 0.2 to 0.8 s.
Object* effectTemplate(engine::World& w) {
    Object* tpl = w.createTemplate("Chispas");
    auto* ps = tpl->addComponent<engine::ParticleSystem>();
    ps->duration = 1;
    // The longest-lived particle counts for the effect's end: 1 s of duration plus 0.8 s gives 1.8
    // s.
    ps->startLifetime = engine::ParticleRange::between(0.2f, 0.8f);
    ps->rateOverTime = 20;
    tpl->addComponent<game::ParticleManager>();
    return tpl;
}

TEST_F(SelfExpiring, AParticleEffectDestroysItselfDurationPlusTheUpperLifetimeAfterItsFirstFrame) {
    Object* tpl = effectTemplate(w);
    game::ParticleManager::Nuevo(tpl, {1, 2, 3}, true);
    auto* pm = w.findObjectOfType<game::ParticleManager>();
    ASSERT_NE(pm, nullptr);
    engine::Ref<Object> effect = &pm->gameObject();
    frames(1);  // its first frame
    // The first frame moves the effect by -9 along z, from 3 to -6, and leaves x and y alone.
    EXPECT_EQ(effect->transform().position(), (Vec3{1, 2, -6}));
    frames(106);  // 1.77 s after the first frame
    ASSERT_TRUE(effect);
    // 106 + 2 = 108 frames after the first one are 1.8 s, the moment the effect must be gone.
    frames(2);
    EXPECT_FALSE(effect) << "gone at 1.8 s";
}

TEST_F(SelfExpiring, AnEffectCreatedInactiveMovesTowardsTheViewerOnceWhenFirstActivated) {
    Object* tpl = effectTemplate(w);
    // Changed on the template before Nuevo copies it, so the effect starts with the setting.
    tpl->getComponent<game::ParticleManager>()->killAfterLifetime = false;
    game::ParticleManager::Nuevo(tpl, {0, 0, 0}, false);
    // The effect is inactive, so the search has to include inactive objects.
    auto* pm = w.findObjectOfType<game::ParticleManager>(true);
    ASSERT_NE(pm, nullptr);
    Object& effect = pm->gameObject();
    EXPECT_FALSE(effect.activeSelf());
    frames(10);
    EXPECT_EQ(effect.transform().position(), (Vec3{0, 0, 0}));
    effect.setActive(true);
    frames(2);
    EXPECT_EQ(effect.transform().position(), (Vec3{0, 0, -9}));
    // Switching off and on again must not repeat the shift, which would put z at -18. The 300
    // frames are 5 s, far beyond the 1.8 s after which it would otherwise destroy itself.
    effect.setActive(false);
    effect.setActive(true);
    frames(300);
    EXPECT_EQ(effect.transform().position(), (Vec3{0, 0, -9}));
    EXPECT_TRUE(effect.activeSelf()) << "without killAfterLifetime it stays";
}

TEST_F(SelfExpiring, ParticleManagerNuevoWithoutATemplateLogsOneLine) {
    game::ParticleManager::Nuevo(nullptr, {0, 0, 0}, true);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ParticleManager.Nuevo: no effect template to copy"});
}

}  // namespace
