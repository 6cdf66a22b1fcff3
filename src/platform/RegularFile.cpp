#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read at a time: the files read whole are small, the size limits large.
constexpr std::size_t kChunkBytes = 64u << 10;
constexpr const char* kDirectoryWords = "is a directory";
constexpr const char* kSpecialFileWords = "is not a regular file";

// The words for a name that is there but is no regular file.
std::string kindWords(mode_t mode)
{
    return S_ISDIR(mode) ? kDirectoryWords : kSpecialFileWords;
}

// The system's reason, which tells a name too long from a directory that
// cannot be entered or a file the player may not read.
std::string unreadableWords(int error)
{
    return std::string("cannot be read (") + std::strerror(error) + ")";
}

}  // namespace

RegularFile::RegularFile(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        refuse(path, errno);
        return;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        problem_ = unreadableWords(errno);
    else if (!S_ISREG(status.st_mode))
        problem_ = kindWords(status.st_mode);
    if (!problem_.empty()) {
        ::close(descriptor);
        return;
    }
    // Reads of a regular file never block; the flag only had to keep the
    // open itself from waiting. Cleared so that reads behave as usual.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    descriptor_ = descriptor;
    size_ = uint64_t(status.st_size);
}

RegularFile::~RegularFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

// A name under a file rather than a directory is as missing as one under a
// directory that does not exist. A socket refuses to be opened ("No such device or address"); a look at
// the name then says what it is in plainer words.
void RegularFile::refuse(const std::string& path, int openError)
{
    missing_ = openError == ENOENT || openError == ENOTDIR;
    struct stat status {};
    if (openError == ENXIO && ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        problem_ = kindWords(status.st_mode);
    else
        problem_ = unreadableWords(openError);
}

std::optional<std::string> RegularFile::read(std::size_t mostBytes)
{
    if (descriptor_ < 0)
        return std::nullopt;
    std::string bytes;
    char chunk[kChunkBytes];
    while (bytes.size() < mostBytes) {
        const ssize_t count = ::read(descriptor_, chunk, std::min(kChunkBytes, mostBytes - bytes.size()));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            problem_ = unreadableWords(errno);
            return std::nullopt;
        }
        if (count == 0)
            break;
        bytes.append(chunk, std::size_t(count));
    }
    return bytes;
}

std::optional<std::string> RegularFile::refusal(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return unreadableWords(errno);
    if (!S_ISREG(status.st_mode))
        return kindWords(status.st_mode);
    return std::nullopt;
}
