#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The kinds of file a reader may find where it wants a regular file, and the
// words the game says for each.
enum class SpecialFile { directory, fifo, characterDevice, socket };

struct SpecialFileCase {
    const char* name;
    SpecialFile kind;
    const char* words;
};

inline std::vector<SpecialFileCase> specialFileCases()
{
    return {
        {"a directory", SpecialFile::directory, "is a directory"},
        {"a FIFO without a writer", SpecialFile::fifo, "is not a regular file"},
        {"a link to /dev/null", SpecialFile::characterDevice, "is not a regular file"},
        {"a socket", SpecialFile::socket, "is not a regular file"},
    };
}

// Makes a file of `kind` at `path`, whose directory exists; false when it cannot.
inline bool makeSpecialFile(SpecialFile kind, const std::string& path)
{
    switch (kind) {
    case SpecialFile::directory:
        return std::filesystem::create_directory(path);
    case SpecialFile::fifo:
        return ::mkfifo(path.c_str(), 0600) == 0;
    case SpecialFile::characterDevice:
        return ::symlink("/dev/null", path.c_str()) == 0;
    case SpecialFile::socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, path.c_str(), path.size());
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Left bound and closed: the name stays, with nothing listening.
        const bool bound = socket >= 0 && ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (socket >= 0)
            ::close(socket);
        return bound;
    }
    }
    return false;
}
