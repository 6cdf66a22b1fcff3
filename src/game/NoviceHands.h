#pragma once

#include "game/Autopilot.h"

#include <cstdint>
#include <deque>

// What a newcomer's hands make of the autopilot's decisions: each is acted
// on kReactionTicks after it was taken, a steering key once pressed is held
// for kShortestTapTicks at least, the throttle is held throughout, and the
// brake and the fire key are never touched. No window, no ship: decisions
// in, keys out, the same keys for the same decisions.
class NoviceHands {
public:
    // Update ticks in a second of game time.
    static constexpr int32_t kTicksPerSecond = 60;
    // A decision is seen this late: 250 ms, in update ticks.
    static constexpr int32_t kReactionTicks = kTicksPerSecond / 4;
    // The shortest steering tap: 0.15 s, in update ticks.
    static constexpr int32_t kShortestTapTicks = 9;

    // The keys to hold this tick, given the autopilot's decision of this tick.
    Autopilot::Keys keysFor(const Autopilot::Keys& decision);

private:
    enum class Side : uint8_t { kNone, kLeft, kRight };

    // The side of the decision taken kReactionTicks ago, none before the first.
    Side seenSide(const Autopilot::Keys& decision);
    // Holds the side a tap under way keeps, else the one seen.
    void steerTowards(Side seen);

    std::deque<Side> unseen_;  // the sides decided but not yet acted on, oldest first
    Side held_ = Side::kNone;
    int32_t heldTicks_ = 0;  // ticks `held_` has been held, this one included
};
