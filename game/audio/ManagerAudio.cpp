/*
 * Plays effects and one music track through two AudioSources on its own object. awake makes this
 * object the shared `main`, builds the clip table `dSound` from the scene's list and reads the
 * stored switches, so sounds asked for earlier find no manager or no clips. PlaySound works
 * through those shared members, while PlayMusic runs on one instance and leaves all changes of
 * clip and volume to the CrossFade routine.
 */
#include "game/audio/ManagerAudio.h"

#include <cstdint>
#include <string>

#include "engine/Error.h"
#include "engine/scene/World.h"
#include "engine/store/Settings.h"
#include "engine/time/Clock.h"

namespace game {

namespace {

// The name of an id for error messages, or its number when the table has no such place. The signed
// comparison keeps negative ids from being used as an index.
template <class E>
std::string nameOf(E e) {
    const auto names = enumNames(e);
    const auto i = static_cast<std::int64_t>(e);
    if (i >= 0 && i < static_cast<std::int64_t>(names.size())) return names[static_cast<std::size_t>(i)];
    return std::to_string(i);
}

// Without a store (tests, tools) every key reads as absent.
int storedInt(engine::Settings* s, const char* key, int absent) {
    return s ? s->getInt(key, absent) : absent;
}

void storeSwitch(engine::Settings* s, const char* key, bool value) {
    if (!s) return;
    s->setInt(key, value ? 1 : 0);
    s->save();
}

}  // namespace

ManagerAudio::~ManagerAudio() {
    // The static outlives the world; a stale handle could resolve to a stranger in the next one.
    if (main.handle() == handle()) {
        main.reset();
        dSound.clear();
    }
}

void ManagerAudio::awake() {
    main = this;

    const auto sources = gameObject().getComponents<engine::AudioSource>();
    if (sources.size() < 2)
        throw engine::ConfigError("ManagerAudio needs two AudioSources on '" + gameObject().path() + "', found " +
                                  std::to_string(sources.size()));
    // The order of the components decides: the first source carries the music, the second the
    // effects, and further ones are ignored.
    music = sources[0];
    sfx = sources[1];

    // The table is shared, so entries left by an earlier manager have to go, or the same ids would
    // be reported as listed twice.
    dSound.clear();
    for (const SoundGroup& g : soundGroups)
        if (!dSound.emplace(g.ID, g.audioClip).second)
            throw engine::ConfigError("ManagerAudio: soundGroups lists " + nameOf(g.ID) + " twice");

    engine::Settings* s = world().settings();
    muteMusic = storedInt(s, "MuteMusic", 1) == 1;
    muteSound = storedInt(s, "MuteSound", 1) == 1;

    // A scene without switch buttons has no icons to refresh.
    if (MuteIcon* i = muteIconSound.get()) i->UpdateIconSound();
    if (MuteIcon* i = muteIconMusic.get()) i->UpdateIconMusic();
}

void ManagerAudio::PlaySound(tipoSonido id) {
    // Scenes and tests without a sound manager play nothing rather than break the caller.
    ManagerAudio* m = main.get();
    // Effects play while muteSound is true. This comes before the lookup, so a missing clip is
    // reported only when the effect would have been heard.
    if (!m || !m->muteSound) return;
    const auto it = dSound.find(id);
    if (it == dSound.end() || !it->second) throw engine::ConfigError("PlaySound: no clip for " + nameOf(id));
    engine::AudioSource* source = engine::require(m->sfx.get(), "PlaySound: the ManagerAudio has no effects source");
    source->playOneShot(it->second);
}

void ManagerAudio::PlayMusic(tipoMusica id) {
    // NONE is not remembered, so currentTrack still holds the last real track for MuteMusicButton.
    if (id != tipoMusica::NONE) currentTrack = id;
    for (const MusicGroup& g : musicGroups)
        if (g.ID == id) {
            startRoutine("CrossFade", CrossFade(g.audioClip));
            return;
        }
    // An id without an entry is no error here: the music fades out and stops.
    startRoutine("CrossFade", CrossFade(nullptr));
}

// Fades the old clip out over one second, then the new one in over another, in unscaled time, so a
// paused game does not hold it up. With frames of 0.25 s the factor runs 1, 0.75, 0.5, 0.25 before
// the clip changes.
engine::Routine ManagerAudio::CrossFade(engine::Asset<engine::AudioClip> clip) {
    engine::AudioSource* source = engine::require(music.get(), "CrossFade: the ManagerAudio has no music source");

    float v = 1;
    if (source->clip) {
        while (v > 0) {
            source->volume = v * musicVolume;
            v -= engine::Time::unscaledDeltaTime();
            co_await engine::NextFrame{};
            // The source may have been destroyed during the wait, so the pointer is fetched again
            // after every frame.
            if (!(source = music.get())) co_return;
        }
    }

    // Another clip ends what the source played, so the new track starts from its beginning below.
    source->clip = clip;
    if (!clip || muteMusic) {
        source->stop();
        co_return;
    }

    v = 0;
    if (!source->isPlaying()) source->play();
    while (v < 1) {
        source->volume = v * musicVolume;
        v += engine::Time::unscaledDeltaTime();
        co_await engine::NextFrame{};
        if (!(source = music.get())) co_return;
    }
    // The loop ends before it writes the full value; with frames of 0.25 s its last factor is
    // 0.75.
    source->volume = musicVolume;
}

void ManagerAudio::MuteMusicButton() {
    muteMusic = !muteMusic;
    storeSwitch(world().settings(), "MuteMusic", muteMusic);
    PlayMusic(muteMusic ? tipoMusica::NONE : currentTrack);
}

// PlaySound reads the switch on each call, so the change counts from the next effect; one already
// playing is left alone.
void ManagerAudio::MuteSoundButton() {
    muteSound = !muteSound;
    storeSwitch(world().settings(), "MuteSound", muteSound);
}

}  // namespace game
