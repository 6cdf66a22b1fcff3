#include "platform/FileLock.h"

#include "platform/Log.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kLockSuffix = ".lock";
constexpr mode_t kLockFileMode = 0644;
// A save holds the lock for a moment; a game that held it for longer than
// this has been stopped (Ctrl-Z) or is stuck, and waiting on would freeze
// this game at its finish too.
constexpr std::chrono::seconds kLongestWait{5};
constexpr std::chrono::milliseconds kRetryEvery{20};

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

// Tries again until the lock is free or kLongestWait has gone by, which is
// said once.
bool lockWithin(int descriptor, const std::string& lockPath)
{
    const auto giveUpAt = std::chrono::steady_clock::now() + kLongestWait;
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= giveUpAt) {
            logWarning("could not lock %s: another game holds it; saving without it", lockPath.c_str());
            return false;
        }
        std::this_thread::sleep_for(kRetryEvery);
    }
    return true;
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
    if (lockWithin(descriptor_, lockPathFor(path)))
        return;
    ::close(descriptor_);
    descriptor_ = -1;
}

FileLock::~FileLock()
{
    // Closing the only descriptor of the open file releases its lock.
    if (descriptor_ >= 0)
        ::close(descriptor_);
}
