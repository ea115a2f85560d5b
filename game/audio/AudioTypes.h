#pragma once
// Effect and music ids of the sound manager, and the scene records that give each id its clip.
#include <array>
#include <cstdint>
#include <span>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Fields.h"

namespace game {

// Ids without a caller in code still name clips in the scene's list, so none may be renumbered.
enum class tipoSonido : std::int32_t {
    PUBLICIDAD = 0,
    BOTON = 1,
    BOTON_MORE_GAMES = 2,
    RELOJ = 3,
    ACIERTO = 4,
    MUERTE = 5,
    CAMBIO = 6,
    LEVEL = 7,
    GAMEOVER1 = 8,
    GAMEOVER2 = 9,
    FINAL = 10,
    UFF = 11,
    TOQUE1 = 12,
    TOQUE2 = 13,
    FICHA1 = 14,
    FICHA2 = 15,
    CLICK2 = 16,
};

enum class tipoMusica : std::int32_t {
    NONE = 0,
    GAME = 1,
    MENU = 2,
};

// Indexed by value: scene files name the ids by these strings.
inline std::span<const char* const> enumNames(tipoSonido) {
    static constexpr std::array<const char*, 17> kNames{
        "PUBLICIDAD", "BOTON",  "BOTON_MORE_GAMES", "RELOJ",     "ACIERTO", "MUERTE",
        "CAMBIO",     "LEVEL",  "GAMEOVER1",        "GAMEOVER2", "FINAL",   "UFF",
        "TOQUE1",     "TOQUE2", "FICHA1",           "FICHA2",    "CLICK2"};
    return kNames;
}

inline std::span<const char* const> enumNames(tipoMusica) {
    static constexpr std::array<const char*, 3> kNames{"NONE", "GAME", "MENU"};
    return kNames;
}

struct SoundGroup {
    tipoSonido ID = tipoSonido::PUBLICIDAD;
    engine::Asset<engine::AudioClip> audioClip;

    template <class V>
    static void fields(V& v) {
        v("ID", &SoundGroup::ID);
        v("audioClip", &SoundGroup::audioClip);
    }
};

struct MusicGroup {
    tipoMusica ID = tipoMusica::NONE;
    engine::Asset<engine::AudioClip> audioClip;

    template <class V>
    static void fields(V& v) {
        v("ID", &MusicGroup::ID);
        v("audioClip", &MusicGroup::audioClip);
    }
};

}  // namespace game
