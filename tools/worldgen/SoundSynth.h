#pragma once

#include <string>
#include <vector>

// The race's sounds, synthesised from tones, sweeps and filtered noise:
// countdown beeps, the crowd, the wall hit, the bonus chime and the weapons;
// and for the front end's races a countdown of rising tones and the engine's
// hum, a loop of whole cycles that the game replays at a pitch of its own.
class SoundSynth {
public:
    static constexpr int kSampleRate = 22050;
    // The hum's lowest partial as recorded, Hz; the game replays it faster or slower.
    static constexpr double kHumFundamentalHz = 70.0;

    // The names of every sound the race plays.
    static const std::vector<std::string>& names();
    // The samples of sound `name`, each in [-1, 1]. Throws std::out_of_range for an unknown name.
    static std::vector<double> make(const std::string& name);
};
