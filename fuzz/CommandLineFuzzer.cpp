// The command line: the fuzz input split into arguments at NUL and newline
// bytes. Whatever it holds, the options either keep their documented ranges
// or the parser reports an error for the caller to refuse the run.
#include "FuzzExpect.h"

#include "app/CommandLine.h"
#include "platform/Preferences.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Each input becomes an argument vector shaped like the one main receives, goes through
// parseCommandLine, and the returned options are checked. Some checks apply to every result, the
// others only when the parser reported no errors.
constexpr const char* kProgramName = "hoverline";
constexpr int32_t kLastTrack = 2;
constexpr int32_t kLastShip = 4;
constexpr int32_t kMostTicksPerFrame = 3600;

// Empty pieces are kept, so n separators give n + 1 arguments after the program name: "a\n\nb"
// yields "a", "" and "b", and an empty input yields one empty argument.
std::vector<std::string> splitArguments(const uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments{kProgramName};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = char(data[i]);
        if (c == '\0' || c == '\n') {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    arguments.push_back(current);
    return arguments;
}

// The range and path checks down to the errors test must hold even for a command line the parser
// refuses.
void checkOptions(const CommandLineOptions& options)
{
    fuzzExpect(options.ticksPerFrame >= 1 && options.ticksPerFrame <= kMostTicksPerFrame,
               "ticks per frame stay within 1..3600");
    fuzzExpect(!options.renderingMode || (*options.renderingMode >= 0 && *options.renderingMode <= kLastRenderingMode),
               "a rendering mode is 0..3");
    fuzzExpect(!options.frameLimit || *options.frameLimit >= 1, "a frame limit is positive");
    for (const auto* path : {&options.reportPath, &options.screenshotDirectory, &options.resourceDirectory,
                             &options.screenshotPath})
        fuzzExpect(!*path || !(*path)->empty(), "a path option is never empty");
    // A bad track or a conflicting pair may stay in the options as long as an error accompanies
    // it.
    if (options.errors.empty()) {
        fuzzExpect(options.trackNum >= 0 && options.trackNum <= kLastTrack, "an accepted track exists");
        fuzzExpect(options.shipNum >= 0 && options.shipNum <= kLastShip, "an accepted ship exists");
        fuzzExpect(!(options.menu && options.tickTitle), "the front end's title is never a tick count");
        fuzzExpect(!(options.novice && options.autopilot), "one driver at a time");
        const bool setUp = options.novice || options.difficulty || options.assist;
        fuzzExpect(!(setUp && (options.menu || options.replayPath)),
                   "the front end and a replay set up their own races");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::vector<std::string> arguments = splitArguments(data, size);
    std::vector<const char*> argv;
    // These pointers borrow from the strings in arguments, which must outlive the parse and not
    // change during it.
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    // The closing null follows main's convention and is left out of the count, which comes from
    // arguments.
    argv.push_back(nullptr);
    checkOptions(parseCommandLine(int(arguments.size()), argv.data()));
    return 0;
}
