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
#include <mutex>
#include <string>
#include <vector>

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

// The device's mixed output, left channel, as the mixer hands it over.
class MixedOutput {
public:
    // Starts listening to the mixer's output.
    MixedOutput() { Mix_SetPostMix(&MixedOutput::heard, this); }
    ~MixedOutput() { Mix_SetPostMix(nullptr, nullptr); }
    MixedOutput(const MixedOutput&) = delete;
    MixedOutput& operator=(const MixedOutput&) = delete;

    // The next `frames` frames mixed after the call, once the mixer has
    // mixed them; empty if it never does within a generous bound.
    std::vector<int16_t> next(std::size_t frames)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            samples_.clear();
            skip_ = kSkippedBuffers;
        }
        // The mixer's own progress decides, however busy the machine.
        for (int poll = 0; poll < kMostPolls; ++poll) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (samples_.size() >= frames)
                    return std::vector<int16_t>(samples_.begin(), samples_.begin() + std::ptrdiff_t(frames));
            }
            SDL_Delay(kPollMilliseconds);
        }
        return {};
    }

private:
    // Buffers mixed before the call may be on their way still.
    static constexpr int kSkippedBuffers = 2;
    static constexpr int kMostPolls = 6000;
    static constexpr Uint32 kPollMilliseconds = 10;

    static void heard(void* self, Uint8* stream, int length)
    {
        auto* out = static_cast<MixedOutput*>(self);
        const std::lock_guard<std::mutex> lock(out->mutex_);
        if (out->skip_ > 0) {
            --out->skip_;
            return;
        }
        const auto* frames = reinterpret_cast<const int16_t*>(stream);
        for (int i = 0; i + 1 < length / 2; i += 2)
            out->samples_.push_back(frames[i]);
    }

    std::mutex mutex_;
    std::vector<int16_t> samples_;
    int skip_ = 0;
};

// Rising crossings of a wave per frame, each counted once it has been below
// a band around zero and then above it.
double crossingsPerFrame(const std::vector<int16_t>& wave)
{
    constexpr int kBand = 200;
    bool below = false;
    std::size_t first = 0, last = 0, crossings = 0;
    for (std::size_t i = 0; i < wave.size(); ++i) {
        if (wave[i] < -kBand)
            below = true;
        if (!below || wave[i] <= kBand)
            continue;
        below = false;
        first = crossings == 0 ? i : first;
        last = i;
        ++crossings;
    }
    return crossings < 2 ? 0.0 : double(crossings - 1) / double(last - first);
}

class EngineHumTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EngineHum::stop();
        SoundPlayer::close();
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

// The hum is heard replayed at the rate that follows the ship: at top speed
// its wave repeats kTopPitch / kIdlePitch times as often as at a standstill.
TEST_F(EngineHumTest, TheMixerHearsTheHumAtThePitchItFollows)
{
    resources.writeText("hum.wav", humWav());
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    SoundPlayer::open();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    ASSERT_EQ(format, AUDIO_S16SYS);
    ASSERT_EQ(channels, 2);
    MixedOutput output;
    EngineHum::start();
    EngineHum::follow(0.0);
    const std::vector<int16_t> idle = output.next(std::size_t(rate / 2));
    EngineHum::follow(1.0);
    const std::vector<int16_t> top = output.next(std::size_t(rate / 2));
    ASSERT_FALSE(idle.empty()) << "the mixer mixed nothing";
    ASSERT_FALSE(top.empty()) << "the mixer mixed nothing";

    // The test's loop is a 70 Hz sawtooth, replayed into the device's rate.
    const double recordedHz = 22050.0 / 315.0;
    EXPECT_NEAR(crossingsPerFrame(idle) * rate, recordedHz * EngineHum::kIdlePitch, 0.05 * recordedHz);
    EXPECT_NEAR(crossingsPerFrame(top) * rate, recordedHz * EngineHum::kTopPitch, 0.05 * recordedHz);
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
