#pragma once

#include "input/TickInput.h"

// The driving keys as the ship reads them (pressedKeys), seen as one tick's
// input: counted for a record, put back for a replay.
class ReplayInputs {
public:
    // The entries of each driving key held now.
    static TickInput held();
    // Makes exactly `input`'s entries the held keys, whatever the keyboard,
    // the gamepad or the autopilot held before.
    static void hold(const TickInput& input);
};
