#include "app/CommandLine.h"

#include "app/OptionTable.h"
#include "platform/LeadingInteger.h"
#include "platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace {

constexpr int32_t kLastTrack = 2;
constexpr int32_t kLastShip = 4;
constexpr std::size_t kShortOptionLetter = 1;
constexpr std::size_t kShortOptionValue = 2;
constexpr std::string_view kLongOptionPrefix = "--";
constexpr char kWordSeparator = '|';
// --help's options: indented, their names padded to one column (in
// characters), where their descriptions start; a longer name is followed by
// a gap instead, and the description's later lines start at the column.
constexpr std::size_t kHelpIndent = 2;
constexpr std::size_t kHelpNameWidth = 17;
constexpr std::size_t kHelpLongNameGap = 2;
constexpr std::string_view kUsageHead = "Usage: hoverline [options]\n"
                                        "\n"
                                        "Race a hover ship against eight computer ships for three laps.\n"
                                        "\n";
constexpr std::string_view kUsageKeys =
    "\n"
    "Keys: arrows or keypad 8/4/6 drive, space fires (settings.json can bind\n"
    "other keys and gamepad buttons), Escape quits;\n"
    "F1 motion blur, F2 frame rate, F3 wireframe, F4 normals, F5 octree,\n"
    "F6 rendering mode, F8 view-frustum culling.\n";

// A long option as given: "--name=value" split at its first '='.
struct LongArgument {
    std::string text;                       // the whole argument, as errors and warnings quote it
    std::string_view name;                  // up to the '='
    std::optional<std::string_view> value;  // after it; nothing without one
};

LongArgument splitLongOption(std::string_view argument)
{
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos)
        return {std::string(argument), argument, std::nullopt};
    return {std::string(argument), argument.substr(0, equals), argument.substr(equals + 1)};
}

bool isShort(const OptionRow& row)
{
    return std::holds_alternative<ShortNumber>(row.kind);
}

// The -x option whose letter is `letter`, or null.
const OptionRow* shortOptionLettered(char letter)
{
    for (const OptionRow& row : optionTable())
        if (isShort(row) && row.name[kShortOptionLetter] == letter)
            return &row;
    return nullptr;
}

// The --name option of that whole name, or null.
const OptionRow* longOptionNamed(std::string_view name)
{
    for (const OptionRow& row : optionTable())
        if (!isShort(row) && row.name == name)
            return &row;
    return nullptr;
}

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
    if (const OptionRow* row = shortOptionLettered(argument[kShortOptionLetter]))
        std::get<ShortNumber>(row->kind).store(options, leadingInteger(argument.substr(kShortOptionValue)));
}

void readLong(const ShortNumber&, const LongArgument&, CommandLineOptions&)
{
    // Never called: a short option's name has one dash, and a long lookup skips it.
}

// A switch without a value: sets its flag, or records an error when given one.
void readLong(const Switch& kind, const LongArgument& argument, CommandLineOptions& options)
{
    if (argument.value)
        options.errors.push_back("Error: " + argument.text + " takes no value\n");
    else
        options.*kind.flag = true;
}

// A whole number in the option's range, or an error naming the range.
void readLong(const WholeNumber& kind, const LongArgument& argument, CommandLineOptions& options)
{
    const auto number = argument.value ? wholeNumber(*argument.value, kind.lowest, kind.highest) : std::nullopt;
    if (number)
        kind.store(options, *number);
    else
        options.errors.push_back("Error: " + argument.text + " needs a " + std::string(kind.counts) + " from " +
                                 std::to_string(kind.lowest) + " to " + std::to_string(kind.highest) + "\n");
}

// An option naming a file or directory: stores it, or records an error when empty.
void readLong(const PathName& kind, const LongArgument& argument, CommandLineOptions& options)
{
    if (argument.value && !argument.value->empty())
        options.*kind.path = std::string(*argument.value);
    else
        options.errors.push_back("Error: " + argument.text + " needs a path after '='\n");
}

// A preset's name; a wrong one also forgets a preset given before it.
void readLong(const QualityChoice& kind, const LongArgument& argument, CommandLineOptions& options)
{
    options.*kind.quality = argument.value ? renderQualityNamed(*argument.value) : std::nullopt;
    if (!(options.*kind.quality))
        options.errors.push_back("Error: " + argument.text + " needs high, medium or low\n");
}

// The words of a WordChoice, in its order.
std::vector<std::string_view> wordsOf(std::string_view words)
{
    std::vector<std::string_view> list;
    for (std::size_t start = 0; start <= words.size();) {
        const std::size_t bar = std::min(words.find(kWordSeparator, start), words.size());
        list.push_back(words.substr(start, bar - start));
        start = bar + 1;
    }
    return list;
}

// "easy, normal or hard"
std::string alternatives(const std::vector<std::string_view>& words)
{
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + std::string(words[i]);
    return text;
}

// One of the option's words, or an error listing them.
void readLong(const WordChoice& kind, const LongArgument& argument, CommandLineOptions& options)
{
    const std::vector<std::string_view> words = wordsOf(kind.words);
    if (argument.value && std::find(words.begin(), words.end(), *argument.value) != words.end())
        kind.store(options, *argument.value);
    else
        options.errors.push_back("Error: " + argument.text + " needs " + alternatives(words) + "\n");
}

void parseLongOption(std::string_view argument, CommandLineOptions& options)
{
    const LongArgument given = splitLongOption(argument);
    if (const OptionRow* row = longOptionNamed(given.name))
        std::visit([&](const auto& kind) { readLong(kind, given, options); }, row->kind);
    else  // Arguments the game does not know were always ignored; say so, but run.
        logWarning("ignoring unknown option %s (see --help)", given.text.c_str());
}

// The front end sets up its races on its own screens, and a replay races
// the setup it recorded; the novice and the autopilot are two drivers.
void checkRaceSetupCombinations(CommandLineOptions& options)
{
    const std::pair<bool, const char*> given[] = {{options.novice, "--driver=novice"},
                                                  {options.difficulty.has_value(), "--difficulty"},
                                                  {options.assist.has_value(), "--assist"}};
    for (const auto& [isGiven, name] : given) {
        if (isGiven && options.menu)
            options.errors.push_back(std::string("Error: ") + name +
                                     " does not go with --menu (the front end sets up its own races)\n");
        if (isGiven && options.replayPath)
            options.errors.push_back(std::string("Error: ") + name +
                                     " does not go with --replay (a replay races as it was recorded)\n");
    }
    if (options.novice && options.autopilot)
        options.errors.push_back("Error: --driver=novice and --autopilot do not go together\n");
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
    checkRaceSetupCombinations(options);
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

// The option as --help and the man page spell it: -tN, --frames=N, --menu.
std::string spelled(const OptionRow& row, std::string_view value)
{
    if (value.empty())
        return std::string(row.name);
    return std::string(row.name) + (isShort(row) ? "" : "=") + std::string(value);
}

// The option's lines in --help: its name, then its description's lines
// starting at one column.
std::string helpEntry(const OptionRow& row)
{
    const std::string name = spelled(row, row.helpValue);
    const std::size_t gap = name.size() < kHelpNameWidth ? kHelpNameWidth - name.size() : kHelpLongNameGap;
    const std::string lineStart = "\n" + std::string(kHelpIndent + kHelpNameWidth, ' ');
    std::string entry = std::string(kHelpIndent, ' ') + name + std::string(gap, ' ');
    for (const char c : row.help)
        entry += c == '\n' ? lineStart : std::string(1, c);
    return entry + "\n";
}

// A name in roff, whose plain '-' may print as a hyphen: "\-\-frames".
std::string roffDashes(std::string_view text)
{
    std::string roff;
    for (const char c : text)
        roff += c == '-' ? std::string("\\-") : std::string(1, c);
    return roff;
}

// The tag line of the option's man page entry: ".B \-\-menu", ".BI \-t N",
// ".BI \-\-frames= N" (the value in italics).
std::string manPageTag(const OptionRow& row)
{
    if (row.manValue.empty())
        return ".B " + roffDashes(row.name);
    return ".BI " + roffDashes(row.name) + (isShort(row) ? " " : "= ") + std::string(row.manValue);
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
    std::string usage(kUsageHead);
    for (const OptionRow& row : optionTable())
        usage += helpEntry(row);
    return usage.append(kUsageKeys);
}

std::string manPageOptions()
{
    std::string entries;
    for (const OptionRow& row : optionTable())
        entries += ".TP\n" + manPageTag(row) + "\n" + std::string(row.manual) + "\n";
    return entries;
}
