#pragma once
// The game's sound manager: effects by id on the second audio source of its object, music on
// the first with a fade out and a fade in, and the two stored switches with their icons.
//
// The two switches run in opposite senses: muteMusic true silences the music, muteSound true
// lets effects play. Both start true when nothing is stored.
#include <map>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Fields.h"
#include "engine/time/Routine.h"
#include "game/audio/AudioTypes.h"
#include "game/audio/MuteIcon.h"

namespace game {

class ManagerAudio : public engine::Behaviour<ManagerAudio> {
public:
    static constexpr const char* kTypeName = "ManagerAudio";

    static inline engine::Ref<ManagerAudio> main;
    // Read from the stored settings when the manager is created; true is what an absent key gives.
    bool muteMusic = true;
    bool muteSound = true;
    float musicVolume = 1;
    engine::Ref<MuteIcon> muteIconMusic;
    engine::Ref<MuteIcon> muteIconSound;
    std::vector<MusicGroup> musicGroups;
    std::vector<SoundGroup> soundGroups;

private:
    engine::Ref<engine::AudioSource> music;
    engine::Ref<engine::AudioSource> sfx;

public:
    // Rebuilt from soundGroups each time a manager is created.
    static inline std::map<tipoSonido, engine::Asset<engine::AudioClip>> dSound;

private:
    tipoMusica currentTrack = tipoMusica::NONE;

public:
    template <class V>
    static void fields(V& v) {
        v("muteMusic", &ManagerAudio::muteMusic);
        v("muteSound", &ManagerAudio::muteSound);
        v("musicVolume", &ManagerAudio::musicVolume);
        v("muteIconMusic", &ManagerAudio::muteIconMusic);
        v("muteIconSound", &ManagerAudio::muteIconSound);
        v("musicGroups", &ManagerAudio::musicGroups);
        v("soundGroups", &ManagerAudio::soundGroups);
    }

    template <class V>
    void operations(V& v) {
        v("PlayMusic", &ManagerAudio::PlayMusic);
        v("MuteMusicButton", &ManagerAudio::MuteMusicButton);
        v("MuteSoundButton", &ManagerAudio::MuteSoundButton);
    }

    ManagerAudio() = default;
    ManagerAudio(const ManagerAudio&) = default;
    ~ManagerAudio() override;

    void awake() override;

    // Plays the effect once over whatever the effects source plays, if effects are on.
    static void PlaySound(tipoSonido id);
    // Fades the music over to the track's clip; NONE (or a track without a clip) fades to silence.
    void PlayMusic(tipoMusica id);
    // Runs on unscaled time, so the music fades also while the game is paused.
    engine::Routine CrossFade(engine::Asset<engine::AudioClip> clip);
    void MuteMusicButton();
    void MuteSoundButton();
};

}  // namespace game
