#include "platform/FileLock.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kLockSuffix = ".lock";
constexpr mode_t kLockFileMode = 0644;

// Something by the lock's name that is no regular file (a FIFO, a device) is
// never waited on or locked: the game goes on unlocked rather than hang.
int openLockFile(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, kLockFileMode);
    if (descriptor < 0)
        return -1;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

}  // namespace

std::string FileLock::lockPathFor(const std::string& path)
{
    return path + kLockSuffix;
}

FileLock::FileLock(const std::string& path)
{
    if (path.empty())
        return;
    // The first save in a new data directory is one to lock too.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    descriptor_ = openLockFile(lockPathFor(path));
    if (descriptor_ < 0)
        return;
    int locked = 0;
    do
        locked = ::flock(descriptor_, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

FileLock::~FileLock()
{
    // Closing the only descriptor of the open file releases its lock.
    if (descriptor_ >= 0)
        ::close(descriptor_);
}
