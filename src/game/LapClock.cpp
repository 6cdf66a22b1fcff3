/*
 * Records the tick at which each lap began and derives lap times from neighbouring entries, so n
 * starts give n − 1 finished laps.
 */
#include "game/LapClock.h"

#include "game/RaceRules.h"

void LapClock::lapStarted(int32_t tick, int16_t placing, bool finishes)
{
    startTicks_.push_back(tick);
    // A later call without `finishes` still adds its start but keeps the recorded placing.
    if (!finishes)
        return;
    finished_ = true;
    finishPlacing_ = placing;
}

void LapClock::restart()
{
    *this = LapClock{};
}

std::vector<int32_t> LapClock::lapTicks(std::size_t laps) const
{
    std::vector<int32_t> ticks;
    // Starts at 0, 600 and 1260 give 600 and 660; fewer than two starts give an empty list.
    for (std::size_t lap = 1; lap < startTicks_.size() && lap <= laps; ++lap)
        ticks.push_back(startTicks_[lap] - startTicks_[lap - 1]);
    return ticks;
}

std::vector<double> LapClock::lapSeconds(std::size_t laps) const
{
    std::vector<double> seconds;
    for (std::size_t lap = 1; lap < startTicks_.size() && lap <= laps; ++lap)
        seconds.push_back(secondsAt(startTicks_[lap]) - secondsAt(startTicks_[lap - 1]));
    return seconds;
}

double LapClock::startSeconds() const
{
    return startTicks_.empty() ? 0.0 : secondsAt(startTicks_.front());
}

double LapClock::secondsAt(int32_t tick)
{
    return tick / kTicksPerSecond;
}
