#pragma once

#include "game/RaceNames.h"
#include "game/RaceSetup.h"

#include <cstdint>
#include <string>
#include <vector>

// The front end's screens and what the keys do on each, without any drawing:
// the title menu over an attract race, the track and ship choice, the race,
// the pause menu and the results. Each key press answers with the one thing
// the program must do about the race (start one, resume, quit...), so the
// whole flow can be checked without a window.
class FrontEndMenu {
public:
    // The screen shown.
    enum class Screen { kTitle, kTrackChoice, kShipChoice, kRecords, kOptions, kRacing, kPaused, kResults };
    // The keys the menus react to; keypad Enter arrives as kReturn.
    enum class Key { kUp, kDown, kLeft, kRight, kReturn, kEscape };
    // What the program must do after a key.
    enum class Action {
        kNone,          // only the menu changed
        kStartRace,     // build and start the race on track() with ship()
        kResumeRace,    // let the paused race run on
        kRestartRace,   // the same race again from the grid
        kShowAttract,   // back to the title over a fresh attract race
        kQuitGame,      // end the program normally
        kOptionDown,    // the highlighted option one step down (Left)
        kOptionUp,      // the highlighted option one step up (Right)
        kOptionChoose,  // Return on the highlighted option: toggle it, or bind its key
        kWatchReplay,   // Return on a record: its best race played again from its replay
    };

    // Tracks and ships to choose from.
    static constexpr int kTracks = int(kTrackCount);
    static constexpr int kShips = int(kShipModelCount);

    // The name a player knows track `track` (0..kTracks−1) by: "Hairpin
    // Hill", "Windmill Run", "Serpent Valley"; the files keep calling them
    // track1 to track3.
    static const char* trackTitle(int track);
    // One step left or right through `count` choices, round at either end.
    static int cycled(int value, int step, int count);

    // Starts on the title screen with track 0 and ship 0 chosen.
    FrontEndMenu() = default;

    // Reacts to one key press on the current screen.
    Action press(Key key);
    // The race on screen has been finished: its results are shown.
    void raceFinished();
    // The Records screen lists `count` records, which Up and Down highlight.
    void setRecordCount(int count) { recordCount_ = count; }
    // A watched replay is over or left: back to the Records screen.
    void watchingEnded();

    // The screen shown now.
    Screen screen() const { return screen_; }
    // The highlighted line of the screen's menu (0 on screens without one).
    int selectedItem() const { return selected_; }
    // The menu lines of the screen, top to bottom; empty without a menu.
    std::vector<std::string> items() const;
    // The chosen track, 0..kTracks−1.
    int track() const { return track_; }
    // The chosen ship, 0..kShips−1.
    int ship() const { return ship_; }
    // The chosen laps and computer ships, on the track choice's lower rows.
    int laps() const { return laps_; }
    int computerShips() const { return computerShips_; }
    // The track choice's line of laps and computer ships, the highlighted
    // one in arrows: "Laps: < 3 >   Computer ships: 8".
    std::string raceSetupLine() const;
    // The track choice's highlighted row is the track's own.
    bool trackRowHighlighted() const { return screen_ != Screen::kTrackChoice || selected_ == kTrackRow; }
    // A race, running or paused, is the player's (not the attract race).
    bool playerRaceOnScreen() const;

private:
    // The track choice's rows, Up and Down between them.
    enum TrackChoiceRow { kTrackRow, kLapsRow, kComputerShipsRow };

    Action pressOnTitle(Key key);
    void changeTrackChoiceRow(int step);
    Action pressOnTrackChoice(Key key);
    Action pressOnShipChoice(Key key);
    Action pressOnPause(Key key);
    Action pressOnResults(Key key);
    Action pressOnOptions(Key key);
    Action pressOnRecords(Key key);
    void moveSelection(Key key);
    void show(Screen screen);

    Screen screen_ = Screen::kTitle;
    int selected_ = 0;
    int track_ = 0;
    int ship_ = 0;
    int laps_ = RaceSetup::kStandardLaps;
    int computerShips_ = RaceSetup::kStandardComputerShips;
    int recordCount_ = 0;
};
