/*
 * Replaces a file through a temporary one in the same directory. The constructor clears old stages
 * and creates the new one, write() fills, syncs and closes it, and commit() renames it over the
 * target and syncs the directory. The order is fixed: commit() refuses until a write() has fully
 * succeeded, and one stage takes one write(), since that closes the descriptor. Failing system
 * calls go through fail(), which keeps the reason for error().
 */
#include "platform/StagedFile.h"

#include "platform/DirectoryEntries.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// mkstemp replaces these six characters with a name no other file has, so two
// games saving at once never write into the same temporary file.
constexpr const char* kStageInfix = ".tmp-";
constexpr const char* kUniqueCharacters = "XXXXXX";
// A save writes and syncs its stage in far less than this, so a stage left
// unchanged for so long is a killed game's, never one being written now.
constexpr std::chrono::seconds kStaleAfterSeconds{60};

std::string directoryOf(const std::string& path)
{
    // A bare file name has no parent path, and the current directory is then the one to scan and
    // sync.
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

// A rename is durable only once the directory that holds the name is synced.
bool syncDirectory(const std::string& directory)
{
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

// The target NAME of NAME.tmp-XXXXXX, with six of mkstemp's letters and
// digits exactly; nothing for any other name.
std::optional<std::string> stagedTargetOf(const std::string& name)
{
    const std::size_t suffixSize = std::strlen(kStageInfix) + std::strlen(kUniqueCharacters);
    // A name no longer than the suffix would leave an empty target.
    if (name.size() <= suffixSize)
        return std::nullopt;
    // For save.json.tmp-Ab12Cd, 20 characters with a suffix of 11, the infix starts at 9 and the
    // unique part at 14, which leaves save.json.
    const std::size_t infixAt = name.size() - suffixSize;
    const std::size_t uniqueAt = infixAt + std::strlen(kStageInfix);
    if (name.compare(infixAt, std::strlen(kStageInfix), kStageInfix) != 0 ||
        !std::all_of(name.begin() + std::ptrdiff_t(uniqueAt), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
        return std::nullopt;
    return name.substr(0, infixAt);
}

bool isStale(const std::filesystem::directory_entry& entry)
{
    std::error_code error;
    // The status of the entry itself is taken, not of what a link points to, so a symbolic link is
    // never stale.
    if (entry.symlink_status(error).type() != std::filesystem::file_type::regular)
        return false;
    const auto written = std::filesystem::last_write_time(entry.path(), error);
    // A file whose time cannot be read counts as fresh and is kept, as does one dated in the
    // future.
    return !error && std::filesystem::file_time_type::clock::now() - written > kStaleAfterSeconds;
}

}  // namespace

void StagedFile::removeStaleStages(const std::string& target)
{
    const std::string targetName = std::filesystem::path(target).filename().string();
    removeStaleStagesIn(directoryOf(target), [&targetName](const std::string& name) { return name == targetName; });
}

void StagedFile::removeStaleStagesIn(const std::string& directory,
                                     const std::function<bool(const std::string&)>& isTarget)
{
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : directoryEntries(directory)) {
        const std::optional<std::string> target = stagedTargetOf(entry.path().filename().string());
        // The name is checked before the file's status, so files that are no stages cost no extra
        // system call. A failed removal is ignored: the stage is left for a later cleanup.
        if (target && isTarget(*target) && isStale(entry))
            std::filesystem::remove(entry.path(), error);
    }
}

StagedFile::StagedFile(std::string target) : target_(std::move(target))
{
    removeStaleStages(target_);
    std::string pattern = target_ + kStageInfix + kUniqueCharacters;
    // mkostemp writes the unique name into its argument, so it needs a writable buffer with a
    // terminating zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    descriptor_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor_ < 0)
        fail("creating a temporary file beside it");
    else
        temporary_ = name.data();
}

StagedFile::~StagedFile()
{
    closeFile();
    // After a commit the temporary name is gone from the directory, and there is nothing left to
    // remove.
    if (!committed_ && !temporary_.empty())
        std::remove(temporary_.c_str());
}

bool StagedFile::fail(const std::string& step)
{
    // Reads errno, so call it directly after the step that failed. It returns false so that
    // callers can return its result.
    error_ = step + ": " + std::strerror(errno);
    return false;
}

void StagedFile::closeFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

bool StagedFile::write(const std::string& bytes)
{
    if (descriptor_ < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A single call may take fewer bytes than asked, so the loop goes on from `done`; a call
        // interrupted by a signal is repeated.
        const ssize_t count = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return fail("writing");
        done += std::size_t(count);
    }
    // The contents must reach the disk before the rename does, or a crash could leave the target's
    // name on an incomplete file.
    if (::fsync(descriptor_) != 0)
        return fail("syncing");
    const int closed = ::close(descriptor_);
    // Cleared before the result is looked at, so the destructor never closes the same descriptor
    // twice.
    descriptor_ = -1;
    if (closed != 0)
        return fail("closing");
    written_ = true;
    return true;
}

bool StagedFile::commit()
{
    if (!written_) {
        // An earlier failure's reason is kept, as it says more than this one.
        if (error_.empty())
            error_ = "nothing was written";
        return false;
    }
    // Both names are in one directory, so the rename stays within a file system and replaces the
    // target atomically.
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        return fail("renaming over it");
    // Set before the directory is synced, because the rename has already happened. If that sync
    // fails, commit() returns false although the target holds the new contents.
    committed_ = true;
    if (!syncDirectory(directoryOf(target_)))
        return fail("syncing its directory");
    return true;
}
