// settings.json as a player writes it by hand and as the game saves it: every
// value read, unset ones left to the game's defaults, the file written back
// with the members the game does not know kept.
#include "input/Keyboard.h"
#include "profile/SettingsStore.h"
#include "support/TempDirectory.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using Action = KeyBindings::Action;

constexpr const char* kHandWritten = R"({
  "window": {"width": 1024, "height": 600, "full_screen": false},
  "vsync": false,
  "quality": "low",
  "effects_volume": 0,
  "keys": {"throttle": "W", "left": "a", "right": "d", "fire": "left ctrl"},
  "gamepad": {"throttle": 2, "fire": 3, "start": 9}
})";

TEST(SettingsStoreTest, ReadsEveryValueOfAHandWrittenFile)
{
    const TempDirectory directory;
    directory.write("settings.json", kHandWritten);
    const SettingsStore store(directory.file("settings.json"));
    const Settings& settings = store.settings();
    ASSERT_TRUE(settings.windowSize.has_value());
    EXPECT_EQ(settings.windowSize->width, 1024);
    EXPECT_EQ(settings.windowSize->height, 600);
    EXPECT_EQ(settings.fullScreen, false);
    EXPECT_EQ(settings.vsync, false);
    EXPECT_EQ(settings.quality, RenderQuality::kLow);
    EXPECT_EQ(settings.effectsVolume, 0) << "0 is silence, not unset";
    EXPECT_EQ(settings.keys.boundKey(Action::kThrottle), SDLK_w) << "names are read in either case";
    EXPECT_EQ(settings.keys.boundKey(Action::kLeft), SDLK_a);
    EXPECT_EQ(settings.keys.boundKey(Action::kRight), SDLK_d);
    EXPECT_EQ(settings.keys.boundKey(Action::kFire), SDLK_LCTRL);
    EXPECT_EQ(settings.gamepad.throttle, 2);
    EXPECT_EQ(settings.gamepad.fire, 3);
    EXPECT_EQ(settings.gamepad.start, 9);
}

TEST(SettingsStoreTest, WhatTheFileLeavesOutStaysAsTheGameWasWithoutIt)
{
    const TempDirectory directory;
    directory.write("settings.json", R"({"keys": {"fire": "f"}})");
    const Settings settings = SettingsStore(directory.file("settings.json")).settings();
    EXPECT_FALSE(settings.windowSize) << "resolution.txt decides";
    EXPECT_FALSE(settings.fullScreen);
    EXPECT_FALSE(settings.vsync);
    EXPECT_FALSE(settings.effectsVolume);
    EXPECT_FALSE(settings.quality) << "high, or what a software renderer advises";
    EXPECT_EQ(settings.keys.keysFor(Action::kThrottle), (std::vector<int32_t>{SDLK_UP, SDLK_KP8}));
    EXPECT_EQ(settings.keys.keysFor(Action::kFire), std::vector<int32_t>{SDLK_f});
    EXPECT_EQ(settings.gamepad.throttle, 0);
    EXPECT_EQ(settings.gamepad.fire, 1);
}

TEST(SettingsStoreTest, SavesWhatItReadsBackAndKeepsMembersItDoesNotKnow)
{
    const TempDirectory directory;
    const std::string path = directory.file("config/settings.json");
    directory.write("config/settings.json",
                    R"({"window": {"width": 800, "height": 600, "monitor": 2}, "language": "fr", "vsync": true})");
    SettingsStore store(path);
    Settings changed = store.settings();
    changed.windowSize.reset();
    changed.fullScreen = true;
    changed.effectsVolume = 7;
    changed.quality = RenderQuality::kMedium;
    changed.keys.bind(Action::kFire, SDLK_RCTRL);
    changed.gamepad.start = 11;
    store.change(changed);
    ASSERT_TRUE(store.save());

    const Json written = Json::parse(directory.read("config/settings.json"));
    EXPECT_EQ(written["language"], "fr") << "an unknown member is kept";
    EXPECT_EQ(written["window"], (Json{{"monitor", 2}, {"full_screen", true}})) << "the size is unset again";
    EXPECT_EQ(written["keys"], (Json{{"fire", "right ctrl"}}));
    const Settings reread = SettingsStore(path).settings();
    EXPECT_EQ(SettingsStore::toDocument(reread), SettingsStore::toDocument(changed));
    EXPECT_EQ(reread.effectsVolume, 7);
    EXPECT_EQ(reread.keys.boundKey(Action::kFire), SDLK_RCTRL);
    EXPECT_EQ(reread.gamepad.start, 11);
}

// The ghost switch came after the first settings files: one without it loads
// with the ghost on, and it is saved and read back like the others.
TEST(SettingsStoreTest, TheGhostSwitchIsOnWithoutTheMemberAndReadBackWhenSet)
{
    const TempDirectory directory;
    const std::string path = directory.file("settings.json");
    directory.write("settings.json", R"({"vsync": true})");
    SettingsStore store(path);
    EXPECT_FALSE(store.settings().ghost) << "unset: the ghost drives";
    Settings changed = store.settings();
    changed.ghost = false;
    store.change(changed);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(Json::parse(directory.read("settings.json"))["ghost"], false);
    EXPECT_EQ(SettingsStore(path).settings().ghost, false);

    EXPECT_EQ(SettingsStore::problemIn(Json::parse(R"({"ghost": "yes"})")), "ghost is not true or false");
}

// The music's volume came after the first settings files: one without it
// leaves the front end's default, and 0 (silence) to 10 are kept as set.
TEST(SettingsStoreTest, TheMusicVolumeIsUnsetWithoutTheMemberAndReadBackWhenSet)
{
    const TempDirectory directory;
    const std::string path = directory.file("settings.json");
    directory.write("settings.json", R"({"effects_volume": 4})");
    SettingsStore store(path);
    EXPECT_FALSE(store.settings().musicVolume) << "unset: the default music volume";
    for (const int32_t level : {0, 10, 6}) {
        Settings changed = store.settings();
        changed.musicVolume = level;
        store.change(changed);
        ASSERT_TRUE(store.save());
        const Json written = Json::parse(directory.read("settings.json"));
        EXPECT_EQ(written["music_volume"], level);
        EXPECT_EQ(written["effects_volume"], 4) << "the effects keep their own volume";
        EXPECT_EQ(SettingsStore(path).settings().musicVolume, level);
    }
    Settings unset = store.settings();
    unset.musicVolume.reset();
    store.change(unset);
    ASSERT_TRUE(store.save());
    EXPECT_FALSE(Json::parse(directory.read("settings.json")).contains("music_volume"));
    EXPECT_EQ(SettingsStore::kDefaultMusicVolume, 6);
}

// A quality the game measured carries its mark and the renderer it was
// measured on, so that another machine measures again; the player's own pick
// carries neither, even when an older file had them.
TEST(SettingsStoreTest, AMeasuredQualityKeepsItsMarkAndRendererThroughASave)
{
    const TempDirectory directory;
    const std::string path = directory.file("settings.json");
    directory.write("settings.json", R"({"vsync": true})");
    SettingsStore store(path);
    EXPECT_FALSE(store.settings().qualityChosenAutomatically) << "a file without the mark: not measured";
    Settings measured = store.settings();
    measured.quality = RenderQuality::kLow;
    measured.qualityChosenAutomatically = true;
    measured.qualityRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    store.change(measured);
    ASSERT_TRUE(store.save());
    const Json written = Json::parse(directory.read("settings.json"));
    EXPECT_EQ(written["quality"], "low");
    EXPECT_EQ(written["quality_chosen_automatically"], true);
    EXPECT_EQ(written["quality_renderer"], "llvmpipe (LLVM 15.0.6, 256 bits)");
    const Settings reread = SettingsStore(path).settings();
    EXPECT_EQ(reread.quality, RenderQuality::kLow);
    EXPECT_TRUE(reread.qualityChosenAutomatically);
    EXPECT_EQ(reread.qualityRenderer, "llvmpipe (LLVM 15.0.6, 256 bits)");

    Settings picked = reread;
    picked.quality = RenderQuality::kMedium;
    picked.qualityChosenAutomatically = false;
    store.change(picked);
    ASSERT_TRUE(store.save());
    const Json rewritten = Json::parse(directory.read("settings.json"));
    EXPECT_EQ(rewritten["quality"], "medium");
    EXPECT_FALSE(rewritten.contains("quality_chosen_automatically"));
    EXPECT_FALSE(rewritten.contains("quality_renderer")) << "a renderer without the mark would mean nothing";
    EXPECT_EQ(rewritten["vsync"], true);
}

TEST(SettingsStoreTest, AMeasuredQualitysMembersMustHaveTheirTypes)
{
    EXPECT_EQ(SettingsStore::problemIn(Json::parse(R"({"quality": "low", "quality_chosen_automatically": 1})")),
              "quality_chosen_automatically is not true or false");
    EXPECT_EQ(SettingsStore::problemIn(Json::parse(R"({"quality": "low", "quality_renderer": 7})")),
              "quality_renderer is not a text");
    EXPECT_EQ(SettingsStore::problemIn(Json::parse(
                  R"({"quality": "low", "quality_chosen_automatically": true, "quality_renderer": "softpipe"})")),
              std::nullopt);
}

// A file without a difficulty races the standard field; each word is saved
// and read back, and any other value is refused as the file's damage.
TEST(SettingsStoreTest, TheDifficultyIsNormalWithoutTheMemberAndReadBackWhenSet)
{
    const TempDirectory directory;
    const std::string path = directory.file("settings.json");
    directory.write("settings.json", R"({"vsync": true})");
    SettingsStore store(path);
    EXPECT_FALSE(store.settings().difficulty) << "unset: Normal";
    for (const auto& [level, word] : {std::pair{Difficulty::kEasy, "easy"}, std::pair{Difficulty::kHard, "hard"},
                                      std::pair{Difficulty::kNormal, "normal"}}) {
        Settings changed = store.settings();
        changed.difficulty = level;
        store.change(changed);
        ASSERT_TRUE(store.save());
        EXPECT_EQ(Json::parse(directory.read("settings.json"))["difficulty"], word);
        EXPECT_EQ(SettingsStore(path).settings().difficulty, level) << word;
    }
    EXPECT_EQ(Json::parse(directory.read("settings.json"))["vsync"], true) << "the rest kept";
    for (const char* damaged : {R"({"difficulty": "Hard"})", R"({"difficulty": 2})", R"({"difficulty": null})"})
        EXPECT_EQ(SettingsStore::problemIn(Json::parse(damaged)), "difficulty is not \"easy\", \"normal\" or \"hard\"")
            << damaged;
}

}  // namespace

// The driving assist came after the first settings files: without the member
// the player has not chosen one, and the default follows the records; once
// chosen, the choice is saved in its own words and read back whatever the records.
TEST(SettingsStoreTest, TheDrivingAssistIsUnchosenWithoutTheMemberAndKeptOnceChosen)
{
    const TempDirectory directory;
    const std::string path = directory.file("settings.json");
    directory.write("settings.json", R"({"vsync": true})");
    SettingsStore store(path);
    EXPECT_FALSE(store.settings().drivingAssist) << "not chosen yet";
    EXPECT_EQ(store.settings().drivingAssistFor(false), DrivingAssist::kBrakeAndSteering) << "a newcomer's";
    EXPECT_EQ(store.settings().drivingAssistFor(true), DrivingAssist::kOff) << "a player with records";

    struct Case {
        DrivingAssist chosen;
        const char* word;
    };
    const Case cases[] = {
        {DrivingAssist::kOff, "off"},
        {DrivingAssist::kBrake, "brake"},
        {DrivingAssist::kBrakeAndSteering, "brake_and_steering"},
    };
    for (const Case& c : cases) {
        Settings changed = store.settings();
        changed.drivingAssist = c.chosen;
        store.change(changed);
        ASSERT_TRUE(store.save());
        EXPECT_EQ(Json::parse(directory.read("settings.json"))["driving_assist"], c.word);
        const Settings reread = SettingsStore(path).settings();
        EXPECT_EQ(reread.drivingAssist, c.chosen) << c.word;
        EXPECT_EQ(reread.drivingAssistFor(false), c.chosen) << c.word << ": chosen, whatever the records";
        EXPECT_EQ(reread.drivingAssistFor(true), c.chosen) << c.word << ": chosen, whatever the records";
    }
    EXPECT_EQ(SettingsStore::problemIn(Json::parse(R"({"driving_assist": "steering"})")),
              "driving_assist is not \"off\", \"brake\" or \"brake_and_steering\"");
    EXPECT_EQ(SettingsStore::problemIn(Json::parse(R"({"driving_assist": true})")),
              "driving_assist is not \"off\", \"brake\" or \"brake_and_steering\"");
}

// The brake came after the other keys and buttons: it has its own member in
// "keys" and "gamepad", and a file from before it that put a button on the
// brake's default keeps that button for what it chose, the pad not braking.
TEST(SettingsStoreTest, TheBrakeKeyAndButtonAreReadAndAnOlderFilesButtonsKeepTheirUse)
{
    const TempDirectory directory;
    directory.write("settings.json", R"({"keys": {"brake": "s"}, "gamepad": {"brake": 5}})");
    const Settings bound = SettingsStore(directory.file("settings.json")).settings();
    EXPECT_EQ(bound.keys.keysFor(Action::kBrake), std::vector<int32_t>{SDLK_s});
    EXPECT_EQ(bound.gamepad.brake, 5);

    directory.write("settings.json", R"({"gamepad": {"throttle": 6}})");
    const Settings older = SettingsStore(directory.file("settings.json")).settings();
    EXPECT_EQ(older.gamepad.throttle, 6);
    EXPECT_EQ(older.gamepad.brake, Gamepad::kNoButton);
    EXPECT_FALSE(SettingsStore::toDocument(older)["gamepad"].contains("brake")) << "saved as it was";

    const Settings unset = SettingsStore(directory.file("missing.json")).settings();
    EXPECT_EQ(unset.keys.keysFor(Action::kBrake), (std::vector<int32_t>{SDLK_DOWN, SDLK_KP2}));
    EXPECT_EQ(unset.gamepad.brake, 6);
    EXPECT_EQ(SettingsStore::problemIn(Json::parse(R"({"gamepad": {"brake": 1}})")),
              "gamepad: one button would do two things");
    EXPECT_EQ(SettingsStore::problemIn(Json::parse(R"({"keys": {"brake": "up"}})")),
              "keys: \"up\" would do two things");
}

// Before the brake, keypad 2 and the down arrow drove nothing, so a player
// may have bound any action to them: such a file is still the player's, the
// key does what they chose and the brake keeps its other default.
TEST(SettingsStoreTest, AFileThatBoundAnotherActionToABrakeKeyKeepsItAndTheBrakeTheOtherKey)
{
    const TempDirectory directory;
    struct Case {
        const char* file;
        Action action;
        int32_t key;
        std::vector<int32_t> brakeKeys;
    };
    const Case cases[] = {
        {R"({"keys": {"fire": "[2]"}, "effects_volume": 3})", Action::kFire, SDLK_KP2, {SDLK_DOWN}},
        {R"({"keys": {"throttle": "down"}, "effects_volume": 3})", Action::kThrottle, SDLK_DOWN, {SDLK_KP2}},
        {R"({"keys": {"left": "down", "right": "[2]"}, "effects_volume": 3})", Action::kLeft, SDLK_DOWN, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(SettingsStore::problemIn(Json::parse(c.file)), std::nullopt);
        directory.write("settings.json", c.file);
        const Settings read = SettingsStore(directory.file("settings.json")).settings();
        EXPECT_EQ(read.effectsVolume, 3) << "the file was set aside";
        EXPECT_EQ(read.keys.keysFor(c.action), std::vector<int32_t>{c.key});
        EXPECT_EQ(read.keys.drivingCode(c.key), KeyBindings::codeFor(c.action));
        EXPECT_EQ(read.keys.keysFor(Action::kBrake), c.brakeKeys);
    }
}
