/*
 * Loads and saves one JSON document at a fixed path, and gives up saving once a file cannot be
 * read, moved or written. load() reads the text, and parse() puts it through a nesting check, the
 * JSON parser and the caller's validator; a refused file is renamed out of the way. save() first
 * copies the previous file to a .bak name, then writes the new text. The methods share saving_:
 * once a failure clears it, save() returns false without touching the disk.
 */
#include "platform/PlayerFile.h"

#include "platform/Log.h"
#include "platform/StagedFile.h"
#include "platform/UtcText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr const char* kBackupSuffix = ".bak";
constexpr const char* kDamagedInfix = ".damaged-";
constexpr const char* kDamagedTimeFormat = "%Y%m%dT%H%M%SZ";
// Two damaged files set aside in the same second get -2, -3, ...
constexpr int kMostSameSecondNames = 1000;
constexpr int kIndentSpaces = 2;

// The deepest nesting of arrays and objects in `text`, brackets inside
// strings not counted.
int nestingDepth(const std::string& text)
{
    // Works on the raw text in one pass: for {"a":[1,"]"]} the depth goes to 1, then 2, the quoted
    // bracket is skipped, and the result is 2.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            inString = !(c == '"' && !escaped);
            // A backslash escapes only when it is not escaped itself, so in "\\" the last quote
            // still closes the string.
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

std::optional<std::string> readWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        return std::nullopt;
    return text.str();
}

}  // namespace

// An empty path means no file: load() returns nothing and save() refuses, both without a warning.
PlayerFile::PlayerFile(std::string path, Validator validate)
    : path_(std::move(path)), validate_(std::move(validate)), saving_(!path_.empty())
{
}

std::optional<nlohmann::ordered_json> PlayerFile::parse(const std::string& text, const Validator& validate,
                                                        std::string& problem)
{
    // Checked before the document is built, since later work on it, such as dump(), recurses once
    // per level and could exhaust the stack.
    if (nestingDepth(text) > kMostNestingLevels) {
        problem = "nested deeper than " + std::to_string(kMostNestingLevels) + " levels";
        return std::nullopt;
    }
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        problem = "it is not JSON";
        return std::nullopt;
    }
    if (const auto refused = validate(document)) {
        problem = *refused;
        return std::nullopt;
    }
    return document;
}

std::optional<nlohmann::ordered_json> PlayerFile::load()
{
    if (path_.empty())
        return std::nullopt;
    std::error_code error;
    const fs::file_status status = fs::status(path_, error);
    // No file yet is the normal first start: nothing is logged and saving stays on, so a later
    // save() can create it.
    if (status.type() == fs::file_type::not_found)
        return std::nullopt;
    if (error || status.type() != fs::file_type::regular) {
        stopSaving(path_ + " is not a file; starting with defaults without saving");
        return std::nullopt;
    }
    const std::optional<std::string> text = readWhole(path_);
    if (!text) {
        stopSaving(path_ + " cannot be read (" + std::strerror(errno) + "); starting with defaults without saving");
        return std::nullopt;
    }
    std::string problem;
    auto document = parse(*text, validate_, problem);
    // After a successful set-aside the path is free and saving stays on, so the next save() does
    // not overwrite the damaged text.
    if (!document)
        setAside(problem);
    return document;
}

bool PlayerFile::isWholeNumberIn(const nlohmann::ordered_json& value, int64_t lowest, int64_t highest)
{
    // Compared as unsigned, because 18446744073709551615 read as int64_t would become -1 and pass
    // a range of -5 to 10. A negative lowest is raised to 0 first, as its cast would be huge.
    if (value.is_number_unsigned())
        return highest >= 0 && value.get<uint64_t>() >= uint64_t(std::max<int64_t>(lowest, 0)) &&
               value.get<uint64_t>() <= uint64_t(highest);
    // Refuses fractions too, even 3.0, which the library holds as a float.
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
    // rename() would silently replace an existing target, so a name still taken after the last
    // number tried counts as a failure.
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
    stopSaving("cannot save " + target + " (" + staged.error() + "); playing on without saving");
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
    // The backup comes first, and a failure in it returns before the file at path_ is replaced.
    if (fs::is_regular_file(path_, error)) {
        const std::optional<std::string> previous = readWhole(path_);
        if (!previous) {
            stopSaving("cannot save " + path_ + " (its previous copy cannot be read to keep it); playing on without saving");
            return false;
        }
        if (!replace(path_ + kBackupSuffix, *previous))
            return false;
    }
    // Bytes that are not valid UTF-8 become the replacement character; the default handler would
    // throw out of save().
    const std::string text =
        document.dump(kIndentSpaces, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    return replace(path_, text);
}
