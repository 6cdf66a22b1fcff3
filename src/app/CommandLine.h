#pragma once

#include "engine/RenderQuality.h"
#include "game/RaceSetup.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Everything the command line sets for one run.
struct CommandLineOptions {
    int32_t disablevbl = 0;  // non-zero: no vertical-sync request
    bool vsyncGiven = false; // -vN was given, so it decides over the settings file
    int32_t trackNum = 0;    // track index
    int32_t shipNum = 0;     // player ship model index
    bool help = false;       // print the usage and exit
    bool version = false;    // print "hoverline VERSION" and exit
    bool windowed = false;   // a window instead of the full screen
    bool fixedStep = false;  // one tick and one render per pass, simulated wall clock
    bool noAnisotropy = false;  // textures filtered without anisotropy
    bool anisotropy = false;    // textures filtered with anisotropy, even by a software renderer
    bool autopilot = false;     // the computer drives the player's ship until a driving key is pressed
    bool exitAtFinish = false;  // quit normally two seconds after the race is finished
    bool noCulling = false;     // start with view-frustum culling off
    bool motionBlur = false;    // start with motion blur on
    bool menu = false;          // the front end: title, track and ship choice, pause and results
    bool tickTitle = false;     // the window's title counts the update ticks run, for scripts to wait on
    int32_t ticksPerFrame = 1;  // with --fixed-step: update ticks run between two renders
    std::optional<int32_t> renderingMode;              // starting mesh rendering mode, 0..3
    std::optional<RenderQuality> quality;              // --quality=high|medium|low
    std::optional<std::string> reportPath;             // JSON run report written at the normal quit
    std::optional<std::string> screenshotDirectory;    // pictures of the race's moments
    std::optional<std::string> resourceDirectory;  // --resources=DIR
    std::optional<std::string> configDirectory;    // --config-dir=DIR: settings.json's directory
    std::optional<std::string> dataDirectory;      // --data-dir=DIR: records.json's directory
    std::optional<int32_t> frameLimit;             // quit normally after this many ticks
    std::optional<std::string> screenshotPath;     // PNG of the last frame at that quit
    std::optional<uint32_t> seed;                  // replaces the clock seed of rand()
    std::optional<uint32_t> randomKeysSeed;        // soak runs: random key presses from this seed
    std::optional<std::string> recordPath;         // --record=FILE: the race written as a replay at the quit
    std::optional<std::string> replayPath;         // --replay=FILE: the race run again from a replay
    bool novice = false;                           // --driver=novice: the novice drives the player's ship
    std::optional<Difficulty> difficulty;          // --difficulty=easy|normal|hard
    std::optional<DrivingAssist> assist;           // --assist=off|brake|brake_and_steering
    std::vector<std::string> errors;               // malformed or out-of-range options
};

// Parses the command line. Short options look only at an argument's second
// character (so -t2 and /t2 act alike): 'v', 's', 't' take the number that
// follows; anything else is ignored. Long options start with "--"; unknown
// ones are ignored with a warning. Out-of-range indices and malformed values
// of the long options are collected in `errors` for the caller to report.
CommandLineOptions parseCommandLine(int argc, const char* const* argv);

// The usage text listing every option.
std::string usageText();

// The man page's option entries in roff: a .TP paragraph for each option the
// usage text lists, in its order.
std::string manPageOptions();
