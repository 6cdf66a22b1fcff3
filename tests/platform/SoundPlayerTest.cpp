// Sounds loaded from the resources by name, and the effects volume.
#include "platform/SoundPlayer.h"
#include "support/TempResourceDirectory.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// An empty resource directory of the test's own.
class SoundPlayerTest : public ::testing::Test {
protected:
    TempResourceDirectory resources;
};

// A 10 ms mono 8-bit WAV of silence.
std::string silentWav()
{
    constexpr uint32_t kRate = 8000;
    constexpr uint32_t kSamples = 80;
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    return "RIFF" + le32(36 + kSamples) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(kRate) + le32(kRate) +
           le16(1) + le16(8) + "data" + le32(kSamples) + std::string(kSamples, char(128));
}

TEST_F(SoundPlayerTest, LoadsWavesByNameAndIgnoresUnknownNames)
{
    resources.writeText("go.wav", silentWav());
    resources.writeText("broken.wav", "not a wave");
    resources.writeText("notes.txt", "not a sound");
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    SoundPlayer::open();
    EXPECT_TRUE(SoundPlayer::hasSound("go"));
    EXPECT_FALSE(SoundPlayer::hasSound("broken"));
    EXPECT_FALSE(SoundPlayer::hasSound("notes"));
    SoundPlayer::play("go");
    SoundPlayer::play("three");  // no such sound: plays nothing, no error
    SoundPlayer::close();
    SDL_Quit();
}

TEST_F(SoundPlayerTest, TheEffectsVolumeRunsFromSilenceToTheMixersFullVolume)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    SoundPlayer::open();
    const std::pair<int, int> levels[] = {{0, 0},  {5, MIX_MAX_VOLUME / 2}, {10, MIX_MAX_VOLUME}, {3, 38},
                                          {11, MIX_MAX_VOLUME}, {-1, 0}, {10, MIX_MAX_VOLUME}};
    for (const auto& [level, volume] : levels) {
        SoundPlayer::setEffectsVolume(level, 10);
        EXPECT_EQ(SoundPlayer::effectsVolume(), volume) << "level " << level;
    }
    SoundPlayer::close();
    SDL_Quit();
}

// What a race let be heard is counted by name, with a device or without,
// with a file or without.
TEST_F(SoundPlayerTest, CountsEverySoundItIsAskedToPlay)
{
    resources.writeText("go.wav", silentWav());
    const int goBefore = SoundPlayer::timesPlayed("go"), threeBefore = SoundPlayer::timesPlayed("three");
    SoundPlayer::play("go");
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    SoundPlayer::open();
    SoundPlayer::play("go");
    SoundPlayer::play("three");
    EXPECT_EQ(SoundPlayer::timesPlayed("go") - goBefore, 2);
    EXPECT_EQ(SoundPlayer::timesPlayed("three") - threeBefore, 1);
    EXPECT_EQ(SoundPlayer::timesPlayed("never asked for"), 0);
    SoundPlayer::close();
    SDL_Quit();
}

}  // namespace
