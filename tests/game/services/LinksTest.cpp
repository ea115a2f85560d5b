/*
 * Checks the ways in which the game opens links: a handler that acts by a chosen purpose, a
 * component that opens its own stored link, and a board that fills a grid with cells for randomly
 * drawn games. The tests call the click operation by name or send mouse input through a headless
 * backend, then compare the world's list of opened links with the captured log. For the board, the
 * current-game component supplies the static icon holder, and activating the board builds cells
 * from a template. A derived fixture prepares these in that order, since the board needs the icon
 * holder when it is enabled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/UI.h"
#include "engine/scene/Builtins.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Operations.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/services/ManagerIconosMoreGames.h"
#include "game/services/ManagerTextosGames.h"
#include "game/services/OpenURL.h"
#include "game/services/PressHandler.h"
#include "game/services/TableroIconosJuegos.h"
#include "platform/headless/HeadlessBackend.h"

using engine::Object;
using game::kNumGames;
using game::ManagerIconosMoreGames;
using game::ManagerTextosGames;
using game::namesGames;
using game::OpenURL;
using game::PressHandler;
using game::StateOpenURL;
using game::TableroIconosJuegos;

namespace {

const auto& T = ManagerTextosGames::textoGames;

// Returns what lies between the scheme separator and the next slash, or the rest of the string if
// no slash follows. With the separator at 5 and the slash at 20, it takes 20 - 5 - 3 = 12
// characters from position 8. Text without a separator gives an empty string, which then fails the
// caller's check.
std::string hostOf(const std::string& url) {
    const auto start = url.find("://");
    if (start == std::string::npos) return {};
    const auto end = url.find('/', start + 3);
    return url.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The length is tested first because the subtraction is unsigned: with a tail longer than the
    // string it would wrap round to a huge position.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Links opened by the current world, for tests; the opener says what was open when it ran.
class LinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setQuiet(true);
        w.application().urlOpener = [this](const std::string&) {
            // Storing the number of lines logged so far lets a test prove that a link opened
            // before its own line was written, which the two separate lists could not show.
            linesWhenOpened.push_back(engine::Log::captured().size());
            return true;
        };
    }
    void TearDown() override { engine::Log::setQuiet(false); }
    const std::vector<std::string>& opened() { return w.application().openedUrls; }

    engine::World w;
    std::vector<std::size_t> linesWhenOpened;
};

TEST_F(LinksTest, PressHandlerActsByItsPurpose) {
    struct Case {
        StateOpenURL purpose;
        std::vector<std::string> lines;
        std::vector<std::string> urls;
    };
    // An empty link list means that the purpose is logged but opens nothing. The more-games and
    // rating purposes log a second line as well as opening a link, while the privacy policy opens
    // its link with the first line alone.
    const Case cases[] = {
        {StateOpenURL::URL_STOREANDROID, {"AbrirURL: URL_STOREANDROID"}, {}},
        {StateOpenURL::URL_STOREIOS, {"AbrirURL: URL_STOREIOS"}, {}},
        {StateOpenURL::URL_MORE_GAMES, {"AbrirURL: URL_MORE_GAMES", "MostrarMoreGames"}, {PressHandler::kMoreGamesURL}},
        {StateOpenURL::URL_SHOW_RateUs, {"AbrirURL: URL_SHOW_RateUs", "MostrarRateUs"}, {PressHandler::kRateUsURL}},
        {StateOpenURL::URL_TWITER, {"AbrirURL: URL_TWITER"}, {}},
        {StateOpenURL::URL_FACEBOOK, {"AbrirURL: URL_FACEBOOK"}, {}},
        {StateOpenURL::URL_GOOGLE, {"AbrirURL: URL_GOOGLE"}, {}},
        {StateOpenURL::URL_PrivacyPolicy, {"AbrirURL: URL_PrivacyPolicy"}, {PressHandler::kPrivacyPolicyURL}},
    };
    // Ties the table to the enumeration, so a purpose added without a row here fails at once.
    ASSERT_EQ(enumNames(StateOpenURL{}).size(), std::size(cases));
    auto* handler = w.createObject("Button")->addComponent<PressHandler>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        // The world keeps adding to this list, so it is emptied for each purpose; otherwise the
        // links of earlier rows would be compared too.
        w.application().openedUrls.clear();
        handler->OpenURL = c.purpose;
        engine::LogCapture cap;
        engine::Log::clearCapture();
        // The operation is called by its name, the same way in which a Button's onClick entry in a
        // scene refers to it.
        ASSERT_TRUE(engine::callOperation(*handler, "OnPointerClick"));
        EXPECT_EQ(cap.lines(), c.lines);
        EXPECT_EQ(opened(), c.urls);
    }
}

TEST_F(LinksTest, FixedLinksPointAtThisGameAndTheStudiosReservedDomain) {
    // The rating page is this game's store page in the store's own scheme, for the package that
    // the catalogue's Android link names.
    const std::string store = T[static_cast<std::size_t>(namesGames::Runestack)].androidURL;
    const std::string rate = PressHandler::kRateUsURL;
    ASSERT_EQ(rate.rfind("market://details?id=", 0), 0u) << rate;
    // Only the package name is left after the scheme is cut off. Putting "?id=" before it makes
    // the whole identifier match, not just the end of a longer one.
    EXPECT_TRUE(endsWith(store, "?id=" + rate.substr(std::string("market://details?id=").size()))) << store;
    for (const std::string url : {PressHandler::kMoreGamesURL, PressHandler::kPrivacyPolicyURL}) {
        EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
        // The leading dot makes this a check on a whole last label, so a host whose name merely
        // ends in those letters does not pass. The .example domain is reserved and cannot belong
        // to a real site.
        EXPECT_TRUE(endsWith(hostOf(url), ".example")) << url;
    }
}

TEST_F(LinksTest, OpenURLOpensItsLinkThenLogsIt) {
    auto* button = w.createObject("Link")->addComponent<OpenURL>();
    // The other two links are filled in so that choosing the wrong one would show up in the list
    // of opened links.
    button->URL_IOS = "https://apps.example/ios";
    button->URL_WEBGL = "https://apps.example/web";
    // The second round uses an empty link: it is still passed to the opener and logged, as the
    // bare prefix.
    for (const std::string& url : {std::string("https://quorvane-games.example/play"), std::string()}) {
        SCOPED_TRACE(url);
        w.application().openedUrls.clear();
        linesWhenOpened.clear();
        engine::LogCapture cap;
        engine::Log::clearCapture();
        button->URL_ANDROID = url;
        ASSERT_TRUE(engine::callOperation(*button, "OnPointerClick"));
        // The suffix tells the static call's link from the component's own, even in the round
        // where the link is empty.
        OpenURL::OpenURL_static(url + "#again");
        EXPECT_EQ(opened(), (std::vector<std::string>{url, url + "#again"})) << "only the Android link, as it is";
        EXPECT_EQ(cap.lines(), (std::vector<std::string>{"AbrirURL: " + url, "AbrirURL: " + url + "#again"}));
        // The first opening sees no lines and the second sees one, the first link's. Logging
        // before opening would give 1 and 2.
        EXPECT_EQ(linesWhenOpened, (std::vector<std::size_t>{0, 1})) << "the link opens before its line";
    }
}

// The catalogue component with this game current, the icon holder with one icon per game, and a
// cell template with its label on a child, as a scene gives them.
class MoreGamesTest : public LinksTest {
protected:
    void SetUp() override {
        LinksTest::SetUp();
        savedGame = ManagerTextosGames::juegoActual;
        // A fixed seed makes the random draws the same in each run, so the comparison of two
        // selections later on cannot pass one time and fail another.
        engine::Random::seed(20240611);
        Object* holder = w.createObject("Iconos");
        iconos = holder->addComponent<ManagerIconosMoreGames>();
        // Counting starts at 1 because the test record has no icon. The icon of record k is
        // therefore at position k - 1, and the list holds kNumGames - 1 entries.
        for (std::size_t k = 1; k < kNumGames; ++k) {
            auto s = std::make_shared<engine::Sprite>();
            s->name = "icon_" + std::to_string(k);
            iconos->iconos.push_back(s);
        }
        Object* textos = w.createObject("Textos");
        // Kept inactive until both fields are set, because they are copied to the static state on
        // activation. The board later finds the icon holder there.
        textos->setActive(false);
        auto* m = textos->addComponent<ManagerTextosGames>();
        m->juegoActualLocal = namesGames::Runestack;
        m->iconosManagerIconosMoreGamesLocal = iconos;
        textos->setActive(true);

        cell = w.createTemplate("Cell");
        // An unusual position and scale are chosen so that the tests can tell what a cell keeps
        // from its template and what the board resets.
        cell->transform().localPosition = {5, 6, 0};
        cell->transform().localScale = {2, 2, 2};
        cell->addComponent<engine::UIImage>();
        cell->addComponent<OpenURL>();
        Object* label = w.createTemplate("Label");
        label->transform().setParent(&cell->transform(), false);
        label->addComponent<engine::UIText>();
    }
    void TearDown() override {
        ManagerTextosGames::juegoActual = savedGame;
        LinksTest::TearDown();
    }

    // Builds a board from the current value of cell and activates it last, since enabling is what
    // creates the grid. It also replaces the board member, so cells() and shown() read the newest
    // board from then on.
    TableroIconosJuegos* makeBoard(int filas = 3, int columnas = 4) {
        Object* o = w.createObject("MoreGames");
        o->transform().localPosition = {-1, 2, 0};
        o->transform().localScale = {0.5f, 0.5f, 0.5f};
        o->setActive(false);
        board = o->addComponent<TableroIconosJuegos>();
        board->CellTemplate = cell;
        board->numFilas = filas;
        board->numColumnas = columnas;
        o->setActive(true);
        return board;
    }
    std::vector<Object*> cells() const {
        std::vector<Object*> out;
        // A destroyed cell remains a child until the next step, so those awaiting removal are left
        // out. Without this, a board switched off and on in one frame would seem to have twice its
        // cells.
        for (Object* c : board->transform().childObjects())
            if (!c->destroyPending()) out.push_back(c);
        return out;
    }
    // The catalogue index a cell shows, found by its name, which the catalogue keeps unique;
    // checks on the way that the cell shows that record's icon and links.
    int indexOf(const Object& c) const {
        const std::string name = c.getComponentInChildren<engine::UIText>()->text;
        for (std::size_t k = 0; k < kNumGames; ++k) {
            if (T[k].name != name) continue;
            const auto* link = c.getComponent<OpenURL>();
            EXPECT_EQ(link->URL_ANDROID, T[k].androidURL) << name;
            EXPECT_EQ(link->URL_IOS, T[k].appleURL) << name;
            EXPECT_EQ(link->URL_WEBGL, T[k].webURL) << name;
            // If a cell showed the test record, k would be 0, k - 1 would wrap to the largest
            // value and at() would throw, so that mistake fails the test as well.
            EXPECT_EQ(c.getComponent<engine::UIImage>()->sprite, iconos->iconos.at(k - 1)) << name;
            return static_cast<int>(k);
        }
        // The failure is recorded here because the function must still return something; -1 is no
        // catalogue index.
        ADD_FAILURE() << "no game named \"" << name << "\"";
        return -1;
    }
    std::vector<int> shown() const {
        std::vector<int> out;
        for (const Object* c : cells()) out.push_back(indexOf(*c));
        return out;
    }

    ManagerIconosMoreGames* iconos = nullptr;
    Object* cell = nullptr;
    TableroIconosJuegos* board = nullptr;
    namesGames savedGame = namesGames::APPTEST;
};

TEST_F(MoreGamesTest, FillsItsCellsWithDistinctGamesButNeverTheTestRecord) {
    makeBoard();
    const auto cs = cells();
    ASSERT_EQ(cs.size(), 12u);
    // The index i runs on across the rows, so children are expected row by row: with four columns,
    // row 1 and column 2 is child 6, named "cuadros_1x2".
    for (int r = 0, i = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c, ++i) {
            EXPECT_EQ(cs[i]->name, "cuadros_" + std::to_string(r) + "x" + std::to_string(c));
            // The cell keeps the template's position in world space, while its local scale becomes
            // 1. Had the position been kept as a local one, the board's offset of -1 and scale of
            // 0.5 would put x at -1 + 0.5 * 5 = 1.5 instead of 5.
            const engine::Vec3 p = cs[i]->transform().position();
            EXPECT_NEAR(p.x, 5, 1e-4f);
            EXPECT_NEAR(p.y, 6, 1e-4f);
            EXPECT_EQ(cs[i]->transform().localScale.x, 1);
            EXPECT_EQ(cs[i]->transform().localScale.z, 1);
        }
    const std::vector<int> ks = shown();
    std::set<int> placed(ks.begin(), ks.end());
    EXPECT_EQ(placed.size(), 12u) << "no game twice";
    EXPECT_EQ(placed.count(0), 0u);
    // What is left to draw is exactly what was not placed.
    std::set<int> all(placed);
    // insert() reports false for a value already present, so a game both placed and still in the
    // list is caught. Twelve placed and eighteen left make the 30 games, and the smallest being 1
    // shows that record 0 is in neither group.
    for (int k : board->list) EXPECT_TRUE(all.insert(k).second) << k;
    EXPECT_EQ(all.size(), kNumGames - 1);
    EXPECT_EQ(*all.begin(), 1);

    // A board as large as the catalogue allows shows every game but the test record, this one too.
    w.destroy(&board->gameObject());
    w.step();
    // Six rows of five use exactly the 30 games available, so the list of games left to draw must
    // end up empty.
    makeBoard(6, 5);
    const std::vector<int> every = shown();
    EXPECT_EQ(std::set<int>(every.begin(), every.end()).size(), kNumGames - 1);
    EXPECT_EQ(std::count(every.begin(), every.end(), 0), 0);
    EXPECT_EQ(std::count(every.begin(), every.end(), static_cast<int>(namesGames::Runestack)), 1);
    EXPECT_TRUE(board->list.empty());
}

TEST_F(MoreGamesTest, EachEnablingBuildsAFreshGrid) {
    makeBoard();
    // These references become false once their object is destroyed, so they can be tested after
    // the step, when plain pointers would be dangling.
    std::vector<engine::Ref<Object>> first;
    for (Object* c : cells()) first.push_back(c);
    const std::vector<int> before = shown();

    board->gameObject().setActive(false);
    w.step();
    EXPECT_EQ(board->transform().childCount(), 0);
    for (const auto& r : first) EXPECT_FALSE(r);

    board->gameObject().setActive(true);
    ASSERT_EQ(cells().size(), 12u);
    // The lists are compared in cell order, so the same games in another arrangement would also
    // count as a new selection.
    EXPECT_NE(shown(), before) << "a new random selection";

    // Off and on again within one frame: the old cells go, one full grid stays.
    board->gameObject().setActive(false);
    // There is no step in between, so the new cells are built while the old ones still await
    // removal. The step then has to take away the old twelve and leave the new twelve.
    board->gameObject().setActive(true);
    w.step();
    EXPECT_EQ(board->transform().childCount(), 12);
    const std::vector<int> again = shown();
    EXPECT_EQ(std::set<int>(again.begin(), again.end()).size(), 12u);

    // Destroying a parent of the board takes the cells with it.
    Object* parent = w.createObject("Page");
    board->transform().setParent(&parent->transform(), true);
    w.destroy(parent);
    w.step();
    // The cell template has an OpenURL too, so an empty result also relies on the search passing
    // over templates.
    EXPECT_TRUE(w.findObjectsOfType<OpenURL>().empty());
}

TEST_F(MoreGamesTest, RefusesABoardItCannotFillAndBuildsNothing) {
    Object* goodCell = cell;
    // Lacks only the text. It is also named "Cell", so the expected message, which quotes the
    // template's name, reads the same for either template.
    Object* unlabelled = w.createTemplate("Cell");
    unlabelled->addComponent<engine::UIImage>();
    unlabelled->addComponent<OpenURL>();
    // A copy, because one case removes an icon from the real list and the following cases need it
    // back.
    const auto allIcons = iconos->iconos;
    struct Case {
        const char* what;
        int filas, columnas;
        std::function<void()> breakIt;
        std::string error;
    };
    // Each row breaks one condition. In the first the size alone is wrong, 5 x 7 = 35 cells
    // against 30 games, so it has no function to run.
    const Case cases[] = {
        {"too many cells", 5, 7, nullptr,
         "TableroIconosJuegos: 5 x 7 cells, but the catalogue has only 30 games to show"},
        {"no template", 3, 4, [this] { cell = nullptr; }, "TableroIconosJuegos: CellTemplate is not set"},
        {"no label", 3, 4, [this, unlabelled] { cell = unlabelled; },
         "TableroIconosJuegos: CellTemplate \"Cell\" needs an OpenURL, an Image and a Text"},
        {"too few icons", 3, 4, [this] { iconos->iconos.pop_back(); },
         "TableroIconosJuegos: ManagerIconosMoreGames has 29 icons, one per game needs 30"},
        {"no icon holder", 3, 4, [] { ManagerTextosGames::iconosManagerIconosMoreGames.reset(); },
         "TableroIconosJuegos: there is no ManagerIconosMoreGames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The template, icons and static holder are restored before the case does its damage, so a
        // refusal can come only from that row's fault.
        cell = goodCell;
        iconos->iconos = allIcons;
        ManagerTextosGames::iconosManagerIconosMoreGames = iconos;
        if (c.breakIt) c.breakIt();
        engine::LogCapture cap;
        engine::Log::clearCapture();
        makeBoard(c.filas, c.columnas);
        // The comparison with a one-element list also shows that the refusal stops at its first
        // error and logs nothing more.
        EXPECT_EQ(cap.lines(), std::vector<std::string>{"Error in TableroIconosJuegos.OnEnable: " + c.error});
        EXPECT_EQ(board->transform().childCount(), 0);
    }
}

// The board and a rating button as a scene file gives them: each cell's Button calls its own
// OpenURL, which the clone keeps pointing at itself.
TEST_F(MoreGamesTest, PressingACellOrAButtonFromASceneOpensItsLink) {
    // The scene text names its component types as strings, so they have to be registered before it
    // is loaded.
    engine::registerBuiltinComponents();
    engine::ComponentRegistry::add<OpenURL>();
    engine::ComponentRegistry::add<PressHandler>();
    engine::ComponentRegistry::add<TableroIconosJuegos>();
    // The board is anchored to the left half of the canvas and the rating button to the right
    // half. The cell's anchors run from 0 to 1 with no extra size, so each cell covers the whole
    // board.
    const char* scene = R"({
      "templates": [
        { "name": "MoreGamesCell",
          "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
            { "type": "Image" }, { "type": "OpenURL" },
            { "type": "Button", "onClick": [ { "target": "template:MoreGamesCell", "component": "OpenURL",
                                                "operation": "OnPointerClick" } ] } ],
          "children": [ { "name": "Label", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] } ],
      "objects": [
        { "name": "Canvas",
          "components": [ { "type": "Canvas", "referenceResolution": [100, 100] }, { "type": "RectTransform" } ],
          "children": [
            { "name": "Board",
              "components": [
                { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0] },
                { "type": "TableroIconosJuegos", "CellTemplate": "template:MoreGamesCell", "numFilas": 2, "numColumnas": 2 } ] },
            { "name": "Rate",
              "components": [
                { "type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                { "type": "PressHandler", "OpenURL": "URL_SHOW_RateUs" },
                { "type": "Button", "onClick": [ { "target": "Canvas/Rate", "component": "PressHandler",
                                                    "operation": "OnPointerClick" } ] } ] } ] } ]
    })";
    w.buildScene("Menu", [&](engine::World& world, int id) { engine::loadSceneText(world, scene, "menu.json", id); });
    headless::HeadlessBackend b;
    // The screen has the canvas's reference size, so mouse positions can be read directly as
    // canvas units.
    b.setScreen(100, 100);
    b.run(w, 1);
    // The board comes from the scene and not from makeBoard(), so the member is set by hand for
    // cells() and indexOf() to work.
    board = w.find("Canvas/Board")->getComponent<TableroIconosJuegos>();
    const auto cs = cells();
    ASSERT_EQ(cs.size(), 4u);
    // The cells lie on top of each other (a layout would spread them): the last one is on top.
    const OpenURL* top = cs.back()->getComponent<OpenURL>();
    const int k = indexOf(*cs.back());

    engine::LogCapture cap;
    // The first point is the middle of the left half, over the cells, and the second the middle of
    // the right half, over the rating button. Press and release fall in separate frames, so the
    // input is seen as a full click.
    for (const engine::Vec2 at : {engine::Vec2{25, 50}, engine::Vec2{75, 50}}) {
        b.mouseDown(at);
        b.run(w, 1);
        b.mouseUp(at);
        b.run(w, 1);
    }
    // Stops the test before k is used as an index: -1 would turn into a huge unsigned number, and
    // 0 would be the test record.
    ASSERT_GT(k, 0);
    // One link per click shows that the cells beneath the top one did not react as well.
    EXPECT_EQ(opened(),
              (std::vector<std::string>{T[static_cast<std::size_t>(k)].androidURL, PressHandler::kRateUsURL}));
    EXPECT_EQ(top->URL_ANDROID, T[static_cast<std::size_t>(k)].androidURL);
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"AbrirURL: " + T[static_cast<std::size_t>(k)].androidURL,
                                                     "AbrirURL: URL_SHOW_RateUs", "MostrarRateUs"}));
}

}  // namespace
