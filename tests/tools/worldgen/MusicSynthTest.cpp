// The music, the engine's hum and the rising countdown tones the build
// generated for the front end: each file as long and as loud as it should
// be, a loop that plays on without a click, tones that rise, the same
// samples from every run, and a stream the game's music player plays.
#include "WorldFiles.h"
#include "platform/MusicPlayer.h"
#include "platform/ResourceDirectory.h"
#include "worldgen/MusicSynth.h"
#include "worldgen/SoundSynth.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kWavHeaderBytes = 44;
constexpr uint32_t kMonoRate = 22050;
constexpr double kFullScale = 32767.0;

// A generated WAV's samples in [-1, 1], after checking it is 16-bit mono at kMonoRate.
std::vector<double> samplesOf(const std::string& name)
{
    const std::vector<uint8_t> wav = WorldFiles::bytes(name, "wav");
    EXPECT_GE(wav.size(), kWavHeaderBytes) << name;
    if (wav.size() < kWavHeaderBytes)
        return {};
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    std::memcpy(&channels, wav.data() + 22, sizeof channels);
    std::memcpy(&rate, wav.data() + 24, sizeof rate);
    std::memcpy(&bits, wav.data() + 34, sizeof bits);
    EXPECT_EQ(channels, 1) << name;
    EXPECT_EQ(rate, kMonoRate) << name;
    EXPECT_EQ(bits, 16) << name;
    std::vector<double> samples((wav.size() - kWavHeaderBytes) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        int16_t v = 0;
        std::memcpy(&v, wav.data() + kWavHeaderBytes + 2 * i, sizeof v);
        samples[i] = v / kFullScale;
    }
    return samples;
}

double seconds(const std::vector<double>& samples)
{
    return double(samples.size()) / kMonoRate;
}

double peak(const std::vector<double>& samples)
{
    double p = 0.0;
    for (double v : samples)
        p = std::max(p, std::fabs(v));
    return p;
}

double rms(const std::vector<double>& samples)
{
    double sum = 0.0;
    for (double v : samples)
        sum += v * v;
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

double largestStep(const std::vector<double>& samples)
{
    double step = 0.0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        step = std::max(step, std::fabs(samples[i] - samples[i - 1]));
    return step;
}

// The pitch of a tone, Hz, from its rising crossings: below a tenth of its
// peak, then above it, so that a ripple near zero does not count twice.
double pitchOf(const std::vector<double>& samples)
{
    const double band = 0.1 * peak(samples);
    bool below = false;
    std::size_t first = 0, last = 0, crossings = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] < -band)
            below = true;
        if (!below || samples[i] <= band)
            continue;
        below = false;
        first = crossings == 0 ? i : first;
        last = i;
        ++crossings;
    }
    return crossings < 2 ? 0.0 : double(crossings - 1) * kMonoRate / double(last - first);
}

// Lengths and levels a loop of music keeps: long enough not to tire at
// once, small enough to stream, loud enough to hear and quiet enough to leave
// room for the effects.
TEST(MusicSynthTest, EveryLoopIsTwentyToFortySecondsOfMonoAtAMusicalLevel)
{
    for (const std::string& name : MusicSynth::names()) {
        SCOPED_TRACE(name);
        const std::vector<double> loop = samplesOf(std::string(MusicPlayer::kFolder) + "/" + name);
        EXPECT_GE(seconds(loop), 20.0);
        EXPECT_LE(seconds(loop), 40.0);
        EXPECT_GT(peak(loop), 0.5);
        EXPECT_LT(peak(loop), 0.95) << "headroom under full scale";
        EXPECT_GT(rms(loop), 0.05) << "more than a faint tick";
        EXPECT_LT(rms(loop), 0.25) << "under the effects";
    }
}

// Replayed from its end to its start a loop would click on any jump there.
TEST(MusicSynthTest, EveryLoopStartsAndEndsInSilence)
{
    for (const std::string& name : MusicSynth::names()) {
        SCOPED_TRACE(name);
        const std::vector<double> loop = samplesOf(std::string(MusicPlayer::kFolder) + "/" + name);
        ASSERT_FALSE(loop.empty());
        EXPECT_LT(std::fabs(loop.front()), 0.002);
        EXPECT_LT(std::fabs(loop.back()), 0.002);
        EXPECT_LT(std::fabs(loop.back() - loop.front()), 0.002);
    }
}

TEST(MusicSynthTest, TheMenusAndEachTrackHaveALoopOfTheirOwn)
{
    std::set<std::vector<double>> loops;
    for (const std::string& name : MusicSynth::names())
        loops.insert(samplesOf(std::string(MusicPlayer::kFolder) + "/" + name));
    EXPECT_EQ(loops.size(), MusicSynth::names().size());
    EXPECT_EQ(MusicSynth::names().size(), 4u) << "the menus and three tracks";
}

TEST(MusicSynthTest, TwoCompositionsOfALoopAreTheSameSamples)
{
    for (const std::string& name : MusicSynth::names())
        EXPECT_TRUE(MusicSynth::make(name) == MusicSynth::make(name)) << name;
    EXPECT_THROW(MusicSynth::make("track4"), std::out_of_range);
}

// The game replays the hum faster or slower around and around: its last
// sample runs on into its first as smoothly as any two samples inside it.
TEST(MusicSynthTest, TheHumIsASecondLongLoopWithoutASeam)
{
    const std::vector<double> hum = samplesOf("hum");
    ASSERT_FALSE(hum.empty());
    EXPECT_DOUBLE_EQ(seconds(hum), 1.0);
    EXPECT_GT(rms(hum), 0.1);
    EXPECT_LE(peak(hum), 0.81);
    EXPECT_LE(std::fabs(hum.front() - hum.back()), largestStep(hum));
    EXPECT_LT(std::fabs(hum.front()), 0.002);
    EXPECT_NEAR(pitchOf(hum), SoundSynth::kHumFundamentalHz, 0.1 * SoundSynth::kHumFundamentalHz);
}

// "3", "2" and "1" rise, "GO!" is the highest and longest; none is the
// race's own beep, which stays as it was.
TEST(MusicSynthTest, TheCountdownTonesRiseToGo)
{
    const std::vector<std::string> tones = {"countdown3", "countdown2", "countdown1", "countdowngo"};
    double below = pitchOf(samplesOf("three"));
    EXPECT_NEAR(below, 440.0, 10.0) << "the race's own beep";
    for (const std::string& name : tones) {
        SCOPED_TRACE(name);
        const std::vector<double> tone = samplesOf(name);
        const double pitch = pitchOf(tone);
        EXPECT_GT(pitch, below * 1.1) << "a step up from the one before";
        below = pitch;
        EXPECT_NEAR(peak(tone), 0.8, 0.01);
        EXPECT_LT(std::fabs(tone.back()), 0.002) << "faded out";
    }
    EXPECT_GT(seconds(samplesOf("countdowngo")), seconds(samplesOf("countdown1")));
}

TEST(MusicSynthTest, EveryLoopPlaysThroughTheGamesMusicPlayer)
{
    ResourceDirectory::setDirectory(WorldFiles::directory());
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    for (const std::string& name : MusicSynth::names()) {
        MusicPlayer::play(name);
        EXPECT_EQ(Mix_PlayingMusic(), 1) << name;
    }
    MusicPlayer::stop();
    Mix_CloseAudio();
    SDL_Quit();
}

}  // namespace
