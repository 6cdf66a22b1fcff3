#include "game/ShipBrake.h"

#include "math/RuleMath.h"

#include <algorithm>

// Scaling by a share between 0 and 1 keeps the direction, so the brake can
// only shorten the motion, never turn it round.
Vector3D ShipBrake::slowed(Vector3D velocity, float deceleration)
{
    const float speed = ruleHypot(velocity.x, velocity.z);
    if (speed <= 0.0f)
        return velocity;
    const float share = std::max(speed - std::max(deceleration, 0.0f), 0.0f) / speed;
    velocity.x *= share;
    velocity.z *= share;
    return velocity;
}
