#pragma once

#include "engine/SceneNode.h"
#include "game/WeaponType.h"
#include "platform/WallClock.h"

#include <array>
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
// "Pos %i of %i".
std::string positionText(int16_t placing, int16_t enemyCount);
// The speed from the exhaust size, only once the race has started.
std::optional<std::string> speedText(int16_t round, float fireSize);
// The held power-up's line; nothing without one or for a type outside 0..6.
std::optional<std::string> powerupText(bool hasPowerup, WeaponType type);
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

}  // namespace HUDModel

// The heads-up display: the lap table, race position, speed, held power-up,
// frame rate and message over the scene, and the start countdown and the
// finishing position as extruded text in front of the viewer. It keeps the
// lap start times that the player ship reports through advanceRound, and it
// creates the message slot `tmpMsg` that the ship, the weapons and the debug
// keys post to. It reads the race globals `ship`, `enemies` and `fire`.
class HUD : public SceneNode {
public:
    // Loads the three fonts from the resource "Arial" of type "ttf" (fatal when
    // it cannot be opened or sized) and creates `tmpMsg` with an old text.
    HUD();

    // Called by the player ship right after it changed its `round`.
    void advanceRound();
    // The lap-change notification behind advanceRound; the arguments are unused.
    void observeValueForKeyPath(const void* keyPath, const void* object, const void* change, void* context);
    // Counts the racers still in the race.
    void updateNode() override;
    // Sets `enemyCount` from the enemies enabled now; every tick does this, and
    // the race does it once before the first tick.
    void countRacers();
    // Draws the 2D lines, then the countdown or the finishing position.
    void renderNode() override;
    // Draws the 2D lines as in a window 1/scale times the real one, so that they
    // all shrink by `scale` (0 < scale <= 1); 1, the default, is the display's own
    // layout for the window.
    void setLayoutScale(float scale);
    // The scale of the 2D lines, 1 unless set.
    float layoutScale() const { return layoutScale_; }
    // Says just above the power-up line how to fire it ("Space: fire"); empty,
    // the default, leaves the display as it always was. Measured by layoutExtents.
    void setFireHint(std::string hint) { fireHint_ = std::move(hint); }
    // The worst-case texts measured with this display's fonts, the finishing
    // line as the camera shows it with a vertical field of view of `fovDegrees`.
    HUDModel::LayoutExtents layoutExtents(float fovDegrees) const;

    // Wall-clock times at which the laps began: the race start, then each lap's end.
    const std::vector<WallTime>& dateArray() const { return dateArray_; }
    // Seconds of each lap finished so far, the first `laps` at most (the ship
    // may drive on after the finish).
    std::vector<double> lapTimes(std::size_t laps) const;
    // The countdown texts "GO!", "1", "2", "3" at indices 0..3.
    const std::array<std::string, 4>& countdown() const { return countdown_; }
    // Enabled enemies plus the player, as of the last update tick.
    int16_t enemyCount() const { return enemyCount_; }
    // The player's placing when the race was finished.
    int16_t endsieg() const { return endsieg_; }

    // The countdown shared by every display of the process (it runs once).
    static HUDModel::CountdownState countdownState();
    // Sets the countdown back to its start, for a program that runs one race
    // after another in one process.
    static void restartCountdown();

private:
    void drawLapTable(int16_t round, float layoutHeight) const;
    void drawPosition(int16_t placing, float layoutWidth, float layoutHeight) const;
    // Not const: a countdown frame advances the process-wide countdown.
    void draw3D(int16_t round);
    static void advanceCountdown();
    void drawCountdownFrame();

    std::vector<WallTime> dateArray_;
    std::array<std::string, 4> countdown_;
    int16_t enemyCount_ = 0;
    int16_t endsieg_ = 0;
    float layoutScale_ = 1.0f;
    std::string fireHint_;
};

// Draws `string` with its lower-left corner at the window point (pos_x, pos_y):
// grey texture-font letters with a black outline on top. Expects a window-sized
// orthographic projection and the modelview matrix mode.
void renderString(const std::string& string, uint16_t pos_x, uint16_t pos_y);
