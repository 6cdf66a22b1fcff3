/*
 * Builds up a Replay while a race runs. The constructor takes the race's identity from the globals
 * and the simulation, afterTick() adds one entry a tick to the inputs, the brakes and the hashes,
 * and finished() fills in the end on a copy, so the recorder's own record stays open.
 */
#include "replay/ReplayRecorder.h"

#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/Simulation.h"
#include "platform/BuildInfo.h"
#include "replay/ReplayInputs.h"

ReplayRecorder::ReplayRecorder(const Simulation& simulation, bool drivenByAutopilot)
{
    replay_.gameVersion = BuildInfo::kVersion;
    replay_.track = trackNum;
    replay_.ship = shipNum;
    replay_.seed = simulation.seed();
    replay_.autopilot = drivenByAutopilot;
    replay_.setup = raceSetup;
    // The pose before the first tick: poses[0] belongs to tick 0, and poses[n] to tick n *
    // kPoseEveryTicks.
    addPose();
}

void ReplayRecorder::afterTick(const Simulation& simulation)
{
    const TickInput held = ReplayInputs::held();
    replay_.inputs.push_back(held.packed());
    replay_.brakes.push_back(held.brakeEntries());
    replay_.tickHashes.push_back(Replay::tickHash(simulation.stateHash()));
    if (replay_.ticks() % Replay::kPoseEveryTicks == 0)
        addPose();
}

Replay ReplayRecorder::finished(const Simulation& simulation) const
{
    Replay replay = replay_;
    replay.finalHash = simulation.stateHash();
    replay.finished = simulation.isFinished();
    replay.placing = simulation.placing();
    replay.lapTicks = simulation.lapTicks();
    return replay;
}

void ReplayRecorder::addPose()
{
    const Vector3D position = ship->position();
    const Vector3D rotation = ship->rotation();
    replay_.poses.push_back(ShipPose{position.x, position.y, position.z, rotation.x, rotation.y, rotation.z});
}
