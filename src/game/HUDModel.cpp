/*
 * Turns race values into the display's strings, anchor points and countdown steps, and works out
 * how far the 2D layout must shrink to stay readable. It draws nothing and reads no clock: callers
 * pass in the time, the lap dates and the countdown state, which stays theirs. HUD::draw2D gives
 * the point functions a window already divided by the layout scale, so their margins are in layout
 * pixels. For the scale, measured text extents become boxes in layoutBoxes, and
 * readableLayoutScale compares these pair by pair. The countdown advances through
 * advanceCountdownTo, which repeats stepCountdown and collects the sounds due.
 */
#include "game/HUDModel.h"

#include "game/WeaponTable.h"
#include "platform/Formatted.h"
#include "platform/MessageSlot.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace {

// How long a posted message stays on screen, wall-clock seconds.
constexpr double kMessageLifetimeSeconds = 1.0;

// Layout in window pixels, measured from the window's edges.
constexpr float kLeftMargin = 20.0f;
constexpr float kBottomMargin = 20.0f;
constexpr float kTopLineBelowTop = 70.0f;  // header, position and frame rate
// Row 0 is the header and row n the nth lap line shown. Lookups are unchecked, so kLaps must not
// exceed the last index, 3.
constexpr float kLapRowsBelowTop[] = {kTopLineBelowTop, 140.0f, 200.0f, 260.0f};
constexpr float kPositionLeftOfRight = 310.0f;
constexpr float kSpeedLeftOfRight = 370.0f;
constexpr float kFrameRateLeftOfCentre = 100.0f;

// Countdown depths in eye-space world units (negative: in front of the viewer).
constexpr int kCountdownRecedePerStep = 7;
constexpr int kCountdownDeepest = -500;  // at or past this the next entry starts

// The sound that announces the entry after `index`: "3" hands over to "2"
// with "two", and so on; "GO!" is the last and hands over to nothing.
const char* announcementAfter(int index)
{
    switch (index) {
    case 3:
        return "two";
    case 2:
        return "one";
    case 1:
        return "go";
    default:
        return nullptr;
    }
}

// The separation a + b·s of two edges less the clearance (window pixels at
// layout scale s): the largest s in (0, 1] at which it is not negative, or 0
// for none.
float largestScaleClearing(float a, float b)
{
    // A shrinking separation sets an upper limit: a = 300 and b = -400 give 0.75. A negative a
    // gives 0, as no positive scale helps.
    if (b < 0.0f)
        return std::min(1.0f, std::max(0.0f, a / -b));
    // With b zero or positive the separation does not shrink as the scale grows, so testing scale
    // 1 is enough, and b = 0 never reaches the division.
    return a + b >= 0.0f ? 1.0f : 0.0f;
}

// The four ways two boxes can be apart (left of, right of, below, above),
// each the distance from one's edge to the other's.
std::array<float, 4> separations(const HUDModel::LayoutBox& a, const HUDModel::LayoutBox& b)
{
    // A negative entry means overlap in that direction; one entry of zero or more is enough for
    // the boxes to be apart. readableLayoutScale pairs entries by index, so the order must stay
    // fixed.
    return {b.left - a.right, a.left - b.right, b.bottom - a.top, a.bottom - b.top};
}

}  // namespace

namespace HUDModel {

uint16_t windowCoordinate(float coordinate)
{
    // Going through int32_t gives negative values a defined result: they wrap modulo 65536, so -10
    // becomes 65526. Converting a negative float straight to uint16_t would be undefined.
    // Fractions are cut off towards zero.
    return static_cast<uint16_t>(static_cast<int32_t>(coordinate));
}

WindowPoint windowPoint(float x, float y)
{
    return {windowCoordinate(x), windowCoordinate(y)};
}

WindowPoint lapTablePoint(int row, float windowHeight)
{
    return windowPoint(kLeftMargin, windowHeight - kLapRowsBelowTop[row]);
}

WindowPoint positionPoint(float windowWidth, float windowHeight)
{
    return windowPoint(windowWidth - kPositionLeftOfRight, windowHeight - kTopLineBelowTop);
}

WindowPoint speedPoint(float windowWidth)
{
    return windowPoint(windowWidth - kSpeedLeftOfRight, kBottomMargin);
}

WindowPoint powerupPoint()
{
    return windowPoint(kLeftMargin, kBottomMargin);
}

WindowPoint fireHintPoint()
{
    return windowPoint(kLeftMargin, kBottomMargin + kFireHintAbovePowerup);
}

WindowPoint frameRatePoint(float windowWidth, float windowHeight)
{
    return windowPoint(windowWidth / 2.0f - kFrameRateLeftOfCentre, windowHeight - kTopLineBelowTop);
}

WindowPoint messagePoint(float windowWidth, float windowHeight, float textWidth, float textHeight)
{
    return windowPoint(windowWidth / 2.0f - textWidth / 2.0f, windowHeight / 2.0f - textHeight / 2.0f);
}

// Uses the same anchor as messagePoint, relative to the window's centre. Ink from 2 to 102 is
// anchored at -50 and so covers -48 to 52: the ink's own offset from its origin remains.
TextExtent centredMessageExtent(const TextExtent& ink)
{
    const float anchorX = -(ink.right - ink.left) / 2.0f;
    const float anchorY = -(ink.top - ink.bottom) / 2.0f;
    return {anchorX + ink.left, anchorY + ink.bottom, anchorX + ink.right, anchorY + ink.top};
}

TextExtent unite(const TextExtent& a, const TextExtent& b)
{
    return {std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
            std::max(a.top, b.top)};
}

// Every edge is the window's reference line plus layout pixels times `scale`:
// a text anchored at layout x = W' − 310 lies at window x = W − 310·scale.
std::vector<LayoutBox> layoutBoxes(float windowWidth, float windowHeight, float scale, const LayoutExtents& e)
{
    const float s = scale;
    const float w = windowWidth, h = windowHeight;
    // Only the left and right of this union are used; the box's top comes from the header and its
    // bottom from the lowest row.
    const TextExtent lapColumn = unite(e.lapHeader, e.lapRow);
    const float lowestRow = kLapRowsBelowTop[kLaps];
    // The message and the finishing line span the full width, so other boxes can clear them only
    // vertically. The finishing line ignores the scale because it is 3D text sized by the camera.
    return {
        {"lap table", s * (kLeftMargin + lapColumn.left), h - s * (lowestRow - e.lapRow.bottom),
         s * (kLeftMargin + lapColumn.right), h - s * (kTopLineBelowTop - e.lapHeader.top)},
        {"position", w - s * (kPositionLeftOfRight - e.position.left), h - s * (kTopLineBelowTop - e.position.bottom),
         w - s * (kPositionLeftOfRight - e.position.right), h - s * (kTopLineBelowTop - e.position.top)},
        {"frame rate", w / 2.0f - s * (kFrameRateLeftOfCentre - e.frameRate.left),
         h - s * (kTopLineBelowTop - e.frameRate.bottom), w / 2.0f - s * (kFrameRateLeftOfCentre - e.frameRate.right),
         h - s * (kTopLineBelowTop - e.frameRate.top)},
        {"speed", w - s * (kSpeedLeftOfRight - e.speed.left), s * (kBottomMargin + e.speed.bottom),
         w - s * (kSpeedLeftOfRight - e.speed.right), s * (kBottomMargin + e.speed.top)},
        {"power-up", s * (kLeftMargin + e.powerup.left), s * (kBottomMargin + e.powerup.bottom),
         s * (kLeftMargin + e.powerup.right), s * (kBottomMargin + e.powerup.top)},
        {"message", 0.0f, h / 2.0f + s * e.message.bottom, w, h / 2.0f + s * e.message.top},
        {"finishing line", 0.0f, h * (0.5f - e.finishBelow), w, h * (0.5f + e.finishAbove)},
    };
}

float layoutClearance(float scale)
{
    return kLayoutClearanceWindowPixels + kLayoutClearanceLayoutPixels * scale;
}

bool mustBeClear(const LayoutBox& a, const LayoutBox& b)
{
    // Names are compared by content and must match the labels in layoutBoxes. Both of these texts
    // straddle the centre, so without the exemption their pair would yield 0 and force the
    // smallest layout.
    const auto is = [](const LayoutBox& box, const char* name) { return std::string(box.name) == name; };
    const bool bothCentred = (is(a, "message") && is(b, "finishing line")) || (is(a, "finishing line") && is(b, "message"));
    return !bothCentred;
}

// Each separation and the clearance are affine in the scale, so the boxes at
// scales 0 and 1 give them exactly; a pair is clear at the best of its four
// separations.
float readableLayoutScale(float windowWidth, float windowHeight, const LayoutExtents& extents)
{
    // Scale 0 is not a layout to draw; it yields the constant term of each separation, and the
    // difference from scale 1 yields the slope.
    const std::vector<LayoutBox> atZero = layoutBoxes(windowWidth, windowHeight, 0.0f, extents);
    const std::vector<LayoutBox> atOne = layoutBoxes(windowWidth, windowHeight, 1.0f, extents);
    float scale = 1.0f;
    for (std::size_t i = 0; i < atOne.size(); ++i) {
        for (std::size_t j = i + 1; j < atOne.size(); ++j) {
            if (!mustBeClear(atOne[i], atOne[j]))
                continue;
            const std::array<float, 4> a = separations(atZero[i], atZero[j]);
            const std::array<float, 4> one = separations(atOne[i], atOne[j]);
            float pairScale = 0.0f;
            // Separations of 400 at scale 0 and 100 at scale 1 mean 400 - 300·s, from which the
            // clearance's constant and slope are then subtracted.
            for (std::size_t k = 0; k < a.size(); ++k)
                pairScale = std::max(pairScale, largestScaleClearing(a[k] - layoutClearance(0.0f),
                                                                     one[k] - a[k] - kLayoutClearanceLayoutPixels));
            scale = std::min(scale, pairScale);
        }
    }
    // The floor wins over the clearance: if a pair needs a still smaller scale, its texts may stay
    // closer than layoutClearance asks.
    return std::max(scale, kSmallestLayoutScale);
}

std::string lapHeaderText()
{
    return "Laps:";
}

std::string lapText(int lap, int16_t round, const std::vector<WallTime>& dateArray, WallTime now)
{
    // Lap n begins at dateArray[n - 1] and ends at dateArray[n], so `lap` must be at least 1. With
    // dates 0, 31.2 and 65 s, a finished lap 2 reads "2: 33.8".
    const std::size_t start = std::size_t(lap - 1);
    const std::size_t end = std::size_t(lap);
    if (round == lap && start < dateArray.size())
        return formatted("%d: %.1f", lap, WallClock::interval(dateArray[start], now));
    if (round > lap && end < dateArray.size())
        return formatted("%d: %.1f", lap, WallClock::interval(dateArray[start], dateArray[end]));
    // Laps not yet begun end up here, as do laps whose dates have not been recorded, which keeps
    // the indexing above in range.
    return formatted("%d:", lap);
}

int firstShownLap(int16_t round, int laps)
{
    // Keeps the current lap on the bottom row once the table is full. If kLaps is 3, round 5 of 6
    // starts at lap 3, and round 7, after the finish, stays at lap 4. The inner max keeps the
    // upper bound from falling below 1 in short races, which std::clamp requires.
    return std::clamp(int(round) - (kLaps - 1), 1, std::max(laps - (kLaps - 1), 1));
}

std::string positionText(int16_t placing, int16_t enemyCount)
{
    // The count from HUD::countRacers already includes the player, so three enabled enemies give
    // "of 4".
    return formatted("Pos %i of %i", placing, enemyCount);
}

std::optional<std::string> speedText(int16_t round, float fireSize)
{
    if (round <= 0)
        return std::nullopt;
    return formatted("Speed: %4.1f", fireSize * kSpeedPerFireSize);
}

std::optional<std::string> powerupText(bool hasPowerup, WeaponType type)
{
    const WeaponFacts* weapon = WeaponTable::find(type);
    // A held type with no row in the weapon table shows no text.
    if (!hasPowerup || !weapon)
        return std::nullopt;
    return std::string(weapon->powerupText);
}

std::vector<std::string> powerupTexts()
{
    std::vector<std::string> texts;
    // Reading the table itself means that a new weapon's text is measured by HUD::layoutExtents
    // too.
    for (const WeaponFacts& weapon : WeaponTable::kRows)
        texts.emplace_back(weapon.powerupText);
    return texts;
}

std::optional<std::string> fireHintText(bool hasPowerup, const std::string& fireHint)
{
    if (!hasPowerup || fireHint.empty())
        return std::nullopt;
    return fireHint;
}

std::optional<std::string> frameRateText(bool displayFPS, float fps)
{
    if (!displayFPS)
        return std::nullopt;
    return formatted("FPS: %.1f", fps);
}

std::optional<std::string> messageText(const MessageSlot* slot, WallTime now)
{
    // The text disappears at exactly the lifetime, since the comparison is strict. A null slot is
    // ruled out before it is read.
    if (!slot || !(WallClock::interval(slot->postedAt, now) < kMessageLifetimeSeconds))
        return std::nullopt;
    return slot->text;
}

std::string finishText(int16_t endsieg)
{
    return formatted("Finished at Pos. %i!", endsieg);
}

const char* stepCountdown(CountdownState& state)
{
    // Counted before the early return, so that each call brings advanceCountdownTo nearer its
    // target.
    state.steps += 1;
    state.blah -= kCountdownRecedePerStep;
    // From -490 one step gives -497 and the entry stays; the next gives -504 and hands over.
    if (state.blah > kCountdownDeepest)
        return nullptr;
    // Looked up before the decrement, because announcementAfter expects the outgoing index. After
    // "GO!" the index becomes -1, which HUD::draw3D takes as the end.
    const char* sound = announcementAfter(state.index);
    state.index -= 1;
    state.blah = kCountdownStart.blah;
    return sound;
}

int countdownStepShownAt(int32_t tick)
{
    // Ticks 0 and 1 both show the starting state; tick 5 shows step 4.
    return std::max(tick - 1, 0);
}

std::vector<const char*> advanceCountdownTo(CountdownState& state, int step)
{
    std::vector<const char*> sounds;
    // Catches up on all steps missed between frames, returning their sounds in order. Further
    // frames in the same tick add nothing, and a finished countdown no longer moves.
    while (state.index >= 0 && state.steps < step) {
        if (const char* sound = stepCountdown(state))
            sounds.push_back(sound);
    }
    return sounds;
}

const char* risingTone(const char* sound)
{
    static const std::pair<std::string_view, const char*> kTones[] = {
        {"three", "countdown3"}, {"two", "countdown2"}, {"one", "countdown1"}, {"go", "countdowngo"}};
    // Matches by characters, not by pointer. The null test must come first, as a string_view
    // cannot be compared with a null pointer.
    for (const auto& [beep, tone] : kTones)
        if (sound && beep == sound)
            return tone;
    return sound;
}

}  // namespace HUDModel
