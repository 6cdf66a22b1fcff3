#include "platform/NormalQuit.h"

#include "platform/Fatal.h"

#include <utility>

namespace {
std::function<void()> beforeQuitAction;
}  // namespace

void quitNormally()
{
    // Taken out of the slot first: an action that itself quits normally must
    // not run again.
    const std::function<void()> action = std::exchange(beforeQuitAction, nullptr);
    if (action)
        action();
    fatal("%s", kShutdownMessage);
}

void setBeforeQuitAction(std::function<void()> action)
{
    beforeQuitAction = std::move(action);
}
