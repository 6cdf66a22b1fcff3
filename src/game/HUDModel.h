#pragma once

#include "game/WeaponType.h"
#include "platform/WallClock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct MessageSlot;

// What the display shows and where, without any drawing: the texts, their
// window positions and the countdown's frame rule. The display draws exactly
// these, so they can be checked without a window.
namespace HUDModel {

// A window position in pixels, origin at the bottom left.
struct WindowPoint {
    uint16_t x;
    uint16_t y;
};

// The flying countdown between two rendered frames.
struct CountdownState {
    int index;      // entry of the countdown list shown, 3 down to 0; −1 once over
    int blah;       // eye-space z of the shown entry, world units (negative: ahead)
    int steps = 0;  // steps taken so far, one per update tick
};

// Where every countdown starts: "3" just in front of the viewer.
constexpr CountdownState kCountdownStart = {3, -80};

// The laps the lap table has a row for.
constexpr int kLaps = 3;
// Display speed per unit of exhaust size; the exhaust grows with the ship's
// horizontal speed, so this turns world units per tick into the shown number.
constexpr double kSpeedPerFireSize = 45.0;
// The fire key's hint stands a lap table's line above the power-up line, layout pixels.
constexpr float kFireHintAbovePowerup = 70.0f;
// Below this the texts are unreadable anyway; a window too small for any
// scale to separate its texts keeps it.
constexpr float kSmallestLayoutScale = 1.0f / 16.0f;

// Truncates toward zero and wraps to 16 bits, as the text drawing takes it.
uint16_t windowCoordinate(float coordinate);
// Both coordinates of (x, y) through windowCoordinate.
WindowPoint windowPoint(float x, float y);

// Row `row` of the lap table: 0 the header, 1..3 the laps.
WindowPoint lapTablePoint(int row, float windowHeight);
// The race position line, top right.
WindowPoint positionPoint(float windowWidth, float windowHeight);
// The speed line, bottom right.
WindowPoint speedPoint(float windowWidth);
// The power-up line, bottom left.
WindowPoint powerupPoint();
// The fire key's hint, a line above the power-up line.
WindowPoint fireHintPoint();
// The frame-rate line, top centre.
WindowPoint frameRatePoint(float windowWidth, float windowHeight);
// A message of the given measured extent, centred in the window.
WindowPoint messagePoint(float windowWidth, float windowHeight, float textWidth, float textHeight);

// The ink box of a drawn text relative to its anchor (the pen's start on the
// baseline), in pixels of the face as drawn at layout scale 1.
struct TextExtent {
    float left, bottom, right, top;
};

// The worst case of every text the 2D layout can show, measured with the
// display's font, and the 3D finishing line's reach above and below the
// window's centre as fractions of the window height.
struct LayoutExtents {
    TextExtent lapHeader;   // "Laps:"
    TextExtent lapRow;      // every lap line with its longest time, "3: 999.9"
    TextExtent position;    // "Pos 9 of 9"
    TextExtent frameRate;   // "FPS: 999.9"
    TextExtent speed;       // "Speed: 999.9"
    TextExtent powerup;     // every power-up line together, and the fire key's hint above them
    TextExtent message;     // the race's messages, relative to the window's centre
    float finishAbove;      // top of the finishing line above the centre / window height
    float finishBelow;      // bottom of the finishing line below the centre / window height
};

// One text's box in window pixels: [left, right) × [bottom, top), y up.
struct LayoutBox {
    const char* name;
    float left, bottom, right, top;
};

// Where a message of ink `ink` lands relative to the window's centre, as
// messagePoint places it (before the truncation to whole pixels).
TextExtent centredMessageExtent(const TextExtent& ink);
// The smallest box holding both.
TextExtent unite(const TextExtent& a, const TextExtent& b);
// The boxes of the worst-case texts in a window of the given size drawn at
// layout scale `scale`: lap table, position, frame rate, speed, power-up,
// message and the finishing line (the last two span the window's width).
std::vector<LayoutBox> layoutBoxes(float windowWidth, float windowHeight, float scale, const LayoutExtents& extents);
// Whether two of layoutBoxes must stay apart: the message and the finishing
// line are both centred by rule and may meet.
bool mustBeClear(const LayoutBox& a, const LayoutBox& b);
// Layout pixels kept free between two texts of the readable layout: half the
// face's height, two word spaces, so that two lines never read as one.
constexpr float kLayoutClearanceLayoutPixels = 32.0f;
// Window pixels kept free besides, for the letters' anti-aliased edges.
constexpr float kLayoutClearanceWindowPixels = 2.0f;
// The clearance at layout scale `scale`, window pixels.
float layoutClearance(float scale);
// The largest layout scale, at most 1, at which every two boxes that must be
// clear are at least layoutClearance apart in the window.
float readableLayoutScale(float windowWidth, float windowHeight, const LayoutExtents& extents);

// The lap table's header.
std::string lapHeaderText();
// Lap `lap` (1..3) at race round `round`: the label alone before the lap, the
// running time during it, the final time after it. Times are seconds between
// the entries of `dateArray`; a lap whose start or end time is missing shows
// its label alone.
std::string lapText(int lap, int16_t round, const std::vector<WallTime>& dateArray, WallTime now);
// The lap in the table's first row of a race of `laps` laps on `round`: the
// table holds kLaps rows, so a longer race shows the laps up to the current one.
int firstShownLap(int16_t round, int laps);
// "Pos %i of %i".
std::string positionText(int16_t placing, int16_t enemyCount);
// The speed from the exhaust size, only once the race has started.
std::optional<std::string> speedText(int16_t round, float fireSize);
// The held power-up's line; nothing without one or for a type outside 0..6.
std::optional<std::string> powerupText(bool hasPowerup, WeaponType type);
// Every line powerupText can show, in type order.
std::vector<std::string> powerupTexts();
// How to fire the held power-up (`fireHint`, "Space: fire"): only with one
// held, and nothing for an empty hint.
std::optional<std::string> fireHintText(bool hasPowerup, const std::string& fireHint);
// The frame rate, only while its display is switched on.
std::optional<std::string> frameRateText(bool displayFPS, float fps);
// The slot's text while it is younger than a second; nothing without a slot.
std::optional<std::string> messageText(const MessageSlot* slot, WallTime now);
// The line floating in front of the viewer once the race is finished.
std::string finishText(int16_t endsieg);

// One step of the countdown: the text recedes, and once deep enough the next
// entry starts near the viewer again. Returns the sound that announces the
// next entry, or null.
const char* stepCountdown(CountdownState& state);
// The step a frame rendered after update tick `tick` shows: the first tick
// shows the start, so at one render per tick every step is drawn once and
// "GO!" first shows in the tick the player's ship is released.
int countdownStepShownAt(int32_t tick);
// Steps the countdown up to `step` (never back) and returns the sounds of
// the entries it reached, in order; they sound with the frame that first
// shows them.
std::vector<const char*> advanceCountdownTo(CountdownState& state, int step);
// The rising tone that stands for countdown sound `sound`: "countdown3" for
// "three" up to "countdowngo" for "go"; any other sound unchanged.
const char* risingTone(const char* sound);

}  // namespace HUDModel
