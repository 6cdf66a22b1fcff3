/*
 * Builds each sound as a buffer of doubles by adding tones and filtered noise onto silence and
 * then setting the level. make() picks a recipe by name; the recipe fixes the length with
 * silence() and lets addTone() and addNoise() sum into the buffer, so layers may overlap and go
 * past 1 on the way. finished() or levelled() has to run last, since that step brings the peak to
 * kPeak. Recipes with noise seed a generator of their own, so no random state passes from one
 * sound to another.
 */
#include "worldgen/SoundSynth.h"

#include "worldgen/Prng.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
constexpr double kTwoPi = 6.28318530717958647692;
constexpr double kRate = SoundSynth::kSampleRate;
constexpr double kPeak = 0.8;  // loudest sample after normalising
constexpr double kEdgeFade = 0.004;  // seconds of fade at both ends against clicks

using Samples = std::vector<double>;

// Fixes the length for good: layers added later never grow the buffer, they are cut off at its
// end.
Samples silence(double seconds)
{
    return Samples(std::size_t(std::lround(seconds * kRate)), 0.0);
}

double seconds(std::size_t i)
{
    return double(i) / kRate;
}

// Adds a tone whose frequency glides from f0 to f1, with an attack and an exponential decay.
void addTone(Samples& out, double start, double length, double f0, double f1, double amplitude, double decay,
             int harmonics = 1)
{
    // The phase is summed sample by sample because the frequency moves. Taking sin(2 pi f t) with
    // the gliding f would sweep twice as far: a glide from 110 to 55 Hz would end at 0 Hz.
    double phase = 0.0;
    // Both values are cut down to whole samples and are unsigned, so start and length must not be
    // negative.
    const std::size_t from = std::size_t(start * kRate), count = std::size_t(length * kRate);
    for (std::size_t i = 0; i < count && from + i < out.size(); ++i) {
        const double t = seconds(i);
        const double f = f0 + (f1 - f0) * (t / length);
        phase += kTwoPi * f / kRate;
        // A 10 ms ramp up from zero keeps a tone that starts mid-buffer from clicking; decay is
        // per second, so 14 leaves about 1.5% after 0.3 s.
        const double envelope = std::min(1.0, t / 0.01) * std::exp(-t * decay);
        double v = 0.0;
        // Partial h has amplitude 1/h, so more harmonics sound brighter and also louder: three can
        // add up to 1.83 before scaling.
        for (int h = 1; h <= harmonics; ++h)
            v += std::sin(phase * h) / h;
        out[from + i] += amplitude * envelope * v;
    }
}

// Adds noise through a one-pole low-pass whose cutoff glides from c0 to c1 (Hz).
void addNoise(Samples& out, Prng& random, double start, double length, double c0, double c1, double amplitude,
              double decay, double attack = 0.005)
{
    double low = 0.0;
    const std::size_t from = std::size_t(start * kRate), count = std::size_t(length * kRate);
    for (std::size_t i = 0; i < count && from + i < out.size(); ++i) {
        const double t = seconds(i);
        const double cutoff = c0 + (c1 - c0) * (t / length);
        // Filter coefficient for this cutoff, recomputed per sample as the cutoff glides: 2500 Hz
        // gives about 0.51, 300 Hz about 0.08. A low cutoff therefore also makes the noise
        // quieter.
        const double k = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
        // One random number is drawn per sample written, so changing a layer's length changes the
        // noise of the layers that follow it on the same generator.
        low += k * (random.between(-1.0, 1.0) - low);
        const double envelope = std::min(1.0, t / attack) * std::exp(-t * decay);
        out[from + i] += amplitude * envelope * low;
    }
}

// Scales to a common loudness and fades the ends.
Samples finished(Samples s)
{
    // The peak is taken before the fades, so a sound whose loudest sample lies within a fade ends
    // up below kPeak.
    double peak = 0.0;
    for (double v : s)
        peak = std::max(peak, std::fabs(v));
    // 0.004 s at 22050 Hz is 88 samples.
    const std::size_t fade = std::size_t(kEdgeFade * kRate);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // An all-zero buffer stays silent instead of dividing by zero.
        double gain = peak > 0.0 ? kPeak / peak : 0.0;
        if (i < fade)
            gain *= double(i) / fade;
        // Mirrors the fade-in: the factor is 87/88 where the fade begins and exactly 0 on the last
        // sample.
        if (s.size() - i <= fade)
            gain *= double(s.size() - i - 1) / fade;
        s[i] *= gain;
    }
    return s;
}

Samples countdownBeep(double frequency, double length)
{
    Samples s = silence(length);
    addTone(s, 0.0, length, frequency, frequency, 1.0, 3.0, 3);
    return s;
}

// Starts on a zero crossing and ends one sample before the next: every
// partial makes whole cycles in a second, so the loop plays on without a seam.
// A slow swell of whole cycles too keeps it from sounding like a test tone.
Samples engineHum()
{
    // The loop length times each frequency below must be a whole number: 70 to 560 Hz for the
    // partials, 71 for the beat and 6 for the swell. A fundamental of 70.5 Hz would leave a jump
    // at the seam.
    constexpr double kLoopSeconds = 1.0;
    constexpr int kPartials = 8;
    constexpr double kBeatHz = 1.0;   // a second partial this far above the first beats against it
    constexpr double kSwellHz = 6.0;  // the engine's throb
    constexpr double kSwellDepth = 0.15;
    Samples s = silence(kLoopSeconds);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = seconds(i);
        double v = 0.0;
        for (int h = 1; h <= kPartials; ++h)
            v += std::sin(kTwoPi * SoundSynth::kHumFundamentalHz * h * t) / h;
        v += 0.5 * std::sin(kTwoPi * (SoundSynth::kHumFundamentalHz + kBeatHz) * t);
        // The gain swings between 0.7 and 1.0, never above 1.
        s[i] = v * (1.0 - kSwellDepth + kSwellDepth * std::sin(kTwoPi * kSwellHz * t));
    }
    return s;
}

// Scales to the common loudness without fading the ends, which would make a
// loop dip once a turn.
Samples levelled(Samples s)
{
    double peak = 0.0;
    for (double v : s)
        peak = std::max(peak, std::fabs(v));
    for (double& v : s)
        v *= peak > 0.0 ? kPeak / peak : 0.0;
    return s;
}

Samples crowd()
{
    Prng random(0x43726f77ULL);
    Samples s = silence(2.6);
    // Many voices: band-limited noise in overlapping swells, and a few whistles.
    for (int voice = 0; voice < 24; ++voice) {
        // Voices enter within the first 0.8 s and each is given the remaining time, so all of them
        // last to the end of the buffer.
        const double start = random.between(0.0, 0.8);
        addNoise(s, random, start, 2.6 - start, random.between(500, 1400), random.between(300, 900),
                 random.between(0.3, 0.6), random.between(0.5, 1.5), random.between(0.05, 0.4));
    }
    for (int whistle = 0; whistle < 3; ++whistle) {
        // Each whistle rises by a fifth of its pitch, as from 2000 to 2400 Hz, and is over by 1.85
        // s at the latest.
        const double f = random.between(1800, 2600);
        addTone(s, random.between(0.2, 1.4), 0.45, f, f * 1.2, 0.15, 2.0);
    }
    return s;
}

Samples wallHit()
{
    Prng random(0x57616c6cULL);
    Samples s = silence(0.3);
    // A thud falling one octave carries the weight; the noise burst over it darkens and dies
    // faster.
    addTone(s, 0.0, 0.3, 110.0, 55.0, 1.0, 14.0);
    addNoise(s, random, 0.0, 0.2, 2500, 300, 0.9, 25.0);
    return s;
}

Samples bonus()
{
    Samples s = silence(0.45);
    // Notes start 0.08 s apart but last 0.16 s, so each rings into the next; the last ends at 0.40
    // s, inside the buffer.
    const double notes[4] = {523.25, 659.25, 783.99, 1046.5};
    for (int i = 0; i < 4; ++i)
        addTone(s, 0.08 * i, 0.16, notes[i], notes[i], 0.6, 10.0, 4);
    return s;
}

Samples quake()
{
    Prng random(0x5175616bULL);
    Samples s = silence(1.6);
    // The cutoff is so low that only rumble passes, and the 0.15 s attack lets it swell instead of
    // strike.
    addNoise(s, random, 0.0, 1.6, 180, 60, 1.0, 1.2, 0.15);
    addTone(s, 0.0, 1.6, 42.0, 30.0, 0.6, 1.0);
    return s;
}

Samples plasma()
{
    Samples s = silence(0.55);
    addTone(s, 0.0, 0.55, 1900.0, 180.0, 0.7, 4.0, 3);
    addTone(s, 0.0, 0.4, 2400.0, 600.0, 0.3, 6.0);
    return s;
}

Samples missiles()
{
    Prng random(0x4d697373ULL);
    Samples s = silence(0.9);
    // The cutoff rises here, unlike in the other noise recipes with one layer, so the rush
    // brightens as it fades.
    addNoise(s, random, 0.0, 0.9, 600, 3500, 1.0, 2.0, 0.08);
    addTone(s, 0.0, 0.9, 220.0, 330.0, 0.2, 2.5, 2);
    return s;
}

Samples thunder()
{
    Prng random(0x5468756eULL);
    Samples s = silence(2.2);
    // Three layers: a bright crack with a 1 ms attack, a long rumble from 0.05 s to the end, and a
    // second roll from 0.6 to 1.8 s.
    addNoise(s, random, 0.0, 0.15, 6000, 2000, 1.0, 12.0, 0.001);
    addNoise(s, random, 0.05, 2.15, 400, 80, 1.0, 1.4, 0.05);
    addNoise(s, random, 0.6, 1.2, 300, 90, 0.6, 2.0, 0.1);
    return s;
}

Samples weaponHit()
{
    Prng random(0x48697421ULL);
    Samples s = silence(0.7);
    addNoise(s, random, 0.0, 0.7, 3000, 150, 1.0, 5.0, 0.002);
    addTone(s, 0.0, 0.5, 90.0, 40.0, 0.5, 6.0);
    return s;
}

Samples elimination()
{
    Prng random(0x456c696dULL);
    Samples s = silence(1.3);
    addNoise(s, random, 0.0, 1.3, 4000, 100, 1.0, 2.5, 0.002);
    addTone(s, 0.05, 1.1, 700.0, 90.0, 0.5, 2.0, 3);
    return s;
}
}  // namespace

const std::vector<std::string>& SoundSynth::names()
{
    // Each name here has a branch in make(), spelled exactly alike; a name added only to this list
    // would make make() throw.
    static const std::vector<std::string> all = {"three", "two",  "one",    "go",      "crowd",    "wall",       "bonus",
                                                 "quake", "plasma", "missiles", "thunder", "weapnhit", "elemination",
                                                 "countdown3", "countdown2", "countdown1", "countdowngo", "hum"};
    return all;
}

std::vector<double> SoundSynth::make(const std::string& name)
{
    // The three count beeps are identical; "go" is an octave higher and longer.
    if (name == "three")
        return finished(countdownBeep(440.0, 0.35));
    if (name == "two")
        return finished(countdownBeep(440.0, 0.35));
    if (name == "one")
        return finished(countdownBeep(440.0, 0.35));
    if (name == "go")
        return finished(countdownBeep(880.0, 0.8));
    if (name == "crowd")
        return finished(crowd());
    if (name == "wall")
        return finished(wallHit());
    if (name == "bonus")
        return finished(bonus());
    if (name == "quake")
        return finished(quake());
    if (name == "plasma")
        return finished(plasma());
    if (name == "missiles")
        return finished(missiles());
    if (name == "thunder")
        return finished(thunder());
    if (name == "weapnhit")
        return finished(weaponHit());
    if (name == "elemination")
        return finished(elimination());
    // This countdown climbs with each step instead, ending an octave above where it began.
    if (name == "countdown3")
        return finished(countdownBeep(523.25, 0.35));
    if (name == "countdown2")
        return finished(countdownBeep(659.25, 0.35));
    if (name == "countdown1")
        return finished(countdownBeep(783.99, 0.35));
    if (name == "countdowngo")
        return finished(countdownBeep(1046.5, 0.8));
    // The one sound that skips finished(), because it is looped.
    if (name == "hum")
        return levelled(engineHum());
    // Matching is exact, so a difference in case alone also ends here.
    throw std::out_of_range("no sound named " + name);
}
