// What the heads-up display shows and where, without a window: the lap table,
// position, speed, power-up, frame-rate and message texts, the finishing line,
// the window positions, the readable layout's scale and the countdown's frame
// rule.
#include "game/HUDModel.h"
#include "game/WeaponType.h"
#include "platform/MessageSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <utility>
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

TEST(HUDModelTest, ALongerRaceShowsTheThreeLapsUpToTheCurrentOne)
{
    struct Case {
        int16_t round;
        int laps;
        int first;
    };
    const Case cases[] = {
        {0, 3, 1}, {1, 3, 1}, {3, 3, 1}, {4, 3, 1},   // the standard race never scrolls
        {1, 1, 1}, {2, 1, 1}, {1, 2, 1}, {3, 2, 1},   // shorter races show their laps from the first
        {1, 9, 1}, {3, 9, 1}, {4, 9, 2}, {9, 9, 7}, {10, 9, 7},  // a long one follows the lap on
    };
    for (const Case& c : cases)
        EXPECT_EQ(HUDModel::firstShownLap(c.round, c.laps), c.first) << "round " << c.round << " of " << c.laps;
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

// The front end's hint of the fire key shows with a held power-up only, and
// never as an empty line.
TEST(HUDModelTest, FireHintShowsWithAHeldPowerupOnly)
{
    struct Case {
        bool hasPowerup;
        const char* hint;
        std::optional<std::string> shown;
    };
    const Case cases[] = {{true, "Space: fire", "Space: fire"}, {false, "Space: fire", std::nullopt},
                          {true, "", std::nullopt}, {false, "", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(HUDModel::fireHintText(c.hasPowerup, c.hint), c.shown) << c.hasPowerup << " \"" << c.hint << '"';
    const HUDModel::WindowPoint hint = HUDModel::fireHintPoint();
    const HUDModel::WindowPoint powerup = HUDModel::powerupPoint();
    EXPECT_EQ(hint.x, powerup.x) << "in line with the power-up line";
    EXPECT_GT(hint.y, powerup.y) << "above it";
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

// ------------------------------------------------------------ readable layout

// Round extents close to the game's font at 64 pixels: the longest power-up
// line is 750 wide, the finishing line reaches 6.5 % of the window height
// either side of the centre.
HUDModel::LayoutExtents typicalExtents()
{
    HUDModel::LayoutExtents e{};
    e.lapHeader = {2, -14, 130, 47};
    e.lapRow = {3, -1, 200, 46};
    e.position = {4, 0, 240, 46};
    e.frameRate = {2, -1, 270, 46};
    e.speed = {3, -14, 320, 47};
    e.powerup = {3, -1, 750, 47};
    e.message = {-300, -42, 300, 17};
    e.finishAbove = 0.065f;
    e.finishBelow = 0.065f;
    return e;
}

// The most two boxes are apart: left, right, below or above each other.
float clearance(const HUDModel::LayoutBox& a, const HUDModel::LayoutBox& b)
{
    return std::max({b.left - a.right, a.left - b.right, b.bottom - a.top, a.bottom - b.top});
}

// How much more than the clearance the closest two boxes that must be clear
// are apart, window pixels: negative when they come too close.
float slack(float width, float height, float scale, const HUDModel::LayoutExtents& extents)
{
    const std::vector<HUDModel::LayoutBox> boxes = HUDModel::layoutBoxes(width, height, scale, extents);
    float closest = 1e9f;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (HUDModel::mustBeClear(boxes[i], boxes[j]))
                closest = std::min(closest, clearance(boxes[i], boxes[j]));
    return closest - HUDModel::layoutClearance(scale);
}

TEST(HUDModelTest, ReadableScaleShrinksTheLayoutJustEnoughForEveryPairToClear)
{
    HUDModel::LayoutExtents wideFrameRate = typicalExtents();
    wideFrameRate.frameRate.right = 600;
    struct Case {
        const char* name;
        float width, height;
        HUDModel::LayoutExtents extents;
        float scale;
    };
    // The clearance is 2 window pixels and 32 layout pixels. Power-up against
    // speed: 20 + 750 and 370 − 3 layout pixels and the clearance must fit
    // into the window: s = (W − 2) / 1169. The lap table's lowest row (260 + 1
    // below the top) over the finishing line (56.5 % of the height):
    // s = (0.435 H − 2) / 293. The frame rate (from 100 − 600 right of the
    // centre) against the position (306 left of the right edge):
    // s = (W / 2 − 2) / 838.
    const Case cases[] = {
        {"the window it was made for", 1280, 1024, typicalExtents(), 1.0f},
        {"1024×768: power-up against speed", 1024, 768, typicalExtents(), 1022.0f / 1169.0f},
        {"800×600: power-up against speed", 800, 600, typicalExtents(), 798.0f / 1169.0f},
        {"640×480: power-up against speed", 640, 480, typicalExtents(), 638.0f / 1169.0f},
        {"320×240: power-up against speed", 320, 240, typicalExtents(), 318.0f / 1169.0f},
        {"1920×1080: room for all", 1920, 1080, typicalExtents(), 1.0f},
        {"1920×400: lap table against the finishing line", 1920, 400, typicalExtents(), (174.0f - 2.0f) / 293.0f},
        {"1280×1024, a wide frame rate: against the position", 1280, 1024, wideFrameRate, 638.0f / 838.0f},
    };
    for (const Case& c : cases) {
        const float scale = HUDModel::readableLayoutScale(c.width, c.height, c.extents);
        EXPECT_NEAR(scale, c.scale, 1e-4f) << c.name;
        EXPECT_GE(slack(c.width, c.height, scale, c.extents), -1e-3f) << c.name << ": every pair clear";
        if (scale < 1.0f) {
            EXPECT_LT(slack(c.width, c.height, scale * 1.01f, c.extents), 0.0f)
                << c.name << ": no larger scale would do";
        }
    }
}

TEST(HUDModelTest, LayoutBoxesStartWhereTheLinesAreDrawnInTheLayoutWindow)
{
    // Empty texts: each box is its line's anchor, the window's reference line
    // plus layout pixels times the scale.
    const HUDModel::LayoutExtents points{};
    for (const float scale : {1.0f, 0.5f, 0.25f}) {
        const float layoutWidth = kWindowWidth / scale, layoutHeight = kWindowHeight / scale;
        const std::vector<HUDModel::LayoutBox> boxes =
            HUDModel::layoutBoxes(kWindowWidth, kWindowHeight, scale, points);
        const auto box = [&](const char* name) {
            const auto found = std::find_if(boxes.begin(), boxes.end(),
                                             [&](const HUDModel::LayoutBox& b) { return std::string(b.name) == name; });
            EXPECT_NE(found, boxes.end()) << name;
            return found == boxes.end() ? HUDModel::LayoutBox{name, -1, -1, -1, -1} : *found;
        };
        struct Case {
            HUDModel::LayoutBox box;
            HUDModel::WindowPoint anchor;  // at the box's left and bottom
        };
        const Case cases[] = {
            {box("lap table"), HUDModel::lapTablePoint(3, layoutHeight)},
            {box("position"), HUDModel::positionPoint(layoutWidth, layoutHeight)},
            {box("frame rate"), HUDModel::frameRatePoint(layoutWidth, layoutHeight)},
            {box("speed"), HUDModel::speedPoint(layoutWidth)},
            {box("power-up"), HUDModel::powerupPoint()},
        };
        for (const Case& c : cases) {
            EXPECT_NEAR(c.box.left / scale, c.anchor.x, 1.0f) << c.box.name << " at scale " << scale;
            EXPECT_NEAR(c.box.bottom / scale, c.anchor.y, 1.0f) << c.box.name << " at scale " << scale;
        }
        EXPECT_FLOAT_EQ(box("lap table").top, kWindowHeight - 70 * scale) << "the header's baseline";
        EXPECT_FLOAT_EQ(box("message").bottom, kWindowHeight / 2) << "centred at any scale";
        EXPECT_FLOAT_EQ(box("message").right, kWindowWidth) << "spans the window";
    }
    // The 3D finishing line is drawn with the camera, whatever the layout.
    HUDModel::LayoutExtents finish{};
    finish.finishAbove = 0.1f;
    finish.finishBelow = 0.05f;
    for (const float scale : {1.0f, 0.5f}) {
        const HUDModel::LayoutBox line = HUDModel::layoutBoxes(640, 480, scale, finish).back();
        EXPECT_STREQ(line.name, "finishing line");
        EXPECT_FLOAT_EQ(line.top, 240 + 48) << "scale " << scale;
        EXPECT_FLOAT_EQ(line.bottom, 240 - 24) << "scale " << scale;
    }
}

TEST(HUDModelTest, MessageExtentIsPlacedAsMessagePointCentresItAndOnlyItMayMeetTheFinishingLine)
{
    // Ink 100 wide and 60 tall with a 14-pixel descender: the anchor lies
    // 50 left of and 30 below the centre.
    const HUDModel::TextExtent placed = HUDModel::centredMessageExtent({2, -14, 102, 46});
    EXPECT_FLOAT_EQ(placed.left, -48);
    EXPECT_FLOAT_EQ(placed.right, 52);
    EXPECT_FLOAT_EQ(placed.bottom, -44);
    EXPECT_FLOAT_EQ(placed.top, 16);
    const HUDModel::WindowPoint anchor = HUDModel::messagePoint(kWindowWidth, kWindowHeight, 100, 60);
    EXPECT_EQ(anchor.x + 2, int(kWindowWidth / 2 + placed.left));
    EXPECT_EQ(anchor.y - 14, int(kWindowHeight / 2 + placed.bottom));

    const HUDModel::TextExtent both = HUDModel::unite({0, -10, 50, 40}, {-5, 0, 20, 60});
    EXPECT_FLOAT_EQ(both.left, -5);
    EXPECT_FLOAT_EQ(both.bottom, -10);
    EXPECT_FLOAT_EQ(both.right, 50);
    EXPECT_FLOAT_EQ(both.top, 60);

    const std::vector<HUDModel::LayoutBox> boxes = HUDModel::layoutBoxes(640, 480, 1.0f, typicalExtents());
    int exempt = 0;
    for (const HUDModel::LayoutBox& a : boxes)
        for (const HUDModel::LayoutBox& b : boxes)
            if (&a != &b && !HUDModel::mustBeClear(a, b)) {
                ++exempt;
                const std::set<std::string> names = {a.name, b.name};
                EXPECT_EQ(names, (std::set<std::string>{"message", "finishing line"}));
            }
    EXPECT_EQ(exempt, 2) << "the one pair, both ways round";
    EXPECT_EQ(boxes.size(), 7u);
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

// Each of the countdown's sounds has a tone of its own to rise through;
// the display's other sounds are never turned into one.
TEST(HUDModelTest, EveryCountdownSoundHasItsRisingTone)
{
    const std::pair<const char*, const char*> tones[] = {{"three", "countdown3"}, {"two", "countdown2"},
                                                         {"one", "countdown1"},   {"go", "countdowngo"},
                                                         {"crowd", "crowd"},      {"goal", "goal"}};
    for (const auto& [sound, tone] : tones)
        EXPECT_STREQ(HUDModel::risingTone(sound), tone) << sound;
    EXPECT_EQ(HUDModel::risingTone(nullptr), nullptr);
}

}  // namespace
