#pragma once

#include <string>

// The music: one loop at a time from the resource directory's music folder
// (music/name.wav), streamed through SDL_mixer's music channel and repeated
// until another is asked for. Without an audio device, or for a loop with no
// readable file, it is silent, never an error.
class MusicPlayer {
public:
    // The folder of the resource directory the loops are read from.
    static constexpr const char* kFolder = "music";

    // Starts loop `name` from its beginning, unless it is the one asked for already.
    static void play(const std::string& name);
    // Stops the music.
    static void stop();
    // The loop asked for last and not stopped since, heard or not; empty for none.
    static const std::string& playing();
    // Sets the music's volume to `level` of `loudest` (0 is silent, `loudest`
    // SDL_mixer's full volume); nothing without an audio device.
    static void setVolume(int level, int loudest);
    // The music's volume as SDL_mixer holds it, 0 to MIX_MAX_VOLUME (0 without an audio device).
    static int volume();
    // SDL_mixer's volume for `level` of `loudest`, the level kept within 0..loudest.
    static int mixerVolume(int level, int loudest);
};
