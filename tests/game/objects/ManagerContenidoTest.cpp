/*
 * Checks ManagerContenido, which registers templates under their names and hands out clones by
 * key, either plain, at a position, at a position and rotation, or typed by component. The fixture
 * makes two templates and a registry that stands off the origin, and its item list must be filled
 * before the registry is attached, because registration runs in the awake hook. Tests compare each
 * clone's place and parent and the registry's zObj field. The rest covers failures: an unknown key
 * throws to the caller, while a bad list entry ends registration with a log line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Error.h"
#include "engine/log.h"
#include "engine/scene/World.h"
#include "game/objects/ManagerContenido.h"

using engine::Object;
using engine::Quat;
using engine::Vec3;
using game::ContentAssistantItem;
using game::ManagerContenido;

namespace {

// Marks the clones of the fixture's templates.
class Marca : public engine::Behaviour<Marca> {
public:
    static constexpr const char* kTypeName = "Marca";
};

// Asks the registry for a key on its first frame, as a scene client would.
class Cliente : public engine::Behaviour<Cliente> {
public:
    // This name appears in the log line when a hook fails, as in "Error in Cliente.Start".
    static constexpr const char* kTypeName = "Cliente";
    std::string clave;
    // The clone is ignored, since only a failing lookup matters here. A registry has to exist
    // before the first frame, as main is used without a check.
    void start() override { ManagerContenido::main->GetItem(clave); }
};

// The tolerance absorbs rounding from places that are converted into a moved and scaled parent and
// back.
void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

void expectNear(Quat a, Quat b) {
    // q and -q are the same rotation.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // For unit quaternions the dot product is the cosine of half the angle between them, so equal
    // rotations give 1 or -1, while 90 degrees apart gives only about 0.707.
    EXPECT_NEAR(std::abs(dot), 1.0f, 1e-5f);
}

class ManagerContenidoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ManagerContenido::main.reset();
        bola = w.createTemplate("Bola");
        bola->transform().localPosition = {1, 2, 3};
        // A turn of 30 degrees makes it visible when a clone loses its template's rotation.
        bola->transform().localRotation = Quat::euler(0, 0, 30);
        bola->addComponent<Marca>();
        // Cubo gets no Marca, which makes it the template for typed lookups that find no
        // component.
        cubo = w.createTemplate("Cubo");
        cubo->transform().localPosition = {-4, 0, 0};
    }

    // The registry's object stands away from the origin and is scaled, so that a clone which is
    // attached without keeping its world place shows it.
    ManagerContenido* crear(std::vector<ContentAssistantItem> items) {
        Object* o = w.createObject("Contenido");
        o->transform().localPosition = {10, -5, 0};
        o->transform().localScale = {2, 2, 2};
        // Made by hand instead of through addComponent, because attaching runs the awake hook and
        // cItems has to be filled by then. The raw pointer is taken before ownership moves to the
        // object.
        auto c = std::make_unique<ManagerContenido>();
        c->cItems = std::move(items);
        ManagerContenido* raw = c.get();
        o->attachComponent(std::move(c));
        return raw;
    }

    // Counts clones only: the template Bola carries a Marca too but is not found, so two clones
    // give 2.
    std::size_t marcas() const { return w.findObjectsOfType<Marca>().size(); }

    engine::World w;
    Object* bola = nullptr;
    Object* cubo = nullptr;
};

}  // namespace

TEST_F(ManagerContenidoTest, RegistersByTemplateNameAndHandsOutIndependentClones) {
    ManagerContenido* r = crear({{bola, "efectos"}, {cubo, "Bola"}});
    EXPECT_EQ(ManagerContenido::main.get(), r);
    ASSERT_EQ(r->content.size(), 2u);
    // The registry holds the template itself, not a copy of it.
    EXPECT_EQ(r->content.at("Bola").get(), bola);
    EXPECT_EQ(r->content.at("Cubo").get(), cubo);

    Object* a = r->GetItem("Bola");
    Object* b = r->GetItem("Bola");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a->getComponent<Marca>(), b->getComponent<Marca>());
    // Moving one clone must change neither its sibling nor the template.
    a->transform().localPosition = {7, 7, 7};
    expectNear(b->transform().position(), {1, 2, 3});
    expectNear(bola->transform().position(), {1, 2, 3});
    // Cubo's category "Bola" changes nothing: the key "Bola" is the template Bola.
    EXPECT_EQ(a->name, "Bola(Clone)");
    EXPECT_EQ(marcas(), 2u);
}

TEST_F(ManagerContenidoTest, EachOperationPlacesItsCloneAsDocumented) {
    ManagerContenido* r = crear({{bola, ""}});
    Object* self = &r->gameObject();
    const Vec3 pos{0.5f, -3.25f, 8};
    const Quat rot = Quat::euler(10, 20, 45);
    const Quat tplRot = Quat::euler(0, 0, 30);

    // hijo says that the clone hangs under the registry's object; otherwise it has no parent.
    // escribeZObj says that the call stores the clone in zObj; otherwise zObj keeps what it held
    // before.
    struct Caso {
        const char* nombre;
        std::function<Object*()> pedir;
        Vec3 posicion;
        Quat rotacion;
        bool hijo;
        bool escribeZObj;
    };
    // The rows share one registry and run in order. zObj is still empty in the plain row, while
    // the typed row has to leave the clone of the row before it in place. Only the typed form with
    // a position attaches its clone to the registry.
    const std::vector<Caso> casos = {
        {"plain", [&] { return r->GetItem("Bola"); }, {1, 2, 3}, tplRot, false, false},
        {"positioned", [&] { return r->GetItem("Bola", pos); }, pos, tplRot, false, true},
        {"positioned+rotated", [&] { return r->GetItem("Bola", pos, rot); }, pos, rot, false, true},
        {"typed", [&] { return &r->GetItem<Marca>("Bola")->gameObject(); }, {1, 2, 3}, tplRot, false, false},
        {"typed positioned", [&] { return &r->GetItem<Marca>("Bola", pos)->gameObject(); }, pos, tplRot, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Object* antes = r->zObj.get();
        Object* o = c.pedir();
        ASSERT_NE(o, nullptr);
        // For the attached clone this shows that the world place was kept. Taken as local values
        // under a parent at (10, -5, 0) with scale 2, pos would end up at (11, -11.5, 16).
        expectNear(o->transform().position(), c.posicion);
        expectNear(o->transform().rotation(), c.rotacion);
        EXPECT_EQ(o->transform().parentObject(), c.hijo ? self : nullptr);
        EXPECT_EQ(r->zObj.get(), c.escribeZObj ? o : antes);
        if (c.hijo) {
            // Kept in place under a scaled parent: world scale stays the template's.
            expectNear(o->transform().lossyScale(), {1, 1, 1});
        }
    }
}

TEST_F(ManagerContenidoTest, TypedLookupWithoutThatComponentStillPlacesTheClone) {
    ManagerContenido* r = crear({{cubo, ""}});
    EXPECT_EQ(r->GetItem<Marca>("Cubo"), nullptr);
    // The typed form without a position leaves zObj alone even though it made a clone.
    EXPECT_EQ(r->zObj.get(), nullptr);
    EXPECT_EQ(r->GetItem<Marca>("Cubo", {3, 3, 0}), nullptr);
    // The call returned null, so zObj is the way to reach the clone that was made and placed all
    // the same.
    Object* o = r->zObj.get();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name, "Cubo(Clone)");
    expectNear(o->transform().position(), {3, 3, 0});
    EXPECT_EQ(o->transform().parentObject(), &r->gameObject());
}

TEST_F(ManagerContenidoTest, UnknownKeyThrowsClonesNothingAndKeepsZObj) {
    ManagerContenido* r = crear({{bola, "Esfera"}});
    // The form with a position is used because it fills zObj, which gives the failing calls below
    // something to leave untouched.
    Object* previo = r->GetItem("Bola", {1, 1, 1});
    const std::size_t antes = marcas();

    // Keys are exact: case, the category and names given after registration do not count.
    bola->name = "Pelota";
    for (const char* clave : {"bola", "BOLA", "Esfera", "Pelota", "Bola ", ""}) {
        SCOPED_TRACE(clave);
        EXPECT_THROW(r->GetItem(clave), engine::ConfigError);
        EXPECT_THROW(r->GetItem(clave, {5, 5, 5}), engine::ConfigError);
        EXPECT_THROW(r->GetItem(clave, {5, 5, 5}, Quat::euler(0, 0, 90)), engine::ConfigError);
        EXPECT_THROW(r->GetItem<Marca>(clave), engine::ConfigError);
        EXPECT_THROW(r->GetItem<Marca>(clave, {5, 5, 5}), engine::ConfigError);
    }
    // The lookup fails before anything is cloned, so the count is still the one taken before the
    // loop.
    EXPECT_EQ(marcas(), antes);
    EXPECT_EQ(r->zObj.get(), previo);
    // The template registered under its old name is still found by it.
    EXPECT_NE(r->GetItem("Bola"), nullptr);
}

TEST_F(ManagerContenidoTest, UnknownKeyEndsTheCallersHookAndIsLogged) {
    engine::LogCapture cap;
    crear({{bola, ""}});
    Object* o = w.createObject("cliente");
    o->addComponent<Cliente>()->clave = "Nada";
    // The client's start hook runs in this frame. The exception from GetItem ends that hook, is
    // logged under its component and hook name, and does not come out of step.
    w.step();
    EXPECT_EQ(cap.lines(), std::vector<std::string>{"Error in Cliente.Start: key not found: \"Nada\""});
    EXPECT_EQ(marcas(), 0u);
}

TEST_F(ManagerContenidoTest, ABadEntryStopsRegistrationThereWithALogLine) {
    // A different object with the same name as bola, so the clash is about the key and not about
    // listing one template twice.
    Object* otraBola = w.createTemplate("Bola");
    Object* esfera = w.createTemplate("Esfera");
    // The reference is taken before the template is destroyed, so the list below can hold an entry
    // whose object is gone.
    const engine::Ref<Object> borrada = w.createTemplate("Borrada")->ref();
    w.destroy(borrada.get());
    w.step();

    // claves are the keys left in content, in the order the map walks them, and linea is the one
    // log line expected.
    struct Caso {
        const char* nombre;
        std::vector<ContentAssistantItem> items;
        std::vector<std::string> claves;
        std::string linea;
    };
    // Entries before the bad one stay registered and those after it are not reached, even when
    // they are valid. In the first row Esfera is missing because otraBola stops the walk at the
    // third entry; in the last row the very first entry fails, so nothing is registered.
    const std::vector<Caso> casos = {
        {"duplicate",
         {{bola, "a"}, {cubo, "b"}, {otraBola, "c"}, {esfera, "d"}},
         {"Bola", "Cubo"},
         "Error in ManagerContenido.Awake: duplicate key \"Bola\" in cItems"},
        {"empty item",
         {{cubo, ""}, {nullptr, ""}, {bola, ""}},
         {"Cubo"},
         "Error in ManagerContenido.Awake: cItems[1] has no item"},
        {"destroyed item", {{borrada, ""}, {bola, ""}}, {}, "Error in ManagerContenido.Awake: cItems[0] has no item"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        engine::LogCapture cap;
        // Starts each row with an empty capture, so the check sees only the line from this
        // registry.
        engine::Log::clearCapture();
        ManagerContenido* r = crear(c.items);
        EXPECT_EQ(cap.lines(), std::vector<std::string>{c.linea});
        // main is set although the hook ended early, and it moves to the newest of the registries
        // made in this loop.
        EXPECT_EQ(ManagerContenido::main.get(), r);
        std::vector<std::string> claves;
        for (const auto& [k, v] : r->content) claves.push_back(k);
        EXPECT_EQ(claves, c.claves);
        // Of two same-named templates the first one stays registered.
        if (r->content.count("Bola")) {
            EXPECT_EQ(r->content.at("Bola").get(), bola);
        }
    }
}
