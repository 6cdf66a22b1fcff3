#include "app/CommandLine.h"

#include "platform/LeadingInteger.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include <cstdint>
#include <utility>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace {

constexpr int32_t kLastTrack = 2;
constexpr int32_t kLastShip = 4;
constexpr long long kMostTicksPerFrame = 3600;
constexpr std::size_t kShortOptionLetter = 1;
constexpr std::size_t kShortOptionValue = 2;
constexpr std::string_view kLongOptionPrefix = "--";

// A whole decimal number that fits the given range, or nothing.
std::optional<long long> wholeNumber(std::string_view text, long long lowest, long long highest)
{
    if (text.empty())
        return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(copy.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

void parseShortOption(std::string_view argument, CommandLineOptions& options)
{
    const int32_t number = leadingInteger(argument.substr(kShortOptionValue));
    switch (argument[kShortOptionLetter]) {
    case 'v':
        options.disablevbl = number;
        options.vsyncGiven = true;
        break;
    case 's':
        options.shipNum = number;
        break;
    case 't':
        options.trackNum = number;
        break;
    default:
        break;
    }
}

// Splits "--name=value" into name and value (value empty without '=').
std::pair<std::string_view, std::optional<std::string_view>> splitLongOption(std::string_view argument)
{
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos)
        return {argument, std::nullopt};
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

// A switch without a value: sets `flag`, or records an error when given one.
void parseSwitch(const std::optional<std::string_view>& value, const std::string& text, bool& flag,
                 CommandLineOptions& options)
{
    if (value)
        options.errors.push_back("Error: " + text + " takes no value\n");
    else
        flag = true;
}

// An option naming a file or directory: stores it, or records an error when empty.
void parsePathOption(const std::optional<std::string_view>& value, const std::string& text,
                     std::optional<std::string>& path, CommandLineOptions& options)
{
    if (value && !value->empty())
        path = std::string(*value);
    else
        options.errors.push_back("Error: " + text + " needs a path after '='\n");
}

void parseLongOption(std::string_view argument, CommandLineOptions& options)
{
    const auto [name, value] = splitLongOption(argument);
    const std::string text(argument);
    if (name == "--help") {
        parseSwitch(value, text, options.help, options);
    } else if (name == "--version") {
        parseSwitch(value, text, options.version, options);
    } else if (name == "--windowed") {
        parseSwitch(value, text, options.windowed, options);
    } else if (name == "--fixed-step") {
        parseSwitch(value, text, options.fixedStep, options);
    } else if (name == "--no-anisotropy") {
        parseSwitch(value, text, options.noAnisotropy, options);
    } else if (name == "--anisotropy") {
        parseSwitch(value, text, options.anisotropy, options);
    } else if (name == "--quality") {
        options.quality = value ? renderQualityNamed(*value) : std::nullopt;
        if (!options.quality)
            options.errors.push_back("Error: " + text + " needs high, medium or low\n");
    } else if (name == "--autopilot") {
        parseSwitch(value, text, options.autopilot, options);
    } else if (name == "--exit-at-finish") {
        parseSwitch(value, text, options.exitAtFinish, options);
    } else if (name == "--no-culling") {
        parseSwitch(value, text, options.noCulling, options);
    } else if (name == "--motion-blur") {
        parseSwitch(value, text, options.motionBlur, options);
    } else if (name == "--menu") {
        parseSwitch(value, text, options.menu, options);
    } else if (name == "--tick-title") {
        parseSwitch(value, text, options.tickTitle, options);
    } else if (name == "--report") {
        parsePathOption(value, text, options.reportPath, options);
    } else if (name == "--screenshots") {
        parsePathOption(value, text, options.screenshotDirectory, options);
    } else if (name == "--rendering-mode") {
        const auto mode = value ? wholeNumber(*value, 0, kLastRenderingMode) : std::nullopt;
        if (mode)
            options.renderingMode = static_cast<int32_t>(*mode);
        else
            options.errors.push_back("Error: " + text + " needs a rendering mode from 0 to " +
                                     std::to_string(kLastRenderingMode) + "\n");
    } else if (name == "--ticks-per-frame") {
        const auto ticks = value ? wholeNumber(*value, 1, kMostTicksPerFrame) : std::nullopt;
        if (ticks)
            options.ticksPerFrame = static_cast<int32_t>(*ticks);
        else
            options.errors.push_back("Error: " + text + " needs a tick count from 1 to " +
                                     std::to_string(kMostTicksPerFrame) + "\n");
    } else if (name == "--resources") {
        parsePathOption(value, text, options.resourceDirectory, options);
    } else if (name == "--config-dir") {
        parsePathOption(value, text, options.configDirectory, options);
    } else if (name == "--data-dir") {
        parsePathOption(value, text, options.dataDirectory, options);
    } else if (name == "--record") {
        parsePathOption(value, text, options.recordPath, options);
    } else if (name == "--replay") {
        parsePathOption(value, text, options.replayPath, options);
    } else if (name == "--screenshot") {
        parsePathOption(value, text, options.screenshotPath, options);
    } else if (name == "--frames") {
        const auto frames = value ? wholeNumber(*value, 1, INT32_MAX) : std::nullopt;
        if (frames)
            options.frameLimit = static_cast<int32_t>(*frames);
        else
            options.errors.push_back("Error: " + text + " needs a tick count from 1 to 2147483647\n");
    } else if (name == "--random-keys") {
        const auto seed = value ? wholeNumber(*value, 0, UINT32_MAX) : std::nullopt;
        if (seed)
            options.randomKeysSeed = static_cast<uint32_t>(*seed);
        else
            options.errors.push_back("Error: " + text + " needs a seed from 0 to 4294967295\n");
    } else if (name == "--seed") {
        const auto seed = value ? wholeNumber(*value, 0, UINT32_MAX) : std::nullopt;
        if (seed)
            options.seed = static_cast<uint32_t>(*seed);
        else
            options.errors.push_back("Error: " + text + " needs a seed from 0 to 4294967295\n");
    } else {
        // Arguments the game does not know were always ignored; say so, but run.
        logWarning("ignoring unknown option %s (see --help)", text.c_str());
    }
}

// The front end records every race itself and plays replays from its
// Records screen; a replay's keys are its own, so it is not recorded again.
void checkCombinations(CommandLineOptions& options)
{
    if (options.menu && (options.recordPath || options.replayPath))
        options.errors.push_back("Error: --record and --replay do not go with --menu (the front end records "
                                 "every race and plays them from its Records screen)\n");
    if (options.recordPath && options.replayPath)
        options.errors.push_back("Error: --record and --replay do not go together\n");
    if (options.menu && options.tickTitle)
        options.errors.push_back("Error: --tick-title does not go with --menu (the front end's title names "
                                 "its screen)\n");
}

void checkRanges(CommandLineOptions& options)
{
    if (options.trackNum < 0 || options.trackNum > kLastTrack)
        options.errors.push_back("Error: track " + std::to_string(options.trackNum) +
                                 " does not exist; -t takes 0 to 2\n");
    if (options.shipNum < 0 || options.shipNum > kLastShip)
        options.errors.push_back("Error: ship " + std::to_string(options.shipNum) +
                                 " does not exist; -s takes 0 to 4\n");
}

}  // namespace

CommandLineOptions parseCommandLine(int argc, const char* const* argv)
{
    CommandLineOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.size() < 2)
            continue;
        if (argument.rfind(kLongOptionPrefix, 0) == 0)
            parseLongOption(argument, options);
        else
            parseShortOption(argument, options);
    }
    checkRanges(options);
    checkCombinations(options);
    return options;
}

std::string usageText()
{
    return "Usage: hoverline [options]\n"
           "\n"
           "Race a hover ship against eight computer ships for three laps.\n"
           "\n"
           "  -tN              track N, 0 to 2 (default 0)\n"
           "  -sN              ship model N, 0 to 4 (default 0)\n"
           "  -vN              N other than 0: do not synchronise the buffer swap\n"
           "                   with the display's refresh (default: synchronise)\n"
           "  --menu           start in the front end: a title menu over a race the\n"
           "                   computer drives, the choice of track and ship, Escape\n"
           "                   to pause, results and racing again\n"
           "  --windowed       open a window instead of the full screen\n"
           "  --resources=DIR  read the game's resources from DIR (default: the\n"
           "                   HOVERLINE_RESOURCES variable, else resources/\n"
           "                   beside the executable)\n"
           "  --config-dir=DIR read and save settings.json in DIR (default:\n"
           "                   $XDG_CONFIG_HOME/hoverline, else ~/.config/hoverline)\n"
           "  --data-dir=DIR   read and save records.json in DIR (default:\n"
           "                   $XDG_DATA_HOME/hoverline, else ~/.local/share/hoverline)\n"
           "  --frames=N       quit normally after N update ticks (60 per second)\n"
           "  --screenshot=F   with --frames or --exit-at-finish: write the last\n"
           "                   rendered frame to the PNG file F before quitting\n"
           "  --fixed-step     one update tick and one render per loop pass, no\n"
           "                   pacing, and a clock that counts simulated time\n"
           "  --seed=N         seed the random generator with N instead of the clock\n"
           "  --quality=Q      picture quality: high (default: the full picture),\n"
           "                   medium (no multisampling, simpler shadow edges) or\n"
           "                   low (no shadows or outlines, tones worked out per\n"
           "                   vertex)\n"
           "  --no-anisotropy  filter the mesh textures without anisotropy (software\n"
           "                   renderers draw much faster without it)\n"
           "  --anisotropy     filter them with anisotropy even on a software\n"
           "                   renderer, where it is otherwise off (it can stall\n"
           "                   a frame there for minutes)\n"
           "  --autopilot      the computer drives your ship (attract mode) until you\n"
           "                   press a driving key\n"
           "  --exit-at-finish quit normally two seconds after the race is finished\n"
           "  --ticks-per-frame=N  with --fixed-step: run N update ticks per rendered\n"
           "                   frame, to fast-forward a race (default 1)\n"
           "  --report=F.json  at the normal quit, write the options, load time, tick\n"
           "                   and frame times, faces drawn and race results to F.json\n"
           "  --screenshots=D  write pictures of the race's moments (start.png,\n"
           "                   halfway.png, finish.png) into the directory D\n"
           "  --rendering-mode=N  mesh drawing: 0 buffer objects (default), 1 immediate,\n"
           "                   2 vertex arrays, 3 display lists (F6 cycles them)\n"
           "  --no-culling     start with view-frustum culling off (F8 toggles it)\n"
           "  --motion-blur    start with motion blur on (F1 toggles it)\n"
           "  --random-keys=N  soak testing: press and release the game's keys at\n"
           "                   random (never Escape), from seed N\n"
           "  --record=F.replay  write the race to the replay file F.replay at the\n"
           "                   quit: its track, ship, seed, every tick's keys and\n"
           "                   how it ended\n"
           "  --replay=F.replay  run the race of F.replay again with its keys in\n"
           "                   place of the keyboard's, then print \"replay matched\"\n"
           "                   (status 0) or \"replay diverged at tick N\" (status 1)\n"
           "  --tick-title     count the update ticks run in the window's title\n"
           "                   (\"Hoverline tick N\"), for a script that drives the\n"
           "                   game in real time to wait on; not with --menu\n"
           "  --help           print this text and exit\n"
           "  --version        print the version and exit\n"
           "\n"
           "Keys: arrows or keypad 8/4/6 drive, space fires (settings.json can bind\n"
           "other keys and gamepad buttons), Escape quits;\n"
           "F1 motion blur, F2 frame rate, F3 wireframe, F4 normals, F5 octree,\n"
           "F6 rendering mode, F8 view-frustum culling.\n";
}
