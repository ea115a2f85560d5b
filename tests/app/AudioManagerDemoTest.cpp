// The showcase's audio cell drives the scene's one channel-volume manager: its track buttons
// start the cross-fade on the other source and its channel buttons change and store a channel.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameApp.h"
#include "app/showcase/AudioManagerDemo.h"
#include "engine/log.h"
#include "game/audio/AudioManager.h"

namespace {

TEST(AudioManagerDemo, ItsControlsWorkTheScenesAudioManager) {
    // The process id in the name keeps test runs side by side out of each other's data. Clearing
    // the directory first matters because the volumes are stored there, and a leftover one would
    // shift the values expected below.
    const auto dir = std::filesystem::temp_directory_path() / ("runestack-audiodemo-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    engine::Log::setQuiet(true);
    {
        // The app lives in this inner block so that it is gone before its data directory is
        // removed.
        app::GameApp app;
        app::Options o;
        o.headless = true;
        o.showcase = true;
        o.dataDir = dir.string();
        std::string error;
        ASSERT_TRUE(app.start(o, &error)) << error;
        headless::HeadlessBackend backend;
        backend.run(app.world(), 3);
        auto* demo = app.world().findObjectOfType<app::AudioManagerDemo>();
        game::AudioManager* m = game::AudioManager::instance.get();
        ASSERT_NE(demo, nullptr);
        ASSERT_NE(m, nullptr);

        ASSERT_TRUE(demo->press("GAME"));
        EXPECT_EQ(m->activeMusicSourceIndex(), 1);
        // Sixty frames are one second, half of the 2 s fade, so the incoming source should stand
        // at about 0.5.
        backend.run(app.world(), 60);
        EXPECT_NEAR(m->musicSource(1)->volume, 0.5f, 0.02f) << "half-way through the 2 s fade";
        ASSERT_TRUE(demo->press("MENU"));
        EXPECT_EQ(m->activeMusicSourceIndex(), 0);

        ASSERT_TRUE(demo->press("Sfx-"));
        ASSERT_TRUE(demo->press("Master-"));
        EXPECT_NEAR(m->sfxVolumePercent(), 0.9f, 1e-5f);
        EXPECT_FLOAT_EQ(m->masterVolumePercent(), 1);
        // Reading the setting as well shows that the button stored the change and did not just
        // apply it.
        EXPECT_NEAR(app.settings().getFloat("sfx vol"), 0.9f, 1e-5f);
        EXPECT_TRUE(demo->press("2D"));
        EXPECT_TRUE(demo->press("LEFT"));
        // An unknown label yields false, which is what gives the true results above their meaning.
        EXPECT_FALSE(demo->press("nothing"));
    }
    engine::Log::setQuiet(false);
    std::filesystem::remove_all(dir);
}

}  // namespace
