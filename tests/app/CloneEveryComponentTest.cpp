// Every registered component type, cloned from the real scenes through its field list: the
// clone carries each scene and cloned field of the original (references into the cloned tree
// redirected to the clone's parts, references outside left alone), and starts its runtime
// fields as a fresh instance has them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "app/GameApp.h"
#include "engine/scene/Builtins.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "game/Registry.h"

namespace {

using engine::Component;
using engine::FieldInfo;
using engine::FieldKind;
using engine::Object;

// The original's text with references into the tree rooted at `from` pointing into `to`.
std::string redirected(std::string text, const std::string& from, const std::string& to) {
    // The root itself has no tail after its path, so the loop below would not find it.
    if (text == from) return to;
    // A path counts only when a child separator or the opening of a bracketed suffix follows it.
    // With from "A/B" and to "H/B", "A/B/C" becomes "H/B/C", while a sibling "A/Bx" stays as it
    // is.
    for (const std::string tail : {"/", " ("}) {
        const std::string a = from + tail, b = to + tail;
        // The search goes on behind the inserted text, because the new path can contain the old
        // one. Turning "B/" into "Holder/B/" at position 0 continues at 9; starting over would
        // find the same "B/" again and never end.
        for (std::size_t at = text.find(a); at != std::string::npos; at = text.find(a, at + b.size()))
            text.replace(at, a.size(), b);
    }
    // Text that names nothing in the tree comes back unchanged, which is how outside references
    // and plain values are expected to look in the clone.
    return text;
}

// Pairs both trees depth first, matching children by index, so a clone must keep the order of its
// children. The result goes through a parameter because ASSERT macros need a void function. A
// mismatch leaves only the current call: the children below that node are missing from the list,
// but the callers go on.
void walkPair(const Object& a, const Object& b, std::vector<std::pair<const Object*, const Object*>>& out) {
    out.emplace_back(&a, &b);
    ASSERT_EQ(a.transform().childCount(), b.transform().childCount()) << a.path();
    for (int i = 0; i < a.transform().childCount(); ++i)
        walkPair(a.transform().child(i).object(), b.transform().child(i).object(), out);
}

class CloneEveryComponent : public ::testing::Test {
protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("runestack-clone-" + std::to_string(getpid()));
    app::GameApp app;
    headless::HeadlessBackend backend;

    void SetUp() override {
        std::filesystem::remove_all(dir);
        app::Options o;
        o.headless = true;
        // A fixed seed lets the ten frames below play the same way on each run, so the cloned
        // state is repeatable.
        o.seed = 5;
        o.dataDir = dir.string();
        std::string error;
        ASSERT_TRUE(app.start(o, &error)) << error;
        backend.run(app.world(), 10);
        // The showcase as well: it is the only scene that places the toolbox's behaviours.
        app.world().loadSceneAsync("EscenaShowcase");
        // The load is asynchronous and needs frames to finish. The assert after it stops the test
        // early if five are not enough.
        backend.run(app.world(), 5);
        ASSERT_TRUE(app.world().isSceneLoaded("EscenaShowcase"));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The scene roots and templates of every scene, in order.
    std::vector<Object*> sceneTrees() {
        std::vector<Object*> out;
        // Ids are probed from 0 to 63 and unused ones skipped. A scene with an id of 64 or more
        // would be left out without notice.
        for (int id = 0; id < 64; ++id)
            if (engine::SceneInfo* s = app.world().sceneById(id)) {
                out.insert(out.end(), s->roots.begin(), s->roots.end());
                out.insert(out.end(), s->templates.begin(), s->templates.end());
            }
        return out;
    }
};

TEST_F(CloneEveryComponent, EachListedFieldIsCopiedRedirectedOrFresh) {
    engine::World& w = app.world();
    // The first tree that holds each type; types no scene uses get an object of their own.
    std::map<std::string, Object*> treeOf;
    // Collected before any template or clone is made below, so the test's own objects are not
    // among the trees.
    const std::vector<Object*> trees = sceneTrees();
    for (Object* root : trees) {
        std::vector<Object*> stack{root};
        while (!stack.empty()) {
            Object* o = stack.back();
            stack.pop_back();
            // emplace keeps an entry that is already there, so the first tree in scene order stays
            // the one used for a type.
            for (const auto& c : o->components()) treeOf.emplace(std::string(c->typeName()), root);
            for (Object* ch : o->transform().childObjects()) stack.push_back(ch);
        }
    }
    const std::vector<std::string> names = engine::ComponentRegistry::names();
    // Guards against a registry that is empty or barely filled, with which the loops below would
    // pass without checking much.
    ASSERT_GT(names.size(), 30u);
    std::set<std::string> fromScenes;
    for (const std::string& name : names) {
        if (treeOf.count(name)) {
            fromScenes.insert(name);
            continue;
        }
        // A type without a tree gets a template holding just that component, so the main loop can
        // treat all names alike.
        Object* o = w.createTemplate("Own" + name);
        w.attachComponent(*o, engine::ComponentRegistry::create(name));
        treeOf[name] = o;
    }
    // Components made by the factory carry only their starting values, and copying those proves
    // little. With 40 types, for example, at least 21 have to come from scenes.
    EXPECT_GT(fromScenes.size(), names.size() / 2) << "most types come from the scenes";

    // The clones hang under this template, so their paths differ from the originals' and, with no
    // callbacks run, their runtime fields are still untouched when compared.
    Object* holder = w.createTemplate("Holder");
    std::map<Object*, Object*> cloneOf;  // each tree cloned once; no callbacks run under a template
    int fieldsChecked = 0, redirectedRefs = 0, runtimeChecked = 0;
    std::set<std::string> seen;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Object* root = treeOf.at(name);
        // A reference to the map's own slot, null on first use. Types that share a tree thus share
        // one clone, and the assignment below fills the slot for the later ones.
        Object*& copy = cloneOf[root];
        if (!copy) copy = w.instantiate(*root, &holder->transform());
        std::vector<std::pair<const Object*, const Object*>> pairs;
        walkPair(*root, *copy, pairs);
        const std::string from = root->path(), to = copy->path();
        for (auto [a, b] : pairs) {
            // Components are matched by position, so equal counts must be certain before the
            // second list is indexed.
            ASSERT_EQ(a->components().size(), b->components().size());
            for (std::size_t i = 0; i < a->components().size(); ++i) {
                const Component& ca = *a->components()[i];
                const Component& cb = *b->components()[i];
                // Components of other types get their turn when the outer loop reaches their name.
                if (ca.typeName() != name) continue;
                ASSERT_EQ(cb.typeName(), name);
                EXPECT_EQ(cb.enabled(), ca.enabled()) << a->path();
                seen.insert(name);
                std::vector<FieldInfo> list;
                ca.listFields(list);
                // This instance is never attached to an object, so it shows the runtime fields as
                // construction leaves them.
                const auto fresh = engine::ComponentRegistry::create(name);
                for (const FieldInfo& f : list) {
                    SCOPED_TRACE(a->path() + " . " + f.name);
                    if (f.kind == FieldKind::Runtime) {
                        // The same FieldInfo reads the clone and the fresh instance, though it was
                        // listed from the original: it describes the type's field and is not tied
                        // to one component.
                        EXPECT_EQ(f.text(cb), f.text(*fresh)) << "a clone starts its runtime state fresh";
                        ++runtimeChecked;
                        continue;
                    }
                    const std::string want = redirected(f.text(ca), from, to);
                    EXPECT_EQ(f.text(cb), want);
                    // Counts a field only if the rewriting changed its text, so that plain values
                    // do not pass for references.
                    if (want != f.text(ca)) ++redirectedRefs;
                    ++fieldsChecked;
                }
            }
        }
    }
    // Fails if a registered type was never met in the pairs, for instance because a tree stopped
    // pairing part of the way down.
    EXPECT_EQ(seen.size(), names.size());
    EXPECT_GT(fieldsChecked, 100);
    EXPECT_GT(redirectedRefs, 4) << "references inside the cloned trees point into the clones";
    EXPECT_GT(runtimeChecked, 3);
    std::printf("%zu types, %d fields, %d redirected, %d runtime\n", seen.size(), fieldsChecked, redirectedRefs,
                runtimeChecked);
}

// The same list serves a listing by type name, with each field's kind.
TEST(ComponentFields, ARegisteredTypeListsItsFieldsByKind) {
    // No app is started in this test, so it fills the registry itself.
    engine::registerBuiltinComponents();
    game::registerGameComponents();
    std::map<std::string, FieldKind> kinds;
    for (const FieldInfo& f : engine::ComponentRegistry::fields("Tablero")) kinds[f.name] = f.kind;
    // Comparing whole maps also catches a field that was added or dropped, not only a changed
    // kind. The order of the listing plays no part.
    EXPECT_EQ(kinds, (std::map<std::string, FieldKind>{{"CellTemplate", FieldKind::Scene},
                                                       {"numFilas", FieldKind::Scene},
                                                       {"numColumnas", FieldKind::Scene},
                                                       {"separacion", FieldKind::Scene},
                                                       {"cuadrosTablero", FieldKind::Runtime}}));
    // Without this the Tablero fields would stay in the map beside those of the next type.
    kinds.clear();
    for (const FieldInfo& f : engine::ComponentRegistry::fields("GoogleAdMobController_Quorvane"))
        kinds[f.name] = f.kind;
    // at() throws on a missing name, so a field that is gone fails the test instead of being added
    // with a default kind.
    EXPECT_EQ(kinds.at("OnAdLoadedEvent"), FieldKind::Cloned);
    EXPECT_TRUE(engine::ComponentRegistry::fields("NoSuchType").empty());
}

}  // namespace
