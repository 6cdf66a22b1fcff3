#include "platform/NormalQuit.h"

#include "platform/Fatal.h"

#include <utility>

namespace {
std::function<void()> beforeQuitAction;
}  // namespace

namespace {

void runBeforeQuitAction()
{
    // Taken out of the slot first: an action that itself quits normally must
    // not run again.
    const std::function<void()> action = std::exchange(beforeQuitAction, nullptr);
    if (action)
        action();
}

}  // namespace

void quitNormally()
{
    runBeforeQuitAction();
    fatal("%s", kShutdownMessage);
}

void quitNormallyWithStatus(int status)
{
    runBeforeQuitAction();
    exitWithMessage(status, kShutdownMessage);
}

void setBeforeQuitAction(std::function<void()> action)
{
    beforeQuitAction = std::move(action);
}
