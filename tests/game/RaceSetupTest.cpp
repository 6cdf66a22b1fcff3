// The race's setup: its default is the race the game runs without the front
// end, and only three laps against the whole field count as the standard race.
#include "game/RaceRules.h"
#include "game/RaceSetup.h"
#include "game/Playership.h"

#include <gtest/gtest.h>

namespace {

TEST(RaceSetupTest, TheDefaultIsTheRaceWithoutTheFrontEnd)
{
    const RaceSetup setup;
    EXPECT_EQ(setup.difficulty, Difficulty::kNormal);
    EXPECT_EQ(setup.laps, kRaceLaps);
    EXPECT_EQ(setup.computerShips, 8);
    EXPECT_EQ(setup.assist, DrivingAssist::kOff);
    EXPECT_TRUE(setup.isStandard());
    EXPECT_TRUE(setup.isDefault());
    EXPECT_EQ(setup.finishedRound(), Playership::kFinishedRound);
    // Eight computer ships and the player make nine places.
    EXPECT_EQ(setup.lastPlacing(), 9);
    EXPECT_EQ(setup.paceFactor(), 1.0f) << "Normal's field drives exactly as ever";
}

TEST(RaceSetupTest, OnlyThreeLapsAgainstTheWholeFieldAreTheStandardRace)
{
    // The two flags are separate because a race can be standard without being the default one.
    struct Case {
        RaceSetup setup;
        bool standard;
        bool isDefault;
    };
    // Each row leaves the default in one or two fields. Difficulty and assist cost only the
    // default, as the first two rows show; another lap count or a field short by even one ship
    // costs the standard as well.
    const Case cases[] = {
        {{Difficulty::kHard, 3, 8, DrivingAssist::kOff}, true, false},
        {{Difficulty::kEasy, 3, 8, DrivingAssist::kBrakeAndSteering}, true, false},
        {{Difficulty::kNormal, 1, 8, DrivingAssist::kOff}, false, false},
        {{Difficulty::kNormal, 9, 8, DrivingAssist::kOff}, false, false},
        {{Difficulty::kNormal, 3, 0, DrivingAssist::kOff}, false, false},
        {{Difficulty::kNormal, 3, 7, DrivingAssist::kOff}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.setup.isStandard(), c.standard) << c.setup.laps << " laps, " << c.setup.computerShips;
        EXPECT_EQ(c.setup.isDefault(), c.isDefault) << c.setup.laps << " laps, " << c.setup.computerShips;
    }
    // The finished round is one past the last lap, so nine laps end in round 10. The outer
    // parentheses are needed because the macro would otherwise split its arguments at the commas
    // inside the braces.
    EXPECT_EQ((RaceSetup{Difficulty::kNormal, 9, 0, DrivingAssist::kOff}.finishedRound()), 10);
    EXPECT_EQ((RaceSetup{Difficulty::kNormal, 1, 0, DrivingAssist::kOff}.lastPlacing()), 1);
}

TEST(RaceSetupTest, LapsAndFieldHaveTheirRanges)
{
    // Both ends of each range are tried together with the first value beyond. No laps is refused,
    // while no computer ships is a valid race alone.
    EXPECT_FALSE(RaceSetup::isValidLaps(0));
    EXPECT_TRUE(RaceSetup::isValidLaps(1));
    EXPECT_TRUE(RaceSetup::isValidLaps(9));
    EXPECT_FALSE(RaceSetup::isValidLaps(10));
    EXPECT_FALSE(RaceSetup::isValidComputerShips(-1));
    EXPECT_TRUE(RaceSetup::isValidComputerShips(0));
    EXPECT_TRUE(RaceSetup::isValidComputerShips(8));
    EXPECT_FALSE(RaceSetup::isValidComputerShips(9));
}

TEST(RaceSetupTest, EasyIsSlowerAndHardFasterThanNormal)
{
    RaceSetup easy, hard;
    easy.difficulty = Difficulty::kEasy;
    hard.difficulty = Difficulty::kHard;
    EXPECT_LT(easy.paceFactor(), 1.0f);
    EXPECT_GT(hard.paceFactor(), 1.0f);
    EXPECT_TRUE(hard.fieldIsArmed());
    EXPECT_FALSE(easy.fieldIsArmed());

    // The Hard that replays from before the armed field re-run.
    RaceSetup unarmed = hard;
    // A copy of hard with one flag changed, so the differences checked below in arming, pace and
    // equality come from that flag alone.
    unarmed.unarmedHard = true;
    EXPECT_FALSE(unarmed.fieldIsArmed());
    // Compared exactly, since a replayed race needs the very same pace and not one close to it.
    EXPECT_EQ(unarmed.paceFactor(), 1.01f);
    EXPECT_GT(hard.paceFactor(), unarmed.paceFactor());
    EXPECT_NE(unarmed, hard) << "not the same race";
}

TEST(RaceSetupTest, DifficultiesAreNamedByOneWordEachWay)
{
    // Each level goes to its word and back; a word that is not recognised gives an empty result,
    // which equals no level.
    for (const Difficulty level : {Difficulty::kEasy, Difficulty::kNormal, Difficulty::kHard})
        EXPECT_EQ(RaceSetup::difficultyFromWord(RaceSetup::difficultyWord(level)), level);
    EXPECT_STREQ(RaceSetup::difficultyWord(Difficulty::kHard), "hard");
    EXPECT_STREQ(RaceSetup::difficultyTitle(Difficulty::kEasy), "Easy");
    // The lookup minds the case: only "hard" is the word, and the empty string names no level.
    EXPECT_FALSE(RaceSetup::difficultyFromWord("Hard"));
    EXPECT_FALSE(RaceSetup::difficultyFromWord(""));
}

TEST(RaceSetupTest, EachAssistHasAWordThatNamesItAndATitle)
{
    struct Case {
        DrivingAssist assist;
        const char* word;
        const char* title;
    };
    // Word and title differ only in the last row, where underscores become spaces. Only the word
    // is read back.
    const Case cases[] = {
        {DrivingAssist::kOff, "off", "off"},
        {DrivingAssist::kBrake, "brake", "brake"},
        {DrivingAssist::kBrakeAndSteering, "brake_and_steering", "brake and steering"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(RaceSetup::assistWord(c.assist), c.word);
        EXPECT_EQ(RaceSetup::assistFromWord(c.word), c.assist) << c.word;
        EXPECT_STREQ(RaceSetup::assistTitle(c.assist), c.title);
    }
    // A wrong case, a title in place of its word, and a part of a word all give no assist, not a
    // nearest match or kOff.
    for (const char* unknown : {"", "Brake", "brake and steering", "on", "steering"})
        EXPECT_EQ(RaceSetup::assistFromWord(unknown), std::nullopt) << unknown;
}

}  // namespace
