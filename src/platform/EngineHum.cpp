#include "platform/EngineHum.h"

#include "platform/SoundPlayer.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace {

constexpr const char* kHumSound = "hum";
constexpr int kLoopForever = -1;
constexpr int kQueryVolume = -1;
constexpr int kFirstChannel = 0;

// Shared with the mixer's thread: the rate is the only thing the game
// changes while the hum plays; the position belongs to the mixer alone.
struct HumState {
    Mix_Chunk* chunk = nullptr;
    int channel = -1;
    int outputChannels = 0;  // interleaved samples per frame
    std::size_t frames = 0;  // frames in the loop
    std::atomic<double> rate{EngineHum::kIdlePitch};
    double position = 0.0;  // frames into the loop
    bool running = false;
};

HumState& hum()
{
    static HumState state;
    return state;
}

double sampleAt(const int16_t* loop, double position, int channel)
{
    HumState& h = hum();
    const std::size_t first = std::size_t(position), second = (first + 1) % h.frames;
    const double between = position - double(first);
    const std::size_t stride = std::size_t(h.outputChannels);
    return loop[first * stride + std::size_t(channel)] * (1.0 - between) +
           loop[second * stride + std::size_t(channel)] * between;
}

// Replaces what the channel would play with the loop read at the hum's rate,
// so that the pitch glides with the ship rather than stepping between sounds.
void resample(int, void* stream, int length, void*)
{
    HumState& h = hum();
    const auto* loop = reinterpret_cast<const int16_t*>(h.chunk->abuf);
    auto* out = static_cast<int16_t*>(stream);
    const std::size_t frames = std::size_t(length) / sizeof(int16_t) / std::size_t(h.outputChannels);
    const double rate = h.rate.load();
    for (std::size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < h.outputChannels; ++c)
            out[f * std::size_t(h.outputChannels) + std::size_t(c)] = int16_t(sampleAt(loop, h.position, c));
        h.position += rate;
        while (h.position >= double(h.frames))
            h.position -= double(h.frames);
    }
}

// A channel beyond the effects' ones, so that no effect ever takes it, at
// the effects' volume; the hum loops on it from then on, silent while stopped.
bool openChannel()
{
    HumState& h = hum();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    h.chunk = SoundPlayer::sound(kHumSound);
    if (!h.chunk || Mix_QuerySpec(&rate, &format, &channels) == 0)
        return false;
    h.channel = Mix_AllocateChannels(kQueryVolume);
    Mix_AllocateChannels(h.channel + 1);
    Mix_Volume(h.channel, Mix_Volume(kFirstChannel, kQueryVolume));
    h.outputChannels = channels;
    h.frames = h.chunk->alen / sizeof(int16_t) / std::size_t(channels);
    // Another sample format plays the hum at its own pitch.
    if (format == AUDIO_S16SYS && h.frames > 1)
        Mix_RegisterEffect(h.channel, resample, nullptr, nullptr);
    Mix_VolumeChunk(h.chunk, 0);
    Mix_PlayChannel(h.channel, h.chunk, kLoopForever);
    return true;
}

}  // namespace

void EngineHum::start()
{
    HumState& h = hum();
    if (h.running)
        return;
    h.running = true;
    // A mixer closed and opened again since (SoundPlayer::close) no longer
    // loops the hum on its channel: take one anew.
    const bool looping = h.channel >= 0 && Mix_Playing(h.channel) == 1 && Mix_GetChunk(h.channel) == h.chunk;
    if (!looping) {
        h.channel = -1;
        if (!openChannel())
            return;
    }
    follow(0.0);
}

void EngineHum::stop()
{
    HumState& h = hum();
    h.running = false;
    h.rate.store(kIdlePitch);
    if (h.channel >= 0)
        Mix_VolumeChunk(h.chunk, 0);
}

void EngineHum::follow(double speedShare)
{
    HumState& h = hum();
    if (!h.running)
        return;
    h.rate.store(pitchFor(speedShare));
    if (h.channel >= 0)
        Mix_VolumeChunk(h.chunk, int(MIX_MAX_VOLUME * loudnessFor(speedShare)));
}

double EngineHum::pitch()
{
    return hum().rate.load();
}

bool EngineHum::running()
{
    return hum().running;
}

double EngineHum::pitchFor(double speedShare)
{
    return kIdlePitch + (kTopPitch - kIdlePitch) * std::clamp(speedShare, 0.0, 1.0);
}

double EngineHum::loudnessFor(double speedShare)
{
    return kIdleLoudness + (kTopLoudness - kIdleLoudness) * std::clamp(speedShare, 0.0, 1.0);
}
