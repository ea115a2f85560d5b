#pragma once
// A second audio manager, independent of ManagerAudio: three volume channels (master, effects,
// music) kept as fractions in the stored settings, music on two sources that take turns with a
// timed cross-fade on game time, and effects at a place in the scene or on a source of their own.
// One lives at a time and it survives scene loads; a later copy removes its own object.
//
// Kept as the game has always had them: every volume change sets the master channel back to 1,
// the source faded out plays on at volume 0, and the music sources loop only once a volume was set.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Fields.h"
#include "engine/time/Routine.h"

namespace game {

class AudioManager : public engine::Behaviour<AudioManager> {
public:
    static constexpr const char* kTypeName = "AudioManager";

    enum class AudioChannel : std::int32_t { Master = 0, Sfx = 1, Music = 2 };
    enum class tipoMusica : std::int32_t { NONE = 0, GAME = 1, MENU = 2 };
    enum class tipoSonido : std::int32_t {
        PUBLICIDAD = 0,
        BOTON = 1,
        RELOJ = 2,
        BUBBLE = 3,
        MUERTE = 4,
        INTERCAMBIO = 5,
        OBJETIVO = 6,
        NOOBJETIVO = 7,
        PASONIVEL = 8,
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
    struct SoundGroup {
        tipoSonido ID = tipoSonido::PUBLICIDAD;
        engine::Asset<engine::AudioClip> audioClip;
        template <class V>
        static void fields(V& v) {
            v("ID", &SoundGroup::ID);
            v("audioClip", &SoundGroup::audioClip);
        }
    };

    std::vector<MusicGroup> musicGroups;
    std::vector<SoundGroup> soundGroups;

    static inline engine::Ref<AudioManager> instance;

    template <class V>
    static void fields(V& v) {
        v("musicGroups", &AudioManager::musicGroups);
        v("soundGroups", &AudioManager::soundGroups);
    }

    template <class V>
    void operations(V& v) {
        v("SetMasterVolume", &AudioManager::SetMasterVolume);
        v("SetSfxVolume", &AudioManager::SetSfxVolume);
        v("SetMusicVolume", &AudioManager::SetMusicVolume);
        v("PlayMusic", static_cast<void (AudioManager::*)(tipoMusica)>(&AudioManager::PlayMusic));
        v("PlaySound", static_cast<void (AudioManager::*)(tipoSonido)>(&AudioManager::PlaySound));
        v("PlaySound2D", &AudioManager::PlaySound2D);
    }

    ~AudioManager() override;

    void awake() override;

    float masterVolumePercent() const { return masterVolumePercent_; }
    float sfxVolumePercent() const { return sfxVolumePercent_; }
    float musicVolumePercent() const { return musicVolumePercent_; }

    // Sets the channel, then the master channel to 1; applies it to both music sources (which
    // loop from then on) and stores all three at once.
    void SetVolume(float volumePercent, AudioChannel channel);
    void SetMasterVolume(float v) { SetVolume(v, AudioChannel::Master); }
    void SetSfxVolume(float v) { SetVolume(v, AudioChannel::Sfx); }
    void SetMusicVolume(float v) { SetVolume(v, AudioChannel::Music); }

    // The clip of the first entry with that id; an id no entry has is a configuration error.
    engine::Asset<engine::AudioClip> GetClipMusic(tipoMusica id) const;
    engine::Asset<engine::AudioClip> GetClipSound(tipoSonido id) const;

    void PlayMusic(tipoMusica id);  // with a fade of 2 s
    // Starts the clip on the other music source and cross-fades over fadeDuration game seconds.
    void PlayMusic(engine::Asset<engine::AudioClip> clip, float fadeDuration);
    // Once at a place in the scene (panned and attenuated from the listener); nothing without a clip.
    void PlaySound(engine::Asset<engine::AudioClip> clip, engine::Vec3 position);
    void PlaySound(tipoSonido id);  // at the origin
    void PlaySound2D(tipoSonido id);
    // Stands still while game time does.
    engine::Routine AnimateMusicCrossfade(float duration);

    // For the scene's displays and the tests: the two music sources and the active one's index.
    engine::AudioSource* musicSource(int i) const;
    int activeMusicSourceIndex() const { return activeMusicSourceIndex_; }
    engine::AudioSource* sfx2DSource() const { return sfx2DSource_.get(); }

private:
    engine::AudioSource* makeSource(const char* name);
    float musicTarget() const { return musicVolumePercent_ * masterVolumePercent_; }

    float masterVolumePercent_ = 1;
    float sfxVolumePercent_ = 1;
    float musicVolumePercent_ = 1;
    engine::Ref<engine::AudioSource> sfx2DSource_;
    std::array<engine::Ref<engine::AudioSource>, 2> musicSources_;
    int activeMusicSourceIndex_ = 0;
};

std::span<const char* const> enumNames(AudioManager::AudioChannel);
std::span<const char* const> enumNames(AudioManager::tipoMusica);
std::span<const char* const> enumNames(AudioManager::tipoSonido);

}  // namespace game
