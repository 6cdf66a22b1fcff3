#pragma once

#include <string>
#include <vector>

// The music: a loop for the menus and one for each track, composed from a
// chord progression, a bass line, an arpeggio and drums, each voice made of
// the same tones and filtered noise as the sounds. Every note ends before the
// loop does, so a loop starts and ends in silence and plays on without a click.
class MusicSynth {
public:
    static constexpr int kSampleRate = 22050;

    // The names of every loop: "menu", then "track1" to "track3".
    static const std::vector<std::string>& names();
    // The samples of loop `name`, each in [-1, 1]. Throws std::out_of_range for an unknown name.
    static std::vector<double> make(const std::string& name);
};
