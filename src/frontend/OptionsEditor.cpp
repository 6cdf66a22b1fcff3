/*
 * Turns the options screen's row numbers into changes of the stored settings, and the settings
 * into the row texts. A row number is cast straight to an Option; step() moves its value, while
 * choose() toggles it or asks for a key that bind() then sets. Each change takes the same path:
 * copy the settings, alter the copy, hand it to the store, then call apply(), which saves and
 * passes on what a running game can take up. An unset setting counts as its default, both when
 * shown and when stepped from.
 */
#include "frontend/OptionsEditor.h"

#include "engine/RenderQuality.h"
#include "frontend/FrontEndMenu.h"
#include "game/RaceSetup.h"
#include "input/Gamepad.h"
#include "input/KeyNames.h"
#include "input/Keyboard.h"
#include "platform/Formatted.h"
#include "platform/MusicPlayer.h"
#include "platform/SoundPlayer.h"
#include "profile/SettingsStore.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// What the game draws while the settings choose no quality.
constexpr RenderQuality kDefaultQuality = RenderQuality::kHigh;
// The order here is the order Left and Right walk through, and both ends are where stepping starts
// from a size not listed.
const std::array<OptionsEditor::WindowSize, 6> kWindowSizes = {
    {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080}}};
// Without a setting, SDL_mixer plays at its full volume.
constexpr int32_t kUnsetVolume = SettingsStore::kLoudestVolume;
// Marks the rows whose settings apply() saves but does not hand to the running game.
constexpr const char* kNextStart = " (from the next start)";
// A quality the game measured rather than the player chose says so.
constexpr const char* kMeasuredHere = " (chosen for this machine)";
// Without a size of the player's own the window takes the size the game was
// installed with, or the desktop's.
constexpr const char* kStandardWindowSize = "the game's standard size";

using Option = OptionsEditor::Option;

// Returns a reference into `buttons`, so writing through it changes that struct, and its address
// tells stepButton() which button is being moved. Any option not named here gives the start
// button.
int32_t& buttonOf(Option option, Gamepad::Buttons& buttons)
{
    switch (option) {
    case Option::kPadThrottle:
        return buttons.throttle;
    case Option::kPadFire:
        return buttons.fire;
    case Option::kPadBrake:
        return buttons.brake;
    default:
        return buttons.start;
    }
}

const char* onOff(bool on)
{
    return on ? "on" : "off";
}

// Empty for a row that is not a key row, which choose() passes on as nothing to bind.
std::optional<KeyBindings::Action> keyAction(Option option)
{
    switch (option) {
    case Option::kThrottleKey:
        return KeyBindings::Action::kThrottle;
    case Option::kLeftKey:
        return KeyBindings::Action::kLeft;
    case Option::kRightKey:
        return KeyBindings::Action::kRight;
    case Option::kFireKey:
        return KeyBindings::Action::kFire;
    case Option::kBrakeKey:
        return KeyBindings::Action::kBrake;
    default:
        return std::nullopt;
    }
}

}  // namespace

// The store is used in place and must outlive the editor. `gamepad` may be null and
// `playerHasRecords` empty; both are checked before use.
OptionsEditor::OptionsEditor(SettingsStore& settings, Gamepad* gamepad, std::function<bool()> playerHasRecords)
    : store_(settings), gamepad_(gamepad), playerHasRecords_(std::move(playerHasRecords))
{
}

std::vector<std::string> OptionsEditor::lines() const
{
    const Settings& s = store_.settings();
    const std::string size = s.windowSize ? formatted("%dx%d", s.windowSize->width, s.windowSize->height)
                                          : std::string(kStandardWindowSize);
    // The texts must stand in the order of Option's values, because the row highlighted here is
    // the number step() and choose() cast. A new option needs its text at the matching place.
    return {
        formatted("Effects volume: %d", s.effectsVolume.value_or(kUnsetVolume)),
        formatted("Music volume: %d", s.musicVolume.value_or(SettingsStore::kDefaultMusicVolume)),
        std::string("Graphics quality: ") + renderQualityName(s.quality.value_or(kDefaultQuality)) +
            (s.quality && s.qualityChosenAutomatically ? kMeasuredHere : kNextStart),
        "Window size: " + size + kNextStart,
        std::string("Full screen: ") + onOff(s.fullScreen.value_or(true)) + kNextStart,
        std::string("Vertical sync: ") + onOff(s.vsync.value_or(true)) + kNextStart,
        "Throttle key: " + keysText(KeyBindings::Action::kThrottle),
        "Left key: " + keysText(KeyBindings::Action::kLeft),
        "Right key: " + keysText(KeyBindings::Action::kRight),
        "Fire key: " + keysText(KeyBindings::Action::kFire),
        formatted("Gamepad throttle button: %d", s.gamepad.throttle),
        formatted("Gamepad fire button: %d", s.gamepad.fire),
        formatted("Gamepad start button: %d", s.gamepad.start),
        std::string("Ghost of your best race: ") + onOff(s.ghost.value_or(true)),
        std::string("Difficulty: ") + RaceSetup::difficultyTitle(s.difficulty.value_or(Difficulty::kNormal)),
        std::string("Driving assist: ") + RaceSetup::assistTitle(drivingAssist()),
        "Brake key: " + keysText(KeyBindings::Action::kBrake),
        s.gamepad.brake == Gamepad::kNoButton ? std::string("Gamepad brake button: none")
                                              : formatted("Gamepad brake button: %d", s.gamepad.brake),
    };
}

void OptionsEditor::step(int index, int direction)
{
    switch (Option(index)) {
    case Option::kVolume:
        stepVolume(direction);
        break;
    case Option::kMusicVolume:
        stepMusicVolume(direction);
        break;
    case Option::kQuality:
        stepQuality(direction);
        break;
    case Option::kWindowSize:
        stepWindowSize(direction);
        break;
    // Two states only, so Left and Right both flip them and the direction is ignored.
    case Option::kFullScreen:
    case Option::kVsync:
    case Option::kGhost:
        choose(index);
        break;
    case Option::kPadThrottle:
    case Option::kPadFire:
    case Option::kPadStart:
    case Option::kPadBrake:
        stepButton(Option(index), direction);
        break;
    case Option::kDifficulty:
        stepDifficulty(direction);
        break;
    case Option::kDrivingAssist:
        stepDrivingAssist(direction);
        break;
    default:
        break;
    }
}

// Returns an action when the row is a key row: nothing has changed yet, and the key pressed next
// goes to bind(). Otherwise the change is already made and the result is empty.
std::optional<KeyBindings::Action> OptionsEditor::choose(int index)
{
    Settings s = store_.settings();
    switch (Option(index)) {
    case Option::kFullScreen:
        s.fullScreen = !s.fullScreen.value_or(true);
        break;
    case Option::kVsync:
        s.vsync = !s.vsync.value_or(true);
        break;
    case Option::kGhost:
        s.ghost = !s.ghost.value_or(true);
        break;
    case Option::kVolume:
    case Option::kMusicVolume:
    case Option::kQuality:
    case Option::kWindowSize:
    case Option::kPadThrottle:
    case Option::kPadFire:
    case Option::kPadStart:
    case Option::kPadBrake:
    case Option::kDifficulty:
    case Option::kDrivingAssist:
        // step() stores its own copy, so this must return at once: going on to store `s` would put
        // the old value back. The options sent here must not be among those step() sends to
        // choose(), or the two would call each other without end.
        step(index, 1);
        return std::nullopt;
    default:
        return keyAction(Option(index));
    }
    store_.change(s);
    apply();
    return std::nullopt;
}

// Returns the words to show when the key is refused, leaving the settings untouched, or nothing
// once it is bound and saved.
std::optional<std::string> OptionsEditor::bind(KeyBindings::Action action, int32_t key)
{
    const std::string name = KeyNames::nameOf(key);
    if (name.empty() || KeyBindings::isFixed(key))
        return "That key keeps its own use; choose another";
    Settings s = store_.settings();
    // The action's own keys are passed over, so giving it a key it already has is not refused.
    for (const KeyBindings::Action other : KeyBindings::kActions) {
        const std::vector<int32_t> keys = s.keys.keysFor(other);
        if (other != action && std::find(keys.begin(), keys.end(), key) != keys.end())
            return formatted("\"%s\" already drives %s", KeyNames::readableNameOf(key).c_str(),
                             KeyBindings::nameOf(other));
    }
    s.keys.bind(action, key);
    store_.change(s);
    apply();
    return std::nullopt;
}

// Easy, Normal, Hard and round again, as the other choices go.
void OptionsEditor::stepDifficulty(int direction)
{
    constexpr int kDifficulties = int(RaceSetup::kLastDifficulty) + 1;
    Settings s = store_.settings();
    const int now = int(s.difficulty.value_or(Difficulty::kNormal));
    // C++ keeps the sign of a remainder, hence the second one: from 0 with a step of −1 and three
    // levels, −1 % 3 is −1, plus 3 is 2, the last level.
    s.difficulty = Difficulty(((now + direction) % kDifficulties + kDifficulties) % kDifficulties);
    store_.change(s);
    apply();
}

// Off, brake, brake and steering and round again, from the assist the
// player's races get now; the step is the player's choice from then on.
void OptionsEditor::stepDrivingAssist(int direction)
{
    constexpr int kAssists = int(RaceSetup::kLastAssist) + 1;
    Settings s = store_.settings();
    s.drivingAssist = DrivingAssist(FrontEndMenu::cycled(int(drivingAssist()), direction, kAssists));
    store_.change(s);
    apply();
}

// The assist in force, which may depend on whether the player has records while none has been
// chosen. Without a function to ask, the answer counts as no records; calling an empty
// std::function would throw.
DrivingAssist OptionsEditor::drivingAssist() const
{
    return store_.settings().drivingAssistFor(playerHasRecords_ && playerHasRecords_());
}

void OptionsEditor::stepVolume(int direction)
{
    Settings s = store_.settings();
    // Volumes stop at either end instead of going round. From unset, a step down stores one below
    // the loudest and a step up stores the loudest.
    s.effectsVolume = std::clamp(s.effectsVolume.value_or(kUnsetVolume) + direction, 0, SettingsStore::kLoudestVolume);
    store_.change(s);
    apply();
}

void OptionsEditor::stepMusicVolume(int direction)
{
    Settings s = store_.settings();
    s.musicVolume = std::clamp(s.musicVolume.value_or(SettingsStore::kDefaultMusicVolume) + direction, 0,
                               SettingsStore::kLoudestVolume);
    store_.change(s);
    apply();
}

void OptionsEditor::stepQuality(int direction)
{
    Settings s = store_.settings();
    const RenderQuality current = s.quality.value_or(kDefaultQuality);
    s.quality = RenderQuality(FrontEndMenu::cycled(int(current), direction, kRenderQualityCount));
    // The player's own pick is never measured over.
    s.qualityChosenAutomatically = false;
    // Cleared together with the flag above, so that nothing of the automatic choice stays beside
    // the player's own.
    s.qualityRenderer.reset();
    store_.change(s);
    apply();
}

void OptionsEditor::stepWindowSize(int direction)
{
    Settings s = store_.settings();
    // Stays −1 both when no size is set and when the set one is not in the list. Width and height
    // must both match, as 1280 occurs twice.
    int current = -1;
    for (std::size_t i = 0; i < kWindowSizes.size(); ++i)
        if (s.windowSize && s.windowSize->width == kWindowSizes[i].width &&
            s.windowSize->height == kWindowSizes[i].height)
            current = int(i);
    // From a size of the player's own, the first step lands on the list's ends.
    const int next = current < 0 ? (direction > 0 ? 0 : int(kWindowSizes.size()) - 1)
                                 : FrontEndMenu::cycled(current, direction, int(kWindowSizes.size()));
    // A step always stores a size, so stepping does not lead back to the game's standard one.
    s.windowSize = Resolution{kWindowSizes[std::size_t(next)].width, kWindowSizes[std::size_t(next)].height};
    store_.change(s);
    apply();
}

// The next button number no other of the pad's buttons uses: one button
// doing two things would make the settings file unusable.
void OptionsEditor::stepButton(Option option, int direction)
{
    Settings s = store_.settings();
    Gamepad::Buttons& b = s.gamepad;
    // Refers into the copy `s`, so the loop below edits what is stored afterwards.
    int32_t& button = buttonOf(option, b);
    const int count = Gamepad::kLastButton + 1;
    // A pad that had no brake button steps onto the first button up, the last down.
    if (button == Gamepad::kNoButton)
        button = direction > 0 ? count - 1 : 0;
    // Moves at least once, then on past numbers in use: with throttle on 0, fire on 1 and neither
    // other button on 2, throttle's step up passes 1 and stops at 2. It ends as long as there are
    // more numbers than the three other buttons can take.
    do
        button = FrontEndMenu::cycled(button, direction, count);
    // Addresses, not values, tell which button is being moved; by value it would match itself and
    // no number would do.
    while ((&button != &b.throttle && button == b.throttle) || (&button != &b.fire && button == b.fire) ||
           (&button != &b.start && button == b.start) || (&button != &b.brake && button == b.brake));
    store_.change(s);
    apply();
}

// Saved at once, so that nothing chosen is lost however the game ends; what
// can change under a running game changes now.
void OptionsEditor::apply()
{
    store_.save();
    const Settings& s = store_.settings();
    // An unset effects volume is left alone, as the mixer already plays at its loudest; the
    // music's default is passed on even when unset.
    if (s.effectsVolume)
        SoundPlayer::setEffectsVolume(*s.effectsVolume, SettingsStore::kLoudestVolume);
    MusicPlayer::setVolume(s.musicVolume.value_or(SettingsStore::kDefaultMusicVolume), SettingsStore::kLoudestVolume);
    useKeyBindings(s.keys);
    if (gamepad_)
        gamepad_->setButtons(s.gamepad);
}

// The action's keys in their stored order, parted by commas; an action without keys gives an empty
// text.
std::string OptionsEditor::keysText(KeyBindings::Action action) const
{
    std::string text;
    for (const int32_t key : store_.settings().keys.keysFor(action))
        text += (text.empty() ? "" : ", ") + KeyNames::readableNameOf(key);
    return text;
}
