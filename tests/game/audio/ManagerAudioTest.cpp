/*
 * Tests ManagerAudio together with the MuteIcon components that show its switches, in a real
 * engine::World with a settings file on disk. makeManager() builds icons, sources and manager, and
 * the helpers that read sources or one-shot events depend on the object it stores in obj. The two
 * flags work in opposite directions: effects are heard while muteSound is true, music while
 * muteMusic is false. PlaySound is static and goes through the shared main reference and the
 * dSound table, so some tests check what remains of these once a manager or its world is gone.
 * Fades are timed by stepping frames of 1/60 s.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Error.h"
#include "engine/audio/AudioSystem.h"
#include "engine/log.h"
#include "engine/scene/Builtins.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/World.h"
#include "engine/store/Settings.h"
#include "game/audio/ManagerAudio.h"
#include "game/audio/MuteIcon.h"

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::AudioEventKind;
using engine::AudioSource;
using game::ManagerAudio;
using game::MusicGroup;
using game::MuteIcon;
using game::SoundGroup;
using game::tipoMusica;
using game::tipoSonido;

namespace {

engine::Asset<AudioClip> makeClip(const std::string& name, float seconds = 0.1f) {
    return std::make_shared<AudioClip>(
        AudioClip{name, 44100, 1, std::vector<float>(static_cast<std::size_t>(44100 * seconds))});
}

// Tests compare sprites by shared pointer, so two sprites with the same name would still count as
// different pictures.
engine::Asset<engine::Sprite> makeSprite(const std::string& name) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = name;
    return s;
}

class ManagerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id make the path unique, so tests running at the same time do not
        // read each other's switches.
        dir = fs::temp_directory_path() / ("rs_audio_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        settings.emplace(dir / "settings.txt");
        w.setSettings(&*settings);
        engine::Log::setQuiet(true);
    }
    void TearDown() override {
        engine::Log::setQuiet(false);
        fs::remove_all(dir);
    }

    // Builds the manager's object inactive so that the fields are in place before it wakes.
    ManagerAudio* makeManager(std::vector<SoundGroup> sounds = {}, std::vector<MusicGroup> tracks = {},
                              int sources = 2) {
        // Each call makes new icons and a new object and overwrites the fixture's pointers, so the
        // helpers follow the latest manager only. Earlier managers stay in the world, and the
        // newest one takes over the static calls.
        iconMusic = makeIcon("MusicButton", &imageMusic);
        iconSound = makeIcon("SoundButton", &imageSound);
        obj = w.createObject("Audio");
        obj->setActive(false);
        // The sources go on before the manager, which counts them when it wakes. Passing 1
        // provokes its error for too few.
        for (int i = 0; i < sources; ++i) obj->addComponent<AudioSource>();
        auto* m = obj->addComponent<ManagerAudio>();
        m->soundGroups = std::move(sounds);
        m->musicGroups = std::move(tracks);
        m->muteIconMusic = iconMusic;
        m->muteIconSound = iconSound;
        obj->setActive(true);
        return m;
    }

    // Returns the icon and hands its image back through the second parameter, so that a test can
    // look at the sprite directly.
    MuteIcon* makeIcon(const char* name, engine::UIImage** image) {
        auto* o = w.createObject(name);
        *image = o->addComponent<engine::UIImage>();
        auto* icon = o->addComponent<MuteIcon>();
        icon->on = spriteOn;
        icon->off = spriteOff;
        return icon;
    }

    // The manager uses the first source for music and the second for effects. at() throws if the
    // object has fewer, and obj must have been set first.
    AudioSource* musicSource() const { return obj->getComponents<AudioSource>().at(0); }
    AudioSource* sfxSource() const { return obj->getComponents<AudioSource>().at(1); }

    // Names of the clips played on the effects source, in call order and with repeats kept.
    // Filtering by source leaves out music and the effects of earlier managers.
    std::vector<std::string> oneShots() {
        std::vector<std::string> out;
        for (const auto& e : w.audio().events())
            if (e.kind == AudioEventKind::OneShot && e.source == sfxSource()->handle()) out.push_back(e.clip);
        return out;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step(1.0 / 60);
    }

    // A fresh Settings object sees only what reached the file. Since the switches are stored as 0
    // or 1, -1 can only mean that the key is missing.
    int storedOnDisk(const std::string& key) const {
        engine::Settings fresh(dir / "settings.txt");
        return fresh.getInt(key, -1);
    }

    fs::path dir;
    std::optional<engine::Settings> settings;
    // Declared after settings so that it is destroyed before them, as it keeps a pointer to them.
    engine::World w;
    engine::Object* obj = nullptr;
    MuteIcon* iconMusic = nullptr;
    MuteIcon* iconSound = nullptr;
    engine::UIImage* imageMusic = nullptr;
    engine::UIImage* imageSound = nullptr;
    engine::Asset<engine::Sprite> spriteOn = makeSprite("on");
    engine::Asset<engine::Sprite> spriteOff = makeSprite("off");
    engine::Asset<AudioClip> click = makeClip("click");
    engine::Asset<AudioClip> toque = makeClip("toque");
    engine::Asset<AudioClip> game = makeClip("game", 5);
    engine::Asset<AudioClip> menu = makeClip("menu", 5);
};

TEST_F(ManagerAudioTest, FirstStartPlaysEffectsKeepsMusicSilentAndShowsBothIconsOn) {
    auto* m = makeManager({{tipoSonido::CLICK2, click}, {tipoSonido::TOQUE2, toque}});

    EXPECT_EQ(ManagerAudio::main.get(), m);
    EXPECT_TRUE(m->muteSound);
    EXPECT_TRUE(m->muteMusic);
    EXPECT_EQ(imageMusic->sprite, spriteOn);
    EXPECT_EQ(imageSound->sprite, spriteOn);
    // Both flags default to true when nothing is stored, and waking does not write those defaults
    // to the file.
    EXPECT_FALSE(settings->hasKey("MuteMusic"));
    EXPECT_FALSE(settings->hasKey("MuteSound"));

    // The order differs from that of the group list, and one id is repeated, so the result shows
    // lookup by id and one event for each call.
    ManagerAudio::PlaySound(tipoSonido::TOQUE2);
    ManagerAudio::PlaySound(tipoSonido::CLICK2);
    ManagerAudio::PlaySound(tipoSonido::CLICK2);
    EXPECT_EQ(oneShots(), (std::vector<std::string>{"toque", "click", "click"}));
    EXPECT_FALSE(musicSource()->isPlaying());
}

TEST_F(ManagerAudioTest, StoredSwitchesSetFlagsAndIcons) {
    struct Case {
        int storedMusic, storedSound;
        bool muteMusic, muteSound;
    };
    // Only 1 means true; any other stored number reads as false.
    const Case cases[] = {{0, 0, false, false}, {1, 0, true, false}, {0, 1, false, true}, {7, -1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedMusic) + "/" + std::to_string(c.storedSound));
        // Stored before the manager is built, because it reads both switches on waking.
        settings->setInt("MuteMusic", c.storedMusic);
        settings->setInt("MuteSound", c.storedSound);
        auto* m = makeManager({{tipoSonido::CLICK2, click}});
        EXPECT_EQ(m->muteMusic, c.muteMusic);
        EXPECT_EQ(m->muteSound, c.muteSound);
        EXPECT_EQ(imageMusic->sprite, c.muteMusic ? spriteOn : spriteOff);
        EXPECT_EQ(imageSound->sprite, c.muteSound ? spriteOn : spriteOff);

        w.audio().clearEvents();
        ManagerAudio::PlaySound(tipoSonido::CLICK2);
        // With 0/1 the effect is heard once; with 1/0 it is not, as only muteSound decides about
        // effects.
        EXPECT_EQ(oneShots().size(), c.muteSound ? 1u : 0u);
    }
}

TEST_F(ManagerAudioTest, MuteSoundButtonTogglesStoresAndSilencesWithoutLookingUp) {
    auto* m = makeManager({{tipoSonido::CLICK2, click}});

    // The stored value is checked with no frame in between, so the button itself has to write the
    // file.
    m->MuteSoundButton();
    EXPECT_FALSE(m->muteSound);
    EXPECT_EQ(storedOnDisk("MuteSound"), 0);
    // The button leaves the icon to the scene's control.
    EXPECT_EQ(imageSound->sprite, spriteOn);
    iconSound->UpdateIconSound();
    EXPECT_EQ(imageSound->sprite, spriteOff);

    // Effects off: nothing is looked up, so an id without a clip does not fail either.
    EXPECT_NO_THROW(ManagerAudio::PlaySound(tipoSonido::FINAL));
    ManagerAudio::PlaySound(tipoSonido::CLICK2);
    EXPECT_TRUE(oneShots().empty());

    m->MuteSoundButton();
    EXPECT_TRUE(m->muteSound);
    EXPECT_EQ(storedOnDisk("MuteSound"), 1);
    ManagerAudio::PlaySound(tipoSonido::CLICK2);
    // Exactly one event: calls made while effects were off are dropped, not kept for later.
    EXPECT_EQ(oneShots(), std::vector<std::string>{"click"});
}

// Calls PlaySound from its per-frame hook, as game code does.
class SoundCaller : public engine::Behaviour<SoundCaller> {
public:
    static constexpr const char* kTypeName = "SoundCaller";
    tipoSonido id = tipoSonido::CLICK2;
    // Set only when PlaySound returns normally, so it stays false if an exception cuts update()
    // short.
    bool after = false;
    void update() override {
        ManagerAudio::PlaySound(id);
        after = true;
    }
};

TEST_F(ManagerAudioTest, EffectWithoutClipIsAConfigurationErrorThatEndsTheCall) {
    // An entry with a null clip passes creation and fails only when it is played. FINAL, used
    // below, has no entry at all and gives the same kind of error.
    makeManager({{tipoSonido::CLICK2, click}, {tipoSonido::ACIERTO, nullptr}});
    EXPECT_THROW(ManagerAudio::PlaySound(tipoSonido::ACIERTO), engine::ConfigError);

    auto* caller = w.createObject("Caller")->addComponent<SoundCaller>();
    caller->id = tipoSonido::FINAL;
    // Capturing starts after the direct throw above, so the lines hold only what the frame itself
    // logs.
    engine::LogCapture cap;
    frames(1);
    EXPECT_FALSE(caller->after);
    EXPECT_EQ(cap.lines(), std::vector<std::string>{"Error in SoundCaller.Update: PlaySound: no clip for FINAL"});
    EXPECT_TRUE(oneShots().empty());
}

TEST_F(ManagerAudioTest, CreationFailuresAreLogged) {
    engine::LogCapture cap;
    // Errors raised while waking do not leave makeManager(); they become log lines. The first
    // manager has one source too few, the second lists CLICK2 twice with different clips.
    makeManager({}, {}, 1);
    makeManager({{tipoSonido::CLICK2, click}, {tipoSonido::TOQUE2, toque}, {tipoSonido::CLICK2, toque}});
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{
                               "Error in ManagerAudio.Awake: ManagerAudio needs two AudioSources on 'Audio', found 1",
                               "Error in ManagerAudio.Awake: ManagerAudio: soundGroups lists CLICK2 twice"}));
}

TEST_F(ManagerAudioTest, WithoutAManagerPlaySoundDoesNothing) {
    auto* m = makeManager({{tipoSonido::CLICK2, click}});
    w.destroy(m->gameObject().ref().get());
    // The frame lets the destruction take effect before main is read.
    frames(1);
    EXPECT_FALSE(ManagerAudio::main);
    EXPECT_NO_THROW(ManagerAudio::PlaySound(tipoSonido::CLICK2));

    // A manager of a world that is gone must not resolve in the next one, whose slots repeat.
    {
        engine::World other;
        auto* o = other.createObject("Audio");
        o->addComponent<AudioSource>();
        o->addComponent<AudioSource>();
        o->addComponent<ManagerAudio>();
        EXPECT_TRUE(ManagerAudio::main);
    }
    engine::World next;
    // Three components, as many as the world that just ended had on its object, so a reference
    // left over to the third slot would find something live here.
    next.createObject("A")->addComponent<AudioSource>();
    next.createObject("B")->addComponent<AudioSource>();
    next.createObject("C")->addComponent<AudioSource>();
    EXPECT_EQ(ManagerAudio::main.get(), nullptr);
    // The clip table is static too and must empty along with the manager.
    EXPECT_TRUE(ManagerAudio::dSound.empty());
    EXPECT_NO_THROW(ManagerAudio::PlaySound(tipoSonido::CLICK2));
}

TEST_F(ManagerAudioTest, FadeInFromNoClipRisesToMusicVolumeOnUnscaledTime) {
    // Without this the flag would default to true, and a fade would then end in silence.
    settings->setInt("MuteMusic", 0);
    auto* m = makeManager({}, {{tipoMusica::GAME, game}});
    m->musicVolume = 0.5f;
    // Game time stays at zero for the whole test, so the volume can rise only if the fade counts
    // unscaled time.
    w.clock().timeScale = 0;
    frames(1);

    m->PlayMusic(tipoMusica::GAME);
    AudioSource* src = musicSource();
    EXPECT_EQ(src->clip, game);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_FLOAT_EQ(src->volume, 0.0f);

    frames(30);
    // 30 frames are half of the one-second fade, so the volume is 0.5 * 0.5 = 0.25. The tolerance
    // covers about one frame, which is worth 0.5/60 = 0.008.
    EXPECT_NEAR(src->volume, 0.25f, 0.01f);
    EXPECT_TRUE(m->isRoutineRunning("CrossFade"));
    frames(32);
    EXPECT_FLOAT_EQ(src->volume, 0.5f);
    EXPECT_FALSE(m->isRoutineRunning("CrossFade"));
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(w.clock().time, 0.0);
}

TEST_F(ManagerAudioTest, TrackChangeFadesOutThenStartsTheNewClipAndFadesIn) {
    settings->setInt("MuteMusic", 0);
    auto* m = makeManager({}, {{tipoMusica::GAME, game}, {tipoMusica::MENU, menu}});
    frames(1);
    m->PlayMusic(tipoMusica::GAME);
    frames(70);
    AudioSource* src = musicSource();
    ASSERT_FLOAT_EQ(src->volume, 1.0f);
    // Drops the start of the first track, so the event search below sees only what the change
    // caused.
    w.audio().clearEvents();

    m->PlayMusic(tipoMusica::MENU);
    frames(30);
    EXPECT_EQ(src->clip, game);
    EXPECT_NEAR(src->volume, 0.5f, 0.02f);
    // 62 frames in all: the fade-out takes 60, then the clip is swapped and the new one has had
    // only a frame or two to rise, hence a volume under 0.1.
    frames(32);
    EXPECT_EQ(src->clip, menu);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_LT(src->volume, 0.1f);
    bool menuStarted = false;
    for (const auto& e : w.audio().events())
        if (e.kind == AudioEventKind::Play && e.clip == "menu" && e.source == src->handle()) menuStarted = true;
    EXPECT_TRUE(menuStarted);
    frames(62);
    EXPECT_FLOAT_EQ(src->volume, 1.0f);
    EXPECT_FALSE(m->isRoutineRunning("CrossFade"));
}

TEST_F(ManagerAudioTest, WhileMutedAFadeEndsInSilence) {
    auto* m = makeManager({}, {{tipoMusica::GAME, game}, {tipoMusica::MENU, menu}});
    ASSERT_TRUE(m->muteMusic);
    AudioSource* src = musicSource();
    // Started by hand so that there is something to fade out, as the manager itself keeps music
    // silent in this state.
    src->clip = menu;
    src->play();
    frames(1);

    m->PlayMusic(tipoMusica::GAME);
    frames(30);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->volume, 0.5f, 0.02f);
    frames(32);
    // The requested clip is still put in place although it is not played.
    EXPECT_EQ(src->clip, game);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_FALSE(m->isRoutineRunning("CrossFade"));
}

TEST_F(ManagerAudioTest, MusicButtonStoresTheSwitchAndReturnsToTheLastTrack) {
    auto* m = makeManager({}, {{tipoMusica::GAME, game}});
    AudioSource* src = musicSource();
    // Played directly on the source, so the manager has no record of a requested track when the
    // button is pressed.
    src->clip = game;
    src->play();
    frames(1);

    // First press from the first state: no track asked for yet, so the music fades away.
    m->MuteMusicButton();
    EXPECT_FALSE(m->muteMusic);
    EXPECT_EQ(storedOnDisk("MuteMusic"), 0);
    // 65 frames cover one fade of 60 with a few to spare.
    frames(65);
    EXPECT_EQ(src->clip, nullptr);
    EXPECT_FALSE(src->isPlaying());

    m->PlayMusic(tipoMusica::GAME);
    frames(65);
    ASSERT_TRUE(src->isPlaying());
    // NONE silences the music but keeps GAME as the track to come back to.
    m->PlayMusic(tipoMusica::NONE);
    frames(65);
    EXPECT_FALSE(src->isPlaying());

    m->MuteMusicButton();
    EXPECT_TRUE(m->muteMusic);
    EXPECT_EQ(storedOnDisk("MuteMusic"), 1);
    frames(65);
    m->MuteMusicButton();
    EXPECT_EQ(storedOnDisk("MuteMusic"), 0);
    // Enough for one fade only, so reaching full volume shows that the return starts from silence
    // without fading out first.
    frames(65);
    EXPECT_EQ(src->clip, game);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_FLOAT_EQ(src->volume, 1.0f);
}

TEST_F(ManagerAudioTest, MissingIconImageIsAConfigurationError) {
    makeManager();
    auto* bare = w.createObject("Bare")->addComponent<MuteIcon>();
    EXPECT_THROW(bare->UpdateIconMusic(), engine::ConfigError);
    // The image is found again after the remembered one is gone.
    w.destroy(imageMusic);
    frames(1);
    auto* fresh = iconMusic->gameObject().addComponent<engine::UIImage>();
    iconMusic->UpdateIconMusic();
    EXPECT_EQ(fresh->sprite, spriteOn);
}

TEST_F(ManagerAudioTest, ClonedIconShowsOnItsOwnImage) {
    auto* m = makeManager();
    engine::Object* copy = w.instantiate(iconMusic->gameObject());
    auto* copyImage = copy->getComponent<engine::UIImage>();
    // The clone carries over the original's sprite, so it is blanked to make sure that what is
    // seen later comes from the update.
    copyImage->sprite = nullptr;
    m->MuteMusicButton();
    copy->getComponent<MuteIcon>()->UpdateIconMusic();
    EXPECT_EQ(copyImage->sprite, spriteOff);
    // The original was not refreshed after the button press, so it still shows the old state; a
    // change here would mean that the clone wrote to the wrong image.
    EXPECT_EQ(imageMusic->sprite, spriteOn);
}

TEST_F(ManagerAudioTest, LoadsFromSceneData) {
    // Type names in the scene text are resolved through the registry, so all of them must be
    // registered before loading.
    engine::registerBuiltinComponents();
    engine::ComponentRegistry::add<ManagerAudio>();
    engine::ComponentRegistry::add<MuteIcon>();
    w.assets().add<AudioClip>("click", click);
    w.assets().add<AudioClip>("game", game);
    w.assets().add<engine::Sprite>("on", spriteOn);
    w.assets().add<engine::Sprite>("off", spriteOff);
    settings->setInt("MuteMusic", 0);
    const std::string text = R"({ "objects": [
        { "name": "Icon", "components": [ { "type": "Image" },
            { "type": "MuteIcon", "on": "on", "off": "off" } ] },
        { "name": "Audio", "components": [ { "type": "AudioSource" }, { "type": "AudioSource" },
            { "type": "ManagerAudio", "musicVolume": 0.8, "muteIconMusic": "Icon", "muteIconSound": "Icon",
              "musicGroups": [ { "ID": "GAME", "audioClip": "game" } ],
              "soundGroups": [ { "ID": "CLICK2", "audioClip": "click" } ] } ] } ] })";
    w.buildScene("AudioScene",
                 [&](engine::World& world, int id) { engine::loadSceneText(world, text, "audio.json", id); });

    ManagerAudio* m = ManagerAudio::main.get();
    ASSERT_NE(m, nullptr);
    // makeManager() was not used here, so obj has to be set by hand for oneShots() and
    // musicSource().
    obj = &m->gameObject();
    EXPECT_FALSE(m->muteMusic);
    // Music refreshed last: off, as the music switch is off.
    EXPECT_EQ(w.find("Icon")->getComponent<engine::UIImage>()->sprite, spriteOff);
    ManagerAudio::PlaySound(tipoSonido::CLICK2);
    EXPECT_EQ(oneShots(), std::vector<std::string>{"click"});
    frames(1);
    m->PlayMusic(tipoMusica::GAME);
    // The source starts without a clip, so one fade of 60 frames reaches the 0.8 given in the
    // scene text.
    frames(65);
    EXPECT_EQ(musicSource()->clip, game);
    EXPECT_FLOAT_EQ(musicSource()->volume, 0.8f);
}

}  // namespace
