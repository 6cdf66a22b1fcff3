// Every screen of the front end in windows of 640x480, 1024x768 and
// 1280x1024, with the longest texts it shows, read back: each text's pixels
// are the ones that change when that text alone is left out, and no two texts
// meet, none is hidden and none runs off the window. The race's own display is
// part of the picture wherever it shows; the world behind holds no text and is
// not drawn.
#include "frontend/FrontEnd.h"

#include "effects/FireParticlesystem.h"
#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "game/Autopilot.h"
#include "game/Enemyship.h"
#include "game/HUD.h"
#include "game/Playership.h"
#include "game/RaceGlobals.h"
#include "game/Track.h"
#include "platform/DrawnTexts.h"
#include "platform/MessageSlot.h"
#include "platform/Preferences.h"
#include "platform/Screenshot.h"
#include "replay/ReplayLibrary.h"
#include "support/FrontEndWorldTest.h"
#include "support/PixelBoxes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using PixelBoxes::Extent;

// Whole pixels kept free between two texts, at the least.
constexpr int kLeastGap = 1;
// The ship screen's model as it stands this long after the start.
constexpr double kPlinthSeconds = 1.5;
// A race the computer drives to its end takes some 7000 ticks.
constexpr int kRaceTickLimit = 12000;
// The longest numbers the display shows.
constexpr float kLongestFrameRate = 999.9f;
constexpr float kFastestExhaust = 999.9f / 45.0f;
constexpr int16_t kLastOfNine = 9;
// A watched race is looked at past its countdown.
constexpr int kWatchedTicks = 400;

// A records file with a long line for every track and ship but the first
// track with the first ship, which the test's race adds.
std::string fourteenLongRecords()
{
    std::string records;
    for (const char* track : kTrackNames)
        for (const char* model : kShipModels) {
            if (track == kTrackNames[0] && model == kShipModels[0])
                continue;
            records += std::string(records.empty() ? "" : ", ") + R"({"track": ")" + track + R"(", "ship": ")" + model +
                       R"(", "best_lap_seconds": 188.88, "best_race_seconds": 588.88, "best_placing": 9,)" +
                       R"( "races": 188, "date": "2026-12-01T10:00:00Z"})";
        }
    return R"({"records": [)" + records + "]}";
}

// One text found in a picture.
struct FoundText {
    std::string text;
    Extent box;
};

class FrontEndLayoutGLTest : public FrontEndWorldTest {
protected:
    void TearDown() override
    {
        driver_.reset();
        frontEnd_.reset();
        replays_.reset();
        DrawnTexts::restart();
        globalPrefs.displayFPS = false;
        fps = 0.0f;
        FrontEndWorldTest::TearDown();
    }

    // The front end in a window of the given size, started over its first attract race.
    void start(const PixelBoxes::OffscreenWindow& window)
    {
        directory_.write("records.json", fourteenLongRecords());
        std::filesystem::remove_all(directory_.path() / "replays");
        replays_ = std::make_unique<ReplayLibrary>(directory_.path().string());
        made(false, [] {}, window.width(), window.height()).keepReplays(*replays_);
        frontEnd_->start();
    }

    static bool displayShown()
    {
        const std::vector<SceneNode*>& objects = scene->objects();
        return hud && std::find(objects.begin(), objects.end(), hud) != objects.end();
    }

    // A frame as the program draws it, without the world, `leftOut` missing.
    Screenshot frame(const PixelBoxes::OffscreenWindow& window, std::optional<int> leftOut) const
    {
        DrawnTexts::restart(leftOut);
        window.bind();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (displayShown())
            hud->render();
        frontEnd_->draw(kPlinthSeconds);
        return window.readBack();
    }

    // Every text of the screen on show and its pixels; keeps the picture for a person.
    std::vector<FoundText> textsOnScreen(const PixelBoxes::OffscreenWindow& window, const std::string& name) const
    {
        const Screenshot all = frame(window, std::nullopt);
        keepForAPerson(all, name);
        const std::vector<std::string> texts = DrawnTexts::listed();
        std::vector<FoundText> found;
        for (std::size_t k = 0; k < texts.size(); ++k) {
            // A blank line has no ink to find.
            if (texts[k].find_first_not_of(' ') == std::string::npos)
                continue;
            found.push_back({texts[k], PixelBoxes::changedBetween(all, frame(window, int(k)), PixelBoxes::wholeOf(all))});
        }
        return found;
    }

    // No two texts of the screen meet, each shows and none touches the window's edge.
    void expectEveryTextClear(const PixelBoxes::OffscreenWindow& window, const std::string& screen) const
    {
        const std::string name = "screen-" + screen + "-" + std::to_string(window.width()) + "x" +
                                 std::to_string(window.height());
        SCOPED_TRACE(name);
        const std::vector<FoundText> texts = textsOnScreen(window, name);
        EXPECT_FALSE(texts.empty()) << "the screen shows some text";
        for (const FoundText& t : texts) {
            EXPECT_FALSE(t.box.empty()) << '"' << t.text << "\" is hidden or outside the window";
            if (t.box.empty())
                continue;
            EXPECT_TRUE(t.box.minX > 0 && t.box.minY > 0 && t.box.maxX < window.width() - 1 &&
                        t.box.maxY < window.height() - 1)
                << '"' << t.text << "\" runs off the window: " << t.box;
        }
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_TRUE(texts[i].box.empty() || texts[j].box.empty() ||
                            PixelBoxes::clearOfEachOther(texts[i].box, texts[j].box, kLeastGap))
                    << '"' << texts[i].text << "\" (" << texts[i].box << ") meets \"" << texts[j].text << "\" ("
                    << texts[j].box << ")";
    }

    static void keepForAPerson(const Screenshot& shot, const std::string& name)
    {
        if (const char* directory = std::getenv("HOVERLINE_SCREENSHOT_DIR"))
            shot.writePng((std::filesystem::path(directory) / (name + ".png")).string());
    }

    // Ticks of the player's race, driven by an autopilot of the test's own
    // through the keys, as a player would: the race counts as the player's.
    void drive(int ticks)
    {
        if (!driver_) {
            std::vector<Vector3D> path;
            for (uint16_t point = 0; point < currentTrack->trackPoints(); ++point)
                path.push_back(currentTrack->positionAtIndex(point));
            driver_ = std::make_unique<Autopilot>(*ship, path, enemies);
        }
        for (int t = 0; t < ticks && frontEnd_->ticksRun(); ++t) {
            driver_->update();
            tick();
        }
    }
    void driveWhileOn(FrontEndMenu::Screen screen)
    {
        for (int t = 0; t < kRaceTickLimit && frontEnd_->menu().screen() == screen; ++t)
            drive(1);
    }

    // The display's longest lines: the frame rate, the fastest speed, the
    // longest power-up, last of nine and a message.
    static void showTheLongestLines()
    {
        globalPrefs.displayFPS = true;
        fps = kLongestFrameRate;
        fire->setSize(kFastestExhaust);
        ship->setHasPowerup(true);
        ship->setPowerupType(kQuakeDisruptor);
        ship->setPlacing(kLastOfNine);
        postMessage("Eliminated Enemy!");
    }

    std::unique_ptr<Autopilot> driver_;
    std::unique_ptr<ReplayLibrary> replays_;
};

// Title, options (and waiting for a key), every track and ship, the race in
// its third lap with every line of the display, the pause, the results of a
// race the player set a record in with a computer ship taken out, the records
// of every track and ship with and without a word under them, and that race
// watched again.
TEST_F(FrontEndLayoutGLTest, NoTwoTextsOfAnyScreenMeet)
{
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{640, 480}, Size{1024, 768}, Size{1280, 1024}}) {
        const PixelBoxes::OffscreenWindow window(size.width, size.height, kWorldWindowWidth, kWorldWindowHeight);
        ASSERT_TRUE(window.complete());
        start(window);
        expectEveryTextClear(window, "title");

        press(SDLK_DOWN);
        press(SDLK_DOWN);
        press(SDLK_RETURN);
        ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kOptions);
        expectEveryTextClear(window, "options");
        for (int k = 0; k < 8; ++k)  // the fire key, waiting for the key to bind
            press(SDLK_DOWN);
        press(SDLK_RETURN);
        expectEveryTextClear(window, "options-binding");
        press(SDLK_ESCAPE);
        press(SDLK_ESCAPE);

        press(SDLK_UP);
        press(SDLK_UP);
        press(SDLK_RETURN);
        for (int track = 0; track < FrontEndMenu::kTracks; ++track) {
            ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kTrackChoice);
            expectEveryTextClear(window, "track" + std::to_string(track + 1));
            press(SDLK_RIGHT);
        }
        press(SDLK_RETURN);
        for (const char* model : kShipModels) {
            ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kShipChoice);
            expectEveryTextClear(window, std::string("ship-") + model);
            press(SDLK_RIGHT);
        }
        press(SDLK_RETURN);
        ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kRacing);

        while (ship->round() < 3 && frontEnd_->menu().screen() == FrontEndMenu::Screen::kRacing)
            drive(60);
        enemies[3]->setEnabled(false);  // as a plasma bolt takes a ship out
        drive(1);
        showTheLongestLines();
        expectEveryTextClear(window, "racing");
        press(SDLK_ESCAPE);
        ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kPaused);
        expectEveryTextClear(window, "paused");
        press(SDLK_ESCAPE);

        driveWhileOn(FrontEndMenu::Screen::kRacing);
        ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kResults);
        ASSERT_TRUE(frontEnd_->results().has_value());
        EXPECT_EQ(frontEnd_->results()->recordLines.size(), 2u) << "the best here and \"New record!\"";
        showTheLongestLines();
        expectEveryTextClear(window, "results");

        press(SDLK_ESCAPE);
        press(SDLK_DOWN);
        press(SDLK_RETURN);
        ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kRecords);
        ASSERT_EQ(records_->records().size(), 15u);
        press(SDLK_RETURN);  // the first record's race was never kept: a word says so
        expectEveryTextClear(window, "records-message");
        for (int k = 0; k < 14; ++k)
            press(SDLK_DOWN);
        expectEveryTextClear(window, "records");
        press(SDLK_RETURN);  // the race just driven, watched again
        ASSERT_TRUE(frontEnd_->watching());
        tick(kWatchedTicks);
        expectEveryTextClear(window, "watching");
        press(SDLK_ESCAPE);
        driver_.reset();
        frontEnd_.reset();
        scene->setSimulator(nullptr);
    }
}

}  // namespace
