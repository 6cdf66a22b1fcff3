// The race's layout against the tests' own copy of the numbers the race fixes
// (tests/tools/worldgen/RaceFacts.h), which the world's tests hold the
// generated world to: the two agree to the bit in the floats the race
// computes with, so that a number changed in one place only, or a decimal
// whose double rounds to another float, shows here.
#include "game/RaceLayout.h"
#include "game/RaceNames.h"
#include "game/Simulation.h"
#include "tools/worldgen/RaceFacts.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// Rounds each layout coordinate to float before an exact comparison. The cast matters: a double
// 0.1 and the float 0.1f widened to double differ, so unrounded numbers would fail although both
// give the race the same float. The label in what tells apart the points one test compares.
void expectSamePoint(const RaceLayout::Point& layout, const Vector3D& fact, const std::string& what)
{
    EXPECT_EQ(float(layout.x), fact.x) << what << " x";
    EXPECT_EQ(float(layout.y), fact.y) << what << " y";
    EXPECT_EQ(float(layout.z), fact.z) << what << " z";
}

TEST(RaceLayoutTest, SingleNumbersAreTheFacts)
{
    // Keeps the layout's number as a double and the fact as a float, so that the rounding happens
    // in the check below and not unseen while the table is filled.
    struct Case {
        const char* name;
        double layout;
        float fact;
    };
    const Case cases[] = {
        {"path lift", RaceLayout::kPathLift, RaceFacts::kPathLift},
        {"player hover", RaceLayout::kPlayerHover, RaceFacts::kPlayerHover},
        {"player top speed", RaceLayout::kPlayerTopSpeed, RaceFacts::kPlayerTopSpeed},
        {"helicopter radius", RaceLayout::kHeliRadius, RaceFacts::kHeliRadius},
        {"helicopter height", RaceLayout::kHeliHeight, RaceFacts::kHeliHeight},
    };
    for (const Case& c : cases)
        EXPECT_EQ(float(c.layout), c.fact) << c.name;
    EXPECT_EQ(int(kTrackCount), RaceFacts::kTrackCount);
    EXPECT_EQ(RaceLayout::kWindmillCount, RaceFacts::kWindmillCount);
}

TEST(RaceLayoutTest, EachTracksGateAndComputerPaceAreTheFacts)
{
    // Both tables are indexed by the layout's track count, which the test above holds to the
    // facts' own count.
    for (std::size_t track = 0; track < kTrackCount; ++track) {
        EXPECT_EQ(float(RaceLayout::kGateYawDegrees[track]), RaceFacts::kGateYaw[track]) << "track " << track;
        EXPECT_EQ(float(RaceLayout::kEnemyTrackSpeed[track]), RaceFacts::kTrackSpeed[track]) << "track " << track;
    }
}

TEST(RaceLayoutTest, WindmillSurveyAndTheRacesHubsAreTheFacts)
{
    for (int row = 0; row < RaceLayout::kWindmillCount; ++row) {
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(float(RaceLayout::kWindmillTable[row][column]), RaceFacts::kWindmillTable[row][column])
                << "row " << row << " column " << column;
        // The hub is worked out by Simulation, not read from a table, and is a float already.
        // Comparing it without a tolerance also holds the calculation to the facts, not just the
        // survey's numbers.
        const Vector3D hub = Simulation::windmillPosition(row);
        const Vector3D fact = RaceFacts::windmillHub(row);
        EXPECT_EQ(hub.x, fact.x) << "row " << row;
        EXPECT_EQ(hub.y, fact.y) << "row " << row;
        EXPECT_EQ(hub.z, fact.z) << "row " << row;
    }
}

TEST(RaceLayoutTest, ShipsFiresAndRotorsAreTheFacts)
{
    for (std::size_t ship = 0; ship < kShipModelCount; ++ship) {
        const RaceLayout::Exhaust& exhaust = RaceLayout::kExhausts[ship];
        const RaceFacts::Ship& fact = RaceFacts::kShips[ship];
        // A std::string makes the comparison with the fact go by characters, not by pointer, and
        // lets the labels below be joined to it.
        const std::string name = kShipModels[ship];
        EXPECT_EQ(name, fact.name);
        expectSamePoint(exhaust.fire, fact.fire, name + " fire");
        EXPECT_EQ(exhaust.twin, fact.twin) << name;
        // Compared for single-engined ships too, so the unused second point must also agree in
        // both tables.
        expectSamePoint(exhaust.fire2, fact.fire2, name + " second fire");
    }
    expectSamePoint(RaceLayout::kRearRotorOffset, RaceFacts::kRearRotorOffset, "rear rotor");
    expectSamePoint(RaceLayout::kMainRotorOffset, RaceFacts::kMainRotorOffset, "main rotor");
}

}  // namespace
