#pragma once

#include "platform/WallClock.h"

#include <memory>
#include <string>

// The display's one-line message: the text and the wall-clock time it was
// posted. The display shows it for a second after posting.
struct MessageSlot {
    WallTime postedAt;  // when the text was posted
    std::string text;   // the message shown
};

// The display's message slot; null until the display creates it.
extern std::unique_ptr<MessageSlot> tmpMsg;

// Replaces the slot's time and text at once with now and `text`; does
// nothing while the display has not created the slot yet.
void postMessage(const std::string& text);
