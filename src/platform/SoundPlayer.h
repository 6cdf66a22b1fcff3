#pragma once

#include <string>

struct Mix_Chunk;

// Sound by name: every name.wav of the resource directory, loaded once when
// the audio device opens and played on a free mixer channel. Without an audio
// device, or for a name with no file, playing does nothing.
class SoundPlayer {
public:
    // Opens the audio device and loads the sounds; call once SDL is started.
    static void open();
    // Frees the sounds and closes the audio device, as often as it was
    // opened, so that the next open() starts from a closed mixer; call while
    // SDL still runs, after whatever plays of its own (music, the hum) stopped.
    static void close();
    // Starts the named sound and returns at once.
    static void play(const std::string& name);
    // Sets every effects channel's volume to `level` of `loudest` (0 is
    // silent, `loudest` SDL_mixer's full volume); nothing without a device.
    static void setEffectsVolume(int level, int loudest);
    // The effects channels' volume as SDL_mixer holds it, 0 to MIX_MAX_VOLUME
    // (0 without an audio device).
    static int effectsVolume();
    // True when the sound of that name was loaded.
    static bool hasSound(const std::string& name);
    // The loaded sound of that name, for a player of its own (the engine's
    // hum); null when none was loaded.
    static Mix_Chunk* sound(const std::string& name);
    // How often play() was asked for the sound of that name since the start,
    // whether or not it could sound: what a race let be heard.
    static int timesPlayed(const std::string& name);
};
