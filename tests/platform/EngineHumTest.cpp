// The engine's hum: its pitch and loudness from the ship's speed, the state
// it keeps without a device, and its own mixer channel beside the effects'.
#include "platform/EngineHum.h"
#include "platform/SoundPlayer.h"
#include "support/TempResourceDirectory.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A second of 22050 Hz mono 16-bit sawtooth, a loop like the generated hum.
std::string humWav()
{
    constexpr uint32_t kRate = 22050;
    constexpr uint32_t kSamples = kRate;
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string data;
    for (uint32_t i = 0; i < kSamples; ++i)
        data += le16(uint16_t(int16_t((i % 315) * 200 - 31500)));
    return "RIFF" + le32(36 + 2 * kSamples) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(kRate) +
           le32(2 * kRate) + le16(2) + le16(16) + "data" + le32(2 * kSamples) + data;
}

class EngineHumTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EngineHum::stop();
        SDL_Quit();
    }

    TempResourceDirectory resources;
};

TEST_F(EngineHumTest, PitchAndLoudnessRiseWithTheSpeedWithinTheirBounds)
{
    struct Case {
        double share;
        double pitch;
        double loudness;
    };
    const double middlePitch = (EngineHum::kIdlePitch + EngineHum::kTopPitch) / 2;
    const double middleLoudness = (EngineHum::kIdleLoudness + EngineHum::kTopLoudness) / 2;
    const Case cases[] = {
        {-1.0, EngineHum::kIdlePitch, EngineHum::kIdleLoudness}, {0.0, EngineHum::kIdlePitch, EngineHum::kIdleLoudness},
        {0.5, middlePitch, middleLoudness},                      {1.0, EngineHum::kTopPitch, EngineHum::kTopLoudness},
        {3.0, EngineHum::kTopPitch, EngineHum::kTopLoudness},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(EngineHum::pitchFor(c.share), c.pitch) << "share " << c.share;
        EXPECT_DOUBLE_EQ(EngineHum::loudnessFor(c.share), c.loudness) << "share " << c.share;
    }
    EXPECT_LT(EngineHum::kIdlePitch, EngineHum::kTopPitch);
    EXPECT_LT(EngineHum::kIdleLoudness, EngineHum::kTopLoudness);
    EXPECT_GT(EngineHum::kIdleLoudness, 0.0) << "an idling engine is still heard";
}

TEST_F(EngineHumTest, FollowsTheShipOnlyWhileRunningDeviceOrNot)
{
    EXPECT_FALSE(EngineHum::running());
    EngineHum::follow(1.0);
    EXPECT_DOUBLE_EQ(EngineHum::pitch(), EngineHum::kIdlePitch) << "not started";
    EngineHum::start();
    EXPECT_TRUE(EngineHum::running());
    EngineHum::follow(1.0);
    EXPECT_DOUBLE_EQ(EngineHum::pitch(), EngineHum::kTopPitch);
    EngineHum::stop();
    EXPECT_FALSE(EngineHum::running());
    EXPECT_DOUBLE_EQ(EngineHum::pitch(), EngineHum::kIdlePitch);
}

// The effects never take the hum's channel, and the effects volume sets it
// as it sets theirs; the hum's loudness is its own sound's volume.
TEST_F(EngineHumTest, LoopsOnAChannelOfItsOwnAtTheEffectsVolume)
{
    resources.writeText("hum.wav", humWav());
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    SoundPlayer::open();
    Mix_Chunk* hum = SoundPlayer::sound("hum");
    ASSERT_NE(hum, nullptr);
    SoundPlayer::setEffectsVolume(5, 10);
    const int effectsChannels = Mix_AllocateChannels(-1);

    EngineHum::start();
    ASSERT_EQ(Mix_AllocateChannels(-1), effectsChannels + 1);
    EXPECT_EQ(Mix_Playing(effectsChannels), 1);
    EXPECT_EQ(Mix_GetChunk(effectsChannels), hum);
    EXPECT_EQ(SoundPlayer::effectsVolume(), MIX_MAX_VOLUME / 2) << "the hum's channel joins at the effects' volume";
    EXPECT_EQ(Mix_VolumeChunk(hum, -1), int(MIX_MAX_VOLUME * EngineHum::kIdleLoudness));
    EngineHum::follow(1.0);
    EXPECT_EQ(Mix_VolumeChunk(hum, -1), int(MIX_MAX_VOLUME * EngineHum::kTopLoudness));
    EngineHum::stop();
    EXPECT_EQ(Mix_VolumeChunk(hum, -1), 0);
    EXPECT_EQ(Mix_Playing(effectsChannels), 1) << "silent, and kept for the next race";
    EngineHum::start();
    EXPECT_EQ(Mix_AllocateChannels(-1), effectsChannels + 1) << "one channel however often it starts";
}

TEST_F(EngineHumTest, WithoutItsSoundTheHumIsSilence)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    SoundPlayer::open();
    const int effectsChannels = Mix_AllocateChannels(-1);
    EngineHum::start();
    EngineHum::follow(0.5);
    EXPECT_TRUE(EngineHum::running());
    EXPECT_EQ(Mix_AllocateChannels(-1), effectsChannels) << "no channel for a sound that is not there";
}

}  // namespace
