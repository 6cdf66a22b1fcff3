#include "game/FinishingOrder.h"

#include <algorithm>

void FinishingOrder::observe(const std::vector<ShipProgress>& ships, WallTime now)
{
    ships_.resize(ships.size());
    for (std::size_t slot = 0; slot < ships.size(); ++slot) {
        Ship& ship = ships_[slot];
        ship.last = ships[slot];
        if (ship.finishedAt || ship.lapsWhenOut)
            continue;
        // An eliminated ship drives on unseen: what counts is what it had done.
        if (ships[slot].eliminated)
            ship.lapsWhenOut = lapsDone(ships[slot].round);
        else if (ships[slot].round > laps_)
            ship.finishedAt = now;
    }
}

// The ships still racing, in the race's order; as many of them as the
// placing counted ahead were ahead.
void FinishingOrder::playerFinished(int16_t placing)
{
    if (playerPlacing_)
        return;
    playerPlacing_ = placing;
    std::vector<int> racing;
    for (int slot = 0; slot < int(ships_.size()); ++slot)
        if (!ships_[std::size_t(slot)].lapsWhenOut)
            racing.push_back(slot);
    racersAtTheFinish_ = int(racing.size()) + 1;
    racing = inOrder(racing);
    const std::size_t ahead = std::min(racing.size(), std::size_t(std::max(placing - 1, 0)));
    aheadOfThePlayer_.assign(racing.begin(), racing.begin() + std::ptrdiff_t(ahead));
}

std::vector<FinishingRow> FinishingOrder::rows(WallTime raceStart, double playerSeconds) const
{
    std::vector<int> before, after, out;
    for (int slot = 0; slot < int(ships_.size()); ++slot) {
        const bool wasAhead =
            std::find(aheadOfThePlayer_.begin(), aheadOfThePlayer_.end(), slot) != aheadOfThePlayer_.end();
        if (ships_[std::size_t(slot)].lapsWhenOut)
            out.push_back(slot);
        else
            (wasAhead || !playerPlacing_ ? before : after).push_back(slot);
    }
    std::vector<FinishingRow> rows;
    for (const int slot : inOrder(before))
        rows.push_back(rowFor(slot, int(rows.size()) + 1, raceStart));
    FinishingRow player;
    player.place = playerPlacing_ ? *playerPlacing_ : int(rows.size()) + 1;
    player.raceSeconds = playerSeconds;
    rows.push_back(player);
    for (const int slot : inOrder(after))
        rows.push_back(rowFor(slot, player.place + int(rows.size()) - int(before.size()), raceStart));
    for (const int slot : inOrder(out))
        rows.push_back(rowFor(slot, 0, raceStart));
    return rows;
}

// Finished ships by their finish, then the others by their lap and how far
// along it they are, as the placing has it; a ship taken out by the laps it
// had done. Ties go to the lower slot.
bool FinishingOrder::ahead(int a, int b) const
{
    const Ship& x = ships_[std::size_t(a)];
    const Ship& y = ships_[std::size_t(b)];
    if (x.lapsWhenOut || y.lapsWhenOut) {
        const int lapsX = x.lapsWhenOut.value_or(lapsDone(x.last.round));
        const int lapsY = y.lapsWhenOut.value_or(lapsDone(y.last.round));
        return lapsX != lapsY ? lapsX > lapsY : a < b;
    }
    if (x.finishedAt || y.finishedAt) {
        if (!x.finishedAt || !y.finishedAt)
            return bool(x.finishedAt);
        if (x.finishedAt->seconds != y.finishedAt->seconds)
            return x.finishedAt->seconds < y.finishedAt->seconds;
        return a < b;
    }
    if (x.last.round != y.last.round)
        return x.last.round > y.last.round;
    if (x.last.trackpoint != y.last.trackpoint)
        return x.last.trackpoint > y.last.trackpoint;
    return a < b;
}

std::vector<int> FinishingOrder::inOrder(std::vector<int> slots) const
{
    std::sort(slots.begin(), slots.end(), [this](int a, int b) { return ahead(a, b); });
    return slots;
}

FinishingRow FinishingOrder::rowFor(int slot, int place, WallTime raceStart) const
{
    const Ship& ship = ships_[std::size_t(slot)];
    FinishingRow row;
    row.ship = slot;
    row.eliminated = ship.lapsWhenOut.has_value();
    row.place = row.eliminated ? 0 : place;
    if (ship.finishedAt)
        row.raceSeconds = WallClock::interval(raceStart, *ship.finishedAt);
    row.laps = ship.lapsWhenOut.value_or(std::min<int>(lapsDone(ship.last.round), laps_));
    return row;
}

// A ship on round r has done r − 1 laps; behind the start line, none.
int FinishingOrder::lapsDone(int16_t round)
{
    return std::max(round - 1, 0);
}
