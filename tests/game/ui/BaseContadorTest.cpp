/*
 * Drives a BaseContador through a world stepped at 60 frames a second and checks its number, text,
 * colour and running routines. The fixture puts the counter on an inactive object, fills in its
 * fields and then switches it on, because enabling reads them and may take the first step at once.
 * Two ways of counting are exercised: the self-running ContadorRoutine, and SumarRoutine, which
 * SumarConUpdate starts. Calls that start a count-up go through a helper behaviour's update, so
 * they fall at a known point of a frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "game/ui/BaseContador.h"

using engine::Color;
using game::BaseContador;

namespace {

// Three distinct colours, so a check can tell resting from counting. kOther is never given to the
// counter, only to the text, to show whether a call repaints it.
constexpr Color kRest{1, 1, 1, 1};
constexpr Color kCounting{1, 0.8f, 0, 1};
constexpr Color kOther{0, 0, 1, 1};

// Runs a call from its per-frame hook once, so the call happens inside a frame as in the game.
class CallInFrame : public engine::Behaviour<CallInFrame> {
public:
    static constexpr const char* kTypeName = "CallInFrame";
    std::function<void()> call;
    void update() override {
        // A moved-from std::function holds an unspecified value, so it is cleared explicitly.
        // Clearing before the call also lets f store a new call without losing it.
        if (auto f = std::move(call)) {
            call = nullptr;
            f();
        }
    }
};

class BaseContadorTest : public ::testing::Test {
protected:
    // The counter's object starts inactive so that the fields are set before it is enabled.
    BaseContador* makeCounter(const std::function<void(BaseContador&)>& setUp, bool withText = true) {
        auto* o = w.createObject("Contador");
        o->setActive(false);
        if (withText) text = o->addComponent<engine::UIText>();
        auto* c = o->addComponent<BaseContador>();
        // Each call makes a new counter with its own text, and the fixture's text pointer follows
        // the newest one. Older counters stay in the world and go on being stepped.
        c->texto = withText ? text : nullptr;
        c->colorInicio = kRest;
        c->colorIncremento = kCounting;
        // Paused at enabling, so the self-running count does not start and cannot mix with what a
        // test adds itself. The end value is high enough to stay out of the way; setUp runs after
        // these defaults and may replace them.
        c->pausa = true;
        c->valorFinal = 100000;
        c->isEntero = true;
        setUp(*c);
        o->setActive(true);
        return c;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step(1.0 / 60);
    }

    // Calls SumarConUpdate inside the next frame's per-frame hooks.
    void countUpInNextFrame(BaseContador* c, float amount) {
        // The call is stored, not made here, so c must live until the next frame. The frame run
        // below uses it up before this helper returns.
        caller->call = [c, amount] { c->SumarConUpdate(amount); };
        frames(1);
    }

    engine::World w;
    engine::UIText* text = nullptr;
    // Declared after w because its initialiser uses w, and members are initialised in declaration
    // order.
    CallInFrame* caller = w.createObject("Caller")->addComponent<CallInFrame>();
};

TEST_F(BaseContadorTest, SelfRunningCountStopsAtTheEndValueInEitherDirection) {
    struct Case {
        float from, step, end;
        const char* firstText;
    };
    // Both directions take ten steps: 0 to 10 by 1, and 10 to 0 by -1.
    const Case cases[] = {{0, 1, 10, "1"}, {10, -1, 0, "9"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.step);
        auto* c = makeCounter([&](BaseContador& b) {
            b.pausa = false;
            b.contador = k.from;
            b.incremento = k.step;
            b.valorFinal = k.end;
            b.velocidad = 0.5f;
        });
        // The first step runs as the counter is enabled.
        EXPECT_EQ(text->text, k.firstText);
        EXPECT_EQ(text->color, kRest);

        // One step each 0.5 s is 30 frames, so nine more steps take 1 to 10, or 9 to 0. Landing on
        // the end value does not yet set isFin; the next step, 30 frames later, does.
        frames(9 * 30);
        EXPECT_FLOAT_EQ(c->contador, k.end);
        EXPECT_FALSE(c->isFin);
        frames(30);
        EXPECT_FLOAT_EQ(c->contador, k.end);
        EXPECT_TRUE(c->isFin);
        // A finished count keeps its routine alive; switching the object off is what stops it.
        EXPECT_TRUE(c->isRoutineRunning("ContadorRoutine"));

        c->gameObject().setActive(false);
        EXPECT_FALSE(c->isRoutineRunning("ContadorRoutine"));
    }
}

TEST_F(BaseContadorTest, SelfRunningCountStandsStillWhileGameTimeIsFrozenAndWhilePaused) {
    auto* c = makeCounter([](BaseContador& b) {
        b.pausa = false;
        b.velocidad = 1;
    });
    // The step taken at enabling has already made it 1, and with velocidad 1 each further step
    // needs 60 frames of game time.
    ASSERT_FLOAT_EQ(c->contador, 1);
    w.clock().timeScale = 0;
    frames(180);
    EXPECT_FLOAT_EQ(c->contador, 1);
    w.clock().timeScale = 1;
    frames(60);
    EXPECT_FLOAT_EQ(c->contador, 2);

    // Pausing a count that is already running leaves its routine in place, so clearing the pause
    // resumes it. A counter paused when it is enabled behaves differently and needs enabling
    // again.
    c->pausa = true;
    frames(180);
    EXPECT_FLOAT_EQ(c->contador, 2);
    c->pausa = false;
    frames(60);
    EXPECT_FLOAT_EQ(c->contador, 3);
}

TEST_F(BaseContadorTest, EnablingResetsAndAPausedCounterOnlyShowsItsNumber) {
    auto* c = makeCounter([](BaseContador& b) {
        b.inicializar = true;
        b.valorInicio = 5;
        b.contador = 40;
        b.isFin = true;
    });
    // valorInicio replaces the 40 set before enabling, and the old isFin is cleared with it.
    EXPECT_FLOAT_EQ(c->contador, 5);
    EXPECT_FALSE(c->isFin);
    EXPECT_EQ(text->text, "5");
    EXPECT_EQ(text->color, kRest);
    EXPECT_FALSE(c->isRoutineRunning("ContadorRoutine"));

    // Paused at enabling: clearing the pause later starts nothing until the next enabling.
    c->pausa = false;
    frames(120);
    EXPECT_FLOAT_EQ(c->contador, 5);

    text->color = kOther;
    c->gameObject().setActive(false);
    c->contador = 70;
    c->gameObject().setActive(true);
    // The 70 is reset to 5 on enabling, and as the pause is now clear, the first step follows at
    // once and makes it 6.
    EXPECT_FLOAT_EQ(c->contador, 6);
    EXPECT_EQ(text->color, kRest);
}

TEST_F(BaseContadorTest, CountUpAtSixtyFramesASecondAdvancesOneUnitPerStep) {
    auto* c = makeCounter([](BaseContador&) {});
    countUpInNextFrame(c, 30);
    // The call's own step and the end-of-frame step of the same frame.
    EXPECT_FLOAT_EQ(c->contador, 2);

    std::vector<float> seen{c->contador};
    // The size limit ends the loop if the routine never stops, so a failure shows up as a mismatch
    // and not as a hang.
    while (c->isRoutineRunning("SumarRoutine") && seen.size() < 100) {
        EXPECT_EQ(text->color, kCounting);
        frames(1);
        seen.push_back(c->contador);
    }
    std::vector<float> expected;
    for (int i = 2; i <= 30; ++i) expected.push_back(static_cast<float>(i));
    // The number 30 is seen twice: the frame that reaches it still has the counting colour, and
    // the next one restores the rest colour and ends the routine.
    expected.push_back(30);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(text->text, "30");
    EXPECT_EQ(text->color, kRest);
}

TEST_F(BaseContadorTest, CountUpRunsOnGameTime) {
    auto* c = makeCounter([](BaseContador&) {});
    w.clock().timeScale = 0;
    countUpInNextFrame(c, 30);
    frames(120);
    // With no game time passing the number stays at 0, yet the routine has started and the colour
    // has already changed.
    EXPECT_FLOAT_EQ(c->contador, 0);
    EXPECT_TRUE(c->isRoutineRunning("SumarRoutine"));
    EXPECT_EQ(text->color, kCounting);

    w.clock().timeScale = 1;
    frames(40);
    EXPECT_FLOAT_EQ(c->contador, 30);
    EXPECT_EQ(text->color, kRest);
    EXPECT_FALSE(c->isRoutineRunning("SumarRoutine"));
}

TEST_F(BaseContadorTest, LargeCountUpShrinksTheRemainderByItsShareEachFrame) {
    auto* c = makeCounter([](BaseContador& b) { b.updateSpeed = 15; });
    countUpInNextFrame(c, 1000);
    // First step: 1000 * 15/60 = 250; end of frame: about 250 + 750 * 0.25 = 437.5, rounded up.
    // The float frame time puts the first step a hair above 250, so either of two numbers is right.
    EXPECT_NEAR(c->contador, 438.5f, 0.5f);
    // Each frame leaves about three quarters of the remainder, so 562 is down to about 2 after 20
    // frames. Rounding up then closes the last units, where a pure share would only creep towards
    // 1000.
    frames(60);
    EXPECT_FLOAT_EQ(c->contador, 1000);
    EXPECT_FALSE(c->isRoutineRunning("SumarRoutine"));
}

TEST_F(BaseContadorTest, SecondCountUpRetargetsFromTheNumberShown) {
    auto* c = makeCounter([](BaseContador& b) { b.contador = 10; });
    countUpInNextFrame(c, 100);
    while (c->contador < 50) frames(1);
    const float shown = c->contador;
    // The first count must still be short of its target of 110, or the second call would have
    // nothing to replace.
    ASSERT_LT(shown, 110);

    countUpInNextFrame(c, 5);
    frames(30);
    // The new target is built on the number shown, and the rest of the first count is dropped: a
    // call at 50 would end at 55, not at 115.
    EXPECT_FLOAT_EQ(c->contador, shown + 5);
    EXPECT_FALSE(c->isRoutineRunning("SumarRoutine"));
    EXPECT_EQ(text->color, kRest);
}

TEST_F(BaseContadorTest, CountUpPastTheEndValueHoldsThereAndKeepsRunning) {
    auto* c = makeCounter([](BaseContador& b) { b.valorFinal = 20; });
    countUpInNextFrame(c, 50);
    frames(200);
    // The target of 50 lies beyond the end value of 20, so the number is held there and never
    // reaches the target. That is why the routine and the counting colour remain.
    EXPECT_FLOAT_EQ(c->contador, 20);
    EXPECT_TRUE(c->isFin);
    EXPECT_EQ(text->text, "20");
    EXPECT_EQ(text->color, kCounting);
    EXPECT_TRUE(c->isRoutineRunning("SumarRoutine"));
}

TEST_F(BaseContadorTest, CountUpByNothingOnlyRestoresTheRestColour) {
    for (float amount : {0.0f, -5.0f}) {
        SCOPED_TRACE(amount);
        auto* c = makeCounter([](BaseContador& b) { b.contador = 12; });
        text->color = kOther;
        // A marker the counter would not write itself, so it shows that the text is not refreshed
        // on this path.
        text->text = "untouched";
        c->SumarConUpdate(amount);
        EXPECT_FLOAT_EQ(c->contador, 12);
        EXPECT_EQ(text->text, "untouched");
        EXPECT_EQ(text->color, kRest);
        EXPECT_FALSE(c->isRoutineRunning("SumarRoutine"));
    }
}

TEST_F(BaseContadorTest, FractionalTargetEndsAtTheNextWholeNumber) {
    auto* c = makeCounter([](BaseContador& b) { b.isEntero = false; });
    countUpInNextFrame(c, 2.5f);
    frames(10);
    // Steps are rounded up to whole numbers even when isEntero is false, so a target of 2.5 is
    // passed and the count ends at 3. isEntero changes only how it is shown.
    EXPECT_FLOAT_EQ(c->contador, 3);
    EXPECT_EQ(text->text, "3.00");
    EXPECT_FALSE(c->isRoutineRunning("SumarRoutine"));
}

TEST_F(BaseContadorTest, SumarAddsAtOnceAndKeepsTheColour) {
    for (bool entero : {true, false}) {
        auto* c = makeCounter([&](BaseContador& b) { b.isEntero = entero; });
        text->color = kOther;
        c->Sumar(2.4f);
        // The fraction is kept in the number even when the text shows a whole one, so repeated
        // additions do not lose it to rounding.
        EXPECT_FLOAT_EQ(c->contador, 2.4f);
        EXPECT_EQ(text->text, entero ? "2" : "2.40");
        EXPECT_EQ(text->color, kOther);
    }
}

TEST_F(BaseContadorTest, DisplayFormatsRoundLikeTheInvariantNumberFormats) {
    struct Case {
        float value;
        const char* whole;  // "{0:0}"
        const char* two;    // "{0:0.00}"
    };
    const Case cases[] = {
        {0, "0", "0.00"},
        {0.5f, "1", "0.50"},
        {1.5f, "2", "1.50"},
        {2.5f, "3", "2.50"},  // half away from zero, not to even
        {2.4f, "2", "2.40"},
        {-2.5f, "-3", "-2.50"},
        {-2.4f, "-2", "-2.40"},
        {-0.4f, "0", "-0.40"},  // no "-0"
        {-0.004f, "0", "0.00"},
        {0.125f, "0", "0.13"},
        {1.005f, "1", "1.01"},  // 1.00499995 read from its shortest digits, 1.005
        {99.995f, "100", "100.00"},
        {12345.67f, "12346", "12345.67"},
        {16777216.0f, "16777216", "16777216.00"},
        {12345678.0f, "12345678", "12345678.00"},  // every digit of the number held, not 7
        {123456.75f, "123457", "123456.75"},
    };
    // The end value is raised above the largest case, 16777216, so that it cannot hold the number
    // back.
    auto* c = makeCounter([](BaseContador& b) { b.valorFinal = 1e9f; });
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        c->contador = k.value;
        c->isEntero = true;
        c->actualizar();
        EXPECT_EQ(text->text, k.whole);
        c->isEntero = false;
        c->actualizar();
        EXPECT_EQ(text->text, k.two);
        // Formatting must leave the number itself alone; only the text is rounded.
        EXPECT_FLOAT_EQ(c->contador, k.value);
    }
}

TEST_F(BaseContadorTest, CounterWithoutTextStillCounts) {
    auto* c = makeCounter([](BaseContador&) {}, false);
    countUpInNextFrame(c, 30);
    frames(40);
    // A null texto is allowed: the count reaches 30 and ends its routine just as it does with a
    // text.
    EXPECT_FLOAT_EQ(c->contador, 30);
    EXPECT_FALSE(c->isRoutineRunning("SumarRoutine"));
}

}  // namespace
