/*
 * Checks the option table against the command line parser, the --help text and the man page's
 * option entries. One group of tests works out from a row's kind which arguments must be taken and
 * which refused, then parses each of them alone. The other group splits both listings into lines
 * and compares their names, order and layout with the table. The tests loop over optionTable(), so
 * a new row of a known kind is covered without a change here, while a new kind of long option
 * needs its own branch in spellingsOf.
 */
#include "app/OptionTable.h"

#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

// Where --help starts an option's description, and each of its later lines.
constexpr std::size_t kHelpColumn = 19;
// The space between a name reaching that column and its description.
constexpr std::size_t kLongNameGap = 2;
// Lines no longer than this fit an 80-column terminal without wrapping.
constexpr std::size_t kWidestHelpLine = 79;

// Options of this kind have their number run on, as in -tN, so the tests that build name=value
// arguments skip them.
bool isShort(const OptionRow& row)
{
    return std::holds_alternative<ShortNumber>(row.kind);
}

CommandLineOptions parseOne(const std::string& argument)
{
    // The first entry takes the program name's place. The argument under test is the only other
    // one, so any error reported belongs to it.
    const char* argv[] = {"hoverline", argument.c_str()};
    return parseCommandLine(2, argv);
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // A newline at the very end adds no extra line, but a blank line in the middle stays as an
    // empty string, which the man page check for blank lines relies on.
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// An option's name as a listing spells it: "-t" of -tN, "--frames" of
// --frames=N or of the man page's \-\-frames=.
std::string bareName(std::string spelled)
{
    std::string name;
    for (const char c : spelled.substr(0, spelled.find('=')))
        if (c != '\\')
            name += c;
    // The backslashes must be gone by now: \-\-frames= has become --frames and is kept whole,
    // while -tN does not begin with two dashes and is cut to -t.
    return name.rfind("--", 0) == 0 ? name : name.substr(0, 2);
}

std::vector<std::string> tableNames()
{
    std::vector<std::string> names;
    for (const OptionRow& row : optionTable())
        names.emplace_back(row.name);
    return names;
}

// The options --help lists, in its order.
std::vector<std::string> helpNames()
{
    std::vector<std::string> names;
    // An option line has exactly two spaces before its dash. The name runs from there to the next
    // space, value included, and bareName then drops the value.
    for (const std::string& line : linesOf(usageText()))
        if (line.rfind("  -", 0) == 0)
            names.push_back(bareName(line.substr(2, line.find(' ', 2) - 2)));
    return names;
}

// The tag lines of the man page's option entries: the line after each .TP.
std::vector<std::string> manTags()
{
    std::vector<std::string> tags;
    const std::vector<std::string> lines = linesOf(manPageOptions());
    // Comparing i + 1 with the size keeps the read of the following line in range, also when the
    // listing is empty or ends in .TP.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == ".TP")
            tags.push_back(lines[i + 1]);
    return tags;
}

// The second word of a tag line: ".BI \-\-frames= N" names \-\-frames=.
std::string taggedName(const std::string& tag)
{
    std::istringstream words(tag);
    std::string request;
    std::string name;
    words >> request >> name;
    return name;
}

// Arguments an option of this kind takes, and arguments it refuses with an error.
struct Spellings {
    // Both lists hold whole arguments, name included, ready to be passed to parseOne.
    std::vector<std::string> accepted;
    std::vector<std::string> refused;
};

// Each of its words, and neither a word's capital, nor one run on, nor two.
Spellings wordSpellings(const std::string& name, const WordChoice& choice)
{
    // A missing value, an empty one and the bare separator are refused whatever the words are.
    Spellings spellings{{}, {name, name + "=", name + "=|"}};
    std::istringstream words{std::string(choice.words)};
    for (std::string word; std::getline(words, word, '|');) {
        spellings.accepted.push_back(name + "=" + word);
        std::string capital = word;
        // The arithmetic expects a word to begin with a small letter from a to z. For the word
        // low, the refused spellings are Low and lowx.
        capital[0] = char(capital[0] - 'a' + 'A');
        spellings.refused.insert(spellings.refused.end(), {name + "=" + capital, name + "=" + word + "x"});
    }
    // The whole list given as a value would get past a parser that merely searched the list for
    // it. A choice therefore needs at least two words, or its single word would be both accepted
    // and refused.
    spellings.refused.push_back(name + "=" + std::string(choice.words));
    return spellings;
}

Spellings spellingsOf(const std::string& name, const OptionKind& kind)
{
    if (std::holds_alternative<Switch>(kind))
        return {{name}, {name + "=", name + "=1"}};
    if (std::holds_alternative<PathName>(kind))
        return {{name + "=x"}, {name, name + "="}};
    if (std::holds_alternative<QualityChoice>(kind))
        return {{name + "=high", name + "=medium", name + "=low"}, {name, name + "=", name + "=ultra"}};
    if (const auto* choice = std::get_if<WordChoice>(&kind))
        return wordSpellings(name, *choice);
    // What is left must be a WholeNumber, since std::get throws for any other kind. A ShortNumber
    // row would end up here, so callers leave those out first.
    const auto& number = std::get<WholeNumber>(kind);
    const std::string lowest = std::to_string(number.lowest);
    const std::string highest = std::to_string(number.highest);
    // Both ends of the range are taken and their outer neighbours refused. A range of 1 to 10
    // accepts 1 and 10 and refuses 0, 11 and 1x.
    return {{name + "=" + lowest, name + "=" + highest},
            {name, name + "=", name + "=" + std::to_string(number.lowest - 1),
             name + "=" + std::to_string(number.highest + 1), name + "=" + lowest + "x"}};
}

TEST(OptionTableTest, EveryOptionHasOneRowSpelledAsItsKindIs)
{
    std::set<std::string_view> names;
    for (const OptionRow& row : optionTable()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name << ": a second row would never be read";
        if (isShort(row)) {
            EXPECT_EQ(row.name.size(), 2u) << row.name;
            EXPECT_EQ(row.name.substr(0, 1), "-") << row.name;
        } else {
            EXPECT_EQ(row.name.substr(0, 2), "--") << row.name;
            EXPECT_EQ(row.name.find('='), std::string_view::npos) << row.name << " could never be given";
        }
        // Comparing the two truth values checks both directions: a switch with a help value fails,
        // and so does any other option without one.
        EXPECT_EQ(row.helpValue.empty(), std::holds_alternative<Switch>(row.kind))
            << row.name << ": a switch takes no value, every other option one";
        EXPECT_EQ(row.manValue.empty(), row.helpValue.empty()) << row.name << ": both listings name the value";
        EXPECT_FALSE(row.help.empty()) << row.name;
        EXPECT_FALSE(row.manual.empty()) << row.name;
    }
}

TEST(OptionTableTest, EveryLongOptionTakesWhatItsKindTakesAndRefusesTheRest)
{
    for (const OptionRow& row : optionTable()) {
        if (isShort(row))
            continue;
        const Spellings spellings = spellingsOf(std::string(row.name), row.kind);
        for (const std::string& argument : spellings.accepted) {
            ::testing::internal::CaptureStderr();
            const CommandLineOptions options = parseOne(argument);
            // The capture ends before the next argument starts its own, as googletest allows only
            // one stderr capture at a time.
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << argument << " was not known";
            // The message after << is evaluated only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(options.errors.empty()) << argument << ": " << options.errors.front();
        }
        for (const std::string& argument : spellings.refused) {
            const CommandLineOptions options = parseOne(argument);
            // ASSERT leaves the test here when there is no error, so front() below has an element
            // to read.
            ASSERT_EQ(options.errors.size(), 1u) << argument;
            // The space after the argument makes the message quote all of it: an error naming only
            // part of a longer value does not match.
            EXPECT_EQ(options.errors.front().rfind("Error: " + argument + " ", 0), 0u) << options.errors.front();
        }
    }
}

TEST(OptionTableTest, AWholeNumberRefusedNamesTheRangeItIsReadIn)
{
    for (const OptionRow& row : optionTable()) {
        if (!std::holds_alternative<WholeNumber>(row.kind))
            continue;
        const auto& number = std::get<WholeNumber>(row.kind);
        const std::string range = " from " + std::to_string(number.lowest) + " to " + std::to_string(number.highest);
        // One above the highest is the nearest number out of range. For 1 to 10 the argument ends
        // in =11, and the error must contain " from 1 to 10".
        const CommandLineOptions options = parseOne(std::string(row.name) + "=" + std::to_string(number.highest + 1));
        ASSERT_EQ(options.errors.size(), 1u) << row.name;
        EXPECT_NE(options.errors.front().find(range), std::string::npos) << options.errors.front();
    }
}

TEST(OptionTableListingTest, HelpAndManPageListTheTableInItsOrder)
{
    std::vector<std::string> manNames;
    for (const std::string& tag : manTags())
        manNames.push_back(bareName(taggedName(tag)));
    // Comparing whole vectors catches a missing, extra, repeated or misplaced option at once.
    EXPECT_EQ(helpNames(), tableNames());
    EXPECT_EQ(manNames, tableNames());
}

TEST(OptionTableListingTest, ManPageNamesEscapeEveryDash)
{
    for (const std::string& tag : manTags()) {
        const std::string name = taggedName(tag);
        // Every dash is visited. In \-\-frames= they stand at 1 and 3, each after a backslash. The
        // dash > 0 test comes first because a dash at 0 has no character before it.
        for (std::size_t dash = name.find('-'); dash != std::string::npos; dash = name.find('-', dash + 1))
            EXPECT_TRUE(dash > 0 && name[dash - 1] == '\\') << tag << ": a plain '-' may print as a hyphen";
    }
}

TEST(OptionTableListingTest, ManParagraphsStayInTheirEntries)
{
    for (const OptionRow& row : optionTable())
        for (const std::string& line : linesOf(std::string(row.manual))) {
            EXPECT_FALSE(line.empty()) << row.name << ": a blank line in roff prints one";
            // In the man macros these requests start a new paragraph or section, so the text after
            // one would no longer belong to this option.
            for (const char* request : {".TP", ".SH", ".SS", ".PP"})
                EXPECT_NE(line.rfind(request, 0), 0u) << row.name << ": " << line << " ends the entry";
        }
}

TEST(OptionTableListingTest, HelpDescriptionsStartInOneColumnAndFitTheTerminal)
{
    bool inOptions = false;
    for (const std::string& line : linesOf(usageText())) {
        EXPECT_LE(line.size(), kWidestHelpLine) << line;
        EXPECT_TRUE(line.empty() || line.back() != ' ') << "'" << line << "' ends in a blank";
        const bool names = line.rfind("  -", 0) == 0;
        // A name line opens an entry, and lines indented by at least 19 spaces continue it. Any
        // other line closes it, so text outside the entries is checked only for its width and
        // trailing blanks.
        inOptions = names || (inOptions && line.rfind(std::string(kHelpColumn, ' '), 0) == 0);
        if (!inOptions)
            continue;
        const std::size_t nameEnd = names ? line.find(' ', 2) : 0;
        // A name ending at 12 puts the description at column 19, and one ending at 22 moves it to
        // 24. A continuation line has nameEnd 0 and so must start at exactly 19.
        const std::size_t column = nameEnd < kHelpColumn ? kHelpColumn : nameEnd + kLongNameGap;
        ASSERT_GT(line.size(), column) << line;
        EXPECT_EQ(line.find_first_not_of(' ', nameEnd), column) << line;
    }
}

}  // namespace
