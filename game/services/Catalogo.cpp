/*
 * Builds the table of games, one record per game at the index of its enumerator, with its name,
 * links, share texts and ad identifiers. Record 0 is a test entry filled with the website and the
 * sample identifiers; the others are computed from their index and display name. How much a record
 * holds depends on its index, and fields outside its range keep their default values.
 */
#include "game/services/Catalogo.h"

#include <cstdint>

namespace game {

namespace {

// Entry i here and in kDisplay must be the same game, so a new one goes into both arrays at the
// same place and kNumGames grows with them. A list that is too short still compiles and leaves
// null pointers at its end.
constexpr std::array<const char*, kNumGames> kNames{
    "APPTEST",         "BrimvaultBlocks", "OlmquistOrchard", "TavrenneTiles",      "QuillmawQuest", "ZoberlinZoo",
    "FrenwickFishing", "GrubnotchGarden", "HexlurraHexes",   "IvorskIceRun",       "JundevalJump",  "KestruneKites",
    "LumbrixLanterns", "MossvaneMarbles", "NettlecarNights", "OrbquellOrbs",       "PindrellePins", "QuibbonQuiz",
    "RasktideRafts",   "SploverinSplash", "TumbriskTowers",  "UmbravoltUmbrellas", "VexmireVault",  "WobblethornWheels",
    "XandrelleXylo",   "YembrithYarns",   "ZindlepopZap",    "CrumbleforgeCrush",  "Runestack",     "GlintmarrowGems",
    "DrovelinDunes"};

// Display names, in the same order as the enumerators.
constexpr std::array<const char*, kNumGames> kDisplay{
    "APP TEST",        "Brimvault Blocks",    "Olmquist Orchard",   "Tavrenne Tiles",     "Quillmaw Quest",
    "Zoberlin Zoo",    "Frenwick Fishing",    "Grubnotch Garden",   "Hexlurra Hexes",     "Ivorsk Ice Run",
    "Jundeval Jump",   "Kestrune Kites",      "Lumbrix Lanterns",   "Mossvane Marbles",   "Nettlecar Nights",
    "Orbquell Orbs",   "Pindrelle Pins",      "Quibbon Quiz",       "Rasktide Rafts",     "Sploverin Splash",
    "Tumbrisk Towers", "Umbravolt Umbrellas", "Vexmire Vault",      "Wobblethorn Wheels", "Xandrelle Xylo",
    "Yembrith Yarns",  "Zindlepop Zap",       "Crumbleforge Crush", "Runestack",          "Glintmarrow Gems",
    "Drovelin Dunes"};

constexpr const char* kWebsite = "https://quorvane-games.example";
constexpr const char* kWebLink = "https://quorvane-games.example/play";

// The ad network's published sample identifiers: they serve test ads only.
constexpr const char* kSampleIosApp = "ca-app-pub-3940256099942544~1458002511";
constexpr const char* kSampleIosBanner = "ca-app-pub-3940256099942544/2934735716";
constexpr const char* kSampleIosInterstitial = "ca-app-pub-3940256099942544/4411468910";
constexpr const char* kSampleAndroidApp = "ca-app-pub-3940256099942544~3347511713";
constexpr const char* kSampleAndroidBanner = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* kSampleAndroidInterstitial = "ca-app-pub-3940256099942544/1033173712";

// The studio's own publisher number; application and unit numbers are derived per game.
constexpr const char* kPublisher = "ca-app-pub-7301948265510372";

// Lowers ASCII letters only: "Ivorsk Ice Run" becomes "ivorskicerun", the last part of the Android
// package name.
std::string lowerNoSpaces(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

// Keeps the case, for the hashtag: "Vexmire Vault" becomes "VexmireVault".
std::string noSpaces(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

// Ten decimal digits, distinct per game and per kind of identifier.
std::string tenDigits(std::size_t game, int kind) {
    // Game 23 with kind 1 gives 4100000000 + 182137000 + 104729 = 4282241729. Games lie 7919000
    // apart while kinds 1 to 6 add at most 628374, so the numbers of two games cannot meet. Larger
    // indexes pass the 32-bit limit, hence the 64-bit type.
    const std::uint64_t n = 4100000000ULL + static_cast<std::uint64_t>(game) * 7919ULL * 1000ULL +
                            static_cast<std::uint64_t>(kind) * 104729ULL;
    return std::to_string(n);
}

// Reads the name and both store links, so they must be set before this runs. The web text reuses
// the Android one, link included.
void setShareTexts(textoGamesType& r) {
    const std::string head =
        "Playing #" + noSpaces(r.name) + ", Get this great game! " + std::string(kMakerHandle) + " ";
    r.androidTextoShare = head + r.androidURL;
    r.appleTextoShare = head + r.appleURL + " ";
    r.webglTextoShare = r.androidTextoShare;
}

// An application number follows "~" and a unit number follows "/". Kinds 1 to 3 belong to iOS and
// 4 to 6 to Android, which keeps all six numbers of a game distinct.
void setIosIds(textoGamesType& r, std::size_t i) {
    r.IOS_appId = std::string(kPublisher) + "~" + tenDigits(i, 1);
    r.IOS_adUnitIdBanner = std::string(kPublisher) + "/" + tenDigits(i, 2);
    r.IOS_adUnitIdInterstitial = std::string(kPublisher) + "/" + tenDigits(i, 3);
}

void setAndroidIds(textoGamesType& r, std::size_t i) {
    r.ANDROID_appId = std::string(kPublisher) + "~" + tenDigits(i, 4);
    r.ANDROID_adUnitIdBanner = std::string(kPublisher) + "/" + tenDigits(i, 5);
    r.ANDROID_adUnitIdInterstitial = std::string(kPublisher) + "/" + tenDigits(i, 6);
}

}  // namespace

// The argument's value is not read. The returned view stays valid because kNames has static
// storage.
std::span<const char* const> enumNames(namesGames) {
    return kNames;
}

std::array<textoGamesType, kNumGames> buildCatalogo() {
    std::array<textoGamesType, kNumGames> t;

    textoGamesType& test = t[0];
    test.name = kDisplay[0];
    test.appleURL = kWebsite;
    test.androidURL = kWebsite;
    test.webURL = kWebLink;
    test.IOS_appId = kSampleIosApp;
    test.IOS_adUnitIdBanner = kSampleIosBanner;
    test.IOS_adUnitIdInterstitial = kSampleIosInterstitial;
    test.ANDROID_appId = kSampleAndroidApp;
    test.ANDROID_adUnitIdBanner = kSampleAndroidBanner;
    test.ANDROID_adUnitIdInterstitial = kSampleAndroidInterstitial;

    for (std::size_t i = 1; i < kNumGames; ++i) {
        textoGamesType& r = t[i];
        // Set first, because the Android link and the share texts are built from it.
        r.name = kDisplay[i];
        // Store ids above the range the store has handed out, so no link points at a real app.
        r.appleURL = "https://apps.apple.com/app/id" + std::to_string(9100000000ULL + i * 1013ULL);
        r.androidURL = "https://play.google.com/store/apps/details?id=com.quorvanegames." + lowerNoSpaces(r.name);
        r.webURL = kWebLink;
        // Games 20 to 22 get share texts but no ad identifiers, 23 to 29 get both platforms'
        // identifiers too, and from 30 on only the iOS ones.
        if (i >= 20) setShareTexts(r);
        if (i >= 23) setIosIds(r, i);
        if (i >= 23 && i <= 29) setAndroidIds(r, i);
    }
    return t;
}

}  // namespace game
