/*
 * Stamps each posted text with the time it came.
 */
#include "platform/MessageSlot.h"

std::unique_ptr<MessageSlot> tmpMsg;

void postMessage(const std::string& text)
{
    if (!tmpMsg)
        return;
    *tmpMsg = MessageSlot{WallClock::now(), text};
}
