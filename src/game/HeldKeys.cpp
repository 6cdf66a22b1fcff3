/*
 * Adds one entry to the shared pressedKeys per held key and remembers it in heldKeys_, so that
 * release can undo exactly that tick's additions.
 */
#include "game/HeldKeys.h"

#include "input/Keyboard.h"

#include <algorithm>

HeldKeys::HeldKeys() : keyPressesSeen_(drivingKeyPresses()) {}

HeldKeys::~HeldKeys()
{
    if (driving_)
        release();
}

bool HeldKeys::startTick()
{
    if (!driving_)
        return false;
    release();
    // Compared after the release, so the tick that notices a new press leaves none of the driver's
    // entries behind.
    if (drivingKeyPresses() != keyPressesSeen_)
        driving_ = false;
    return driving_;
}

void HeldKeys::hold(bool up, bool left, bool right, bool fire)
{
    if (up)
        heldKeys_.push_back(kKeyTextUp);
    if (left)
        heldKeys_.push_back(kKeyTextLeft);
    if (right)
        heldKeys_.push_back(kKeyTextRight);
    if (fire)
        heldKeys_.push_back(kKeyTextSpace);
    pressedKeys.insert(pressedKeys.end(), heldKeys_.begin(), heldKeys_.end());
}

void HeldKeys::release()
{
    for (const std::string& key : heldKeys_) {
        // Erases one match only; a second equal entry stays.
        const auto entry = std::find(pressedKeys.begin(), pressedKeys.end(), key);
        if (entry != pressedKeys.end())
            pressedKeys.erase(entry);
    }
    heldKeys_.clear();
}
