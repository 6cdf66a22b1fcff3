#pragma once

#include "platform/TickClock.h"

#include <cstdint>
#include <functional>

// The main loop's timing: pacing to 60 passes a second, the frame-rate
// counter, and the catch-up of fixed 1/60 s update ticks. All of it reads one
// TickClock, so a test can drive it with a clock of its own.
class FrameTimer {
public:
    // Milliseconds per update tick; deliberately this constant and not 50/3,
    // so that a catch-up at 1000 ms runs the 61st tick.
    static constexpr double kMillisecondsPerTick = 16.666666;

    explicit FrameTimer(TickClock& clock);

    // Step 1 of a loop pass: counts the pass while the frame rate is shown,
    // otherwise paces it.
    void paceOrCount(bool displayFPS);
    // Frame-rate counter: closes a window of more than 1000 ms into `fps`.
    void countFrame();
    // Limiter: sleeps so that passes come every 16, 17, 17 ms.
    void limitFrameRate();
    // Runs `tick` (which must advance `frame`) until the ticks cover the time
    // since `startticks`, stopping early once `frame` reaches `frameLimit`.
    void catchUp(uint32_t startticks, const std::function<void()>& tick, int32_t frameLimit = INT32_MAX);

    // Loop passes in the current measuring window.
    int32_t frames() const { return frames_; }
    // Start of the current measuring window, ms.
    int32_t lastmillis() const { return lastmillis_; }
    // Start of the previous paced pass, ms.
    int32_t totalmillis() const { return totalmillis_; }
    // Accumulated fractional milliseconds of pacing, in 1/60 ms.
    int32_t fpserror() const { return fpserror_; }

private:
    int32_t now();

    TickClock& clock_;
    int32_t frames_ = 0;
    int32_t lastmillis_ = 0;
    int32_t totalmillis_ = 0;
    int32_t fpserror_ = 0;
};
