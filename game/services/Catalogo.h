#pragma once
// The built-in catalogue of the maker's games: one record per game with its name, store links,
// share texts and ad-network identifiers, indexed by namesGames.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace game {

// One record; an empty text stands for a value the record does not have.
struct textoGamesType {
    std::string name;
    std::string appleURL;
    std::string androidURL;
    std::string webURL;
    std::string appleTextoShare;
    std::string androidTextoShare;
    std::string webglTextoShare;
    std::string IOS_appId;
    std::string IOS_adUnitIdBanner;
    std::string IOS_adUnitIdInterstitial;
    std::string ANDROID_appId;
    std::string ANDROID_adUnitIdBanner;
    std::string ANDROID_adUnitIdInterstitial;
};

// Entry i of the catalogue is the game of value i.
enum class namesGames : int {
    APPTEST = 0,
    BrimvaultBlocks,
    OlmquistOrchard,
    TavrenneTiles,
    QuillmawQuest,
    ZoberlinZoo,
    FrenwickFishing,
    GrubnotchGarden,
    HexlurraHexes,
    IvorskIceRun,
    JundevalJump,
    KestruneKites,
    LumbrixLanterns,
    MossvaneMarbles,
    NettlecarNights,
    OrbquellOrbs,
    PindrellePins,
    QuibbonQuiz,
    RasktideRafts,
    SploverinSplash,
    TumbriskTowers,
    UmbravoltUmbrellas,
    VexmireVault,
    WobblethornWheels,
    XandrelleXylo,
    YembrithYarns,
    ZindlepopZap,
    CrumbleforgeCrush,
    Runestack = 28,
    GlintmarrowGems,
    DrovelinDunes,
};

inline constexpr std::size_t kNumGames = 31;

std::span<const char* const> enumNames(namesGames);

// The maker's social-media handle, as the share texts carry it.
inline constexpr std::string_view kMakerHandle = "@QuorvaneGames";

// Builds the catalogue's records in namesGames order.
std::array<textoGamesType, kNumGames> buildCatalogo();

}  // namespace game
