// The options screen's edits on the player's settings, without a window:
// each option's steps and toggles, key binding with its refusals, the lines
// shown, and every change saved to the file at once.
#include "frontend/OptionsEditor.h"

#include "input/Gamepad.h"
#include "input/Keyboard.h"
#include "profile/SettingsStore.h"
#include "support/TempDirectory.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

using Option = OptionsEditor::Option;

// Drives an OptionsEditor over a settings file in a temporary directory and checks its edits in
// the line shown, the Settings in the store and the JSON read back from disk. Tests call step() or
// choose() with an option's index; for a key option choose() answers an action, which goes on to
// bind() with the key. Key bindings belong to the whole process, not to the editor, so a test that
// binds keys must put the defaults back. The later tests without the fixture build their own store
// and editor and do that themselves.
class OptionsEditorTest : public ::testing::Test {
protected:
    // Binding a key changes the process-wide bindings at once, so without this reset a rebound
    // throttle would leak into the next test.
    void TearDown() override { useKeyBindings(KeyBindings{}); }

    // The settings file as the editor left it.
    nlohmann::json saved() const
    {
        // Opened anew on each call, so a check sees what is on disk now and not what the store
        // holds in memory.
        std::ifstream file(directory.file("settings.json"));
        // The false turns exceptions off: a missing or broken file gives a discarded value instead
        // of a parse error. A key absent from a good file reads as null through [], which matches
        // no expected value.
        return nlohmann::json::parse(file, nullptr, false);
    }
    // The option's number is its index in lines(), so the enumerators and the lines must keep the
    // same order.
    std::string line(Option option) const { return editor.lines()[std::size_t(option)]; }

    // Declaration order matters: the store needs the directory's path and the editor needs the
    // store. They are destroyed in reverse, so the directory goes last.
    TempDirectory directory;
    SettingsStore store{directory.file("settings.json")};
    OptionsEditor editor{store};
};

TEST_F(OptionsEditorTest, StepsAndTogglesEachOptionAndSavesAtOnce)
{
    EXPECT_EQ(line(Option::kVolume), "Effects volume: 10") << "unset: SDL_mixer's full volume";
    editor.step(int(Option::kVolume), 1);
    // The setting is an optional, and an empty one does not equal 10. The step at the top
    // therefore has to store the 10 that was only shown before.
    EXPECT_EQ(store.settings().effectsVolume, 10) << "not past the loudest";
    editor.step(int(Option::kVolume), -1);
    EXPECT_EQ(saved()["effects_volume"], 9);

    // Unset counts as high, and the presets run high, medium, low. One step on gives medium, one
    // back gives high, and one more back goes round to low.
    editor.step(int(Option::kQuality), 1);
    EXPECT_EQ(saved()["quality"], "medium");
    editor.step(int(Option::kQuality), -1);
    editor.step(int(Option::kQuality), -1);
    EXPECT_EQ(store.settings().quality, RenderQuality::kLow) << "round from the first to the last";

    EXPECT_EQ(line(Option::kWindowSize), "Window size: the game's standard size (from the next start)");
    editor.step(int(Option::kWindowSize), 1);
    editor.step(int(Option::kWindowSize), 1);
    EXPECT_EQ(saved()["window"]["width"], 800);
    EXPECT_EQ(saved()["window"]["height"], 600);
    // Two steps back from 800x600 end on 1920x1080, not on the standard-size line shown at first:
    // the sizes go round among themselves, and stepping does not bring the unset state back.
    editor.step(int(Option::kWindowSize), -1);
    editor.step(int(Option::kWindowSize), -1);
    EXPECT_EQ(line(Option::kWindowSize), "Window size: 1920x1080 (from the next start)");

    // No value from choose() means there is no key to wait for. The option is simply flipped, and
    // as the file now says false, unset counted as full screen.
    EXPECT_EQ(editor.choose(int(Option::kFullScreen)), std::nullopt);
    EXPECT_EQ(saved()["window"]["full_screen"], false);
    editor.step(int(Option::kVsync), 1);
    EXPECT_EQ(line(Option::kVsync), "Vertical sync: off (from the next start)");
    // The volume was left at 9 above, so this step on brings it to 10.
    EXPECT_EQ(editor.choose(int(Option::kVolume)), std::nullopt) << "Return steps a choice on";
    EXPECT_EQ(store.settings().effectsVolume, 10);
}

TEST_F(OptionsEditorTest, TheDifficultyStepsRoundItsThreeFieldsAndIsSaved)
{
    // The fields run easy, normal, hard and go round at both ends. From normal the steps on give
    // hard, easy, normal; the two back at the end give easy, then hard.
    EXPECT_EQ(line(Option::kDifficulty), "Difficulty: Normal") << "unset: the standard field";
    editor.step(int(Option::kDifficulty), 1);
    EXPECT_EQ(line(Option::kDifficulty), "Difficulty: Hard");
    EXPECT_EQ(saved()["difficulty"], "hard");
    editor.step(int(Option::kDifficulty), 1);
    EXPECT_EQ(store.settings().difficulty, Difficulty::kEasy) << "round from the last to the first";
    EXPECT_EQ(editor.choose(int(Option::kDifficulty)), std::nullopt) << "Return steps it on";
    EXPECT_EQ(saved()["difficulty"], "normal");
    editor.step(int(Option::kDifficulty), -1);
    editor.step(int(Option::kDifficulty), -1);
    EXPECT_EQ(line(Option::kDifficulty), "Difficulty: Hard") << "round from the first to the last";
}

// The music has a volume of its own beside the effects', a little under it
// until the player sets one; Return steps it on like the effects volume.
TEST_F(OptionsEditorTest, TheMusicVolumeStepsWithinItsRangeApartFromTheEffects)
{
    EXPECT_EQ(line(Option::kMusicVolume), "Music volume: 6") << "unset: the default";
    struct Step {
        int direction;
        int32_t volume;
    };
    // From the default 6 the steps leave 5, 4 and 5, each read back from the file.
    const Step steps[] = {{-1, 5}, {-1, 4}, {1, 5}};
    for (const Step& s : steps) {
        editor.step(int(Option::kMusicVolume), s.direction);
        EXPECT_EQ(saved()["music_volume"], s.volume);
    }
    // Eight steps down from 5 would pass 0 by three. Unlike the quality or the difficulty, a
    // volume stops at its end and does not go round.
    for (int i = 0; i < 8; ++i)
        editor.step(int(Option::kMusicVolume), -1);
    EXPECT_EQ(line(Option::kMusicVolume), "Music volume: 0") << "not past silence";
    // Return steps only upwards, so twelve from 0 reach 10 and the last two change nothing.
    for (int i = 0; i < 12; ++i)
        editor.choose(int(Option::kMusicVolume));
    EXPECT_EQ(line(Option::kMusicVolume), "Music volume: 10") << "not past the loudest";
    // Still empty, not 10: stepping the music must not write a value for the effects, whose line
    // goes on showing the default.
    EXPECT_FALSE(store.settings().effectsVolume) << "the effects' volume untouched";
    EXPECT_EQ(line(Option::kVolume), "Effects volume: 10");
}

// A measured quality says so on its line until the player picks one.
TEST_F(OptionsEditorTest, AMeasuredQualitySaysItWasChosenForThisMachineUntilThePlayerPicks)
{
    EXPECT_EQ(line(Option::kQuality), "Graphics quality: high (from the next start)") << "nothing chosen";
    // Writes a measured result straight into the store, past the editor. The line still follows,
    // because the editor reads the store's settings whenever lines are asked for.
    Settings measured = store.settings();
    measured.quality = RenderQuality::kLow;
    measured.qualityChosenAutomatically = true;
    measured.qualityRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    store.change(measured);
    EXPECT_EQ(line(Option::kQuality), "Graphics quality: low (chosen for this machine)");
    measured.quality = RenderQuality::kMedium;
    store.change(measured);
    EXPECT_EQ(line(Option::kQuality), "Graphics quality: medium (chosen for this machine)");

    // The step goes on from the measured medium to low. It also drops the automatic mark and the
    // renderer's name, which would otherwise let a later start treat the player's pick as a
    // measurement.
    editor.step(int(Option::kQuality), 1);
    EXPECT_EQ(line(Option::kQuality), "Graphics quality: low (from the next start)");
    EXPECT_FALSE(store.settings().qualityChosenAutomatically) << "the player's pick is never measured over";
    EXPECT_FALSE(store.settings().qualityRenderer);
    EXPECT_EQ(saved()["quality"], "low");
    // Both keys are left out of the file, not written as false or empty.
    EXPECT_FALSE(saved().contains("quality_chosen_automatically"));
    EXPECT_FALSE(saved().contains("quality_renderer"));
}

TEST_F(OptionsEditorTest, AKeyOptionBindsTheNextKeyAndRefusesKeysThatCannotDriveThatWay)
{
    EXPECT_EQ(line(Option::kThrottleKey), "Throttle key: Up arrow, keypad 8");
    // A key option changes nothing yet: it answers the action that waits for a key, and the caller
    // passes the next key pressed to bind().
    const auto action = editor.choose(int(Option::kThrottleKey));
    ASSERT_EQ(action, KeyBindings::Action::kThrottle);
    EXPECT_EQ(editor.bind(*action, SDLK_w), std::nullopt);
    // The new key replaces both defaults, the up arrow and keypad 8, and is not added to them.
    EXPECT_EQ(line(Option::kThrottleKey), "Throttle key: W");
    EXPECT_EQ(saved()["keys"]["throttle"], "w");

    // The binding drives at once: w throttles, the up arrow no longer does.
    pressedKeys.clear();
    handleKey(SDLK_UP, true);
    EXPECT_TRUE(pressedKeys.empty());
    handleKey(SDLK_w, true);
    EXPECT_EQ(pressedKeys, std::vector<std::string>{kKeyTextUp});
    // Releases the key, lets a tick read it and empties the list, so no held key is left in the
    // shared input state.
    handleKey(SDLK_w, false);
    keysReadByTick();
    pressedKeys.clear();

    // Escape and F3 cannot be bound; space and the left arrow belong to other actions. The down
    // arrow is refused here while the brake still has its default keys, and a later test binds it
    // to throttle once the brake has moved.
    const struct {
        int32_t key;
        const char* why;
    } refused[] = {{SDLK_ESCAPE, "fixed"}, {SDLK_F3, "fixed"}, {SDLK_DOWN, "fixed"},
                   {SDLK_SPACE, "fire's key"}, {SDLK_LEFT, "left's key"}};
    for (const auto& r : refused) {
        const auto refusal = editor.bind(KeyBindings::Action::kThrottle, r.key);
        EXPECT_TRUE(refusal.has_value()) << r.why;
        // A refusal must leave the earlier binding in the file, not clear it.
        EXPECT_EQ(saved()["keys"]["throttle"], "w") << r.why;
    }
    EXPECT_EQ(*editor.bind(KeyBindings::Action::kFire, SDLK_w), "\"W\" already drives throttle");
    EXPECT_EQ(editor.bind(KeyBindings::Action::kThrottle, SDLK_w), std::nullopt) << "its own key again";
}

TEST_F(OptionsEditorTest, GamepadButtonsStepPastTheOthersAndReachThePad)
{
    Gamepad pad;
    // A second editor on the fixture's store, this one with a pad to pass button changes to. The
    // fixture's own editor has none.
    OptionsEditor withPad(store, &pad);
    EXPECT_EQ(withPad.lines()[std::size_t(Option::kPadThrottle)], "Gamepad throttle button: 0");
    // A step skips buttons in use: from 0 it passes fire's 1 and lands on 2.
    withPad.step(int(Option::kPadThrottle), 1);
    EXPECT_EQ(store.settings().gamepad.throttle, 2) << "button 1 fires";
    EXPECT_EQ(saved()["gamepad"]["throttle"], 2);
    EXPECT_EQ(pad.buttons().throttle, 2) << "the pad reads the new button at once";
    // Button 0 is free now that throttle has moved to 2, so fire can step back from 1 to 0.
    withPad.step(int(Option::kPadFire), -1);
    EXPECT_EQ(store.settings().gamepad.fire, 0);
    withPad.step(int(Option::kPadStart), 1);
    withPad.step(int(Option::kPadFire), -1);
    EXPECT_EQ(store.settings().gamepad.fire, Gamepad::kLastButton) << "round below 0";
    // From the last button the three steps give 0, 1 and 3, since throttle holds 2.
    for (int k = 0; k < 3; ++k)
        withPad.step(int(Option::kPadFire), 1);
    EXPECT_EQ(store.settings().gamepad.fire, 3) << "round to 0, 1, then past the throttle's 2";
}

}  // namespace

namespace {

// The driving assist's line shows what the player's races get: brake and
// steering for a newcomer, off for a player with records, until the player
// steps it; the step is saved as the player's choice and kept whatever the records.
TEST(OptionsEditorAssistTest, TheDrivingAssistFollowsTheRecordsUntilChosenAndIsKeptOnceChosen)
{
    const TempDirectory directory;
    SettingsStore store(directory.file("settings.json"));
    bool hasRecords = false;
    // The callback is asked each time the line is built, so changing hasRecords below shows at
    // once. It captures by reference, so the flag must outlive the editor.
    OptionsEditor editor(store, nullptr, [&hasRecords] { return hasRecords; });
    auto line = [&editor] { return editor.lines()[std::size_t(Option::kDrivingAssist)]; };
    EXPECT_EQ(line(), "Driving assist: brake and steering") << "a newcomer's";
    hasRecords = true;
    EXPECT_EQ(line(), "Driving assist: off") << "a player with records";
    EXPECT_FALSE(store.settings().drivingAssist) << "only shown, not chosen";

    struct Step {
        int direction;
        const char* shown;
        const char* saved;
    };
    // The first step starts from the off shown for a player with records, though nothing is stored
    // yet. The values run off, brake, brake and steering, and go round both ways.
    const Step steps[] = {
        {1, "Driving assist: brake", "brake"},
        {1, "Driving assist: brake and steering", "brake_and_steering"},
        {1, "Driving assist: off", "off"},
        {-1, "Driving assist: brake and steering", "brake_and_steering"},
    };
    for (const Step& s : steps) {
        editor.step(int(Option::kDrivingAssist), s.direction);
        EXPECT_EQ(line(), s.shown);
        std::ifstream file(directory.file("settings.json"));
        EXPECT_EQ(nlohmann::json::parse(file, nullptr, false)["driving_assist"], s.saved);
    }
    editor.choose(int(Option::kDrivingAssist));
    EXPECT_EQ(line(), "Driving assist: off") << "Return steps it on, as the other choices";
    hasRecords = false;
    EXPECT_EQ(line(), "Driving assist: off") << "the choice stays, records or none";
    // A new store on the same file proves that the choice was written and is read back.
    EXPECT_EQ(SettingsStore(directory.file("settings.json")).settings().drivingAssist, DrivingAssist::kOff);
}

TEST(OptionsEditorAssistTest, AGamepadButtonStepsPastTheBrakesButton)
{
    const TempDirectory directory;
    SettingsStore store(directory.file("settings.json"));
    OptionsEditor editor(store);
    Settings s = store.settings();
    // Set directly in the store, so that the next two buttons up, 6 and 7, are both taken.
    s.gamepad.throttle = 5;
    store.change(s);
    editor.step(int(Option::kPadThrottle), 1);
    EXPECT_EQ(store.settings().gamepad.throttle, 8) << "past the brake's 6 and the start's 7";
}

TEST(OptionsEditorAssistTest, TheBrakesKeyAndButtonAreBoundLikeTheOthers)
{
    const TempDirectory directory;
    SettingsStore store(directory.file("settings.json"));
    Gamepad pad;
    OptionsEditor editor(store, &pad);
    auto line = [&editor](Option option) { return editor.lines()[std::size_t(option)]; };
    EXPECT_EQ(line(Option::kBrakeKey), "Brake key: Down arrow, keypad 2");
    EXPECT_EQ(line(Option::kPadBrake), "Gamepad brake button: 6");
    EXPECT_EQ(editor.choose(int(Option::kBrakeKey)), KeyBindings::Action::kBrake) << "waits for the key";
    // The up arrow is still throttle's default, so the brake cannot take it, and the message names
    // the action that has it.
    EXPECT_EQ(*editor.bind(KeyBindings::Action::kBrake, SDLK_UP), "\"Up arrow\" already drives throttle");
    EXPECT_EQ(editor.bind(KeyBindings::Action::kBrake, SDLK_s), std::nullopt);
    EXPECT_EQ(line(Option::kBrakeKey), "Brake key: S");
    // A bound key is turned into the code of the default arrow, so s brakes as the down arrow did.
    // A key that drives nothing gives 0.
    EXPECT_EQ(keyBindings().drivingCode(SDLK_s), kKeyCodeDown) << "applies at once";
    EXPECT_EQ(keyBindings().drivingCode(SDLK_DOWN), 0) << "the defaults it replaced no longer brake";
    EXPECT_EQ(editor.bind(KeyBindings::Action::kThrottle, SDLK_DOWN), std::nullopt) << "the down arrow is free now";
    // Resets only the process-wide bindings; the store keeps the keys bound above.
    useKeyBindings(KeyBindings{});

    editor.step(int(Option::kPadBrake), 1);
    EXPECT_EQ(line(Option::kPadBrake), "Gamepad brake button: 8") << "past the start's 7";
    EXPECT_EQ(pad.buttons().brake, 8);
    std::ifstream file(directory.file("settings.json"));
    EXPECT_EQ(nlohmann::json::parse(file, nullptr, false)["gamepad"]["brake"], 8);

    Settings none = store.settings();
    none.gamepad.brake = Gamepad::kNoButton;
    store.change(none);
    EXPECT_EQ(line(Option::kPadBrake), "Gamepad brake button: none");
    // With no button set the search begins at 0: throttle has 0 and fire has 1, so the brake gets
    // 2.
    editor.step(int(Option::kPadBrake), 1);
    EXPECT_EQ(store.settings().gamepad.brake, 2) << "the first button no other uses";
    useKeyBindings(KeyBindings{});
}

}  // namespace
