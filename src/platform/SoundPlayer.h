#pragma once

#include <string>

// Sound by name: every name.wav of the resource directory, loaded once when
// the audio device opens and played on a free mixer channel. Without an audio
// device, or for a name with no file, playing does nothing.
class SoundPlayer {
public:
    // Opens the audio device and loads the sounds; call once SDL is started.
    static void open();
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
};
