#pragma once

#include "engine/SceneNode.h"
#include "game/HUDModel.h"
#include "platform/WallClock.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The heads-up display: the lap table, race position, speed, held power-up,
// frame rate and message over the scene, and the start countdown and the
// finishing position as extruded text in front of the viewer. It keeps the
// wall-clock times of the lap changes the race reports through lapChanged, and it
// creates the message slot `tmpMsg` that the ship, the weapons and the debug
// keys post to. It reads the race globals `ship`, `enemies` and `fire`.
class HUD : public SceneNode {
public:
    // Loads the three fonts from the resource "Arial" of type "ttf" (fatal when
    // it cannot be opened or sized) and creates `tmpMsg` with an old text.
    HUD();

    // The race's lap change: the player's ship began `round` placed `placing`.
    // Notes the wall-clock time for the lap table; at the finished round it
    // cheers and keeps `placing` as the finishing one.
    void lapChanged(int16_t round, int16_t placing);
    // The lap change as the race global `ship` stands now (no ship: round 0).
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
    // Counts down in rising tones, one for each of "3", "2" and "1" and the
    // highest for "GO!" (the front end's races), or with one beep for the
    // three numbers (the race on its own, as it always has).
    static void countDownInRisingTones(bool rising);
    // The sound to play for countdown sound `sound` ("three" to "go") as the
    // countdown is set to sound; any other sound unchanged.
    static const char* countdownSound(const char* sound);

private:
    struct Standing;

    static Standing readStanding();
    void draw2D(const Standing& standing) const;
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
