/*
 * Counts the driving keys' entries in the shared pressedKeys list into a TickInput, and rebuilds
 * that list from one.
 */
#include "replay/ReplayInputs.h"

#include "input/Keyboard.h"

#include <algorithm>

namespace {

uint32_t entries(const std::string& key)
{
    return uint32_t(std::count(pressedKeys.begin(), pressedKeys.end(), key));
}

void append(const std::string& key, uint32_t count)
{
    pressedKeys.insert(pressedKeys.end(), count, key);
}

}  // namespace

TickInput ReplayInputs::held()
{
    return TickInput{entries(kKeyTextUp), entries(kKeyTextLeft), entries(kKeyTextRight), entries(kKeyTextSpace),
                     entries(kKeyTextDown)};
}

// Clearing first drops every other key as well, so afterwards the list holds only `input`'s
// entries, grouped by key.
void ReplayInputs::hold(const TickInput& input)
{
    pressedKeys.clear();
    append(kKeyTextUp, input.throttle);
    append(kKeyTextLeft, input.left);
    append(kKeyTextRight, input.right);
    append(kKeyTextSpace, input.fire);
    append(kKeyTextDown, input.brake);
}
