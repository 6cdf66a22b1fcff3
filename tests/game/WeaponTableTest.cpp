// The weapons' table that the display, the run report and the rules share:
// every type finds its own row and no other value finds one, and whatever a
// bonus box can hand out, or whatever can hit a ship, has its own entry in the
// run report.
#include "game/WeaponTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

namespace {

TEST(WeaponTableTest, EachTypeFindsItsOwnRowAndNoOtherValueFindsOne)
{
    struct Case {
        WeaponType type;
        bool found;
    };
    const Case cases[] = {
        {std::numeric_limits<WeaponType>::min(), false},
        {-1, false},
        {kRockets, true},
        {kMines, true},
        {kMissile, true},
        {kThunderBomb, true},
        {kQuakeDisruptor, true},
        {kPlasmaBolt, true},
        {kSpeedup, true},
        {WeaponType(kWeaponTypeCount), false},
        {std::numeric_limits<WeaponType>::max(), false},
    };
    for (const Case& c : cases) {
        const WeaponFacts* row = WeaponTable::find(c.type);
        ASSERT_EQ(row != nullptr, c.found) << "type " << c.type;
        if (row) {
            EXPECT_EQ(row->type, c.type);
        }
    }
}

TEST(WeaponTableTest, WhatABoxGivesOrWhatHitsIsReportedUnderANameOfItsOwn)
{
    std::set<std::string> names;
    for (const WeaponFacts& row : WeaponTable::kRows) {
        const bool counted = row.fromBonusBox || row.hit != WeaponHit::kNone;
        if (!row.reportName) {
            EXPECT_FALSE(counted) << "type " << row.type << " is fired or hits but is not in the report";
            continue;
        }
        EXPECT_TRUE(names.insert(row.reportName).second) << row.reportName << " names two weapons";
        if (row.hit != WeaponHit::kNone) {
            EXPECT_NE(WeaponTable::hitReportKey(row.hit), nullptr) << row.reportName << " hits uncounted";
        }
    }
    EXPECT_EQ(WeaponTable::hitReportKey(WeaponHit::kNone), nullptr) << "a weapon that hits none reports no hits";
    EXPECT_STRNE(WeaponTable::hitReportKey(WeaponHit::kSpin), WeaponTable::hitReportKey(WeaponHit::kElimination))
        << "spins and eliminations are counted apart";
}

}  // namespace
