#include "profile/PlayerFile.h"

#include "platform/Log.h"
#include "platform/RegularFile.h"
#include "platform/StagedFile.h"
#include "platform/UtcText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr const char* kBackupSuffix = ".bak";
constexpr const char* kDamagedInfix = ".damaged-";
constexpr const char* kDamagedTimeFormat = "%Y%m%dT%H%M%SZ";
// Two damaged files set aside in the same second get -2, -3, ...
constexpr int kMostSameSecondNames = 1000;
constexpr int kIndentSpaces = 2;

std::string tooLarge(uint64_t bytes)
{
    return std::to_string(bytes) + " bytes, more than the " + std::to_string(PlayerFile::kMostFileBytes) +
           " a player file may hold";
}

// What the parser's message quotes: the text of the number it could not hold.
std::string quotedToken(const std::string& message)
{
    const std::size_t open = message.find('\'');
    const std::size_t close = message.rfind('\'');
    if (open == std::string::npos || close <= open)
        return message;
    return message.substr(open + 1, close - open - 1);
}

// The deepest nesting of arrays and objects in `text`, brackets inside
// strings not counted.
int nestingDepth(const std::string& text)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            inString = !(c == '"' && !escaped);
            escaped = c == '\\' && !escaped;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// The JSON document in `text`, or nothing with the reason. The parser takes
// a NUL byte for the end of the text, so one followed by anything at all
// would pass; and a number past a double is damage in a number, which "not
// JSON" would hide.
std::optional<nlohmann::ordered_json> parseJson(const std::string& text, std::string& problem)
{
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        problem = "it is not JSON (a NUL byte at byte " + std::to_string(nul) + ")";
        return std::nullopt;
    }
    try {
        return nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::ordered_json::out_of_range& error) {
        problem = "a number out of range (" + quotedToken(error.what()) + ")";
    } catch (const nlohmann::ordered_json::exception&) {
        problem = "it is not JSON";
    }
    return std::nullopt;
}

// The file's text, or nothing when it is refused (the file's problem() says
// why) or larger than any player file (its problem() is empty). One byte past
// the limit is read, so that a file grown since it was opened is caught too.
std::optional<std::string> readCapped(RegularFile& file)
{
    std::optional<std::string> text = file.read(PlayerFile::kMostFileBytes + 1);
    if (!text || text->size() > PlayerFile::kMostFileBytes)
        return std::nullopt;
    return text;
}

}  // namespace

PlayerFile::PlayerFile(std::string path, Validator validate)
    : path_(std::move(path)), validate_(std::move(validate)), saving_(!path_.empty())
{
}

std::optional<nlohmann::ordered_json> PlayerFile::parse(const std::string& text, const Validator& validate,
                                                        std::string& problem)
{
    if (nestingDepth(text) > kMostNestingLevels) {
        problem = "nested deeper than " + std::to_string(kMostNestingLevels) + " levels";
        return std::nullopt;
    }
    std::optional<nlohmann::ordered_json> document = parseJson(text, problem);
    if (!document)
        return std::nullopt;
    if (const auto refused = validate(*document)) {
        problem = *refused;
        return std::nullopt;
    }
    return document;
}

std::optional<nlohmann::ordered_json> PlayerFile::load()
{
    if (path_.empty())
        return std::nullopt;
    RegularFile file(path_);
    if (file.missing())
        return std::nullopt;
    const std::optional<std::string> text = readText(file);
    if (!text)
        return std::nullopt;
    std::string problem;
    auto document = parse(*text, validate_, problem);
    if (!document)
        setAside(problem);
    return document;
}

// Too large to read is damage, set aside like any other (and never read
// whole: the limit keeps a sparse file of gigabytes from filling the
// memory); a file that cannot be read at all stays where it is.
std::optional<std::string> PlayerFile::readText(RegularFile& file)
{
    std::optional<std::string> text = readCapped(file);
    if (text)
        return text;
    if (!file.problem().empty())
        stopSaving(path_ + " " + file.problem() + "; starting with defaults without saving");
    else
        setAside(tooLarge(std::max<uint64_t>(file.size(), kMostFileBytes + 1)));
    return std::nullopt;
}

bool PlayerFile::isWholeNumberIn(const nlohmann::ordered_json& value, int64_t lowest, int64_t highest)
{
    if (value.is_number_unsigned())
        return highest >= 0 && value.get<uint64_t>() >= uint64_t(std::max<int64_t>(lowest, 0)) &&
               value.get<uint64_t>() <= uint64_t(highest);
    if (!value.is_number_integer())
        return false;
    const int64_t number = value.get<int64_t>();
    return number >= lowest && number <= highest;
}

std::string PlayerFile::damagedName(const std::string& path, std::time_t when)
{
    return path + kDamagedInfix + utcText(when, kDamagedTimeFormat);
}

// Never overwrites an earlier damaged copy: each one may be the only copy of
// something the player wants back.
void PlayerFile::setAside(const std::string& problem)
{
    const std::string base = damagedName(path_, std::time(nullptr));
    std::string kept = base;
    std::error_code error;
    for (int n = 2; fs::exists(kept, error) && n <= kMostSameSecondNames; ++n)
        kept = base + "-" + std::to_string(n);
    if (!fs::exists(kept, error) && std::rename(path_.c_str(), kept.c_str()) == 0) {
        logWarning("%s is damaged; kept as %s; starting with defaults (%s)", path_.c_str(), kept.c_str(),
                   problem.c_str());
        return;
    }
    stopSaving(path_ + " is damaged (" + problem + ") and cannot be set aside (" + std::strerror(errno) +
               "); starting with defaults without saving");
}

void PlayerFile::stopSaving(const std::string& message)
{
    if (saving_)
        logWarning("%s", message.c_str());
    saving_ = false;
}

bool PlayerFile::replace(const std::string& target, const std::string& bytes)
{
    StagedFile staged(target);
    if (staged.write(bytes) && staged.commit())
        return true;
    // The warning names the file the player's data goes to, also when it is
    // the copy of the previous one beside it that cannot be written.
    const std::string step = target == path_ ? "" : "keeping its previous copy as " + target + ": ";
    stopSaving("cannot save " + path_ + " (" + step + staged.error() + "); playing on without saving");
    return false;
}

bool PlayerFile::save(const nlohmann::ordered_json& document)
{
    if (!saving_)
        return false;
    std::error_code error;
    const fs::path directory = fs::path(path_).parent_path();
    if (!directory.empty())
        fs::create_directories(directory, error);
    if (error) {
        stopSaving("cannot save " + path_ + " (creating " + directory.string() + ": " + error.message() +
                   "); playing on without saving");
        return false;
    }
    if (fs::is_regular_file(path_, error)) {
        RegularFile previousFile(path_);
        const std::optional<std::string> previous = readCapped(previousFile);
        if (!previous) {
            stopSaving("cannot save " + path_ + " (its previous copy cannot be read to keep it); playing on without saving");
            return false;
        }
        if (!replace(path_ + kBackupSuffix, *previous))
            return false;
    }
    const std::string text =
        document.dump(kIndentSpaces, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    return replace(path_, text);
}
