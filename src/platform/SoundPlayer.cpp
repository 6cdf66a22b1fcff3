/*
 * Keeps two tables by sound name: the loaded chunks, filled by open() and emptied by close(), and
 * the play counts, which neither touches. Playing looks the name up in the first and counts it in
 * the second. The volume calls ask SDL_mixer itself whether a device is open, so no flag of that
 * kind is kept here.
 */
#include "platform/SoundPlayer.h"

#include "platform/DirectoryEntries.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"
#include "platform/ResourceDirectory.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

constexpr int kSampleRateHz = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferSamples = 1024;
constexpr int kMixerChannels = 16;
constexpr int kAnyFreeChannel = -1;
constexpr int kEveryChannel = -1;
constexpr int kQueryVolume = -1;
constexpr int kPlayOnce = 0;
constexpr const char* kSoundExtension = ".wav";

// Sounds live as long as the process: the fatal exit shuts the audio down
// under them, so they are never freed.
std::map<std::string, Mix_Chunk*>& sounds()
{
    static std::map<std::string, Mix_Chunk*> loaded;
    return loaded;
}

std::map<std::string, int>& playCounts()
{
    static std::map<std::string, int> counts;
    return counts;
}

void loadSounds()
{
    // An unreadable directory means no sounds, never an abort.
    for (const std::filesystem::directory_entry& entry : directoryEntries(ResourceDirectory::directory())) {
        // The extension is compared exactly, so a file ending in .WAV is passed over. The name
        // without its extension becomes the key that play() looks up.
        const auto& path = entry.path();
        if (path.extension() != kSoundExtension || RegularFile::refusal(path.string()))
            continue;
        // SDL_mixer converts each file to the open device's format while loading, so the device
        // must be open by now.
        if (Mix_Chunk* chunk = Mix_LoadWAV(path.c_str()))
            sounds()[path.stem().string()] = chunk;
        else
            logWarning("could not load sound %s: %s", path.c_str(), Mix_GetError());
    }
}

}  // namespace

void SoundPlayer::open()
{
    if (Mix_OpenAudio(kSampleRateHz, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferSamples) != 0) {
        // The table of sounds stays empty after this return, which is what makes later plays
        // silent.
        logWarning("no audio device, playing without sound: %s", Mix_GetError());
        return;
    }
    Mix_AllocateChannels(kMixerChannels);
    loadSounds();
}

void SoundPlayer::close()
{
    // Chunks are freed while the mixer is still open. Pointers handed out by sound() are dangling
    // from here on, and clearing the table keeps later lookups from returning them.
    for (const auto& [name, chunk] : sounds())
        Mix_FreeChunk(chunk);
    sounds().clear();
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // SDL_mixer counts its opens and stays open until as many closes.
    for (int opens = Mix_QuerySpec(&frequency, &format, &channels); opens > 0; --opens)
        Mix_CloseAudio();
}

void SoundPlayer::play(const std::string& name)
{
    // Counted before the lookup, so a name without a loaded sound counts too.
    ++playCounts()[name];
    const auto found = sounds().find(name);
    // With all 16 channels busy SDL_mixer finds no free one and the sound is dropped.
    if (found != sounds().end())
        Mix_PlayChannel(kAnyFreeChannel, found->second, kPlayOnce);
}

void SoundPlayer::setEffectsVolume(int level, int loudest)
{
    int opened = 0;
    // A `loudest` of zero or less would break both the clamp's bounds and the division below.
    if (loudest <= 0 || Mix_QuerySpec(nullptr, nullptr, &opened) == 0)
        return;
    // Multiplying first keeps the integer division from losing the level: 3 of 10 gives 128 · 3 /
    // 10 = 38, where 3 / 10 alone would be 0.
    Mix_Volume(kEveryChannel, MIX_MAX_VOLUME * std::clamp(level, 0, loudest) / loudest);
}

int SoundPlayer::effectsVolume()
{
    int opened = 0;
    if (Mix_QuerySpec(nullptr, nullptr, &opened) == 0)
        return 0;
    return Mix_Volume(kEveryChannel, kQueryVolume);
}

bool SoundPlayer::hasSound(const std::string& name)
{
    return sounds().count(name) != 0;
}

Mix_Chunk* SoundPlayer::sound(const std::string& name)
{
    const auto found = sounds().find(name);
    return found == sounds().end() ? nullptr : found->second;
}

int SoundPlayer::timesPlayed(const std::string& name)
{
    const auto found = playCounts().find(name);
    return found == playCounts().end() ? 0 : found->second;
}
