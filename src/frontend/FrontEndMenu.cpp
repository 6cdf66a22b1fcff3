#include "frontend/FrontEndMenu.h"

#include <array>

namespace {

const std::vector<std::string> kTitleItems = {"Race", "Records", "Options", "Quit"};
const std::vector<std::string> kPauseItems = {"Resume", "Restart", "Quit to menu", "Quit game"};
const std::vector<std::string> kOptionItems = {
    "Effects volume", "Music volume",     "Graphics quality", "Window size",     "Full screen",
    "Vertical sync",  "Throttle key",     "Left key",         "Right key",       "Fire key",
    "Gamepad throttle button", "Gamepad fire button", "Gamepad start button", "Ghost",
    "Difficulty", "Driving assist", "Brake key", "Gamepad brake button"};

// In the order of the tracks: the first climbs a hill and winds back down
// through a hairpin, the second sweeps past the windmills, the third coils
// round a dark valley.
constexpr std::array<const char*, FrontEndMenu::kTracks> kTrackTitles = {"Hairpin Hill", "Windmill Run",
                                                                       "Serpent Valley"};

enum TitleItem { kRaceItem, kRecordsItem, kOptionsItem, kQuitItem };
enum PauseItem { kResumeItem, kRestartItem, kQuitToMenuItem, kQuitGameItem };

}  // namespace

const char* FrontEndMenu::trackTitle(int track)
{
    return track >= 0 && track < kTracks ? kTrackTitles[std::size_t(track)] : "?";
}

int FrontEndMenu::cycled(int value, int step, int count)
{
    return ((value + step) % count + count) % count;
}

FrontEndMenu::Action FrontEndMenu::press(Key key)
{
    switch (screen_) {
    case Screen::kTitle:
        return pressOnTitle(key);
    case Screen::kTrackChoice:
        return pressOnTrackChoice(key);
    case Screen::kShipChoice:
        return pressOnShipChoice(key);
    case Screen::kRecords:
        return pressOnRecords(key);
    case Screen::kOptions:
        return pressOnOptions(key);
    case Screen::kRacing:
        // Only Escape belongs to the menu during a race; the driving keys go
        // to the race itself.
        if (key == Key::kEscape)
            show(Screen::kPaused);
        return Action::kNone;
    case Screen::kPaused:
        return pressOnPause(key);
    case Screen::kResults:
        return pressOnResults(key);
    }
    return Action::kNone;
}

void FrontEndMenu::raceFinished()
{
    if (screen_ == Screen::kRacing)
        show(Screen::kResults);
}

std::vector<std::string> FrontEndMenu::items() const
{
    switch (screen_) {
    case Screen::kTitle:
        return kTitleItems;
    case Screen::kPaused:
        return kPauseItems;
    case Screen::kOptions:
        return kOptionItems;
    default:
        return {};
    }
}

bool FrontEndMenu::playerRaceOnScreen() const
{
    return screen_ == Screen::kRacing || screen_ == Screen::kPaused || screen_ == Screen::kResults;
}

FrontEndMenu::Action FrontEndMenu::pressOnTitle(Key key)
{
    if (key == Key::kEscape)
        return Action::kQuitGame;
    if (key != Key::kReturn) {
        moveSelection(key);
        return Action::kNone;
    }
    switch (selected_) {
    case kRaceItem:
        show(Screen::kTrackChoice);
        return Action::kNone;
    case kRecordsItem:
        show(Screen::kRecords);
        return Action::kNone;
    case kOptionsItem:
        show(Screen::kOptions);
        return Action::kNone;
    default:
        return Action::kQuitGame;
    }
}

FrontEndMenu::Action FrontEndMenu::pressOnTrackChoice(Key key)
{
    switch (key) {
    case Key::kLeft:
        changeTrackChoiceRow(-1);
        break;
    case Key::kRight:
        changeTrackChoiceRow(1);
        break;
    case Key::kUp:
        if (selected_ > kTrackRow)
            --selected_;
        break;
    case Key::kDown:
        if (selected_ < kComputerShipsRow)
            ++selected_;
        break;
    case Key::kReturn:
        show(Screen::kShipChoice);
        break;
    case Key::kEscape:
        show(Screen::kTitle);
        break;
    default:
        break;
    }
    return Action::kNone;
}

// Each row goes round at either end: the laps from 9 to 1, the field from 8 to none.
void FrontEndMenu::changeTrackChoiceRow(int step)
{
    switch (selected_) {
    case kLapsRow:
        laps_ = RaceSetup::kFewestLaps +
                cycled(laps_ - RaceSetup::kFewestLaps, step, RaceSetup::kMostLaps - RaceSetup::kFewestLaps + 1);
        break;
    case kComputerShipsRow:
        computerShips_ = cycled(computerShips_, step, RaceSetup::kMostComputerShips + 1);
        break;
    default:
        track_ = cycled(track_, step, kTracks);
        break;
    }
}

std::string FrontEndMenu::raceSetupLine() const
{
    auto shown = [this](int value, int row) {
        const std::string number = std::to_string(value);
        return selected_ == row && screen_ == Screen::kTrackChoice ? "< " + number + " >" : number;
    };
    return "Laps: " + shown(laps_, kLapsRow) + "   Computer ships: " + shown(computerShips_, kComputerShipsRow);
}

FrontEndMenu::Action FrontEndMenu::pressOnShipChoice(Key key)
{
    switch (key) {
    case Key::kLeft:
        ship_ = cycled(ship_, -1, kShips);
        return Action::kNone;
    case Key::kRight:
        ship_ = cycled(ship_, 1, kShips);
        return Action::kNone;
    case Key::kReturn:
        show(Screen::kRacing);
        return Action::kStartRace;
    case Key::kEscape:
        show(Screen::kTrackChoice);
        return Action::kNone;
    default:
        return Action::kNone;
    }
}

FrontEndMenu::Action FrontEndMenu::pressOnPause(Key key)
{
    if (key == Key::kEscape) {
        show(Screen::kRacing);
        return Action::kResumeRace;
    }
    if (key != Key::kReturn) {
        moveSelection(key);
        return Action::kNone;
    }
    switch (selected_) {
    case kResumeItem:
        show(Screen::kRacing);
        return Action::kResumeRace;
    case kRestartItem:
        show(Screen::kRacing);
        return Action::kRestartRace;
    case kQuitToMenuItem:
        show(Screen::kTitle);
        return Action::kShowAttract;
    default:
        return Action::kQuitGame;
    }
}

FrontEndMenu::Action FrontEndMenu::pressOnResults(Key key)
{
    switch (key) {
    case Key::kReturn:
        show(Screen::kRacing);
        return Action::kRestartRace;
    case Key::kEscape:
        show(Screen::kTitle);
        return Action::kShowAttract;
    default:
        return Action::kNone;
    }
}

// The records are shown over the attract race and lead back to the title.
// With records listed, Return plays the highlighted one's best race; without,
// it leaves like Escape.
FrontEndMenu::Action FrontEndMenu::pressOnRecords(Key key)
{
    if (key == Key::kReturn && recordCount_ > 0) {
        show(Screen::kRacing);
        return Action::kWatchReplay;
    }
    if (key == Key::kEscape || key == Key::kReturn)
        show(Screen::kTitle);
    else if (key == Key::kUp && selected_ > 0)
        --selected_;
    else if (key == Key::kDown && selected_ < recordCount_ - 1)
        ++selected_;
    return Action::kNone;
}

void FrontEndMenu::watchingEnded()
{
    // The record watched stays highlighted.
    const int watched = selected_;
    show(Screen::kRecords);
    selected_ = watched;
}

// Left and Right step the highlighted option, Return toggles it or binds its
// key; what the options are worth is the program's to keep.
FrontEndMenu::Action FrontEndMenu::pressOnOptions(Key key)
{
    switch (key) {
    case Key::kEscape:
        show(Screen::kTitle);
        return Action::kNone;
    case Key::kLeft:
        return Action::kOptionDown;
    case Key::kRight:
        return Action::kOptionUp;
    case Key::kReturn:
        return Action::kOptionChoose;
    default:
        moveSelection(key);
        return Action::kNone;
    }
}

// Up and Down move the highlight, stopping at the ends; the other keys do nothing.
void FrontEndMenu::moveSelection(Key key)
{
    const int last = int(items().size()) - 1;
    if (key == Key::kUp && selected_ > 0)
        --selected_;
    else if (key == Key::kDown && selected_ < last)
        ++selected_;
}

void FrontEndMenu::show(Screen screen)
{
    // Coming back to the title keeps the item that led away from it; a fresh
    // pause menu starts on "Resume".
    // A record watched keeps its line highlighted for the way back.
    const bool watchingARecord = screen == Screen::kRacing && screen_ == Screen::kRecords;
    if (screen == Screen::kTitle && screen_ != Screen::kTitle)
        selected_ = screen_ == Screen::kRecords ? kRecordsItem : screen_ == Screen::kOptions ? kOptionsItem : kRaceItem;
    else if (screen != screen_ && !watchingARecord)
        selected_ = 0;
    screen_ = screen;
}
