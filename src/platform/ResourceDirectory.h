#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Where the game's data lives, and how a resource (name, type) maps to a file
// name.type in it. Also reads whole files for the loaders.
class ResourceDirectory {
public:
    // The environment variable that names the directory when the command line does not.
    static constexpr const char* kEnvironmentVariable = "HOVERLINE_RESOURCES";
    // The origin of the directory when neither names it.
    static constexpr const char* kDefaultOrigin = "the default";
    // The origin of the directory the command line names.
    static constexpr const char* kCommandLineOrigin = "--resources";

    // Chooses the directory: `fromCommandLine` if given, else the environment
    // variable, else defaultDirectory() for the running executable.
    static void locate(const std::optional<std::string>& fromCommandLine, const std::string& installedDirectory = "");
    // The directory a game in `executableDirectory` uses unless told otherwise:
    // "resources" beside it when that is a directory (the build tree), else
    // `installedDirectory` (relative to it) when that is one (an installed
    // game), else "resources" beside it all the same.
    static std::string defaultDirectory(const std::filesystem::path& executableDirectory,
                                        const std::string& installedDirectory);
    // Uses `directory` from now on, as named by `origin` (for messages).
    static void setDirectory(const std::string& directory, const std::string& origin = kDefaultOrigin);
    // The directory in use.
    static const std::string& directory();
    // Who named the directory in use: "--resources", the environment
    // variable, or kDefaultOrigin.
    static const std::string& origin();
    // What keeps the directory in use from being the game's.
    struct Problem {
        std::string what;      // "does not exist", "has no readable Info.txt (...)"...
        bool onlyFileMissing;  // the directory is there, the file is not
    };
    // Why the directory in use cannot be the game's: it does not exist, is
    // no directory, or has no readable `requiredFile`; nothing when it can.
    static std::optional<Problem> problemWithout(const std::string& requiredFile);

    // The path of name.type in the directory, or nothing when no such regular
    // file exists (a FIFO or a device by that name is none). A name or type
    // holding a path separator or ".." never leaves the directory: it finds
    // nothing.
    static std::optional<std::string> pathForResource(const std::string& name, const std::string& type);

    // The whole file as text, or nothing when the path is absent, unreadable
    // or no regular file (never waiting on a FIFO).
    static std::optional<std::string> readText(const std::optional<std::string>& path);
    // The whole file as bytes, or nothing as for readText().
    static std::optional<std::vector<uint8_t>> readBytes(const std::optional<std::string>& path);
};
