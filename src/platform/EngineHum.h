#pragma once

// The ship's engine: the generated hum ("hum", a loop of whole cycles) on a
// mixer channel of its own, replayed faster and louder the faster the ship
// goes. The effects volume sets its channel as it sets the others. Silent
// without an audio device or without the hum's sound, never an error.
class EngineHum {
public:
    // The rate the hum is replayed at, of its recorded one, at a standstill and at top speed.
    static constexpr double kIdlePitch = 0.7;
    static constexpr double kTopPitch = 2.0;
    // Its loudness, of its channel's volume, at a standstill and at top speed.
    static constexpr double kIdleLoudness = 0.2;
    static constexpr double kTopLoudness = 0.8;

    // Starts the hum at its idle pitch, unless it runs; call once SoundPlayer has opened.
    static void start();
    // Silences the hum.
    static void stop();
    // Follows a ship going `speedShare` of its top speed (kept within 0..1).
    static void follow(double speedShare);
    // True from start() to stop(), heard or not.
    static bool running();
    // The rate the hum follows now, heard or not: kIdlePitch until a ship is followed.
    static double pitch();
    // The replay rate for `speedShare` of the top speed, kIdlePitch to kTopPitch.
    static double pitchFor(double speedShare);
    // The loudness for `speedShare` of the top speed, kIdleLoudness to kTopLoudness.
    static double loudnessFor(double speedShare);
};
