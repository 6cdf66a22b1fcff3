#pragma once

#include <functional>

// A point in wall-clock time, in seconds.
struct WallTime {
    double seconds;  // seconds since the clock's origin
};

// The wall clock that the display's message timer and the race's timers
// read. A reproducible run replaces it by simulated time.
class WallClock {
public:
    // The current time.
    static WallTime now();
    // A time before any time now() can return.
    static WallTime distantPast();
    // Seconds from `from` to `to`, negative when `to` is earlier.
    static double interval(WallTime from, WallTime to);
    // Makes now() report the given source's seconds instead of the real
    // clock; an empty function restores the real clock.
    static void useSimulatedTime(std::function<double()> secondsSource);
};
