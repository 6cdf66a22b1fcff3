#include "app/FrameTimer.h"

#include "engine/EngineGlobals.h"
#include "platform/Preferences.h"

namespace {
constexpr int32_t kMeasuringWindowMs = 1000;
constexpr int32_t kPassMs = 16;
// The pass length's fraction (16.666 ms) in sixtieths of a millisecond: two of
// every three passes get one more millisecond.
constexpr int32_t kFractionPerPass = 40;
constexpr int32_t kFractionPerMs = 60;
}  // namespace

FrameTimer::FrameTimer(TickClock& clock) : clock_(clock) {}

int32_t FrameTimer::now()
{
    return static_cast<int32_t>(clock_.ticks());
}

void FrameTimer::paceOrCount(bool displayFPS)
{
    if (displayFPS)
        countFrame();
    else
        limitFrameRate();
}

void FrameTimer::countFrame()
{
    const int32_t millis = now();
    if (millis - lastmillis_ > kMeasuringWindowMs) {
        lastmillis_ = millis;
        fps = static_cast<float>(frames_);
        frames_ = 0;
    } else {
        frames_ += 1;
    }
}

void FrameTimer::limitFrameRate()
{
    int32_t millis = now();
    if (millis < totalmillis_)
        millis = totalmillis_;
    int32_t delay = kPassMs - (millis - totalmillis_);
    if (delay < 0) {
        fpserror_ = 0;
    } else {
        fpserror_ += kFractionPerPass;
        if (fpserror_ > kFractionPerMs - 1) {
            delay += 1;
            fpserror_ -= kFractionPerMs;
        }
        if (delay > 0) {
            clock_.delay(static_cast<uint32_t>(delay));
            millis += delay;
        }
    }
    totalmillis_ = millis;
}

void FrameTimer::catchUp(uint32_t startticks, const std::function<void()>& tick, int32_t frameLimit)
{
    // The elapsed time is an unsigned millisecond difference, so it survives
    // the SDL counter wrapping.
    while (frame < frameLimit &&
           static_cast<uint32_t>(clock_.ticks() - startticks) / kMillisecondsPerTick > frame)
        tick();
}
