/*
 * Each tick takes the old keys out, lets the autopilot decide, passes that decision through the
 * hands and puts the resulting keys in.
 */
#include "game/NoviceDriver.h"

NoviceDriver::NoviceDriver(Playership& driven, const std::vector<Vector3D>& trackPath,
                           const std::vector<Enemyship*>& field)
    : autopilot_(driven, trackPath, field)
{
}

// Never the fire key, whatever the hands say.
void NoviceDriver::update()
{
    if (!keys_.startTick())
        return;
    const Autopilot::Keys keys = hands_.keysFor(autopilot_.decide());
    keys_.hold(keys.up, keys.left, keys.right, false);
}
