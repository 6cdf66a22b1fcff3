/*
 * Answers with the system clock unless a simulated source is installed, which now() asks anew on
 * each call. The source is shared by the whole process.
 */
#include "platform/WallClock.h"

#include <chrono>
#include <limits>
#include <utility>

namespace {
std::function<double()>& simulatedSeconds()
{
    static std::function<double()> source;
    return source;
}
}  // namespace

WallTime WallClock::now()
{
    // An empty std::function tests false, which selects the real clock.
    if (const auto& source = simulatedSeconds())
        return WallTime{source()};
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return WallTime{std::chrono::duration<double>(sinceEpoch).count()};
}

WallTime WallClock::distantPast()
{
    // The lowest finite double rather than infinity, so intervals from it to ordinary times stay
    // finite.
    return WallTime{-std::numeric_limits<double>::max()};
}

double WallClock::interval(WallTime from, WallTime to)
{
    return to.seconds - from.seconds;
}

void WallClock::useSimulatedTime(std::function<double()> secondsSource)
{
    simulatedSeconds() = std::move(secondsSource);
}
