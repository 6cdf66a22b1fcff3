#include "platform/ResourceDirectory.h"

#include "platform/RegularFile.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kDefaultDirectoryName = "resources";

std::string& currentDirectory()
{
    static std::string directory = kDefaultDirectoryName;
    return directory;
}

std::string& currentOrigin()
{
    static std::string origin = ResourceDirectory::kDefaultOrigin;
    return origin;
}

// Why `path`, which exists, cannot be read: no regular file, or the system's
// reason; opened as every resource is read, so nothing waits on a FIFO.
std::optional<std::string> unreadable(const std::filesystem::path& path)
{
    const RegularFile file(path.string());
    if (file.isOpen())
        return std::nullopt;
    return path.string() + " " + file.problem();
}

// The directory of the running executable, read from the kernel.
std::filesystem::path executableDirectory()
{
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path(error);
    return executable.parent_path();
}

// True for a name part that could step out of the directory or into a sub-directory.
bool escapesDirectory(const std::string& part)
{
    return part.find('/') != std::string::npos || part.find('\\') != std::string::npos ||
           part.find("..") != std::string::npos || part.find('\0') != std::string::npos;
}

// No resource comes near this many bytes (the largest, a track's octree,
// has a few megabytes); a larger file is taken as unreadable.
constexpr std::size_t kMostResourceBytes = std::size_t(256) << 20;

template <typename Container>
std::optional<Container> readWhole(const std::optional<std::string>& path)
{
    if (!path)
        return std::nullopt;
    RegularFile file(*path);
    const std::optional<std::string> bytes = file.read(kMostResourceBytes + 1);
    if (!bytes || bytes->size() > kMostResourceBytes)
        return std::nullopt;
    return Container(bytes->begin(), bytes->end());
}

}  // namespace

void ResourceDirectory::locate(const std::optional<std::string>& fromCommandLine, const std::string& installedDirectory)
{
    if (fromCommandLine) {
        setDirectory(*fromCommandLine, kCommandLineOrigin);
    } else if (const char* fromEnvironment = std::getenv(kEnvironmentVariable);
               fromEnvironment != nullptr && *fromEnvironment != '\0') {
        setDirectory(fromEnvironment, kEnvironmentVariable);
    } else {
        setDirectory(defaultDirectory(executableDirectory(), installedDirectory));
    }
}

std::string ResourceDirectory::defaultDirectory(const std::filesystem::path& executableDirectory,
                                                const std::string& installedDirectory)
{
    const std::filesystem::path beside = executableDirectory / kDefaultDirectoryName;
    std::error_code error;
    if (std::filesystem::is_directory(beside, error) || installedDirectory.empty())
        return beside.string();
    // Normalised, so that messages name /usr/share/games/hoverline rather
    // than /usr/games/../share/games/hoverline.
    const std::filesystem::path installed = (executableDirectory / installedDirectory).lexically_normal();
    if (std::filesystem::is_directory(installed, error))
        return installed.string();
    return beside.string();
}

void ResourceDirectory::setDirectory(const std::string& directory, const std::string& origin)
{
    currentDirectory() = directory;
    currentOrigin() = origin;
}

const std::string& ResourceDirectory::directory()
{
    return currentDirectory();
}

const std::string& ResourceDirectory::origin()
{
    return currentOrigin();
}

std::optional<ResourceDirectory::Problem> ResourceDirectory::problemWithout(const std::string& requiredFile)
{
    std::error_code error;
    const std::filesystem::file_status directoryStatus = std::filesystem::status(directory(), error);
    if (directoryStatus.type() == std::filesystem::file_type::not_found)
        return Problem{"does not exist", false};
    if (error)
        return Problem{"cannot be reached (" + error.message() + ")", false};
    if (directoryStatus.type() != std::filesystem::file_type::directory)
        return Problem{"is not a directory", false};
    const std::filesystem::path file = std::filesystem::path(directory()) / requiredFile;
    const std::filesystem::file_status fileStatus = std::filesystem::status(file, error);
    const bool missing = fileStatus.type() == std::filesystem::file_type::not_found;
    std::optional<std::string> why;
    if (missing)
        why = file.string() + " does not exist";
    else if (error)
        why = file.string() + " cannot be reached (" + error.message() + ")";
    else
        why = unreadable(file);
    if (why)
        return Problem{"has no readable " + requiredFile + " (" + *why + ")", missing};
    return std::nullopt;
}

std::optional<std::string> ResourceDirectory::pathForResource(const std::string& name, const std::string& type)
{
    if (name.empty() || escapesDirectory(name) || escapesDirectory(type))
        return std::nullopt;
    const std::string fileName = type.empty() ? name : name + "." + type;
    const std::filesystem::path path = std::filesystem::path(directory()) / fileName;
    // Checked by name, as the libraries that open a resource themselves
    // (images, fonts, sounds) get it: a FIFO must never reach them.
    if (RegularFile::refusal(path.string()))
        return std::nullopt;
    return path.string();
}

std::optional<std::string> ResourceDirectory::readText(const std::optional<std::string>& path)
{
    return readWhole<std::string>(path);
}

std::optional<std::vector<uint8_t>> ResourceDirectory::readBytes(const std::optional<std::string>& path)
{
    return readWhole<std::vector<uint8_t>>(path);
}
