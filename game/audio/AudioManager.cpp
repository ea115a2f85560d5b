/*
 * Plays music on two sources that swap roles at each new track, and effects either at a point in
 * the scene or through a third source. awake claims the shared `instance`, builds the sources and
 * reads the stored volumes, so it has to run before anything is played. PlayMusic chooses the
 * source and starts the clip, then leaves the volumes to AnimateMusicCrossfade. The three volume
 * fractions are the shared state: SetVolume writes them, the fade reads them each frame, and an
 * effect reads them once as it starts.
 */
#include "game/audio/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Error.h"
#include "engine/scene/World.h"
#include "engine/store/Settings.h"
#include "engine/time/Clock.h"

namespace game {

namespace {

constexpr const char* kMasterKey = "master vol";
constexpr const char* kSfxKey = "sfx vol";
constexpr const char* kMusicKey = "music vol";

// The name of an id for error messages. A negative id turns into a huge index, fails the range
// check and is printed as its number, as is one past the end.
template <class E>
std::string idName(E id) {
    const auto names = enumNames(id);
    const auto i = static_cast<std::size_t>(id);
    return i < names.size() ? names[i] : std::to_string(static_cast<int>(id));
}

}  // namespace

std::span<const char* const> enumNames(AudioManager::AudioChannel) {
    static constexpr std::array<const char*, 3> kNames{"Master", "Sfx", "Music"};
    return kNames;
}

std::span<const char* const> enumNames(AudioManager::tipoMusica) {
    static constexpr std::array<const char*, 3> kNames{"NONE", "GAME", "MENU"};
    return kNames;
}

// The position in the table is the enum value, as idName indexes it: OBJETIVO is 6 and stands
// seventh. A new id needs its name at the matching place.
std::span<const char* const> enumNames(AudioManager::tipoSonido) {
    static constexpr std::array<const char*, 9> kNames{"PUBLICIDAD",  "BOTON",    "RELOJ",      "BUBBLE",   "MUERTE",
                                                       "INTERCAMBIO", "OBJETIVO", "NOOBJETIVO", "PASONIVEL"};
    return kNames;
}

AudioManager::~AudioManager() {
    // The static outlives the world; a stale handle could resolve to a stranger in the next one.
    if (instance.handle() == handle()) instance.reset();
}

void AudioManager::awake() {
    if (AudioManager* first = instance.get(); first && first != this) {
        // The later copy leaves without sources or volumes. Its destructor compares handles, so
        // its end does not clear the first one's `instance`.
        world().destroy(&gameObject());
        return;
    }
    instance = this;
    world().dontDestroyOnLoad(&gameObject());

    musicSources_[0] = makeSource("Music source 1");
    musicSources_[1] = makeSource("Music source 2");
    sfx2DSource_ = makeSource("2D sfx source");

    // Without a store the fractions keep their initial 1, the same value an absent key gives.
    if (const engine::Settings* s = world().settings()) {
        masterVolumePercent_ = s->getFloat(kMasterKey, 1);
        sfxVolumePercent_ = s->getFloat(kSfxKey, 1);
        musicVolumePercent_ = s->getFloat(kMusicKey, 1);
    }
}

engine::AudioSource* AudioManager::makeSource(const char* name) {
    engine::Object* o = world().createObject(name);
    o->transform().setParent(&transform(), false);
    return o->addComponent<engine::AudioSource>();
}

// Null for an index other than 0 or 1 and for a source that is gone, so callers have to check.
engine::AudioSource* AudioManager::musicSource(int i) const {
    return i == 0 || i == 1 ? musicSources_[static_cast<std::size_t>(i)].get() : nullptr;
}

void AudioManager::SetVolume(float volumePercent, AudioChannel channel) {
    // A fraction: anything else (NaN too) is held to 0..1 before it is stored.
    const float v = volumePercent > 0 ? std::min(volumePercent, 1.0f) : 0.0f;
    switch (channel) {
        case AudioChannel::Music:
            musicVolumePercent_ = v;
            break;
        case AudioChannel::Sfx:
            sfxVolumePercent_ = v;
            break;
        case AudioChannel::Master:
            masterVolumePercent_ = v;
            break;
    }
    // Runs after the switch, so it also overrides a master value just set: SetVolume(0.3, Master)
    // ends with 1 in the field and in the store. It comes before the loop because musicTarget
    // multiplies by it.
    masterVolumePercent_ = 1;

    for (const auto& ref : musicSources_)
        if (engine::AudioSource* s = ref.get()) {
            s->volume = musicTarget();
            s->loop = true;
        }

    if (engine::Settings* s = world().settings()) {
        s->setFloat(kMasterKey, masterVolumePercent_);
        s->setFloat(kSfxKey, sfxVolumePercent_);
        s->setFloat(kMusicKey, musicVolumePercent_);
        s->save();
    }
}

// An id without an entry throws, and that includes NONE unless the scene lists it.
engine::Asset<engine::AudioClip> AudioManager::GetClipMusic(tipoMusica id) const {
    for (const MusicGroup& g : musicGroups)
        if (g.ID == id) return g.audioClip;
    throw engine::ConfigError("GetClipMusic: no musicGroups entry for " + idName(id));
}

engine::Asset<engine::AudioClip> AudioManager::GetClipSound(tipoSonido id) const {
    for (const SoundGroup& g : soundGroups)
        if (g.ID == id) return g.audioClip;
    throw engine::ConfigError("GetClipSound: no soundGroups entry for " + idName(id));
}

void AudioManager::PlayMusic(tipoMusica id) {
    // The lookup comes first, so an unknown id throws before the sources have swapped roles.
    PlayMusic(GetClipMusic(id), 2);
}

void AudioManager::PlayMusic(engine::Asset<engine::AudioClip> clip, float fadeDuration) {
    // Flips between 0 and 1. The index starts at 0, so the first track plays on the second source.
    activeMusicSourceIndex_ = 1 - activeMusicSourceIndex_;
    engine::AudioSource* active =
        engine::require(musicSource(activeMusicSourceIndex_), "PlayMusic: the AudioManager has lost its music sources");
    active->clip = std::move(clip);
    active->play();
    startRoutine("AnimateMusicCrossfade", AnimateMusicCrossfade(fadeDuration));
}

// Raises the active source while it lowers the other by the same share. With a duration of 2 and
// frames of 0.5 s, p runs 0.25, 0.5, 0.75, 1, and at 0.25 the sources stand at a quarter and three
// quarters of the target.
engine::Routine AudioManager::AnimateMusicCrossfade(float duration) {
    float p = 0;
    while (true) {
        // A fade of no length (or less) lands at once.
        p = duration > 0 ? p + engine::Time::deltaTime() / duration : 1.0f;
        // Read anew each frame, so a volume changed during the fade is followed.
        const float target = musicTarget();
        engine::AudioSource* active = musicSource(activeMusicSourceIndex_);
        engine::AudioSource* other = musicSource(1 - activeMusicSourceIndex_);
        // Either source may have been destroyed while the routine waited.
        if (!active || !other) co_return;
        active->volume = engine::lerpf(0, target, p);
        other->volume = engine::lerpf(target, 0, p);
        co_await engine::NextFrame{};
        if (!(p < 1)) co_return;
    }
}

void AudioManager::PlaySound(engine::Asset<engine::AudioClip> clip, engine::Vec3 position) {
    if (!clip) return;
    engine::AudioSource::playClipAtPoint(std::move(clip), position, sfxVolumePercent_ * masterVolumePercent_);
}

void AudioManager::PlaySound(tipoSonido id) {
    PlaySound(GetClipSound(id), engine::Vec3{0, 0, 0});
}

void AudioManager::PlaySound2D(tipoSonido id) {
    engine::Asset<engine::AudioClip> clip = GetClipSound(id);
    engine::AudioSource* source =
        engine::require(sfx2DSource_.get(), "PlaySound2D: the AudioManager has lost its 2D source");
    // The volume is fixed when the effect starts; a later SetVolume does not reach it through this
    // code.
    source->playOneShot(std::move(clip), sfxVolumePercent_ * masterVolumePercent_);
}

}  // namespace game
