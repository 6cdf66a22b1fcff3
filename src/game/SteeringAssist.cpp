/*
 * Chooses tick by tick between the player's steering and the autopilot's. steering() first asks
 * headingIntoWall(), which probes the border mesh from the ship along its horizontal motion, and
 * only while a wall is found does it add to the running count owed_. That count is the only thing
 * steering() itself carries between calls, so a second call within a tick would shift the shares.
 */
#include "game/SteeringAssist.h"

#include "engine/Body.h"
#include "engine/CollisionMesh.h"
#include "engine/MeshCollision.h"
#include "game/Playership.h"
#include "game/RaceGlobals.h"
#include "math/RuleMath.h"

#include <algorithm>
#include <cmath>

namespace {

// The border mesh stands where it was built: at the origin, unturned.
const Body kBorderPlacement;

}  // namespace

SteeringAssist::SteeringAssist(Playership& driven, const std::vector<Vector3D>& trackPath,
                               const std::vector<Enemyship*>& field)
    : ship_(driven), autopilot_(driven, trackPath, field)
{
}

// Away from the walls nothing is owed, so a tick of help never carries over
// from one bend to the next.
std::optional<Autopilot::Keys> SteeringAssist::steering()
{
    if (!headingIntoWall()) {
        owed_ = 0.0f;
        return std::nullopt;
    }
    // With a share of 0.9 the first tick near a wall reaches 0.9 and stays the player's; the
    // second reaches 1.8, goes to the autopilot and leaves 0.8.
    owed_ += kShare;
    if (owed_ < 1.0f)
        return std::nullopt;
    owed_ -= 1.0f;
    return autopilot_.decide();
}

bool SteeringAssist::headingIntoWall() const
{
    const Vector3D velocity = ship_.velocity();
    const float speed = ruleHypot(velocity.x, velocity.z);
    // The speed limit also keeps the divisions below away from zero.
    if (speed < kSlowestSpeed || !currentTrackBorder)
        return false;
    const Vector3D start = ship_.position();
    const Vector3D step = MakeVector3D(velocity.x / speed * kProbeStep, 0.0f, velocity.z / speed * kProbeStep);
    for (float reached = 0.0f; reached < kWarningDistance; reached += kProbeStep) {
        // Shortens the last probe when the distance is not a whole number of steps; 60 by 5 gives
        // twelve full ones.
        const float length = std::min(kProbeStep, kWarningDistance - reached);
        const Vector3D from = MakeVector3D(start.x + step.x * reached / kProbeStep, start.y,
                                           start.z + step.z * reached / kProbeStep);
        const Vector3D to = MakeVector3D(from.x + step.x * length / kProbeStep, from.y,
                                         from.z + step.z * length / kProbeStep);
        const Vector3D hit = intersectLine(*currentTrackBorder, kBorderPlacement, from, to);
        if (!isNoLineHit(hit) && ruleHypot(hit.x - from.x, hit.z - from.z) <= length)
            return true;
    }
    return false;
}
