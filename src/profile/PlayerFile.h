#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

class RegularFile;

// One JSON file the player owns (settings, records): read so that a damaged
// file never stops the game, written so that a crash or a full disk never
// loses the previous copy. A damaged file (not JSON, wrong types, impossible
// values) is renamed NAME.damaged-<UTC time> and named once on standard
// error; a file that is no regular file or cannot be read, a directory that
// cannot be written, each gives one warning and the game plays on without
// saving to it. Saving keeps the previous copy as NAME.bak.
class PlayerFile {
public:
    // Why a parsed document cannot be used, or nothing when it can.
    using Validator = std::function<std::optional<std::string>(const nlohmann::ordered_json&)>;

    // Files nested deeper than this are refused before they are parsed: the
    // library writes and compares values recursively.
    static constexpr int kMostNestingLevels = 64;
    // No settings or records file comes near this many bytes; a larger one is
    // set aside as damaged without being read whole.
    static constexpr std::size_t kMostFileBytes = 4u << 20;

    // The file at `path`, checked with `validate`; nothing is read yet. An
    // empty path (no home directory) is no file: nothing read, nothing saved.
    PlayerFile(std::string path, Validator validate);

    // The document, or nothing when there is no usable one: no file (silently)
    // or a damaged, unreadable or misplaced one (said once, as above).
    std::optional<nlohmann::ordered_json> load();
    // Writes `document` safely, keeping the previous file as NAME.bak. False
    // when saving is off or fails; a failure is said once and turns saving off.
    bool save(const nlohmann::ordered_json& document);

    // The file's path.
    const std::string& path() const { return path_; }
    // Saving still goes to the file.
    bool savesToFile() const { return saving_; }

    // The document in `text`, or nothing with the reason in `problem`: not
    // JSON, nested too deep, or refused by `validate`.
    static std::optional<nlohmann::ordered_json> parse(const std::string& text, const Validator& validate,
                                                       std::string& problem);
    // `value` is a whole number from `lowest` to `highest` (3.0 is not: a
    // count written as a fraction is a damaged count).
    static bool isWholeNumberIn(const nlohmann::ordered_json& value, int64_t lowest, int64_t highest);
    // The name a damaged file at `path` is kept under when set aside at `when`.
    static std::string damagedName(const std::string& path, std::time_t when);

private:
    std::optional<std::string> readText(RegularFile& file);
    void setAside(const std::string& problem);
    void stopSaving(const std::string& message);
    bool replace(const std::string& target, const std::string& bytes);

    std::string path_;
    Validator validate_;
    bool saving_ = true;
};
