/*
 * Plays one looping music file at a time and remembers which loop was asked for apart from the
 * stream loaded for it. play() drops the old stream, notes the new name and loads it only if the
 * audio device is open, so playing() names the loop even in silence. All calls share the one state
 * held in state().
 */
#include "platform/MusicPlayer.h"

#include "platform/Log.h"
#include "platform/RegularFile.h"
#include "platform/ResourceDirectory.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>

namespace {

constexpr int kLoopForever = -1;
constexpr int kQueryVolume = -1;
constexpr const char* kLoopExtension = ".wav";

struct MusicState {
    std::string asked;           // the loop asked for, heard or not
    Mix_Music* loaded = nullptr;  // its stream, while the device plays it
};

MusicState& state()
{
    static MusicState music;
    return music;
}

bool deviceOpen()
{
    int opened = 0;
    return Mix_QuerySpec(nullptr, nullptr, &opened) != 0;
}

void release()
{
    if (!state().loaded)
        return;
    // The music is halted before its stream is freed, and the pointer cleared so that a second
    // release does nothing.
    Mix_HaltMusic();
    Mix_FreeMusic(state().loaded);
    state().loaded = nullptr;
}

// A file that is not there or not a regular file is silence, as a sound is.
Mix_Music* load(const std::string& name)
{
    const std::filesystem::path path =
        std::filesystem::path(ResourceDirectory::directory()) / MusicPlayer::kFolder / (name + kLoopExtension);
    if (RegularFile::refusal(path.string()))
        return nullptr;
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music)
        logWarning("could not load music %s: %s", path.c_str(), Mix_GetError());
    return music;
}

}  // namespace

void MusicPlayer::play(const std::string& name)
{
    // Asking again for the same loop lets it run on without a restart; it also does not retry one
    // that stayed silent, until stop() or another name comes between.
    if (name == state().asked)
        return;
    release();
    state().asked = name;
    if (!deviceOpen())
        return;
    state().loaded = load(name);
    if (state().loaded && Mix_PlayMusic(state().loaded, kLoopForever) != 0)
        logWarning("could not play music %s: %s", name.c_str(), Mix_GetError());
}

void MusicPlayer::stop()
{
    release();
    state().asked.clear();
}

const std::string& MusicPlayer::playing()
{
    return state().asked;
}

void MusicPlayer::setVolume(int level, int loudest)
{
    if (loudest <= 0 || !deviceOpen())
        return;
    Mix_VolumeMusic(mixerVolume(level, loudest));
}

int MusicPlayer::volume()
{
    return deviceOpen() ? Mix_VolumeMusic(kQueryVolume) : 0;
}

int MusicPlayer::mixerVolume(int level, int loudest)
{
    if (loudest <= 0)
        return 0;
    // Multiplying before dividing keeps the integer result fine-grained: level 3 of 10 gives 128 *
    // 3 / 10 = 38. Levels outside 0 to `loudest` count as the nearer end.
    return MIX_MAX_VOLUME * std::clamp(level, 0, loudest) / loudest;
}
