/*
 * Checks the score pop-ups: where they appear, what they write, which colour they take and when
 * they go. Tests build a template with plantilla, hand it to a registry with registro, then call
 * ScoreToolTip::ToolTip, which clones the template under that registry. The clone exists at once,
 * but its text and colour are written only in the next world step, so position checks come before
 * the step and text checks after it. Its life is tied to its animation, which the tests measure by
 * stepping in sixtieths of a second. The registry is reached through a static pointer, so it is
 * cleared before each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Error.h"
#include "engine/log.h"
#include "engine/scene/Builtins.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/World.h"
#include "game/core/ScoreToolTip.h"
#include "game/objects/ManagerContenido.h"

using engine::Object;
using engine::Vec3;
using game::ManagerContenido;
using game::ScoreToolTip;

namespace {

// Holds the world and the clip shared by the templates of one test.
class ScoreToolTipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static pointer would otherwise carry over from an earlier test, and the
        // missing-registry case depends on it being empty.
        ManagerContenido::main.reset();
        clip = std::make_shared<engine::AnimationClip>();
        clip->name = "Sube";
        // One second, or 60 steps of 1/60; the frame counts in the lifetime tests are chosen
        // around this.
        clip->length = 1.0f;
    }

    // A pop-up template as a scene would give it: the number on a child, the clip on the root.
    Object* plantilla(bool conAnimacion = true, bool autoplay = true) {
        // Without an animation, or with one that does not start by itself, the result is a pop-up
        // that must go in its first frame.
        Object* t = w.createTemplate("ScoreToolTip");
        if (conAnimacion) {
            auto* a = t->addComponent<engine::Animation>();
            a->clip = clip;
            a->playAutomatically = autoplay;
        }
        Object* hijo = w.createTemplate("Numero");
        hijo->transform().setParent(&t->transform(), false);
        auto* texto = hijo->addComponent<engine::UIText>();
        // Differs from the palette colours, whose alpha is 1, so a test can tell whether the
        // template's colour was kept.
        texto->color = {0.1f, 0.2f, 0.3f, 0.4f};
        // Points at a child inside the template. A clone has to end up with a reference to its own
        // child, or pop-ups would write into the template.
        t->addComponent<ScoreToolTip>()->text = texto;
        return t;
    }

    ManagerContenido* registro(Object* tpl) {
        Object* o = w.createObject("Contenido");
        // Pop-ups become children of this object, so the offset of 100 exposes a position set
        // locally where a world position is needed.
        o->transform().localPosition = {0, 100, 0};
        // The list is filled before the component is attached, so that it is already complete when
        // the component joins the world. A test may call this again; the later registry must then
        // be the one that serves ToolTip.
        auto c = std::make_unique<ManagerContenido>();
        c->cItems = {{tpl, "ui"}};
        ManagerContenido* raw = c.get();
        o->attachComponent(std::move(c));
        return raw;
    }

    Object* bloque(Vec3 p) {
        Object* b = w.createObject("Bloque");
        b->transform().localPosition = p;
        return b;
    }

    std::vector<ScoreToolTip*> popups() const { return w.findObjectsOfType<ScoreToolTip>(); }

    engine::World w;
    std::shared_ptr<engine::AnimationClip> clip;
};

engine::UIText* textoDe(const ScoreToolTip* p) {
    return p->text.get();
}

}  // namespace

// A single call, followed from the clone's creation to its first frame.
TEST_F(ScoreToolTipTest, ShowsTheScoreInItsPaletteColourAtTheBlock) {
    ManagerContenido* r = registro(plantilla());
    Object* b = bloque({1.5f, -2, 0});
    ScoreToolTip::ToolTip(10, *b, 1);

    auto ps = popups();
    ASSERT_EQ(ps.size(), 1u);
    ScoreToolTip* p = ps[0];
    EXPECT_EQ(p->score, 10);
    EXPECT_EQ(p->colorID, 1);
    EXPECT_EQ(p->gameObject().transform().parentObject(), &r->gameObject());
    // The registry keeps a reference to the clone it made last, which a later test uses to reach a
    // clone that has no pop-up component.
    EXPECT_EQ(r->zObj.get(), &p->gameObject());
    const Vec3 pos = p->gameObject().transform().position();
    EXPECT_NEAR(pos.x, 1.5f, 1e-5f);
    EXPECT_NEAR(pos.y, -2.0f, 1e-5f);
    EXPECT_NEAR(pos.z, 0.0f, 1e-5f);
    // The text is the clone's own, written on the first frame.
    ASSERT_NE(textoDe(p), nullptr);
    // The clone's text must not sit on the template's child.
    EXPECT_NE(&textoDe(p)->gameObject(), &r->content.at("ScoreToolTip")->transform().child(0).object());
    EXPECT_EQ(textoDe(p)->text, "");

    w.step();
    EXPECT_EQ(textoDe(p)->text, "10");
    EXPECT_EQ(textoDe(p)->color, (engine::Color{0.3f, 1.0f, 0.3f, 1.0f}));
}

// The expected colours are written out here, not read from ScoreToolTip::colors, so an accidental
// change to the palette is noticed.
TEST_F(ScoreToolTipTest, WritesAnyScoreAndEveryPaletteColour) {
    registro(plantilla());
    const std::vector<engine::Color> paleta = {
        {1, 0.3f, 0.3f, 1}, {0.3f, 1, 0.3f, 1}, {0.3f, 0.8f, 1, 1},
        {1, 1, 0.3f, 1},    {1, 0.3f, 1, 1},    {1, 0.6f, 0.3f, 1},
    };
    // -2147483647 - 1 is the smallest 32-bit int; written as one literal, 2147483648 would not fit
    // an int before the minus applies.
    const std::vector<std::pair<int, std::string>> puntos = {
        {0, "0"}, {10, "10"}, {-25, "-25"}, {123456, "123456"}, {-2147483647 - 1, "-2147483648"}, {7, "7"}};
    Object* b = bloque({0, 0, 0});
    // i picks both the score and the colour, so below each pop-up's colorID tells which score it
    // should show, whatever order the search returns.
    for (int i = 0; i < 6; ++i) ScoreToolTip::ToolTip(puntos[i].first, *b, i);
    w.step();
    auto ps = popups();
    ASSERT_EQ(ps.size(), 6u);
    for (ScoreToolTip* p : ps) {
        SCOPED_TRACE(p->colorID);
        EXPECT_EQ(textoDe(p)->text, puntos[p->colorID].second);
        EXPECT_EQ(textoDe(p)->color, paleta[p->colorID]);
    }
}

TEST_F(ScoreToolTipTest, SeveralBlocksGiveOnePopUpEachAtTheirOwnPlace) {
    registro(plantilla());
    const std::vector<Vec3> lugares = {{0, 0, 0}, {1, 0, 0}, {2, 3, -1}};
    for (Vec3 p : lugares) ScoreToolTip::ToolTip(10, *bloque(p), 1);
    auto ps = popups();
    ASSERT_EQ(ps.size(), 3u);
    // Matching by index relies on the search returning the pop-ups in creation order.
    for (std::size_t i = 0; i < ps.size(); ++i) {
        const Vec3 p = ps[i]->gameObject().transform().position();
        EXPECT_NEAR(p.x, lugares[i].x, 1e-5f);
        EXPECT_NEAR(p.y, lugares[i].y, 1e-5f);
        EXPECT_NEAR(p.z, lugares[i].z, 1e-5f);
    }
}

// The clip lasts 1 s. After 30 steps, 0.5 s, the pop-up must still be there; up to 60 more bring
// the total to 1.5 s, by which time it must have gone.
TEST_F(ScoreToolTipTest, LivesAsLongAsItsAnimationPlays) {
    registro(plantilla());
    Object* b = bloque({0, 0, 0});
    ScoreToolTip::ToolTip(10, *b, 1);
    // A Ref turns false once its object is destroyed, so it can be tested after the pop-up goes,
    // where a raw pointer would dangle.
    engine::Ref<Object> popup = popups().at(0)->gameObject().ref();
    // The block going away does not take the pop-up with it.
    w.destroy(b);
    for (int i = 0; i < 30; ++i) w.step(1.0 / 60);
    EXPECT_TRUE(popup);
    for (int i = 0; i < 60 && popup; ++i) w.step(1.0 / 60);
    EXPECT_FALSE(popup);
}

TEST_F(ScoreToolTipTest, GoesInTheFirstFrameItsAnimationIsNotPlaying) {
    registro(plantilla(true, false));
    ScoreToolTip::ToolTip(10, *bloque({0, 0, 0}), 1);
    engine::Ref<ScoreToolTip> p = popups().at(0);
    // Taken before the step, since p can no longer be followed afterwards. It shows that the child
    // goes along with the root.
    engine::Ref<engine::UIText> texto = p->text;
    w.step();
    EXPECT_FALSE(p);
    EXPECT_FALSE(texto);

    // The second half lets the pop-up survive a frame first and then stops its animation, so the
    // check is seen to run in later frames too.
    registro(plantilla());
    ScoreToolTip::ToolTip(10, *bloque({0, 0, 0}), 1);
    p = popups().at(0);
    w.step();
    ASSERT_TRUE(p);
    p->gameObject().getComponent<engine::Animation>()->stop();
    w.step();
    EXPECT_FALSE(p);
}

// The cases share one world. Each pop-up is gone before the next case starts, which is what makes
// popups().at(0) the right one.
TEST_F(ScoreToolTipTest, BadPopUpConfigurationIsLoggedAndThePopUpStillGoes) {
    struct Caso {
        const char* nombre;
        bool conAnimacion;
        int color;
        std::string linea;
    };
    const std::vector<Caso> casos = {
        {"no animation", false, 1, "Error in ScoreToolTip.Awake: no Animation on ScoreToolTip(Clone)"},
        {"colour 6", true, 6, "Error in ScoreToolTip.Start: colorID 6 is outside 0 to 5"},
        {"colour -1", true, -1, "Error in ScoreToolTip.Start: colorID -1 is outside 0 to 5"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new capture per case, and the exact comparison below also rejects additional lines,
        // not just a missing one.
        engine::LogCapture cap;
        engine::Log::clearCapture();
        registro(plantilla(c.conAnimacion));
        ScoreToolTip::ToolTip(25, *bloque({0, 0, 0}), c.color);
        engine::Ref<ScoreToolTip> p = popups().at(0);
        engine::Ref<engine::UIText> texto = p->text;
        w.step(1.0 / 60);
        EXPECT_EQ(cap.lines(), std::vector<std::string>{c.linea});
        if (!c.conAnimacion) {
            // Nothing would ever end it: it goes in its first frame.
            EXPECT_FALSE(p);
            continue;
        }
        // The number is shown, the colour stays the template's, and the clip still ends it.
        EXPECT_EQ(texto->text, "25");
        EXPECT_EQ(texto->color, (engine::Color{0.1f, 0.2f, 0.3f, 0.4f}));
        // One step has run already, so this reaches 31 steps, about 0.52 s of the 1 s clip; the
        // next 40 reach 71, about 1.18 s.
        for (int i = 0; i < 30; ++i) w.step(1.0 / 60);
        EXPECT_TRUE(p);
        for (int i = 0; i < 40; ++i) w.step(1.0 / 60);
        EXPECT_FALSE(p);
        // Compared again after the whole life of the pop-up: the error is logged once and not on
        // each frame.
        EXPECT_EQ(cap.lines(), std::vector<std::string>{c.linea});
    }
}

// Two failures at different points: with no registry nothing is cloned, while a template lacking
// the component fails only after the clone exists.
TEST_F(ScoreToolTipTest, MissingRegistryOrComponentEndsTheCall) {
    Object* b = bloque({0, 0, 0});
    EXPECT_THROW(ScoreToolTip::ToolTip(10, *b, 1), engine::ConfigError);

    Object* sinComponente = w.createTemplate("ScoreToolTip");
    ManagerContenido* r = registro(sinComponente);
    EXPECT_THROW(ScoreToolTip::ToolTip(10, *b, 1), engine::ConfigError);
    // The clone, which nothing would ever remove, goes at the end of the frame.
    engine::Ref<Object> clon = r->zObj;
    ASSERT_TRUE(clon);
    w.step();
    EXPECT_FALSE(clon);
}

TEST_F(ScoreToolTipTest, WorksFromSceneData) {
    // The loader finds component types by name, so they have to be registered before the scene
    // text below is read.
    engine::registerBuiltinComponents();
    engine::ComponentRegistry::add<ManagerContenido>();
    engine::ComponentRegistry::add<ScoreToolTip>();
    // The template carries colorID 4 and score 3 so that the later call with 10 and 1 shows both
    // being replaced on the clone.
    const std::string texto = R"({
      "animations": [ { "name": "Pop", "length": 0.5, "wrapMode": "Once",
                        "tracks": [ { "path": "Numero", "property": "PositionY",
                                      "keys": [ { "time": 0, "value": 0 }, { "time": 0.5, "value": 1 } ] } ] } ],
      "templates": [
        { "name": "ScoreToolTip",
          "components": [ { "type": "Animation", "clip": "Pop" },
                          { "type": "ScoreToolTip", "text": "template:ScoreToolTip/Numero", "colorID": 4, "score": 3 } ],
          "children": [ { "name": "Numero", "components": [ { "type": "Text" } ] } ] }
      ],
      "objects": [
        { "name": "Contenido", "position": [0, 50, 0],
          "components": [ { "type": "ManagerContenido",
                            "cItems": [ { "item": "template:ScoreToolTip", "category": "ui" } ] } ] }
      ]
    })";
    w.buildScene("Popups",
                 [&](engine::World& world, int id) { engine::loadSceneText(world, texto, "popups.json", id); });
    ManagerContenido* r = ManagerContenido::main.get();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->content.count("ScoreToolTip"), 1u);
    const auto* tpl = r->content.at("ScoreToolTip")->getComponent<ScoreToolTip>();
    EXPECT_EQ(tpl->colorID, 4);
    EXPECT_EQ(tpl->score, 3);

    ScoreToolTip::ToolTip(10, *bloque({4, 4, 0}), 1);
    engine::Ref<ScoreToolTip> p = popups().at(0);
    w.step(1.0 / 60);
    EXPECT_EQ(p->text->text, "10");
    EXPECT_EQ(p->text->color, ScoreToolTip::colors[1]);
    // The clip here is 0.5 s; with the step above this allows 41 steps, about 0.68 s.
    for (int i = 0; i < 40 && p; ++i) w.step(1.0 / 60);
    EXPECT_FALSE(p);
}
