// The level emitter: copies built one per frame, released at random from its origin, idle again
// after their lifetime; an emitter with no slots says so and draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene/World.h"
#include "game/objects/AutoVisibleDie.h"
#include "game/toolbox/EmisorNivel.h"
#include "game/toolbox/MoveTranslate.h"

using namespace engine;
using game::EmisorNivel;

namespace {

// Pairs a world with one emitter and counts its slots from outside. The order of use is construct,
// adjust any field still needed, then start(), since the emitter must find its whole configuration
// when it is enabled.
struct Emitter {
    World w;
    EmisorNivel* e = nullptr;

    // An emitter at (5, 2, 0) with the given templates, configured while switched off.
    explicit Emitter(std::initializer_list<const char*> templates, int numMax, float intervalo, int lifeTime) {
        Object* o = w.createObject("Emisor");
        o->transform().localPosition = {5, 2, 0};
        // The object goes off before the component is added, so adding it does not enable it with
        // an empty vBasicos. The slots are sized at enabling: vObjetos has its full length
        // straight after start(), before any step.
        o->setActive(false);
        e = o->addComponent<EmisorNivel>();
        for (const char* name : templates) {
            Object* t = w.createTemplate(name);
            t->transform().localPosition = {40, 40, 40};  // the copies do not keep it
            e->vBasicos.emplace_back(t);
        }
        e->numMax = numMax;
        e->intervalo = intervalo;
        e->lifeTime = lifeTime;
        e->velocidades = {2, 0, 0};
    }
    void start() { e->gameObject().setActive(true); }
    // A slot exists from start() on but holds null until its copy is built, so the filled slots
    // are counted here, not the size of the list.
    int built() const {
        int n = 0;
        for (const auto& slot : e->vObjetos) n += slot.get() != nullptr;
        return n;
    }
    // Copies that are built and active. The null check comes first because slots still waiting for
    // their copy are in the list too.
    int out() const {
        int n = 0;
        for (const auto& slot : e->vObjetos) n += slot.get() && slot.get()->activeSelf();
        return n;
    }
};

TEST(EmisorNivel, BuildsOneCopyPerFrameGroupedByTemplateIdleAtItsOrigin) {
    Random::seed(11);
    // Two templates with numMax 3 give 2 * 3 = 6 slots: 0 to 2 for A and 3 to 5 for B.
    Emitter s({"A", "B"}, 3, 1000, 10);  // at most one release in this test
    s.start();
    ASSERT_EQ(s.e->vObjetos.size(), 6u);
    EXPECT_EQ(s.e->containerObject.get(), &s.e->gameObject());
    for (int frame = 1; frame <= 7; ++frame) {
        // Checked before the step, so frame 1 sees the copy that start() itself built. Frame 7
        // still expects 6, which shows that building ends once the slots are full.
        EXPECT_EQ(s.built(), std::min(frame, 6)) << "frame " << frame;
        s.w.step(1.0 / 60.0);
    }
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        Object* c = s.e->vObjetos[k].get();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->name, k < 3 ? "A(Clone)" : "B(Clone)");
        EXPECT_EQ(c->transform().parentObject(), &s.e->gameObject());
        EXPECT_EQ(c->transform().localRotation, Quat::identity());
        ASSERT_NE(c->getComponent<game::MoveTranslate>(), nullptr);
        EXPECT_EQ(c->getComponent<game::MoveTranslate>()->m_velocidades, (Vec3{2, 0, 0}));
        ASSERT_NE(c->getComponent<game::AutoVisibleDie>(), nullptr);
        EXPECT_EQ(c->getComponent<game::AutoVisibleDie>()->lifeTime, 10.0f);
        // The release may have happened within these frames or not, depending on the draw, so both
        // states are accepted: the released copy has left x = 0, an idle one still stands exactly
        // on the origin.
        if (c->activeSelf()) {
            EXPECT_EQ(k, s.e->currentObjet) << "only the one released is out";
            EXPECT_LT(c->transform().localPosition.x, 0) << "and it drifts to its own left";
        } else {
            EXPECT_EQ(c->transform().localPosition, (Vec3{0, 0, 0}));
        }
    }
    EXPECT_LE(s.out(), 1);
}

// Quarter-second frames with a single copy: released, idle after its lifetime and, in the same
// frame's end, released again from the origin. A release shows as the copy back at x = 0.
TEST(EmisorNivel, AReleasedCopyIsIdleAgainAfterItsLifetimeAndLeavesTheOriginAgain) {
    Emitter s({"A"}, 1, 0.5f, 10);
    s.start();
    Object* c = s.e->vObjetos[0].get();
    ASSERT_NE(c, nullptr);
    std::vector<double> released;
    float lastX = -1e9f;  // the first frame shows the first release
    // 100 frames of 0.25 s make 25 s, long enough for releases near 0, 10 and 20 s and too short
    // for a fourth near 30 s.
    for (int frame = 0; frame < 4 * 25; ++frame) {
        s.w.step(0.25);
        const float x = c->transform().localPosition.x;
        ASSERT_TRUE(c->activeSelf()) << "the only copy is picked again as soon as it is idle";
        // While the copy drifts, x falls by 2 * 0.25 = 0.5 a frame. A larger x than the frame
        // before can therefore only mean that it was put back at the origin.
        if (x > lastX) released.push_back(Time::time());
        lastX = x;
    }
    ASSERT_EQ(released.size(), 3u) << "released at about 0, 10 and 20 s";
    // The tolerance is just over one frame of 0.25 s, the finest step at which a release can be
    // seen here.
    EXPECT_NEAR(released[1] - released[0], 10, 0.26) << "out for its lifetime, then picked again";
    EXPECT_NEAR(released[2] - released[1], 10, 0.26);
    // The last release is about 5 s old by now, which puts the copy near x = -10; the bound of -8
    // leaves a second of slack.
    EXPECT_LT(lastX, -8) << "drifting at 2 units per second towards its own left";
}

TEST(EmisorNivel, DisablingStopsReleasesAtOnceWhileCopiesOutFinishTheirLifetime) {
    Random::seed(5);
    Emitter s({"A"}, 4, 0.25f, 3);
    s.start();
    // Steps until two copies are out together, giving up after 30 frames (3 s) so that a failure
    // ends in the assertion below and not in an endless loop.
    for (int i = 0; i < 30 && s.out() < 2; ++i) s.w.step(0.1);
    ASSERT_GE(s.out(), 2);
    std::vector<Object*> outCopies;
    for (const auto& slot : s.e->vObjetos)
        if (slot.get() && slot.get()->activeSelf()) outCopies.push_back(slot.get());
    // Disables the component and not its object. The object is the parent of the copies, and they
    // have to go on running for the rest of the test.
    s.e->setEnabled(false);
    EXPECT_FALSE(s.e->activo);
    const int built = s.built();
    const Vec3 before = outCopies[0]->transform().localPosition;
    s.w.step(0.1);
    EXPECT_LT(outCopies[0]->transform().localPosition.x, before.x) << "still drifting";
    // 40 frames of 0.1 s are 4 s, longer than the lifetime of 3 s, so even a copy released just
    // before the disabling has run out by the end.
    for (int i = 0; i < 40; ++i) {
        s.w.step(0.1);
        for (const auto& slot : s.e->vObjetos) {
            if (slot.get() && slot.get()->activeSelf()) {
                EXPECT_NE(std::find(outCopies.begin(), outCopies.end(), slot.get()), outCopies.end())
                    << "no new release after the disabling";
            }
        }
    }
    EXPECT_EQ(s.out(), 0) << "the copies that were out ended their lifetime";
    EXPECT_EQ(s.built(), built) << "nor any more copies built";
}

TEST(EmisorNivel, WithNoSlotsItSaysSoAndDrawsNothing) {
    struct Case {
        const char* what;
        bool withTemplate;
        int numMax;
    };
    for (const Case k : {Case{"no template", false, 10}, Case{"no copies", true, 0}, Case{"negative", true, -2}}) {
        SCOPED_TRACE(k.what);
        // The capture must exist before start(), or a message logged at the enabling would be
        // missed.
        LogCapture cap;
        Emitter s({}, k.numMax, 0, 10);
        if (k.withTemplate) s.e->vBasicos.emplace_back(s.w.createTemplate("A"));
        s.start();
        for (int i = 0; i < 5; ++i) s.w.step(1.0 / 60.0);
        EXPECT_TRUE(s.e->vObjetos.empty());
        EXPECT_EQ(s.e->currentObjet, 0) << "nothing drawn";
        // Exactly one message after five frames: the routine reports the empty list and ends, and
        // does not report it again on later frames.
        EXPECT_EQ(Log::count("Error in EmisorNivel.routine SiguientePorGrupos: EmisorNivel: no copies to release "
                             "(vBasicos is empty or numMax is 0 or less)"),
                  1u);
    }
}

}  // namespace
