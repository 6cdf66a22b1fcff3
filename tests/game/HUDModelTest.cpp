// What the heads-up display shows and where, without a window: the lap table,
// position, speed, power-up, frame-rate and message texts, the finishing line,
// the window positions and the countdown's frame rule.
#include "game/HUD.h"
#include "game/WeaponType.h"
#include "platform/MessageSlot.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr float kWindowWidth = 640.0f;
constexpr float kWindowHeight = 480.0f;

WallTime at(double seconds)
{
    return WallTime{seconds};
}

// The three lap rows as the display would show them.
std::array<std::string, 3> lapRows(int16_t round, const std::vector<WallTime>& dateArray, WallTime now)
{
    return {HUDModel::lapText(1, round, dateArray, now), HUDModel::lapText(2, round, dateArray, now),
            HUDModel::lapText(3, round, dateArray, now)};
}

TEST(HUDModelTest, LapTableShowsLabelsRunningAndFinalTimes)
{
    // Laps start at 100 s, 130.5 s, 161.3 s and the last ends at 190.4 s.
    const std::vector<WallTime> started = {at(100.0)};
    const std::vector<WallTime> lapTwo = {at(100.0), at(130.5)};
    const std::vector<WallTime> lapThree = {at(100.0), at(130.5), at(161.3)};
    const std::vector<WallTime> finished = {at(100.0), at(130.5), at(161.3), at(190.4)};
    struct Case {
        const char* name;
        int16_t round;
        std::vector<WallTime> dateArray;
        double now;
        std::array<std::string, 3> rows;
    };
    const Case cases[] = {
        {"before the start", 0, {}, 95.0, {"1:", "2:", "3:"}},
        {"during lap 1", 1, started, 112.34, {"1: 12.3", "2:", "3:"}},
        {"during lap 2", 2, lapTwo, 140.26, {"1: 30.5", "2: 9.8", "3:"}},
        {"during lap 3", 3, lapThree, 170.0, {"1: 30.5", "2: 30.8", "3: 8.7"}},
        {"finished, much later", 4, finished, 500.0, {"1: 30.5", "2: 30.8", "3: 29.1"}},
        // Only a standing changed without advanceRound can lack times; the
        // rows then fall back to their labels instead of reading past the end.
        {"round without its times", 3, started, 170.0, {"1:", "2:", "3:"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lapRows(c.round, c.dateArray, at(c.now)), c.rows) << c.name;
    EXPECT_EQ(HUDModel::lapHeaderText(), "Laps:");
}

TEST(HUDModelTest, PositionSpeedFrameRateAndFinishTexts)
{
    EXPECT_EQ(HUDModel::positionText(3, 9), "Pos 3 of 9");
    EXPECT_EQ(HUDModel::positionText(0, 1), "Pos 0 of 1");
    EXPECT_EQ(HUDModel::finishText(2), "Finished at Pos. 2!");

    // The exhaust size times 45, padded to four characters.
    EXPECT_EQ(HUDModel::speedText(1, 2.04f), std::optional<std::string>("Speed: 91.8"));
    EXPECT_EQ(HUDModel::speedText(4, 0.0f), std::optional<std::string>("Speed:  0.0"));
    EXPECT_EQ(HUDModel::speedText(2, 2.5f), std::optional<std::string>("Speed: 112.5"));
    EXPECT_EQ(HUDModel::speedText(0, 2.04f), std::nullopt) << "no speed before the start";

    EXPECT_EQ(HUDModel::frameRateText(true, 59.94f), std::optional<std::string>("FPS: 59.9"));
    EXPECT_EQ(HUDModel::frameRateText(false, 59.94f), std::nullopt);
}

TEST(HUDModelTest, EachPowerupHasItsLineAndOtherValuesNone)
{
    const std::pair<WeaponType, const char*> lines[] = {
        {kRockets, "ROCKETS available!"},
        {kMines, "MINES available!"},
        {kMissile, "MISSILES available!"},
        {kThunderBomb, "THUNDER BOMB available!"},
        {kQuakeDisruptor, "QUAKE DISRUPTOR available!"},
        {kPlasmaBolt, "PLASMA BOLT available!"},
        {kSpeedup, "SPEEDUP available!"},
    };
    for (const auto& [type, text] : lines) {
        EXPECT_EQ(HUDModel::powerupText(true, type), std::optional<std::string>(text)) << "type " << type;
        EXPECT_EQ(HUDModel::powerupText(false, type), std::nullopt) << "type " << type << " not held";
    }
    for (const WeaponType outside : {WeaponType(-1), WeaponType(7), WeaponType(100), WeaponType(-32768)})
        EXPECT_EQ(HUDModel::powerupText(true, outside), std::nullopt) << "type " << outside;
}

TEST(HUDModelTest, MessageShowsForLessThanOneSecond)
{
    const MessageSlot posted{at(50.0), "Wrong Way!"};
    struct Case {
        double now;
        bool shown;
    };
    const Case cases[] = {{50.0, true}, {50.99, true}, {51.0, false}, {60.0, false}};
    for (const Case& c : cases) {
        const auto text = HUDModel::messageText(&posted, at(c.now));
        EXPECT_EQ(text, c.shown ? std::optional<std::string>("Wrong Way!") : std::nullopt) << "now " << c.now;
    }
    const MessageSlot initial{WallClock::distantPast(), "MUAHHAHAA"};
    EXPECT_EQ(HUDModel::messageText(&initial, at(0.0)), std::nullopt) << "the distant past never shows";
    EXPECT_EQ(HUDModel::messageText(nullptr, at(0.0)), std::nullopt) << "no slot yet";
}

TEST(HUDModelTest, WindowPositionsAreTruncatedTo16Bits)
{
    struct Case {
        const char* name;
        HUDModel::WindowPoint point;
        uint16_t x, y;
    };
    const Case cases[] = {
        {"lap header", HUDModel::lapTablePoint(0, kWindowHeight), 20, 410},
        {"lap 1", HUDModel::lapTablePoint(1, kWindowHeight), 20, 340},
        {"lap 2", HUDModel::lapTablePoint(2, kWindowHeight), 20, 280},
        {"lap 3", HUDModel::lapTablePoint(3, kWindowHeight), 20, 220},
        {"position", HUDModel::positionPoint(kWindowWidth, kWindowHeight), 330, 410},
        {"speed", HUDModel::speedPoint(kWindowWidth), 270, 20},
        {"power-up", HUDModel::powerupPoint(), 20, 20},
        {"frame rate", HUDModel::frameRatePoint(kWindowWidth, kWindowHeight), 220, 410},
        {"frame rate, odd width", HUDModel::frameRatePoint(641.0f, 481.0f), 220, 411},
        // 320 − 50.75 and 240 − 10.25: the fractions are cut off.
        {"message", HUDModel::messagePoint(kWindowWidth, kWindowHeight, 101.5f, 20.5f), 269, 229},
        // A message wider than the window starts left of it; the negative
        // start wraps around as an unsigned 16-bit coordinate.
        {"wide message", HUDModel::messagePoint(kWindowWidth, kWindowHeight, 700.0f, 20.0f), 65506, 230},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.point.x, c.x) << c.name;
        EXPECT_EQ(c.point.y, c.y) << c.name;
    }
    EXPECT_EQ(HUDModel::windowCoordinate(-0.9f), 0) << "toward zero, not down";
    EXPECT_EQ(HUDModel::windowCoordinate(65535.9f), 65535);
    EXPECT_EQ(HUDModel::windowCoordinate(65536.0f), 0);
}

TEST(HUDModelTest, CountdownRecedesSixtyFramesPerEntryAndAnnouncesTheNext)
{
    HUDModel::CountdownState state = HUDModel::kCountdownStart;
    std::vector<std::pair<int, const char*>> sounds;  // frame, sound
    for (int frame = 0; frame < 240; ++frame) {
        // The entry drawn in this frame and its depth.
        ASSERT_EQ(state.index, 3 - frame / 60) << "frame " << frame;
        ASSERT_EQ(state.blah, -80 - 7 * (frame % 60)) << "frame " << frame;
        if (const char* sound = HUDModel::stepCountdown(state))
            sounds.emplace_back(frame, sound);
    }
    ASSERT_EQ(sounds.size(), 3u) << "\"GO!\" hands over to nothing";
    EXPECT_EQ(sounds[0].first, 59);
    EXPECT_STREQ(sounds[0].second, "two");
    EXPECT_EQ(sounds[1].first, 119);
    EXPECT_STREQ(sounds[1].second, "one");
    EXPECT_EQ(sounds[2].first, 179);
    EXPECT_STREQ(sounds[2].second, "go");
    EXPECT_EQ(state.index, -1) << "over after the fourth entry";
    EXPECT_EQ(state.blah, -80);
}

TEST(HUDModelTest, CountdownTurnsAtExactlyMinus500)
{
    HUDModel::CountdownState state{2, -493};
    EXPECT_STREQ(HUDModel::stepCountdown(state), "one") << "−500 itself is deep enough";
    EXPECT_EQ(state.index, 1);
    EXPECT_EQ(state.blah, -80);

    state = {2, -492};
    EXPECT_EQ(HUDModel::stepCountdown(state), nullptr) << "−499 is not";
    EXPECT_EQ(state.index, 2);
    EXPECT_EQ(state.blah, -499);
}

}  // namespace
