#include "frontend/QualityChooser.h"

#include "platform/SoftwareRenderer.h"

namespace {

// The time the measured frames may take for their preset to hold, seconds.
constexpr double kMeasuredSeconds = QualityChooser::kMeasuredFrames / QualityChooser::kHeldFramesPerSecond;

}  // namespace

QualityChooser::Plan QualityChooser::planFor(const Settings& settings, bool presetOnCommandLine,
                                             std::string_view renderer)
{
    if (presetOnCommandLine || (settings.quality && !settings.qualityChosenAutomatically))
        return Plan::kKeep;
    if (!isSoftwareRenderer(renderer))
        return settings.qualityChosenAutomatically ? Plan::kForget : Plan::kKeep;
    // Another renderer (a new machine, or Mesa updated) draws at its own pace.
    const bool measuredHere = settings.quality && settings.qualityRenderer == renderer;
    return measuredHere ? Plan::kKeep : Plan::kMeasure;
}

QualityChooser::QualityChooser(RenderQuality fullest) : measuring_(fullest)
{
    if (fullest == RenderQuality::kLow)
        chosen_ = fullest;
}

void QualityChooser::raceBuilt()
{
    warmUpLeft_ = kWarmUpFrames;
    frames_ = 0;
    seconds_ = 0.0;
}

void QualityChooser::frameDrawn(double seconds)
{
    if (chosen_)
        return;
    if (warmUpLeft_ > 0) {
        --warmUpLeft_;
        return;
    }
    ++frames_;
    seconds_ += seconds;
    decide();
}

// A preset fails as soon as its frames have taken longer than they may, so
// a slow one is given up after kMeasuredSeconds rather than 60 slow frames.
void QualityChooser::decide()
{
    const bool tooSlow = seconds_ > kMeasuredSeconds;
    if (!tooSlow && frames_ < kMeasuredFrames)
        return;
    rates_[std::size_t(measuring_)] = frames_ / seconds_;
    if (tooSlow)
        measureNext();
    else
        chosen_ = measuring_;
}

// "low" is where the choice ends whether it holds or not, so it is never timed.
void QualityChooser::measureNext()
{
    measuring_ = RenderQuality(int(measuring_) + 1);
    if (measuring_ == RenderQuality::kLow) {
        chosen_ = measuring_;
        return;
    }
    raceBuilt();
}

RenderQuality QualityChooser::drawing() const
{
    return chosen_.value_or(measuring_);
}

std::optional<double> QualityChooser::framesPerSecond(RenderQuality quality) const
{
    return rates_[std::size_t(quality)];
}
