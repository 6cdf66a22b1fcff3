#pragma once

#include "game/Autopilot.h"
#include "game/HeldKeys.h"
#include "game/NoviceHands.h"
#include "math/Vector3D.h"

#include <vector>

class Enemyship;
class Playership;

// A newcomer at the controls, to measure the field against: it drives the
// player's ship through the keys a player would hold, as the autopilot does,
// but acts on the autopilot's decisions the way NoviceHands does (late, in
// taps, throttle held, never firing). The first driving key pressed on the
// keyboard hands the ship over for good.
class NoviceDriver {
public:
    // Drives `driven` round the path of the track it races; `field` are the
    // computer ships. All three outlive the driver.
    NoviceDriver(Playership& driven, const std::vector<Vector3D>& trackPath, const std::vector<Enemyship*>& field);
    NoviceDriver(const NoviceDriver&) = delete;
    NoviceDriver& operator=(const NoviceDriver&) = delete;

    // One tick, before the ship's own update: hands over if a driving key
    // was pressed since the last one, otherwise replaces its keys in
    // pressedKeys by what its hands make of the autopilot's decision.
    void update();
    // It still drives the ship.
    bool driving() const { return keys_.driving(); }

private:
    // Decides only: its update, which would press keys, is never called.
    Autopilot autopilot_;
    NoviceHands hands_;
    // The keys it holds; they go back out of pressedKeys with it.
    HeldKeys keys_;
};
