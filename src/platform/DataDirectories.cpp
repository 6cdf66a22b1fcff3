/*
 * Settles both directories once, at construction, and builds file paths from them on request; an
 * empty string means no directory and carries through to the paths.
 */
#include "platform/DataDirectories.h"

#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char* kApplicationDirectory = "hoverline";
constexpr const char* kSettingsFile = "settings.json";
constexpr const char* kRecordsFile = "records.json";

// The first source that applies wins: the option exactly as given, then the variable, then HOME.
std::string resolve(const std::optional<std::string>& override, const char* variable, const char* underHome)
{
    if (override)
        return *override;
    const char* base = std::getenv(variable);
    // An empty path is not absolute, so an empty variable falls through to HOME too.
    if (base && std::filesystem::path(base).is_absolute())
        return (std::filesystem::path(base) / kApplicationDirectory).string();
    const char* home = std::getenv("HOME");
    if (!home || *home == '\0')
        return {};
    return (std::filesystem::path(home) / underHome / kApplicationDirectory).string();
}

std::string fileIn(const std::string& directory, const char* name)
{
    // Joining an empty directory would give the bare file name, a path relative to the working
    // directory.
    return directory.empty() ? std::string() : (std::filesystem::path(directory) / name).string();
}

}  // namespace

DataDirectories::DataDirectories(const std::optional<std::string>& configDirectory,
                                 const std::optional<std::string>& dataDirectory)
    : config_(resolve(configDirectory, "XDG_CONFIG_HOME", ".config")),
      data_(resolve(dataDirectory, "XDG_DATA_HOME", ".local/share"))
{
}

std::string DataDirectories::settingsPath() const
{
    return fileIn(config_, kSettingsFile);
}

std::string DataDirectories::recordsPath() const
{
    return fileIn(data_, kRecordsFile);
}
