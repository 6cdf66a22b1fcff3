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
        setDirectory(*fromCommandLine);
    } else if (const char* fromEnvironment = std::getenv(kEnvironmentVariable);
               fromEnvironment != nullptr && *fromEnvironment != '\0') {
        setDirectory(fromEnvironment);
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

void ResourceDirectory::setDirectory(const std::string& directory)
{
    currentDirectory() = directory;
}

const std::string& ResourceDirectory::directory()
{
    return currentDirectory();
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
