#pragma once
// The game's sounds, synthesised at start-up from our own oscillators and envelopes.
#include <array>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace runestack::assets {

// Clips are held as 16-bit samples (AudioClip::pcm16).
//
// A short effect, 44100 Hz mono, peak about 0.7, named after its id. Ids: "ACIERTO" (a match,
// bright rising chime), "FINAL" (game over, descending), "TOQUE2" (a block lands), "TOQUE1"
// (a lighter landing tick), "CLICK2" and "CLICK" (UI clicks), "BOTON" (a button press), "MOVE"
// (a short blip), "DROP" (a whoosh), "NIVEL" and "LEVEL" (a rising arpeggio). Any other id gives
// a clip with no samples, so that the caller can report it.
engine::AudioClip effect(std::string_view id);

// A music loop, 44100 Hz stereo, peak 0.5, whose end joins its start without a click: "GAME"
// (16 s, 120 bpm, lively) and "MENU" (about 10.7 s, 90 bpm, calm). Any other id gives an empty clip.
engine::AudioClip music(std::string_view id);
// The same loop as a stream (AudioClip::stream): made as it is played, a stretch at a time, so
// that it holds a few hundred kilobytes instead of megabytes. Its samples are music(id)'s.
engine::AudioClip musicStream(std::string_view id);

inline constexpr std::array<std::string_view, 11> kEffectIds{"ACIERTO", "FINAL", "TOQUE2", "TOQUE1", "CLICK2", "CLICK",
                                                             "BOTON",   "MOVE",  "DROP",   "NIVEL",  "LEVEL"};
inline constexpr std::array<std::string_view, 2> kMusicIds{"GAME", "MENU"};

}  // namespace runestack::assets
