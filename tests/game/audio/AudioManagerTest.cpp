/*
 * Runs a real AudioManager inside an engine::World and checks its sources, stored volumes,
 * crossfade and effect events. The fixture gives every test its own settings file and clips, and
 * make() hands back a manager that has already woken with its groups filled. Tests then call the
 * manager, advance time with frames(), and read the result from the sources, the world's event
 * list or a fresh read of the file. Values the manager should load must be in the settings before
 * make(), because it reads them on waking.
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
#include "engine/scene/Operations.h"
#include "engine/scene/World.h"
#include "engine/store/Settings.h"
#include "engine/time/Clock.h"
#include "game/audio/AudioManager.h"

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::AudioEventKind;
using engine::AudioSource;
using game::AudioManager;
using tipoMusica = AudioManager::tipoMusica;
using tipoSonido = AudioManager::tipoSonido;

namespace {

engine::Asset<AudioClip> makeClip(const std::string& name, float seconds = 0.1f) {
    // The sample count sets the length: 0.1 s gives 4410 silent samples and 10 s gives 441000. The
    // music clips need the longer length, since the crossfade test runs for more than six seconds
    // and still expects the old track to be playing.
    return std::make_shared<AudioClip>(
        AudioClip{name, 44100, 1, std::vector<float>(static_cast<std::size_t>(44100 * seconds))});
}

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep tests that run side by side out of each other's
        // settings file. Clearing the directory first drops anything left by an earlier process
        // with the same id.
        dir =
            fs::temp_directory_path() / ("rs_audiomgr_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        settings.emplace(dir / "settings.txt");
        w.setSettings(&*settings);
        w.createScene("Uno");
        engine::Log::setQuiet(true);
    }
    void TearDown() override {
        engine::Log::setQuiet(false);
        fs::remove_all(dir);
    }

    AudioManager* make(const char* name = "AudioManager") {
        auto* o = w.createObject(name);
        // Added to an active object, the component would wake at once, before the two group lists
        // below are filled.
        o->setActive(false);
        auto* m = o->addComponent<AudioManager>();
        m->musicGroups = {{tipoMusica::GAME, game}, {tipoMusica::MENU, menu}};
        m->soundGroups = {{tipoSonido::BOTON, boton}, {tipoSonido::BUBBLE, bubble}};
        o->setActive(true);
        return m;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step(1.0 / 60);
    }
    // Opens the file a second time, so only values that were really written count, not those held
    // in memory. The default -1 lies outside the volume range, so a missing key cannot pass for a
    // stored volume.
    float storedOnDisk(const std::string& key) const {
        return engine::Settings(dir / "settings.txt").getFloat(key, -1);
    }

    fs::path dir;
    // Declared before the world, which holds a pointer to it: members are destroyed in reverse
    // order, so the world goes first.
    std::optional<engine::Settings> settings;
    engine::World w;
    engine::Asset<AudioClip> game = makeClip("game", 10);
    engine::Asset<AudioClip> menu = makeClip("menu", 10);
    engine::Asset<AudioClip> boton = makeClip("boton");
    engine::Asset<AudioClip> bubble = makeClip("bubble");
};

TEST_F(AudioManagerTest, BuildsItsSourcesReadsTheStoredChannelsAndSurvivesSceneLoads) {
    settings->setFloat("master vol", 0.8f);
    settings->setFloat("sfx vol", 0.5f);
    AudioManager* m = make();
    EXPECT_EQ(AudioManager::instance.get(), m);
    EXPECT_FLOAT_EQ(m->masterVolumePercent(), 0.8f);
    EXPECT_FLOAT_EQ(m->sfxVolumePercent(), 0.5f);
    EXPECT_FLOAT_EQ(m->musicVolumePercent(), 1) << "absent: 1";
    const engine::Transform& t = m->transform();
    ASSERT_EQ(t.childCount(), 3);
    EXPECT_EQ(t.child(0).object().name, "Music source 1");
    EXPECT_EQ(t.child(1).object().name, "Music source 2");
    EXPECT_EQ(t.child(2).object().name, "2D sfx source");
    EXPECT_EQ(m->musicSource(0), t.child(0).object().getComponent<AudioSource>());
    EXPECT_EQ(m->sfx2DSource(), t.child(2).object().getComponent<AudioSource>());

    // The new scene builds nothing, so a manager found after the load can only have been carried
    // over.
    w.addSceneSource("Dos", [](engine::World&, int) {});
    ASSERT_TRUE(w.loadScene("Dos"));
    frames(1);
    EXPECT_EQ(AudioManager::instance.get(), m) << "kept across the load";
    EXPECT_NE(m->musicSource(1), nullptr);
}

TEST_F(AudioManagerTest, ASecondManagerRemovesItsOwnObjectAndTheFirstKeepsItsState) {
    AudioManager* first = make("First");
    first->SetSfxVolume(0.4f);
    // A Ref rather than a plain pointer, because the object is about to be destroyed and the Ref
    // then reads as null.
    engine::Ref<engine::Object> second = w.createObject("Second")->ref();
    // This object is active, so the second manager wakes inside this call and finds the first
    // already registered.
    second->addComponent<AudioManager>();
    frames(1);
    EXPECT_EQ(second.get(), nullptr) << "the later copy destroyed its own object";
    EXPECT_EQ(AudioManager::instance.get(), first);
    EXPECT_FLOAT_EQ(first->sfxVolumePercent(), 0.4f);
    EXPECT_EQ(first->transform().childCount(), 3);
    EXPECT_NE(first->musicSource(0), nullptr);
}

TEST_F(AudioManagerTest, MusicTakesTurnsOnTheTwoSourcesWithAFadeOnGameTime) {
    AudioManager* m = make();
    m->PlayMusic(tipoMusica::GAME);
    EXPECT_EQ(m->activeMusicSourceIndex(), 1) << "the first track plays on the second source";
    AudioSource* one = m->musicSource(0);
    AudioSource* two = m->musicSource(1);
    EXPECT_EQ(two->clip, game);
    EXPECT_TRUE(two->isPlaying());
    EXPECT_FALSE(two->loop) << "no loop before a volume was set";
    // 200 frames are about 3.3 s, longer than the 2 s fade, so the next track starts from a
    // finished one.
    frames(200);
    EXPECT_FALSE(m->isRoutineRunning("AnimateMusicCrossfade"));

    m->PlayMusic(tipoMusica::MENU);
    EXPECT_EQ(m->activeMusicSourceIndex(), 0);
    EXPECT_EQ(one->clip, menu);
    EXPECT_NEAR(one->volume, 1.0f / 120, 1e-4f) << "the first step runs at once";

    // Game time standing still holds the fade where it is.
    engine::Time::setTimeScale(0);
    // A full second of frames passes, but each adds zero game time, so the volumes stay at 1/120
    // and 119/120.
    frames(60);
    EXPECT_NEAR(one->volume, 1.0f / 120, 1e-4f);
    EXPECT_NEAR(two->volume, 1 - 1.0f / 120, 1e-4f);
    engine::Time::setTimeScale(1);

    // Steps that set the volumes, the first included, until the new track is at full volume.
    int steps = 1;
    // The limit of 1000 keeps a fade that never finishes from hanging the test; the range check
    // below then fails instead.
    while (one->volume < 1 && steps < 1000) {
        frames(1);
        ++steps;
    }
    // Each frame adds (1/60)/2 = 1/120, so 120 steps reach full volume. One more is allowed
    // because the rounded sum may end just below 1.
    EXPECT_GE(steps, 120);
    EXPECT_LE(steps, 121) << "2 s at 60 frames a second";
    frames(1);
    EXPECT_FALSE(m->isRoutineRunning("AnimateMusicCrossfade")) << "it ends at the wait after its last step";
    EXPECT_FLOAT_EQ(one->volume, 1);
    EXPECT_FLOAT_EQ(two->volume, 0);
    EXPECT_TRUE(two->isPlaying()) << "the old track plays on at volume 0";
}

TEST_F(AudioManagerTest, VolumesApplyToBothSourcesSetMasterBackToOneAndAreStored) {
    AudioManager* m = make();
    m->PlayMusic(tipoMusica::GAME);
    frames(30);
    m->PlayMusic(tipoMusica::MENU);
    frames(30);  // mid-fade: one rising, one falling

    // Read back with no frame in between, so the checks see what the setter wrote and not a later
    // step of the fade.
    m->SetMusicVolume(0.3f);
    for (int i : {0, 1}) {
        EXPECT_FLOAT_EQ(m->musicSource(i)->volume, 0.3f) << i;
        EXPECT_TRUE(m->musicSource(i)->loop) << i;
    }
    m->SetMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(m->masterVolumePercent(), 1) << "every volume change sets the master back to 1";
    m->SetSfxVolume(0.25f);
    EXPECT_FLOAT_EQ(storedOnDisk("master vol"), 1);
    EXPECT_FLOAT_EQ(storedOnDisk("sfx vol"), 0.25f);
    EXPECT_FLOAT_EQ(storedOnDisk("music vol"), 0.3f);

    // Out of range and NaN are held to a fraction before they are stored.
    m->SetMusicVolume(7);
    EXPECT_FLOAT_EQ(m->musicVolumePercent(), 1);
    // NaN compares false with both bounds, so an ordinary clamp would pass it through; here it has
    // to end as 0.
    m->SetSfxVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(storedOnDisk("sfx vol"), 0);
}

TEST_F(AudioManagerTest, EffectsPlayAtAPointOrOnTheTwoDSourceAtTheEffectsVolume) {
    // Expected loudness is the product 0.5 * 0.8 = 0.4. The master must come from the file, since
    // calling a volume setter would put it back to 1.
    settings->setFloat("master vol", 0.5f);
    settings->setFloat("sfx vol", 0.8f);
    AudioManager* m = make();
    w.audio().clearEvents();
    m->PlaySound2D(tipoSonido::BUBBLE);
    m->PlaySound(tipoSonido::BOTON);
    // A null clip leaves no event and raises no error, which is why only two events are expected
    // below.
    m->PlaySound(nullptr, {1, 2, 3});
    const auto& ev = w.audio().events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].kind, AudioEventKind::OneShot);
    EXPECT_EQ(ev[0].clip, "bubble");
    EXPECT_EQ(ev[0].source, m->sfx2DSource()->handle());
    EXPECT_FLOAT_EQ(ev[0].volume, 0.4f);
    EXPECT_EQ(ev[1].kind, AudioEventKind::AtPoint);
    EXPECT_EQ(ev[1].clip, "boton");
    EXPECT_FLOAT_EQ(ev[1].volume, 0.4f);
    // No position was passed for this effect, so it plays at x = 0.
    EXPECT_FLOAT_EQ(ev[1].position.x, 0);
}

TEST_F(AudioManagerTest, AnIdWithoutAnEntryIsALoggedErrorThatEndsTheCall) {
    AudioManager* m = make();
    // Emptied after waking, which shows that the lookup reads these lists at the time of the call.
    m->musicGroups.clear();
    m->soundGroups.clear();
    EXPECT_THROW(m->GetClipMusic(tipoMusica::GAME), engine::ConfigError);
    engine::LogCapture cap;
    // Called directly, the lookup throws; callOperation turns the same exception into a log line
    // that names the component and the operation.
    engine::callOperation(*m, "PlayMusic", tipoMusica::MENU);
    engine::callOperation(*m, "PlaySound2D", tipoSonido::RELOJ);
    engine::callOperation(*m, "PlaySound", tipoSonido::OBJETIVO);
    EXPECT_TRUE(engine::Log::contains("Error in AudioManager.PlayMusic: GetClipMusic: no musicGroups entry for MENU"));
    EXPECT_TRUE(
        engine::Log::contains("Error in AudioManager.PlaySound2D: GetClipSound: no soundGroups entry for RELOJ"));
    EXPECT_TRUE(
        engine::Log::contains("Error in AudioManager.PlaySound: GetClipSound: no soundGroups entry for OBJETIVO"));
    // The clip is looked up before the sources swap turns, so a failed lookup leaves the index at
    // its starting 0.
    EXPECT_EQ(m->activeMusicSourceIndex(), 0) << "the failed call changed nothing";
    EXPECT_TRUE(w.audio().events().empty());
}

}  // namespace
