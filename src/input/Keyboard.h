#pragma once

#include "input/KeyBindings.h"

#include <cstdint>
#include <string>
#include <vector>

// Driving-key codes as the player ship reads them from pressedKeys.
constexpr int32_t kKeyCodeUp = 63232;     // 0xF700
constexpr int32_t kKeyCodeDown = 63233;   // 0xF701
constexpr int32_t kKeyCodeLeft = 63234;   // 0xF702
constexpr int32_t kKeyCodeRight = 63235;  // 0xF703
constexpr int32_t kKeyCodeSpace = 32;

// The same codes as pressedKeys holds them.
inline const std::string kKeyTextUp = std::to_string(kKeyCodeUp);
inline const std::string kKeyTextDown = std::to_string(kKeyCodeDown);
inline const std::string kKeyTextLeft = std::to_string(kKeyCodeLeft);
inline const std::string kKeyTextRight = std::to_string(kKeyCodeRight);
inline const std::string kKeyTextSpace = std::to_string(kKeyCodeSpace);

// The held driving keys as decimal texts, in press order; one key code may
// appear more than once (up arrow and keypad 8 both give 63232).
extern std::vector<std::string> pressedKeys;

// Driving keys pressed on the keyboard or the gamepad since the program
// started; the autopilot hands the ship over when this changes.
uint64_t drivingKeyPresses();

// Update ticks in which each key the ship drives by was held, as the ticks
// read pressedKeys (the autopilot's keys included).
struct DrivingKeyTicks {
    uint64_t up = 0;
    uint64_t left = 0;
    uint64_t right = 0;
    uint64_t space = 0;
};
// The counts since the program started.
DrivingKeyTicks drivingKeyTicks();

// Called by the main loop after every update tick. A key pressed and released
// between two ticks stays in pressedKeys until a tick has read it, so that a
// quick tap acts for one tick instead of never; this releases those keys and
// counts the keys the tick read.
void keysReadByTick();

// One key event from the event pump: SDL 1.2 key symbol, true on press.
// Escape quits; driving keys (as bound) are added to or removed from
// pressedKeys; the function keys flip the debug settings and announce the change.
void handleKey(int32_t key, bool down);

// A driving code (kKeyCodeUp...) pressed or released on another device than
// the keyboard (the gamepad): held and counted like a driving key's event.
void handleDrivingInput(int32_t code, bool down);

// Whether the brake's keys and button drive (a race with a driving assist);
// until then only the down arrow is held, as before there was a brake.
void letTheBrakeDrive(bool drive);

// The keys that drive from now on; every run starts with the defaults.
void useKeyBindings(const KeyBindings& bindings);
// The keys that drive now.
const KeyBindings& keyBindings();

// A key event made by the program itself (a soak test's random presses):
// acts exactly as handleKey but is not counted as a press on the keyboard.
void handleSyntheticKey(int32_t key, bool down);
