// The front end's flow without a window: every screen's keys, Escape at each
// level, Return on each item, and what each asks the program to do.
#include "frontend/FrontEndMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Key = FrontEndMenu::Key;
using Screen = FrontEndMenu::Screen;
using Action = FrontEndMenu::Action;

// Presses the keys in order and returns the last key's action.
// A key sequence, and where it leaves the menu.
struct KeySequence {
    // Passed to SCOPED_TRACE, so a failed check says which row of the table it came from.
    const char* what;
    // Pressed on a new menu in EveryTransition, but only after the Records screen has been opened
    // in the records test.
    std::vector<Key> keys;
    Screen screen;
    // Counts from zero, and is the highlight on the screen the keys end on, not on the one they
    // came through.
    int selected;
    // Only the final key is compared. The pausing rows pass through kStartRace on their third
    // Return, yet expect what the last key gives.
    Action lastAction;
};

// An empty list gives kNone. Actions of the earlier keys are dropped, so a test that cares about
// one in the middle has to press that key on its own.
Action pressAll(FrontEndMenu& menu, const std::vector<Key>& keys)
{
    Action last = Action::kNone;
    for (Key key : keys)
        last = menu.press(key);
    return last;
}

// A menu brought to a running race on the first track with the first ship.
FrontEndMenu racing()
{
    FrontEndMenu menu;
    // The three Returns take Race on the title, then the track, then the ship. This is an EXPECT
    // because gtest's ASSERT macros need a function returning void, and this one returns the menu.
    EXPECT_EQ(pressAll(menu, {Key::kReturn, Key::kReturn, Key::kReturn}), Action::kStartRace);
    return menu;
}

TEST(FrontEndMenuTest, TitleListsItsItemsInOrderAndMovesWithinThem)
{
    FrontEndMenu menu;
    EXPECT_EQ(menu.screen(), Screen::kTitle);
    EXPECT_EQ(menu.items(), (std::vector<std::string>{"Race", "Records", "Options", "Quit"}));
    EXPECT_EQ(menu.selectedItem(), 0);
    menu.press(Key::kUp);
    EXPECT_EQ(menu.selectedItem(), 0) << "the top item stays";
    // One Down more than it takes to reach the end: 0, 1, 2, 3, and the fourth press stays at 3.
    pressAll(menu, {Key::kDown, Key::kDown, Key::kDown, Key::kDown});
    EXPECT_EQ(menu.selectedItem(), 3) << "the bottom item stays";
    pressAll(menu, {Key::kLeft, Key::kRight});
    EXPECT_EQ(menu.selectedItem(), 3) << "left and right do nothing on a list";
    // Moving to 2 straight away shows that the extra presses at the bottom were not stored up.
    menu.press(Key::kUp);
    EXPECT_EQ(menu.selectedItem(), 2);
}

// Every key sequence from the title, and where it leaves the menu.
TEST(FrontEndMenuTest, EveryTransition)
{
    // Every row starts on the title with item 0 chosen, so the Downs before the first Return pick
    // the item: one for Records, two for Options, three for Quit. Rows about the pause menu begin
    // with three Returns and an Escape, and count their Downs the same way from Resume. The row
    // for the last option presses Down more often than there are options; when options are added,
    // its expected 17 must follow and its Downs must still outnumber them.
    const KeySequence cases[] = {
        {"Escape on the title quits", {Key::kEscape}, Screen::kTitle, 0, Action::kQuitGame},
        {"Quit quits", {Key::kDown, Key::kDown, Key::kDown, Key::kReturn}, Screen::kTitle, 3, Action::kQuitGame},
        {"Race leads to the track choice", {Key::kReturn}, Screen::kTrackChoice, 0, Action::kNone},
        {"Records", {Key::kDown, Key::kReturn}, Screen::kRecords, 0, Action::kNone},
        {"Escape from the records back to its item", {Key::kDown, Key::kReturn, Key::kEscape}, Screen::kTitle, 1,
         Action::kNone},
        {"Options", {Key::kDown, Key::kDown, Key::kReturn}, Screen::kOptions, 0, Action::kNone},
        {"Escape leaves the options", {Key::kDown, Key::kDown, Key::kReturn, Key::kEscape}, Screen::kTitle, 2,
         Action::kNone},
        {"Return on an option chooses it", {Key::kDown, Key::kDown, Key::kReturn, Key::kDown, Key::kReturn},
         Screen::kOptions, 1, Action::kOptionChoose},
        {"Left steps an option down", {Key::kDown, Key::kDown, Key::kReturn, Key::kLeft}, Screen::kOptions, 0,
         Action::kOptionDown},
        {"Right steps it up", {Key::kDown, Key::kDown, Key::kReturn, Key::kRight}, Screen::kOptions, 0,
         Action::kOptionUp},
        {"the last option stays the last",
         {Key::kDown, Key::kDown, Key::kReturn, Key::kDown, Key::kDown, Key::kDown, Key::kDown, Key::kDown, Key::kDown,
          Key::kDown, Key::kDown, Key::kDown, Key::kDown, Key::kDown, Key::kDown, Key::kDown, Key::kDown, Key::kDown,
          Key::kDown, Key::kDown, Key::kDown, Key::kDown, Key::kDown},
         Screen::kOptions, 17, Action::kNone},
        {"Return leaves the records", {Key::kDown, Key::kReturn, Key::kReturn}, Screen::kTitle, 1, Action::kNone},
        {"track, then ship", {Key::kReturn, Key::kReturn}, Screen::kShipChoice, 0, Action::kNone},
        {"Escape steps back from the ship to the track", {Key::kReturn, Key::kReturn, Key::kEscape},
         Screen::kTrackChoice, 0, Action::kNone},
        {"and from the track to the title", {Key::kReturn, Key::kEscape}, Screen::kTitle, 0, Action::kNone},
        {"Return on the ship starts the race", {Key::kReturn, Key::kReturn, Key::kReturn}, Screen::kRacing, 0,
         Action::kStartRace},
        {"driving keys belong to the race", {Key::kReturn, Key::kReturn, Key::kReturn, Key::kUp, Key::kLeft},
         Screen::kRacing, 0, Action::kNone},
        {"Escape pauses", {Key::kReturn, Key::kReturn, Key::kReturn, Key::kEscape}, Screen::kPaused, 0,
         Action::kNone},
        {"Escape again resumes", {Key::kReturn, Key::kReturn, Key::kReturn, Key::kEscape, Key::kEscape},
         Screen::kRacing, 0, Action::kResumeRace},
        {"Resume", {Key::kReturn, Key::kReturn, Key::kReturn, Key::kEscape, Key::kReturn}, Screen::kRacing, 0,
         Action::kResumeRace},
        {"Restart", {Key::kReturn, Key::kReturn, Key::kReturn, Key::kEscape, Key::kDown, Key::kReturn},
         Screen::kRacing, 0, Action::kRestartRace},
        {"Quit to menu",
         {Key::kReturn, Key::kReturn, Key::kReturn, Key::kEscape, Key::kDown, Key::kDown, Key::kReturn},
         Screen::kTitle, 0, Action::kShowAttract},
        {"Quit game",
         {Key::kReturn, Key::kReturn, Key::kReturn, Key::kEscape, Key::kDown, Key::kDown, Key::kDown, Key::kReturn},
         Screen::kPaused, 3, Action::kQuitGame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new menu for each row, as track, ship and race setup outlive a return to the title and
        // would carry over into the next row.
        FrontEndMenu menu;
        // The keys must be pressed before the two checks below, which look at the state they leave
        // behind.
        EXPECT_EQ(pressAll(menu, c.keys), c.lastAction);
        EXPECT_EQ(menu.screen(), c.screen);
        EXPECT_EQ(menu.selectedItem(), c.selected);
    }
}

// With records listed, Up and Down pick one and Return watches its best
// race; once it is over the same record is highlighted again.
TEST(FrontEndMenuTest, ARecordIsPickedAndWatchedAndTheRecordsComeBack)
{
    // These keys are pressed on the Records screen itself. Where the action is kWatchReplay, the
    // selected index also tells which record is to be watched.
    const KeySequence cases[] = {
        {"Return watches the first record", {Key::kReturn}, Screen::kRacing, 0, Action::kWatchReplay},
        {"Down picks the next", {Key::kDown, Key::kDown, Key::kReturn}, Screen::kRacing, 2, Action::kWatchReplay},
        {"the last record stays the last", {Key::kDown, Key::kDown, Key::kDown, Key::kDown}, Screen::kRecords, 2,
         Action::kNone},
        {"Up stops at the first", {Key::kDown, Key::kUp, Key::kUp}, Screen::kRecords, 0, Action::kNone},
        {"Escape leaves", {Key::kDown, Key::kEscape}, Screen::kTitle, 1, Action::kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrontEndMenu menu;
        // Three records make 2 the last index, which is where the row with four Downs has to stop.
        // With no count set, Return on this screen leaves it instead, as EveryTransition has it.
        menu.setRecordCount(3);
        pressAll(menu, {Key::kDown, Key::kReturn});
        // An ASSERT, since the same keys mean something else on any other screen and the checks
        // below would then mislead.
        ASSERT_EQ(menu.screen(), Screen::kRecords);
        EXPECT_EQ(pressAll(menu, c.keys), c.lastAction);
        EXPECT_EQ(menu.screen(), c.screen);
        EXPECT_EQ(menu.selectedItem(), c.selected);
        if (c.lastAction == Action::kWatchReplay) {
            // The menu can't tell by itself that a replay is over; it stays on kRacing until it is
            // told. The index must survive the trip: record 2 was watched, so 2 is highlighted
            // again.
            menu.watchingEnded();
            EXPECT_EQ(menu.screen(), Screen::kRecords);
            EXPECT_EQ(menu.selectedItem(), c.selected);
        }
    }
}

TEST(FrontEndMenuTest, PauseMenuListsItsItemsAndStartsOnResumeEachTime)
{
    FrontEndMenu menu = racing();
    menu.press(Key::kEscape);
    EXPECT_EQ(menu.items(), (std::vector<std::string>{"Resume", "Restart", "Quit to menu", "Quit game"}));
    // The two Downs reach "Quit to menu", the first Escape resumes and the second pauses again. A
    // remembered highlight would show as 2 below instead of 0.
    pressAll(menu, {Key::kDown, Key::kDown, Key::kEscape, Key::kEscape});
    EXPECT_EQ(menu.screen(), Screen::kPaused);
    EXPECT_EQ(menu.selectedItem(), 0);
}

TEST(FrontEndMenuTest, TrackAndShipCycleRoundBothWaysAndAreKept)
{
    FrontEndMenu menu;
    menu.press(Key::kReturn);
    menu.press(Key::kLeft);
    EXPECT_EQ(menu.track(), 2) << "left from the first track wraps to the last";
    // From track 2, Right wraps to 0 and then reaches 1. Up has no row above to go to and Down
    // moves on to the laps row, so neither touches the track.
    pressAll(menu, {Key::kRight, Key::kRight, Key::kUp, Key::kDown});
    EXPECT_EQ(menu.track(), 1);
    // The laps row is highlighted by now, and Return still goes on to the ship.
    menu.press(Key::kReturn);
    menu.press(Key::kLeft);
    // Left from ship 0 wraps to the last of five.
    EXPECT_EQ(menu.ship(), 4);
    // 4 wraps to 0, then 1, then 2.
    pressAll(menu, {Key::kRight, Key::kRight, Key::kRight});
    EXPECT_EQ(menu.ship(), 2);
    EXPECT_EQ(menu.press(Key::kReturn), Action::kStartRace);
    EXPECT_EQ(menu.track(), 1);
    EXPECT_EQ(menu.ship(), 2);

    // Back on the title and into the choice again: the last choice is offered.
    pressAll(menu, {Key::kEscape, Key::kDown, Key::kDown, Key::kReturn});
    // Quitting to the menu put the highlight back on Race, so a single Return opens the track
    // choice.
    menu.press(Key::kReturn);
    EXPECT_EQ(menu.screen(), Screen::kTrackChoice);
    EXPECT_EQ(menu.track(), 1);
}

TEST(FrontEndMenuTest, LapsAndComputerShipsAreChosenBelowTheTrackAndKept)
{
    FrontEndMenu menu;
    // The defaults a new menu offers. Laps run from 1 to 9 and computer ships from 0 to 8, so the
    // default field is already the largest.
    EXPECT_EQ(menu.laps(), 3);
    EXPECT_EQ(menu.computerShips(), 8);
    menu.press(Key::kReturn);
    EXPECT_TRUE(menu.trackRowHighlighted());
    // Angle brackets mark the value that Left and Right would change; with the track's row
    // highlighted neither value has them.
    EXPECT_EQ(menu.raceSetupLine(), "Laps: 3   Computer ships: 8");
    menu.press(Key::kDown);
    EXPECT_FALSE(menu.trackRowHighlighted());
    EXPECT_EQ(menu.raceSetupLine(), "Laps: < 3 >   Computer ships: 8");
    menu.press(Key::kLeft);
    EXPECT_EQ(menu.laps(), 2);
    EXPECT_EQ(menu.track(), 0) << "Left changes the highlighted row only";
    // Laps stand at 2: the first Left gives 1, the second wraps to 9.
    pressAll(menu, {Key::kLeft, Key::kLeft});
    EXPECT_EQ(menu.laps(), 9) << "left from one lap wraps to nine";
    menu.press(Key::kRight);
    EXPECT_EQ(menu.laps(), 1) << "right from nine wraps to one";
    // The first Down reaches the computer ships and the second finds no row below. Right then
    // steps from 8 round to 0.
    pressAll(menu, {Key::kDown, Key::kDown, Key::kRight});
    EXPECT_EQ(menu.computerShips(), 0) << "right from the whole field wraps to none";
    EXPECT_EQ(menu.raceSetupLine(), "Laps: 1   Computer ships: < 0 >");
    // Two Ups reach the track's row and the third stays there. Right now changes the track from 0
    // to 1, while laps and computer ships keep their values, as checked after the race starts.
    pressAll(menu, {Key::kUp, Key::kUp, Key::kUp, Key::kRight});
    EXPECT_EQ(menu.track(), 1);
    pressAll(menu, {Key::kReturn, Key::kReturn});
    EXPECT_EQ(menu.screen(), Screen::kRacing);
    EXPECT_EQ(menu.laps(), 1);
    EXPECT_EQ(menu.computerShips(), 0);

    // Pause, two steps down to "Quit to menu", Return to the title, and the last Return opens the
    // track choice.
    pressAll(menu, {Key::kEscape, Key::kDown, Key::kDown, Key::kReturn, Key::kReturn});
    EXPECT_EQ(menu.screen(), Screen::kTrackChoice);
    EXPECT_TRUE(menu.trackRowHighlighted()) << "the choice opens on the track's row";
    EXPECT_EQ(menu.raceSetupLine(), "Laps: 1   Computer ships: 0") << "the last choice is offered";
}

TEST(FrontEndMenuTest, AFinishedRaceShowsTheResultsWhichRaceAgainOrLeave)
{
    FrontEndMenu menu = racing();
    EXPECT_TRUE(menu.playerRaceOnScreen());
    menu.raceFinished();
    EXPECT_EQ(menu.screen(), Screen::kResults);
    // The results have no list to move in, so Up must neither act nor leave the screen.
    EXPECT_EQ(menu.press(Key::kUp), Action::kNone);
    EXPECT_EQ(menu.press(Key::kReturn), Action::kRestartRace);
    EXPECT_EQ(menu.screen(), Screen::kRacing);
    // Racing again left the results, so the race has to finish a second time before Escape can be
    // tried on them.
    menu.raceFinished();
    EXPECT_EQ(menu.press(Key::kEscape), Action::kShowAttract);
    EXPECT_EQ(menu.screen(), Screen::kTitle);
    EXPECT_FALSE(menu.playerRaceOnScreen());

    // The title is showing, so this finish belongs to the race behind it and must not bring up the
    // player's results.
    menu.raceFinished();
    EXPECT_EQ(menu.screen(), Screen::kTitle) << "the attract race finishing changes nothing";
    FrontEndMenu paused = racing();
    paused.press(Key::kEscape);
    // A finish reported during a pause must not pull the pause menu away.
    paused.raceFinished();
    EXPECT_EQ(paused.screen(), Screen::kPaused);
}

}  // namespace
