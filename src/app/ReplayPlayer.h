#pragma once

#include "platform/Replay.h"

#include <optional>
#include <string>

class Simulation;

// Drives a race from a replay in place of the keyboard and checks, tick by
// tick, that it goes as it went when recorded.
class ReplayPlayer {
public:
    // Plays `replay`, whose race is built from its own track, ship and seed.
    explicit ReplayPlayer(Replay replay);
    // Before update tick `tick` (1 for the first): holds exactly its recorded keys.
    void beforeTick(int32_t tick) const;
    // After update tick `tick`: compares the state with the recorded one.
    void afterTick(int32_t tick, const Simulation& simulation);
    // Every recorded tick has been played by tick `tick`.
    bool over(int32_t tick) const { return tick >= replay_.ticks(); }
    // The first tick whose state differed from the record, counting the end
    // state, the laps and the placing at the last recorded tick; nothing when
    // all matched. Asked before the last tick was played, the end is
    // `simulation`'s state now.
    std::optional<int32_t> divergence(const Simulation& simulation) const;
    // "replay matched" or "replay diverged at tick N".
    std::string verdict(const Simulation& simulation) const;
    // The replay being played.
    const Replay& replay() const { return replay_; }

private:
    bool endMatches(const Simulation& simulation) const;

    Replay replay_;
    std::optional<int32_t> firstDifference_;
    std::optional<bool> endMatched_;  // known once the last recorded tick is played
};
