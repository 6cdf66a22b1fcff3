#include "worldgen/MusicSynth.h"

#include "worldgen/Prng.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace {
constexpr double kTwoPi = 6.28318530717958647692;
constexpr double kRate = MusicSynth::kSampleRate;
constexpr double kPeak = 0.7;             // loudest sample: the music sits under the effects
constexpr double kReleaseSeconds = 0.02;  // every note fades out this long before it ends
constexpr int kBars = 16;
constexpr int kSixteenthsPerBar = 16;
constexpr int kSixteenthsPerChord = 2 * kSixteenthsPerBar;
constexpr int kChordsPerRound = 4;

using Samples = std::vector<double>;

// A chord of the progression: its root above the key's, in semitones, and
// whether its third is minor.
struct Chord {
    int root;
    bool minor;
};

// What makes one loop sound unlike the others.
struct Style {
    double beatsPerMinute;
    int key;  // MIDI note of the bass's tonic
    std::array<Chord, kChordsPerRound> chords;
    bool drums;      // kick and snare; without them only soft hats keep time
    int arpeggioStep;  // sixteenths between the arpeggio's notes
    uint64_t seed;
};

double hertz(int midiNote)
{
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

// One note: attack, exponential decay and a release that ends it exactly
// `count` samples after `from`, so that nothing spills past its slot.
struct Note {
    std::size_t from;
    std::size_t count;
    double f0;
    double f1;  // the pitch glides from f0 to f1 over the note
    double amplitude;
    double attack;  // seconds
    double decay;   // per second
    int harmonics;
};

double envelope(const Note& note, std::size_t i)
{
    const double t = double(i) / kRate;
    const double release = std::min(1.0, double(note.count - i) / (kReleaseSeconds * kRate));
    return std::min(1.0, t / note.attack) * std::exp(-t * note.decay) * release;
}

void addNote(Samples& out, const Note& note)
{
    double phase = 0.0;
    for (std::size_t i = 0; i < note.count && note.from + i < out.size(); ++i) {
        const double f = note.f0 + (note.f1 - note.f0) * (double(i) / double(note.count));
        phase += kTwoPi * f / kRate;
        double v = 0.0;
        for (int h = 1; h <= note.harmonics; ++h)
            v += std::sin(phase * h) / h;
        out[note.from + i] += note.amplitude * envelope(note, i) * v;
    }
}

// Noise for the drums: low-passed at `cutoff` Hz, or with `highPass` what
// the low-pass takes away (the hats' hiss).
void addNoise(Samples& out, Prng& random, const Note& note, double cutoff, bool highPass)
{
    double low = 0.0;
    const double k = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
    for (std::size_t i = 0; i < note.count && note.from + i < out.size(); ++i) {
        const double white = random.between(-1.0, 1.0);
        low += k * (white - low);
        out[note.from + i] += note.amplitude * envelope(note, i) * (highPass ? white - low : low);
    }
}

class Composer {
public:
    explicit Composer(const Style& style)
        : style_(style),
          sixteenth_(std::size_t(std::lround(kRate * 15.0 / style.beatsPerMinute))),
          out_(sixteenth_ * kBars * kSixteenthsPerBar, 0.0),
          random_(style.seed)
    {
    }

    Samples compose()
    {
        for (int slot = 0; slot < kBars / 2; ++slot) {
            const Chord chord = style_.chords[std::size_t(slot % kChordsPerRound)];
            const int start = slot * kSixteenthsPerChord;
            pad(start, chord);
            bass(start, chord);
            arpeggio(start, chord, slot >= kChordsPerRound);
            drums(start, slot == kBars / 2 - 1);
        }
        return levelled(out_);
    }

private:
    Note note(int sixteenth, int sixteenths, double f, double amplitude, double attack, double decay,
              int harmonics) const
    {
        return {std::size_t(sixteenth) * sixteenth_, std::size_t(sixteenths) * sixteenth_, f, f, amplitude, attack,
                decay, harmonics};
    }

    static std::array<int, 4> tones(const Chord& chord)
    {
        return {chord.root, chord.root + (chord.minor ? 3 : 4), chord.root + 7, chord.root + 12};
    }

    // The chord held for its two bars, each tone doubled a little sharp.
    void pad(int start, const Chord& chord)
    {
        const std::array<int, 4> t = tones(chord);
        for (std::size_t k = 0; k < 3; ++k) {
            const double f = hertz(style_.key + 24 + t[k]);
            addNote(out_, note(start, kSixteenthsPerChord, f, 0.10, 0.25, 0.25, 3));
            addNote(out_, note(start, kSixteenthsPerChord, f * 1.004, 0.06, 0.35, 0.25, 2));
        }
    }

    // Eighths on the chord's root, the downbeat always, the others by chance
    // and now and then an octave up.
    void bass(int start, const Chord& chord)
    {
        for (int eighth = 0; eighth < kSixteenthsPerChord / 2; ++eighth) {
            if (eighth % 8 != 0 && random_.uniform() < 0.3)
                continue;
            const int octave = eighth % 8 != 0 && random_.uniform() < 0.25 ? 12 : 0;
            addNote(out_, note(start + 2 * eighth, 2, hertz(style_.key + chord.root + octave), 0.35, 0.005, 5.0, 4));
        }
    }

    // The chord's tones one at a time, in an order drawn for each chord; the
    // second round of the progression plays an octave higher.
    void arpeggio(int start, const Chord& chord, bool secondRound)
    {
        const std::array<int, 4> t = tones(chord);
        std::array<std::size_t, 4> order = {0, 1, 2, 3};
        for (std::size_t k = order.size() - 1; k > 0; --k)
            std::swap(order[k], order[std::size_t(random_.intBetween(0, int(k)))]);
        const int step = style_.arpeggioStep;
        for (int n = 0; n * step < kSixteenthsPerChord; ++n) {
            const int midi = style_.key + 36 + (secondRound ? 12 : 0) + t[order[std::size_t(n) % order.size()]];
            addNote(out_, note(start + n * step, step, hertz(midi), 0.11, 0.004, 9.0, 2));
        }
    }

    // Kick on every beat, snare on two and four, hats on the off-beats; the
    // last bar of the loop ends with a roll into its first.
    void drums(int start, bool lastSlot)
    {
        for (int beat = 0; beat < kSixteenthsPerChord / 4; ++beat) {
            const int at = start + 4 * beat;
            hat(at + 2);
            if (!style_.drums)
                continue;
            Note kick = note(at, 3, 150.0, 0.55, 0.002, 16.0, 1);
            kick.f1 = 45.0;
            addNote(out_, kick);
            const bool roll = lastSlot && beat == kSixteenthsPerChord / 4 - 1;
            if (beat % 2 == 1 && !roll)
                snare(at, 4);
            for (int k = 0; roll && k < 4; ++k)
                snare(at + k, 1);
        }
    }

    void hat(int at)
    {
        addNoise(out_, random_, note(at, 1, 0.0, style_.drums ? 0.14 : 0.06, 0.001, 60.0, 1), 6000.0, true);
    }

    void snare(int at, int sixteenths)
    {
        addNoise(out_, random_, note(at, sixteenths, 0.0, 0.35, 0.001, 22.0, 1), 4500.0, false);
        addNote(out_, note(at, sixteenths, 190.0, 0.15, 0.001, 30.0, 1));
    }

    static Samples levelled(Samples s)
    {
        double peak = 0.0;
        for (double v : s)
            peak = std::max(peak, std::fabs(v));
        for (double& v : s)
            v *= peak > 0.0 ? kPeak / peak : 0.0;
        return s;
    }

    Style style_;
    std::size_t sixteenth_;  // samples
    Samples out_;
    Prng random_;
};

// The menus wait calmly in a major key; the tracks drive, each in its own.
Style styleOf(const std::string& name)
{
    if (name == "menu")
        return {100.0, 41, {{{0, false}, {9, true}, {5, false}, {7, false}}}, false, 2, 0x4d656e75ULL};
    if (name == "track1")
        return {124.0, 45, {{{0, true}, {8, false}, {3, false}, {10, false}}}, true, 1, 0x54726b31ULL};
    if (name == "track2")
        return {132.0, 40, {{{0, true}, {5, true}, {8, false}, {7, false}}}, true, 1, 0x54726b32ULL};
    if (name == "track3")
        return {118.0, 43, {{{0, false}, {7, false}, {9, true}, {5, false}}}, true, 1, 0x54726b33ULL};
    throw std::out_of_range("no music named " + name);
}
}  // namespace

const std::vector<std::string>& MusicSynth::names()
{
    static const std::vector<std::string> all = {"menu", "track1", "track2", "track3"};
    return all;
}

std::vector<double> MusicSynth::make(const std::string& name)
{
    return Composer(styleOf(name)).compose();
}
