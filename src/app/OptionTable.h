#pragma once

#include "app/CommandLine.h"
#include "engine/RenderQuality.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// -xN: the number after the letter, read the way atoi reads it and never
// refused here (the ranges are checked once every argument is read).
struct ShortNumber {
    void (*store)(CommandLineOptions& options, int32_t number);  // sets the option's member(s)
};

// --name alone: given a value, it is refused.
struct Switch {
    bool CommandLineOptions::*flag;  // set when the switch is given
};

// --name=N: a whole decimal number from `lowest` to `highest`.
struct WholeNumber {
    long long lowest;
    long long highest;
    std::string_view counts;  // what N counts, as its error names it: "tick count"
    void (*store)(CommandLineOptions& options, long long number);  // sets the member from an N in range
};

// --name=PATH: a file or directory, never empty.
struct PathName {
    std::optional<std::string> CommandLineOptions::*path;
};

// --name=high|medium|low: a picture quality preset.
struct QualityChoice {
    std::optional<RenderQuality> CommandLineOptions::*quality;
};

// --name=WORD: one of a few words.
struct WordChoice {
    std::string_view words;  // the words it takes, '|' between them: "easy|normal|hard"
    void (*store)(CommandLineOptions& options, std::string_view word);  // sets the member(s) from one of them
};

// What an option takes, and so how its argument is read and what it sets.
using OptionKind = std::variant<ShortNumber, Switch, WholeNumber, PathName, QualityChoice, WordChoice>;

// One option of the command line: how it is read, and how --help and the man
// page describe it.
struct OptionRow {
    std::string_view name;       // "-t" or "--frames"
    OptionKind kind;             // what it takes and the member it sets
    std::string_view helpValue;  // what follows the name in --help: the N of -tN, the F.json of --report=F.json
    std::string_view manValue;   // the same in the man page, spelled out: FILE.json
    std::string_view help;       // --help's description, its lines joined by '\n'
    std::string_view manual;     // the man page's paragraph in roff, without its last line end
};

// Every option, in the order --help and the man page list them.
const std::vector<OptionRow>& optionTable();
