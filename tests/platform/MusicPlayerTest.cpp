// The music: one loop at a time from the resources' music folder, silence
// wherever it cannot play, and its volume.
#include "platform/MusicPlayer.h"
#include "platform/SoundPlayer.h"
#include "support/TempResourceDirectory.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace {

// A second of 8 kHz mono 8-bit silence.
std::string silentWav()
{
    constexpr uint32_t kRate = 8000;
    constexpr uint32_t kSamples = kRate;
    // WAV numbers are stored low byte first, and shifting gives that order on any host: 8000 is
    // 0x1F40 and becomes the bytes 40 1F 00 00.
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36, plus the samples. With one byte per frame the byte rate equals the
    // sample rate. Samples of 8 bits are unsigned, so silence is 128, not 0.
    return "RIFF" + le32(36 + kSamples) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(kRate) + le32(kRate) +
           le16(1) + le16(8) + "data" + le32(kSamples) + std::string(kSamples, char(128));
}

// A resource directory of the test's own with the loops "menu" and "track1",
// a damaged "broken" and a folder where "folder" would be.
class MusicPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This folder has to be made before "folder.wav" inside it, since create_directory does
        // not create missing parents.
        const std::filesystem::path music = resources.path() / MusicPlayer::kFolder;
        std::filesystem::create_directory(music);
        for (const char* name : {"menu", "track1"})
            resources.writeText(std::string(MusicPlayer::kFolder) + "/" + name + ".wav", silentWav());
        resources.writeText(std::string(MusicPlayer::kFolder) + "/broken.wav", "not a wave");
        std::filesystem::create_directory(music / "folder.wav");
    }
    // The player's state is static and outlives the fixture, so the music is stopped here, while
    // the mixer is still open, and SDL goes last. This also runs after the test that opens no
    // device.
    void TearDown() override
    {
        MusicPlayer::stop();
        SoundPlayer::close();
        SDL_Quit();
    }
    // A driver already set in the environment is kept. A failed assertion returns from this helper
    // only, not from the test that called it.
    static void openDevice()
    {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        SoundPlayer::open();
    }

    TempResourceDirectory resources;
};

TEST_F(MusicPlayerTest, PlaysOneLoopAtATimeUntilStopped)
{
    openDevice();
    EXPECT_EQ(MusicPlayer::playing(), "");
    MusicPlayer::play("menu");
    EXPECT_EQ(MusicPlayer::playing(), "menu");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    MusicPlayer::play("menu");
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "asked again, it plays on";
    MusicPlayer::play("track1");
    EXPECT_EQ(MusicPlayer::playing(), "track1");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    MusicPlayer::stop();
    EXPECT_EQ(MusicPlayer::playing(), "");
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

// The loop before stops too: a track's music never carries on over a menu
// whose own loop is missing.
TEST_F(MusicPlayerTest, ALoopThatCannotPlayIsSilence)
{
    openDevice();
    for (const char* name : {"gone", "broken", "folder"}) {
        SCOPED_TRACE(name);
        // A loop that does play is started anew in each round, so the silence checked below is a
        // change and not left over from the round before.
        MusicPlayer::play("track1");
        ASSERT_EQ(Mix_PlayingMusic(), 1);
        MusicPlayer::play(name);
        // The name asked for is remembered even when nothing sounds.
        EXPECT_EQ(MusicPlayer::playing(), name);
        EXPECT_EQ(Mix_PlayingMusic(), 0);
    }
}

TEST_F(MusicPlayerTest, WithoutAnAudioDeviceNothingPlaysAndNothingFails)
{
    MusicPlayer::play("menu");
    EXPECT_EQ(MusicPlayer::playing(), "menu") << "asked for, though not heard";
    MusicPlayer::setVolume(3, 10);
    // With a device, level 3 of 10 would give 38.
    EXPECT_EQ(MusicPlayer::volume(), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(MusicPlayerTest, TheMusicVolumeRunsFromSilenceToTheMixersFullVolume)
{
    // Levels scale to the mixer's 128 and round down: 6 of 10 is 76.8 and gives 76, 3 of 10 is
    // 38.4 and gives 38. Levels outside the range are held to its ends.
    const std::pair<int, int> levels[] = {{0, 0},  {6, 76}, {5, MIX_MAX_VOLUME / 2}, {10, MIX_MAX_VOLUME}, {3, 38},
                                          {11, MIX_MAX_VOLUME}, {-1, 0}};
    for (const auto& [level, volume] : levels)
        EXPECT_EQ(MusicPlayer::mixerVolume(level, 10), volume) << "level " << level;
    // A top level of zero would otherwise be a division by zero.
    EXPECT_EQ(MusicPlayer::mixerVolume(5, 0), 0) << "no range, no sound";

    openDevice();
    MusicPlayer::play("menu");
    for (const auto& [level, volume] : levels) {
        MusicPlayer::setVolume(level, 10);
        EXPECT_EQ(MusicPlayer::volume(), volume) << "level " << level;
    }
}

}  // namespace
