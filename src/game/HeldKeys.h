#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The driving keys a computer driver holds for the player's ship: put into
// `pressedKeys` for a tick and taken back out before the next, so the ship's
// own code reads them as a player's. The first driving key pressed on the
// keyboard hands the ship over for good.
class HeldKeys {
public:
    // Notes the driving key presses so far.
    HeldKeys();
    // Takes its keys back out of pressedKeys while it still drives.
    ~HeldKeys();
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    // Takes the last tick's keys back out; false, and for good, once a
    // driving key was pressed since the driver took over.
    bool startTick();
    // Holds these keys for this tick.
    void hold(bool up, bool left, bool right, bool fire);
    // It still drives the ship.
    bool driving() const { return driving_; }

private:
    void release();

    bool driving_ = true;
    uint64_t keyPressesSeen_;
    std::vector<std::string> heldKeys_;  // the entries it put into pressedKeys
};
