/*
 * Feeds a recorded race's keys to the game one tick at a time and compares the state's hash after
 * each. For every tick beforeTick() belongs before the update and afterTick() after it; the
 * verdict, the exit status and the spoken text all rest on divergence().
 */
#include "replay/ReplayPlayer.h"

#include "game/RaceRules.h"
#include "game/Simulation.h"
#include "platform/Formatted.h"
#include "replay/ReplayInputs.h"

#include <cstdlib>
#include <utility>

ReplayPlayer::ReplayPlayer(Replay replay) : replay_(std::move(replay)) {}

void ReplayPlayer::beforeTick(int32_t tick) const
{
    // Past the record (a race kept on screen a little longer) nothing is held.
    const bool recorded = tick >= 1 && tick <= replay_.ticks();
    ReplayInputs::hold(recorded ? replay_.input(tick) : TickInput{});
}

void ReplayPlayer::afterTick(int32_t tick, const Simulation& simulation)
{
    // Once a tick has differed, later ones are not compared, so the first difference stays. The
    // end is then not judged either, as divergence() answers with that tick first.
    if (firstDifference_ || tick < 1 || tick > replay_.ticks())
        return;
    // Ticks count from 1 and the hashes from 0: tick 1 is checked against tickHashes[0].
    if (Replay::tickHash(simulation.stateHash()) != replay_.tickHashes[std::size_t(tick - 1)])
        firstDifference_ = tick;
    // Kept now, because the race may run on past the record and its state then moves away from the
    // recorded end.
    if (tick == replay_.ticks())
        endMatched_ = endMatches(simulation);
}

bool ReplayPlayer::endMatches(const Simulation& simulation) const
{
    return simulation.stateHash() == replay_.finalHash && simulation.isFinished() == replay_.finished &&
           simulation.placing() == replay_.placing && simulation.lapTicks() == replay_.lapTicks;
}

std::optional<int32_t> ReplayPlayer::divergence(const Simulation& simulation) const
{
    if (firstDifference_)
        return firstDifference_;
    if (!endMatched_.value_or(endMatches(simulation)))
        return replay_.ticks();
    return std::nullopt;
}

std::string ReplayPlayer::verdict(int32_t tick, const Simulation& simulation) const
{
    if (!over(tick) && !firstDifference_)
        return formatted("replay stopped at tick %d of %d; it matched so far", tick, replay_.ticks());
    const std::optional<int32_t> diverged = divergence(simulation);
    return diverged ? "replay diverged at tick " + std::to_string(*diverged) : "replay matched";
}

int ReplayPlayer::status(int32_t tick, const Simulation& simulation) const
{
    return over(tick) && !divergence(simulation) ? EXIT_SUCCESS : EXIT_FAILURE;
}

std::string ReplayPlayer::spokenVerdict(const Simulation& simulation) const
{
    const std::optional<int32_t> diverged = divergence(simulation);
    if (!diverged)
        return "This race replayed exactly";
    return formatted("This replay no longer matches this version of the game, from %.1f s on",
                     *diverged / kTicksPerSecond);
}
