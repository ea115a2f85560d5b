/*
 * Checks how the game shares a picture of its screen together with the current game's text. A call
 * on the share component logs its entry line at once, but the picture is taken when the frame has
 * been drawn, written into the cache directory and handed to the installed share sheet. The tests
 * therefore make the call, run the backend for a frame, and then inspect the files, the sheet's
 * requests, the sounds and the log. The sheet and the current game are global state, so the
 * fixture sets both before a test and resets them afterwards. The last two tests use the desktop
 * sheet in place of the recording one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/log.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Screenshot.h"
#include "engine/render/UI.h"
#include "engine/scene/Operations.h"
#include "engine/scene/World.h"
#include "engine/services/ShareSheet.h"
#include "game/audio/ManagerAudio.h"
#include "game/services/ManagerTextosGames.h"
#include "game/services/RedesSociales.h"
#include "platform/headless/HeadlessBackend.h"

namespace fs = std::filesystem;
using engine::Color;
using engine::share::DesktopShareSheet;
using engine::share::FakeShareSheet;
using engine::share::ShareRequest;
using engine::share::ShareResult;
using game::ManagerTextosGames;
using game::namesGames;
using game::RedesSociales;
using game::tipoSonido;

namespace {

const Color kBackground = Color::rgb8(200, 40, 10);
const Color kPanel = Color::rgb8(20, 180, 60);
// The picture is small enough for each pixel to be compared, and its even width puts the edge of
// the panel exactly at column 12.
constexpr int kWidth = 24, kHeight = 16;

// The test's name and the process id are part of the path, so tests running at the same time in
// different processes do not delete each other's files.
fs::path testDir(const char* what) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return fs::temp_directory_path() /
           ("rs_share_" + std::string(what) + "_" + info->name() + "_" + std::to_string(::getpid()));
}

// A screen with a red background and a green left half, a sound manager with CLICK2, and the
// share component; the sheet is a recording fake unless a test puts the desktop one back.
class SharingTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setQuiet(true);
        savedGame = ManagerTextosGames::juegoActual;
        ManagerTextosGames::juegoActual = namesGames::Runestack;
        // The sheet is shared with the global setting, so the fixture can still read its requests
        // after the component has used it.
        engine::share::setSheet(sheet);
        dataDir = testDir("data");
        cacheDir = testDir("cache");
        for (const auto& d : {dataDir, cacheDir}) {
            // Clears anything left by an interrupted run that had the same process id, since some
            // checks rely on a file not being there.
            fs::remove_all(d);
            fs::create_directories(d);
        }
        w.setDataDirectory(dataDir);
        w.setCacheDirectory(cacheDir);
        b.setScreen(kWidth, kHeight);

        engine::Object* cam = w.createObject("Main Camera");
        cam->tag = "MainCamera";
        cam->addComponent<engine::Camera>()->backgroundColor = kBackground;
        engine::Object* canvas = w.createObject("Canvas");
        // The reference size equals the screen size, so the canvas is not scaled and half its
        // width is half the pixels.
        canvas->addComponent<engine::Canvas>()->referenceResolution = {kWidth, kHeight};
        engine::Object* panel = w.createObject("Panel");
        panel->transform().setParent(&canvas->transform(), false);
        auto* rt = panel->addComponent<engine::RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {0.5f, 1};
        rt->sizeDelta = {0, 0};
        panel->addComponent<engine::UIImage>()->color = kPanel;

        engine::Object* audio = w.createObject("Audio");
        // Inactive until the sources and the sound group are in place, so the manager finds them
        // when it wakes.
        audio->setActive(false);
        audio->addComponent<engine::AudioSource>();
        audio->addComponent<engine::AudioSource>();
        auto* manager = audio->addComponent<game::ManagerAudio>();
        manager->soundGroups = {{tipoSonido::CLICK2, clip("click2")}};
        audio->setActive(true);

        redes = w.createObject("RedesSociales")->addComponent<RedesSociales>();
        // A first frame passes before the test body starts, so that each test begins with a scene
        // that is already running.
        b.run(w, 1);
    }
    void TearDown() override {
        engine::Screenshot::waitForWrites();  // no file is being written into the folder
        // A null sheet brings back the desktop one, so the recording sheet does not stay installed
        // for later tests.
        engine::share::setSheet(nullptr);
        ManagerTextosGames::juegoActual = savedGame;
        fs::remove_all(dataDir);
        fs::remove_all(cacheDir);
        engine::Log::setQuiet(false);
    }

    static engine::Asset<engine::AudioClip> clip(const std::string& name) {
        // 441 samples at 44100 per second make a hundredth of a second of silence. The tests
        // recognise a clip by its name, so its content does not matter.
        return std::make_shared<engine::AudioClip>(engine::AudioClip{name, 44100, 1, std::vector<float>(441)});
    }
    // Returns the names of the clips played as one-shots, in order, and leaves out other kinds of
    // audio event.
    std::vector<std::string> oneShots() {
        std::vector<std::string> out;
        for (const auto& e : w.audio().events())
            if (e.kind == engine::AudioEventKind::OneShot) out.push_back(e.clip);
        return out;
    }
    // The name is fixed, so a later share replaces the picture of the one before it.
    std::string sharedPath() const { return (cacheDir / "sharedimg.png").string(); }
    // Looks the record up at each call, so it follows a test that changes the current game.
    const std::string& currentText() const { return ManagerTextosGames::registroActual().androidTextoShare; }

    std::shared_ptr<FakeShareSheet> sheet = std::make_shared<FakeShareSheet>();
    engine::World w;
    headless::HeadlessBackend b;
    RedesSociales* redes = nullptr;
    fs::path dataDir, cacheDir;
    namesGames savedGame = namesGames::APPTEST;
};

TEST_F(SharingTest, SharesTheFrameDrawnAtTheEndOfTheFrameWithTheCurrentText) {
    engine::LogCapture cap;
    ASSERT_TRUE(engine::callOperation(*redes, "ShareScreenshotWithText_Score"));
    // Still the same frame as the call: the request has been accepted, but there is no picture
    // yet.
    EXPECT_TRUE(sheet->requests().empty()) << "nothing is read before the frame has been drawn";
    EXPECT_FALSE(fs::exists(sharedPath()));
    b.run(w, 1);

    std::string error;
    const auto img = engine::readPng(sharedPath(), &error);
    ASSERT_TRUE(img) << error;
    ASSERT_EQ(img->width, kWidth);
    ASSERT_EQ(img->height, kHeight);
    // Columns 0 to 11 must show the panel and 12 to 23 the background. An exact match of every
    // pixel also rules out a picture that is mirrored, shifted or missing its interface.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(img->pixel(x, y), x < kWidth / 2 ? kPanel : kBackground) << x << "," << y;

    ASSERT_EQ(sheet->requests().size(), 1u);
    const ShareRequest& r = sheet->requests()[0];
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files[0].path, sharedPath());
    EXPECT_EQ(r.files[0].mimeType, "");
    EXPECT_EQ(r.text, currentText());
    // The comparison above would also hold if both sides used the wrong record, so the beginning
    // of the text is checked against a literal.
    EXPECT_EQ(r.text.rfind("Playing #Runestack, Get this great game! @QuorvaneGames ", 0), 0u) << r.text;
    EXPECT_EQ(r.subject, "");
    EXPECT_EQ(r.url, "");
    // The last line is the text and the path run together, with nothing between them, as the
    // subject and URL are empty. The path to imagen.png is logged although the picture shared is
    // the one in the cache.
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"ShareScreenshotWithText_Score", dataDir.string() + "/imagen.png",
                                                     currentText() + sharedPath()}));

    // The sheet may close after the component is gone: the result is logged all the same.
    w.destroy(&redes->gameObject());
    b.run(w, 1);
    engine::Log::clearCapture();
    // The recording sheet keeps the request's callback until close() is called. The component is
    // destroyed by then, so the callback must not depend on it.
    ASSERT_TRUE(sheet->close(ShareResult::NotShared, "com.example.chat"));
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"Share result: NotShared, selected app: com.example.chat"}));
}

TEST_F(SharingTest, EntryPointsLogPlayAndSaveAsEachIsMeantTo) {
    struct Case {
        const char* operation;
        std::vector<std::string> linesBeforeShare;  // the path line is filled in below
        bool click;
        bool savesScreenshot;
    };
    const std::string scorePath = dataDir.string() + "/imagen.png";
    // The first entry point alone saves imagen.png. The two score ones log that path without
    // writing the file, and they are the ones that play the click.
    const Case cases[] = {
        {"ShareScreenshotWithText_General", {"ShareScreenshotWithText_General"}, false, true},
        {"ShareScreenshotWithText_General_capture", {"ShareScreenshotWithText_General"}, false, false},
        {"ShareScreenshotWithText_Score", {"ShareScreenshotWithText_Score", scorePath}, true, false},
        {"ShareScreenshotWithText_Score_capture", {"ShareScreenshotWithText_Score", scorePath}, true, false},
    };
    std::size_t shares = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Removes the file saved by the first row, which would otherwise make the later rows seem
        // to save one as well.
        fs::remove(dataDir / "imagen.png");
        w.audio().clearEvents();
        engine::LogCapture cap;
        engine::Log::clearCapture();
        ASSERT_TRUE(engine::callOperation(*redes, c.operation));
        b.run(w, 1);

        std::vector<std::string> expected = c.linesBeforeShare;
        expected.push_back(currentText() + sharedPath());
        EXPECT_EQ(cap.lines(), expected);
        EXPECT_EQ(oneShots(), c.click ? std::vector<std::string>{"click2"} : std::vector<std::string>{});
        // The screenshot may still be being written when the frame ends, so the check for the file
        // waits until writing has finished.
        engine::Screenshot::waitForWrites();
        EXPECT_EQ(fs::exists(dataDir / "imagen.png"), c.savesScreenshot);
        // The recording sheet keeps its requests from row to row, so the total has to grow by
        // exactly one each time.
        ASSERT_EQ(sheet->requests().size(), ++shares);
        EXPECT_EQ(sheet->requests().back().text, currentText());
        EXPECT_EQ(sheet->requests().back().url, "");
        EXPECT_EQ(sheet->requests().back().subject, "");
    }

    // The test record has no share text: it goes to the sheet as it is.
    ManagerTextosGames::juegoActual = namesGames::APPTEST;
    redes->ShareScreenshotWithText_General_capture();
    b.run(w, 1);
    ASSERT_EQ(sheet->requests().size(), shares + 1);
    EXPECT_EQ(sheet->requests().back().text, "");
}

TEST_F(SharingTest, SharePassesItsOwnTextsAndAlwaysTheFreshCapture) {
    const fs::path other = cacheDir / "other.png";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the share begins. Its content is no PNG, so sharing it by mistake could not pass the final
    // read.
    std::ofstream(other) << "not a picture";
    engine::LogCapture cap;
    // The second argument names this other file, yet the request is expected to carry the new
    // capture; the text, URL and subject are passed on as given.
    redes->Share("hola", other.string(), "https://quorvane-games.example/play", "Asunto");
    // A second call before the frame ends must neither replace the first nor be dropped, and the
    // requests keep the order of the calls.
    redes->Share("adios", "", "", "");
    b.run(w, 1);

    ASSERT_EQ(sheet->requests().size(), 2u) << "two shares in one frame both open a sheet";
    const ShareRequest& r = sheet->requests()[0];
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files[0].path, sharedPath());
    EXPECT_EQ(r.text, "hola");
    EXPECT_EQ(r.url, "https://quorvane-games.example/play");
    EXPECT_EQ(r.subject, "Asunto");
    EXPECT_EQ(sheet->requests()[1].text, "adios");
    // Subject, text, file and URL, run together.
    const std::string first = "Asuntohola" + sharedPath() + "https://quorvane-games.example/play";
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{first, "adios" + sharedPath()}));
    EXPECT_TRUE(engine::readPng(sharedPath(), nullptr));
}

TEST_F(SharingTest, AFailedWriteLogsOneLineAndOpensNoSheet) {
    const fs::path notADir = cacheDir / "file";
    // An ordinary file stands where the directory should be, so nothing can be created beneath it.
    std::ofstream(notADir) << "x";
    struct Case {
        fs::path cache;
        std::string expectedStart;
    };
    // The first row makes the write itself fail. The second has an empty path, which counts as
    // having no cache directory and is reported with its own message.
    const Case cases[] = {
        {notADir,
         "sharedimg.png not saved, nothing shared: writePng: cannot create '" + (notADir / "sharedimg.png").string()},
        {fs::path(), "sharedimg.png not saved, nothing shared: the app has no cache directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cache.string());
        w.setCacheDirectory(c.cache);
        engine::LogCapture cap;
        engine::Log::clearCapture();
        redes->ShareScreenshotWithText_General_capture();
        // Two frames are run so that a sheet or an extra log line arriving one frame late would
        // still be noticed.
        b.run(w, 2);
        ASSERT_EQ(cap.lines().size(), 2u);
        EXPECT_EQ(cap.lines()[0], "ShareScreenshotWithText_General");
        // Only the start is compared, which leaves room for a further reason at the end of the
        // message.
        EXPECT_EQ(cap.lines()[1].rfind(c.expectedStart, 0), 0u) << cap.lines()[1];
        EXPECT_TRUE(sheet->requests().empty());
    }
    // The component goes on sharing once the directory is usable.
    w.setCacheDirectory(cacheDir);
    redes->ShareScreenshotWithText_General_capture();
    b.run(w, 1);
    EXPECT_EQ(sheet->requests().size(), 1u);
}

TEST_F(SharingTest, TheDesktopSheetCopiesTheTextAndReportsItsResult) {
    engine::share::setSheet(nullptr);  // the desktop form
    std::vector<std::string> clipboard;
    // Returning true tells the sheet that the copy worked, which is needed for the result to be
    // Shared.
    w.application().clipboardWriter = [&](const std::string& t) {
        clipboard.push_back(t);
        return true;
    };
    engine::LogCapture cap;
    redes->ShareScreenshotWithText_Score();
    b.run(w, 1);
    EXPECT_EQ(clipboard, std::vector<std::string>{currentText()});
    EXPECT_EQ(w.application().notices, std::vector<std::string>{"Copied to clipboard"}) << "the player is told";
    // The sheet's line and the result come before the component's own line, because the desktop
    // sheet calls back while it is still sharing. With the recording sheet, the result line waits
    // for close().
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{
                               "ShareScreenshotWithText_Score", dataDir.string() + "/imagen.png",
                               "Share sheet: shared '" + sharedPath() + "'; copied to the clipboard: " + currentText(),
                               "Share result: Shared, selected app: clipboard", currentText() + sharedPath()}));
}

TEST_F(SharingTest, TheDesktopSheetSaysNotSharedWhenItCannotShare) {
    const fs::path file = cacheDir / "picture.png";
    std::ofstream(file) << "x";
    struct Case {
        const char* what;
        std::string path, text, url;
        int clipboard;  // 1 works, 0 fails, -1 none set
        ShareResult result;
        std::string target, clipText, line;
    };
    const std::string f = file.string();
    // Text and URL are joined by one space. With neither, the file alone counts as shared, with no
    // target. A missing file is found before the clipboard is touched, so nothing is copied,
    // whereas a failing clipboard does receive the text and the result is still NotShared.
    const Case cases[] = {
        {"text and url", f, "Playing", "https://a.example", 1, ShareResult::Shared, "clipboard",
         "Playing https://a.example",
         "Share sheet: shared '" + f + "'; copied to the clipboard: Playing https://a.example"},
        {"file only", f, "", "", 1, ShareResult::Shared, "", "", "Share sheet: shared '" + f + "'"},
        {"missing file", f + ".gone", "Playing", "", 1, ShareResult::NotShared, "", "",
         "Share sheet: not shared: no file at '" + f + ".gone'"},
        {"clipboard fails", f, "Playing", "", 0, ShareResult::NotShared, "", "Playing",
         "Share sheet: not shared: the text could not be copied to the clipboard"},
        {"no clipboard", f, "Playing", "", -1, ShareResult::NotShared, "", "",
         "Share sheet: not shared: this desktop has no clipboard to copy the text to"},
    };
    DesktopShareSheet desktop;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string copied;
        // The writer refers to a string that lives for one round, so the old writer is removed
        // first. For -1 it stays unset, which is the case of a desktop without a clipboard.
        w.application().clipboardWriter = nullptr;
        if (c.clipboard >= 0)
            w.application().clipboardWriter = [&copied, ok = c.clipboard == 1](const std::string& t) {
                copied = t;
                return ok;
            };
        int calls = 0;
        // The starting values of result and target differ from what any row expects, so a callback
        // that never ran could not pass.
        ShareResult result = ShareResult::Unknown;
        std::string target = "unset";
        ShareRequest r;
        r.addFile(c.path).setText(c.text).setUrl(c.url).setCallback([&](ShareResult res, const std::string& app) {
            ++calls;
            result = res;
            target = app;
        });
        engine::LogCapture cap;
        engine::Log::clearCapture();
        // The sheet is called directly, without the component or a frame. The checks follow at
        // once, so the callback has to run before share() returns, and exactly once.
        desktop.share(std::move(r));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(target, c.target);
        EXPECT_EQ(copied, c.clipText);
        EXPECT_EQ(cap.lines(), std::vector<std::string>{c.line});
    }
}

}  // namespace
