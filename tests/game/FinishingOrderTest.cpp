// The results' table from the race's progress, without a window: the player
// where the race placed it at its finish, the computer ships ahead of it and
// behind it with their race times or laps, and the ships taken out at the
// bottom with the laps they had done.
#include "game/FinishingOrder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kRaceStart = 3.0;     // seconds on the race's clock when the player's first lap began
constexpr double kPlayerSeconds = 95.0;

// A ship on its lap `round`, `trackpoint` along it.
ShipProgress on(int16_t round, float trackpoint)
{
    return {round, trackpoint, false};
}
ShipProgress out(int16_t round, float trackpoint)
{
    return {round, trackpoint, true};
}

// One tick of the race: the ships as they stand at `seconds`.
struct Tick {
    double seconds;
    std::vector<ShipProgress> ships;
};

// What a row should say: the ship (−1 the player), its place, its time or laps.
struct Row {
    int ship;
    int place;
    std::optional<double> seconds;
    int laps;
    bool eliminated;
};

std::string shown(const std::vector<FinishingRow>& rows)
{
    std::string text;
    for (const FinishingRow& r : rows)
        text += "[" + std::to_string(r.place) + ". ship " + std::to_string(r.ship) + " " +
                (r.raceSeconds ? std::to_string(*r.raceSeconds) + " s" : std::to_string(r.laps) + " laps") +
                (r.eliminated ? " out" : "") + "] ";
    return text;
}

struct Case {
    const char* name;
    std::vector<Tick> beforeTheFinish;  // up to and with the player's finishing tick
    int16_t placing;                    // the race's own at the finish
    std::vector<Tick> afterTheFinish;
    int racers;
    std::vector<Row> rows;
};

TEST(FinishingOrderTest, ThePlayerStandsAtTheRacesPlacingAndTheOthersAroundIt)
{
    const Case cases[] = {
        {"won: the others by lap and how far along it",
         {{98.0, {on(3, 100.0f), on(3, 900.0f), on(2, 1500.0f)}}},
         1,
         {},
         4,
         {{-1, 1, kPlayerSeconds, 0, false}, {1, 2, std::nullopt, 2, false}, {0, 3, std::nullopt, 2, false},
          {2, 4, std::nullopt, 1, false}}},
        {"third: the two ahead by their finish, timed from the player's start",
         {{90.0, {on(3, 1900.0f), on(4, 5.0f), on(3, 10.0f)}}, {93.0, {on(4, 3.0f), on(4, 80.0f), on(3, 40.0f)}}},
         3,
         {},
         4,
         {{1, 1, 87.0, 3, false}, {0, 2, 90.0, 3, false}, {-1, 3, kPlayerSeconds, 0, false},
          {2, 4, std::nullopt, 2, false}}},
        {"the ones behind take their places as they finish",
         {{98.0, {on(3, 1000.0f), on(3, 1200.0f)}}},
         1,
         {{101.0, {on(3, 1900.0f), on(4, 2.0f)}}, {102.0, {on(4, 3.0f), on(4, 40.0f)}}},
         3,
         {{-1, 1, kPlayerSeconds, 0, false}, {1, 2, 98.0, 3, false}, {0, 3, 99.0, 3, false}}},
        {"taken out: at the bottom with the laps done then, though it drives on unseen",
         {{40.0, {on(2, 10.0f), out(2, 500.0f), on(1, 900.0f)}}, {98.0, {on(3, 10.0f), out(4, 20.0f), on(3, 5.0f)}}},
         1,
         {},
         3,
         {{-1, 1, kPlayerSeconds, 0, false}, {0, 2, std::nullopt, 2, false}, {2, 3, std::nullopt, 2, false},
          {1, 0, std::nullopt, 1, true}}},
        {"counted ahead though not yet over the line: still ahead, timed when it crosses",
         {{98.0, {on(3, 2000.0f), on(3, 400.0f)}}},
         2,
         {{98.5, {on(4, 1.0f), on(3, 420.0f)}}},
         3,
         {{0, 1, 95.5, 3, false}, {-1, 2, kPlayerSeconds, 0, false}, {1, 3, std::nullopt, 2, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FinishingOrder order;
        for (const Tick& tick : c.beforeTheFinish)
            order.observe(tick.ships, WallTime{tick.seconds});
        order.playerFinished(c.placing);
        for (const Tick& tick : c.afterTheFinish)
            order.observe(tick.ships, WallTime{tick.seconds});
        const std::vector<FinishingRow> rows = order.rows(WallTime{kRaceStart}, kPlayerSeconds);
        EXPECT_EQ(order.racersAtTheFinish(), c.racers);
        ASSERT_EQ(rows.size(), c.rows.size()) << shown(rows);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i) + " of " + shown(rows));
            EXPECT_EQ(rows[i].ship, c.rows[i].ship);
            EXPECT_EQ(rows[i].place, c.rows[i].place);
            ASSERT_EQ(rows[i].raceSeconds.has_value(), c.rows[i].seconds.has_value());
            if (c.rows[i].seconds)
                EXPECT_DOUBLE_EQ(*rows[i].raceSeconds, *c.rows[i].seconds);
            else
                EXPECT_EQ(rows[i].laps, c.rows[i].laps);
            EXPECT_EQ(rows[i].eliminated, c.rows[i].eliminated);
        }
    }
}

// A second report of the finish (the race stays finished) changes nothing.
TEST(FinishingOrderTest, OnlyTheFirstFinishCounts)
{
    FinishingOrder order;
    order.observe({on(4, 1.0f), on(3, 5.0f)}, WallTime{90.0});
    order.playerFinished(2);
    order.observe({on(4, 300.0f), on(4, 2.0f)}, WallTime{100.0});
    order.playerFinished(1);
    const std::vector<FinishingRow> rows = order.rows(WallTime{kRaceStart}, kPlayerSeconds);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].ship, FinishingRow::kPlayer) << shown(rows);
    EXPECT_EQ(rows[1].place, 2);
}

}  // namespace
