#pragma once

#include "game/RaceRules.h"
#include "platform/WallClock.h"

#include <cstdint>
#include <optional>
#include <vector>

// How far one computer ship has come after an update tick, as the race's
// placing compares ships.
struct ShipProgress {
    int16_t round;     // the lap it is on: 1 to the race's laps, more once they are done (0 behind the start line)
    float trackpoint;  // how far along its racing line it is on that lap
    bool eliminated;   // taken out of the race
};

// One row of the results' table.
struct FinishingRow {
    static constexpr int kPlayer = -1;

    int place = 0;                      // 1 is first; 0 for a ship taken out of the race
    int ship = kPlayer;                 // the computer ship's slot (0..7), or kPlayer
    std::optional<double> raceSeconds;  // the race time, seconds, of a ship that finished
    int laps = 0;                       // the laps done by one that did not (when it was taken out)
    bool eliminated = false;            // taken out before it finished
};

// The whole field of a race in finishing order, for the results. The player's
// place is the race's own, taken at the player's finish: the computer ships
// ahead of it then are the ones the race counted ahead. Those behind keep
// racing and take their places among themselves as they finish; a ship taken
// out before its finish goes to the bottom with the laps it had done.
class FinishingOrder {
public:
    // The order of a race of `laps` laps.
    explicit FinishingOrder(int laps = kRaceLaps) : laps_(laps) {}
    // After every update tick, at `now` on the race's clock: the computer
    // ships in slot order.
    void observe(const std::vector<ShipProgress>& ships, WallTime now);
    // The player has just finished the race at `placing`, the race's own.
    void playerFinished(int16_t placing);
    // The player and the computer ships, first to last: the player at its
    // placing with `playerSeconds`, the others timed from `raceStart` (when
    // the player's first lap began). Before the player's finish the player
    // comes after every computer ship.
    std::vector<FinishingRow> rows(WallTime raceStart, double playerSeconds) const;
    // The player and the computer ships still in the race at the player's finish.
    int racersAtTheFinish() const { return racersAtTheFinish_; }

private:
    struct Ship {
        ShipProgress last{};                // as of the last tick
        std::optional<WallTime> finishedAt;  // when its last lap ended
        std::optional<int> lapsWhenOut;      // the laps done when it was taken out
    };

    bool ahead(int a, int b) const;
    std::vector<int> inOrder(std::vector<int> slots) const;
    FinishingRow rowFor(int slot, int place, WallTime raceStart) const;
    static int lapsDone(int16_t round);

    std::vector<Ship> ships_;
    std::optional<int16_t> playerPlacing_;
    std::vector<int> aheadOfThePlayer_;  // slots the race counted ahead at the player's finish
    int laps_;
    int racersAtTheFinish_ = 0;
};
