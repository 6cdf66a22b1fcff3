#include "game/NoviceDriver.h"

#include "input/Keyboard.h"

#include <algorithm>

NoviceDriver::NoviceDriver(Playership& driven, const std::vector<Vector3D>& trackPath,
                           const std::vector<Enemyship*>& field)
    : autopilot_(driven, trackPath, field), keyPressesSeen_(drivingKeyPresses())
{
}

NoviceDriver::~NoviceDriver()
{
    if (driving_)
        releaseKeys();
}

void NoviceDriver::update()
{
    if (!driving_)
        return;
    releaseKeys();
    if (drivingKeyPresses() != keyPressesSeen_) {
        driving_ = false;
        return;
    }
    holdKeys(hands_.keysFor(autopilot_.decide()));
}

void NoviceDriver::releaseKeys()
{
    for (const std::string& key : heldKeys_) {
        const auto entry = std::find(pressedKeys.begin(), pressedKeys.end(), key);
        if (entry != pressedKeys.end())
            pressedKeys.erase(entry);
    }
    heldKeys_.clear();
}

// Never the fire key, whatever the hands say.
void NoviceDriver::holdKeys(const Autopilot::Keys& keys)
{
    if (keys.up)
        heldKeys_.push_back(kKeyTextUp);
    if (keys.left)
        heldKeys_.push_back(kKeyTextLeft);
    if (keys.right)
        heldKeys_.push_back(kKeyTextRight);
    pressedKeys.insert(pressedKeys.end(), heldKeys_.begin(), heldKeys_.end());
}
