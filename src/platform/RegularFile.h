#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// A file opened for reading only when it is a regular file. The open never
// blocks (a FIFO with no writer, a terminal or a device would stall the game
// for good), and the kind is taken from the opened descriptor, not from a
// look at the name beforehand that something could be swapped in after. What
// is refused is said in words a player can act on, never as a damaged file.
class RegularFile {
public:
    // Opens `path` for reading; see isOpen(), missing() and problem().
    explicit RegularFile(const std::string& path);
    // Closes the file.
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // The file is open and regular.
    bool isOpen() const { return descriptor_ >= 0; }
    // Nothing is there by that name, or a directory on the way is a file
    // (most readers take that as no file, silently).
    bool missing() const { return missing_; }
    // Why the file is not open, or why the last read failed, to follow its
    // name: "is a directory", "is not a regular file", "cannot be read
    // (<the system's reason>)"; empty otherwise.
    const std::string& problem() const { return problem_; }
    // The file's size in bytes when it was opened (0 when it is not open).
    uint64_t size() const { return size_; }

    // The file's bytes from where the last read stopped, at most `mostBytes`
    // of them; nothing when it is not open or reading fails (problem() says why).
    std::optional<std::string> read(std::size_t mostBytes);

    // Why a library that opens files by name itself should not be given
    // `path`, or nothing when it names a regular file. This looks at the name
    // only; it is for the libraries that cannot be handed an open file.
    static std::optional<std::string> refusal(const std::string& path);

private:
    void refuse(const std::string& path, int openError);

    int descriptor_ = -1;
    bool missing_ = false;
    uint64_t size_ = 0;
    std::string problem_;
};
