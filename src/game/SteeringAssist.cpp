#include "game/SteeringAssist.h"

#include "engine/Octree.h"
#include "game/Playership.h"
#include "game/RaceGlobals.h"

#include <cmath>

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
    owed_ += kShare;
    if (owed_ < 1.0f)
        return std::nullopt;
    owed_ -= 1.0f;
    return autopilot_.decide();
}

bool SteeringAssist::headingIntoWall() const
{
    const Vector3D velocity = ship_.velocity();
    const float speed = std::hypot(velocity.x, velocity.z);
    if (speed < kSlowestSpeed || !currentTrackBorder)
        return false;
    const Vector3D from = ship_.position();
    const float reach = kWarningDistance / speed;
    const Vector3D to = MakeVector3D(from.x + velocity.x * reach, from.y, from.z + velocity.z * reach);
    return !isNoLineHit(currentTrackBorder->intersectWithLineStart(from, to));
}
