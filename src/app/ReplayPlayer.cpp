/*
 * Feeds a recorded race's inputs to the game and checks the outcome against the record. Around
 * each update the caller runs beforeTick and then afterTick, which keeps the first mismatch and,
 * at the last recorded tick, the result of the end check. divergence and verdict read those two.
 */
#include "app/ReplayPlayer.h"

#include "app/ReplayInputs.h"
#include "game/Simulation.h"

#include <utility>

ReplayPlayer::ReplayPlayer(Replay replay) : replay_(std::move(replay)) {}

void ReplayPlayer::beforeTick(int32_t tick) const
{
    // Past the record (a race kept on screen a little longer) nothing is held.
    const bool recorded = tick >= 1 && tick <= replay_.ticks();
    ReplayInputs::hold(recorded ? TickInput::unpacked(replay_.inputs[std::size_t(tick - 1)]) : TickInput{});
}

void ReplayPlayer::afterTick(int32_t tick, const Simulation& simulation)
{
    // Ticks count from 1 and the arrays from 0. Once a difference is found, endMatched_ may stay
    // empty, since divergence returns firstDifference_ before looking at it.
    if (firstDifference_ || tick < 1 || tick > replay_.ticks())
        return;
    if (Replay::tickHash(simulation.stateHash()) != replay_.tickHashes[std::size_t(tick - 1)])
        firstDifference_ = tick;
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
    // The stored result wins, so ticks raced past the record do not change the answer.
    if (!endMatched_.value_or(endMatches(simulation)))
        return replay_.ticks();
    return std::nullopt;
}

std::string ReplayPlayer::verdict(const Simulation& simulation) const
{
    const std::optional<int32_t> tick = divergence(simulation);
    return tick ? "replay diverged at tick " + std::to_string(*tick) : "replay matched";
}
