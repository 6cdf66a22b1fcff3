#pragma once

#include "replay/Replay.h"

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
    // How the replay went once `tick` ticks have run: "replay matched" or
    // "replay diverged at tick N" from its last recorded tick on; before it,
    // "replay diverged at tick N" or "replay stopped at tick N of M; it
    // matched so far".
    std::string verdict(int32_t tick, const Simulation& simulation) const;
    // The verdict's exit status: 0 only for a replay that matched to its end.
    int status(int32_t tick, const Simulation& simulation) const;
    // The verdict in a player's words: "This race replayed exactly" or "This
    // replay no longer matches this version of the game, from 12.3 s on".
    std::string spokenVerdict(const Simulation& simulation) const;
    // The replay being played.
    const Replay& replay() const { return replay_; }

private:
    bool endMatches(const Simulation& simulation) const;

    Replay replay_;
    std::optional<int32_t> firstDifference_;
    std::optional<bool> endMatched_;  // known once the last recorded tick is played
};
