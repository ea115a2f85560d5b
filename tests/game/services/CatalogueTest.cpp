/*
 * Checks the table of game records and the component that makes one of them current. The first
 * tests read the table alone: its order against the enumerators, which fields each range of
 * records fills, and one game's exact share texts. The rest create the component through make(),
 * whose activation sets the static current game and icon holder and logs the chosen record. The
 * current game is static and outlives a test's world, so the fixture saves it beforehand and puts
 * it back afterwards.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/scene/World.h"
#include "game/services/Catalogo.h"
#include "game/services/ManagerIconosMoreGames.h"
#include "game/services/ManagerTextosGames.h"

using game::kNumGames;
using game::ManagerIconosMoreGames;
using game::ManagerTextosGames;
using game::namesGames;
using game::textoGamesType;

namespace {

const auto& T = ManagerTextosGames::textoGames;

const std::regex kAppId(R"(ca-app-pub-\d{16}~\d{10})");
const std::regex kUnitId(R"(ca-app-pub-\d{16}/\d{10})");

// The order matters to the caller, which works out from the position what each id should be.
// Position 4 is ANDROID_adUnitIdBanner: 4 < 3 is false, so it is not an Apple id, and 4 % 3 is 1,
// so it must match the unit pattern, not the app one.
std::vector<std::string> adIds(const textoGamesType& r) {
    return {r.IOS_appId,     r.IOS_adUnitIdBanner,     r.IOS_adUnitIdInterstitial,
            r.ANDROID_appId, r.ANDROID_adUnitIdBanner, r.ANDROID_adUnitIdInterstitial};
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setQuiet(true);
        saved = ManagerTextosGames::juegoActual;
    }
    void TearDown() override {
        ManagerTextosGames::juegoActual = saved;
        engine::Log::setQuiet(false);
    }
    // The object stays inactive while the two fields are set, because activation runs Awake, which
    // reads them. Adding the component to an active object would let it wake with its defaults.
    ManagerTextosGames* make(namesGames g, ManagerIconosMoreGames* iconos = nullptr) {
        auto* o = w.createObject("ManagerTextosGames");
        o->setActive(false);
        auto* m = o->addComponent<ManagerTextosGames>();
        m->juegoActualLocal = g;
        m->iconosManagerIconosMoreGamesLocal = iconos;
        o->setActive(true);
        return m;
    }
    engine::World w;
    namesGames saved = namesGames::APPTEST;
};

TEST_F(CatalogueTest, HasOneRecordPerEnumeratorInOrder) {
    // These two are assertions because later lines index the table and the name list at 28, which
    // must not happen if either is short.
    ASSERT_EQ(T.size(), 31u);
    ASSERT_EQ(enumNames(namesGames{}).size(), 31u);
    EXPECT_EQ(static_cast<int>(namesGames::APPTEST), 0);
    EXPECT_EQ(static_cast<int>(namesGames::Runestack), 28);
    EXPECT_EQ(static_cast<int>(namesGames::DrovelinDunes), 30);
    EXPECT_STREQ(enumNames(namesGames{})[28], "Runestack");
    EXPECT_EQ(T[static_cast<std::size_t>(namesGames::APPTEST)].name, "APP TEST");
    EXPECT_EQ(T[static_cast<std::size_t>(namesGames::Runestack)].name, "Runestack");
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < kNumGames; ++i) {
        EXPECT_FALSE(T[i].name.empty()) << i;
        // Each name is compared with those before it, so a duplicate is reported at its second
        // index.
        for (const auto& s : seen) EXPECT_NE(s, T[i].name) << i;
        seen.push_back(T[i].name);
    }
}

TEST_F(CatalogueTest, RecordKindsHoldTheirValues) {
    const std::string web = T[0].webURL;
    ASSERT_FALSE(web.empty());
    // The test record: the maker's website as both links, no share texts, the network's samples.
    EXPECT_EQ(T[0].appleURL, T[0].androidURL);
    EXPECT_NE(T[0].appleURL, web);
    EXPECT_TRUE(T[0].androidTextoShare.empty() && T[0].appleTextoShare.empty() && T[0].webglTextoShare.empty());
    EXPECT_EQ(T[0].ANDROID_adUnitIdBanner, "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(T[0].ANDROID_adUnitIdInterstitial, "ca-app-pub-3940256099942544/1033173712");
    for (std::size_t i = 0; i < kNumGames; ++i) {
        SCOPED_TRACE(i);
        const textoGamesType& r = T[i];
        EXPECT_EQ(r.webURL, web);
        if (i > 0) {
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            EXPECT_EQ(r.androidURL.rfind("https://play.google.com/store/apps/details?id=", 0), 0u);
            EXPECT_EQ(r.appleURL.rfind("https://apps.apple.com/app/id", 0), 0u);
        }
        const bool shares = i >= 20;
        EXPECT_EQ(!r.appleTextoShare.empty(), shares);
        EXPECT_EQ(!r.androidTextoShare.empty(), shares);
        EXPECT_EQ(!r.webglTextoShare.empty(), shares);
        const std::vector<std::string> ids = adIds(r);
        for (std::size_t k = 0; k < ids.size(); ++k) {
            const bool apple = k < 3;
            // Record 0 and records 23 to 29 have all six ids, record 30 has the three Apple ones,
            // and records 1 to 22 have none.
            const bool set = i == 0 || (i >= 23 && (i <= 29 || apple));
            if (!set) {
                EXPECT_TRUE(ids[k].empty()) << k;
                continue;
            }
            EXPECT_TRUE(std::regex_match(ids[k], k % 3 == 0 ? kAppId : kUnitId)) << k << ": " << ids[k];
        }
    }
}

TEST_F(CatalogueTest, ThisGamesShareTextsHaveTheirShape) {
    const textoGamesType& r = T[static_cast<std::size_t>(namesGames::Runestack)];
    const std::string head = "Playing #Runestack, Get this great game! @QuorvaneGames ";
    EXPECT_EQ(r.androidTextoShare, head + r.androidURL);
    // The Apple text ends in a space that the Android text lacks, so the two are not built alike.
    EXPECT_EQ(r.appleTextoShare, head + r.appleURL + " ");
    EXPECT_EQ(r.webglTextoShare, r.androidTextoShare);
}

TEST_F(CatalogueTest, CreationCopiesCurrentGameAndLogsEightLines) {
    auto* iconObj = w.createObject("Iconos");
    auto* iconos = iconObj->addComponent<ManagerIconosMoreGames>();
    engine::LogCapture cap;
    make(namesGames::Runestack, iconos);
    EXPECT_EQ(ManagerTextosGames::juegoActual, namesGames::Runestack);
    EXPECT_EQ(ManagerTextosGames::iconosManagerIconosMoreGames.get(), iconos);
    // Comparing addresses shows that the current record is the table's own entry and not a copy.
    EXPECT_EQ(&ManagerTextosGames::registroActual(), &T[28]);
    const textoGamesType& r = T[28];
    const std::vector<std::string> expected{"DATOS JUEGO: ",     r.name,           r.appleURL,
                                            r.androidURL,        r.webURL,         r.appleTextoShare,
                                            r.androidTextoShare, r.webglTextoShare};
    EXPECT_EQ(cap.lines(), expected);

    // The icon holder going away leaves no handle that a later world could resolve.
    w.destroy(iconObj);
    // The handle is checked after a step, when the destruction has been carried out. The current
    // game must survive it: only the icon handle is cleared.
    w.step();
    EXPECT_TRUE(ManagerTextosGames::iconosManagerIconosMoreGames.handle().empty());
    EXPECT_EQ(ManagerTextosGames::juegoActual, namesGames::Runestack);
}

TEST_F(CatalogueTest, DefaultIsTheTestRecordWithEmptyShareText) {
    engine::LogCapture cap;
    // An empty initialiser gives the enumerator with value 0, which is APPTEST. Its empty share
    // texts are still logged as blank lines, so the count stays at eight.
    make(namesGames{});
    EXPECT_EQ(ManagerTextosGames::juegoActual, namesGames::APPTEST);
    EXPECT_EQ(ManagerTextosGames::registroActual().name, "APP TEST");
    EXPECT_TRUE(ManagerTextosGames::registroActual().androidTextoShare.empty());
    ASSERT_EQ(cap.lines().size(), 8u);
    EXPECT_EQ(cap.lines()[0], "DATOS JUEGO: ");
}

TEST_F(CatalogueTest, ValueOutsideTheCatalogueIsRefused) {
    make(namesGames::Runestack);
    engine::LogCapture cap;
    // The last valid value is 30, so 31 is the first one outside. The capture begins after the
    // valid creation, so the single line counted here is the refusal, and the earlier game stays
    // current.
    make(static_cast<namesGames>(31));
    EXPECT_EQ(ManagerTextosGames::juegoActual, namesGames::Runestack);
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(cap.lines()[0].rfind("Error in ManagerTextosGames.Awake: ", 0), 0u) << cap.lines()[0];
}

}  // namespace
