#pragma once

#include <string>

// An exclusive advisory lock (flock) on NAME.lock beside a player's file,
// held from construction to destruction: two games reading, changing and
// writing the same file take turns instead of writing over each other's
// changes. A lock file that cannot be made (a read-only directory, no home)
// leaves the lock unheld and the caller carries on without it: its save
// fails or succeeds on its own terms. A lock another game keeps for
// seconds on end (it was stopped) is given up with a warning, and the caller
// carries on without it the same way.
class FileLock {
public:
    // The lock file's name for the file at `path`.
    static std::string lockPathFor(const std::string& path);

    // Waits a few seconds at most until the lock of the file at `path` is held;
    // an empty path locks nothing.
    explicit FileLock(const std::string& path);
    // Releases the lock.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // The lock is held.
    bool held() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};
