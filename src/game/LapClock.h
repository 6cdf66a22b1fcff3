#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The race's own lap clock: the update tick at which each lap of the player's
// ship began (the race start, then each lap's end) and the ship's placing at
// the moment it finished. Ticks, not seconds, so that the race's results are
// the same however fast it was drawn or whether it was drawn at all.
class LapClock {
public:
    // A lap began in update tick `tick` with the ship placed `placing` (its
    // placing from the tick before: the lap change comes before this tick's
    // placing). When `finishes`, it is the race's last line crossing and the
    // placing is the finishing one.
    void lapStarted(int32_t tick, int16_t placing, bool finishes);
    // Forgets every lap and the finish, for a race that starts over.
    void restart();

    // The ticks at which the laps began, in order; empty before the start.
    const std::vector<int32_t>& startTicks() const { return startTicks_; }
    // Ticks of each lap finished so far, the first `laps` at most (the ship
    // may drive on after the finish).
    std::vector<int32_t> lapTicks(std::size_t laps) const;
    // The same laps in seconds of the simulated clock: each end's seconds less
    // its start's, as the tick-counting clock has always subtracted them.
    std::vector<double> lapSeconds(std::size_t laps) const;
    // The race start in seconds of the simulated clock; 0 before the start.
    double startSeconds() const;
    // The ship has crossed the line of the finished round.
    bool finished() const { return finished_; }
    // The placing at the finish; 0 until then.
    int16_t finishPlacing() const { return finishPlacing_; }

    // Seconds of the simulated clock at update tick `tick`.
    static double secondsAt(int32_t tick);

private:
    std::vector<int32_t> startTicks_;
    bool finished_ = false;
    int16_t finishPlacing_ = 0;
};
