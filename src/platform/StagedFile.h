#pragma once

#include <functional>
#include <string>

// The new contents of a file, written beside it under a temporary name and
// synced to the disk, then renamed over it in one step. Until commit() the
// old file is untouched, so a crash or a full disk at any point leaves either
// the old file or the new one whole, never a mixture. An uncommitted stage's
// temporary file is removed when the stage ends, and a new stage removes what
// a killed game's stages of the same file left behind.
class StagedFile {
public:
    // Removes the temporary files of the game's naming for `target`
    // (NAME.tmp-XXXXXX) that no one has written for a minute.
    static void removeStaleStages(const std::string& target);
    // Removes the stale temporary files in `directory` of every target whose
    // file name `isTarget` accepts.
    static void removeStaleStagesIn(const std::string& directory,
                                    const std::function<bool(const std::string&)>& isTarget);

    // Removes the target's stale stages, then creates the temporary file in
    // the target's directory (which must exist).
    explicit StagedFile(std::string target);
    // Removes the temporary file unless it was committed.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Writes all of `bytes` to the temporary file, flushes it and syncs it to
    // the disk; false (see error()) when any step fails.
    bool write(const std::string& bytes);
    // Renames the written temporary file over the target and syncs the
    // directory; false (see error()) when it cannot.
    bool commit();

    // Why the last step failed, or empty.
    const std::string& error() const { return error_; }
    // The temporary file's name (empty when it could not be created).
    const std::string& temporaryPath() const { return temporary_; }

private:
    bool fail(const std::string& step);
    void closeFile();

    std::string target_;
    std::string temporary_;
    std::string error_;
    int descriptor_ = -1;
    bool written_ = false;
    bool committed_ = false;
};
