#pragma once

#include "engine/RenderQuality.h"
#include "profile/Settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The preset a software renderer holds 30 frames a second with, found by
// timing the frames of the race behind the title: the fullest preset first,
// each after a warm-up, until one holds; when none above "low" holds, "low".
// Knows no window: it is fed the frames' times.
class QualityChooser {
public:
    // The frame rate a preset must hold to be chosen, frames a second.
    static constexpr double kHeldFramesPerSecond = 30.0;
    // Frames not timed after a race is built: their time goes to the
    // renderer's first compiles of its shaders and texture paths.
    static constexpr int32_t kWarmUpFrames = 10;
    // Frames timed for each preset: they must all be drawn within
    // kMeasuredFrames / kHeldFramesPerSecond (2 s), else the preset does not hold.
    static constexpr int32_t kMeasuredFrames = 60;

    // What the front end does about the preset once the window tells the renderer.
    enum class Plan {
        kKeep,     // the preset chosen at start-up stays
        kMeasure,  // the frames decide, and the choice is kept as automatic
        kForget,   // an automatic choice no longer applies: back to "high"
    };
    // The plan for `settings` on the renderer named `renderer` (GL_RENDERER);
    // `presetOnCommandLine` when --quality chose one for this run.
    static Plan planFor(const Settings& settings, bool presetOnCommandLine, std::string_view renderer);

    // Measures from `fullest` down.
    explicit QualityChooser(RenderQuality fullest = RenderQuality::kHigh);

    // A race was built: its first frames warm up again and the timing of
    // the preset under measurement starts afresh.
    void raceBuilt();
    // One frame of the timed race was drawn; `seconds` is the wall time of
    // its whole pass (ticks, drawing and the swap).
    void frameDrawn(double seconds);
    // The preset to draw now: the one being measured, or the chosen one.
    RenderQuality drawing() const;
    // The preset chosen, once the frames have decided.
    std::optional<RenderQuality> chosen() const { return chosen_; }
    // The frames a second `quality` drew while measured, or nothing if it was not.
    std::optional<double> framesPerSecond(RenderQuality quality) const;

private:
    void decide();
    void measureNext();

    RenderQuality measuring_;
    std::optional<RenderQuality> chosen_;
    int32_t warmUpLeft_ = kWarmUpFrames;
    int32_t frames_ = 0;
    double seconds_ = 0.0;
    std::array<std::optional<double>, kRenderQualityCount> rates_{};
};
