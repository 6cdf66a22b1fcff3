#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

// An empty directory of the test's own under the system's temporary
// directory, removed with everything in it when the test ends.
class TempDirectory {
public:
    TempDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "hoverline-test-XXXXXX").string();
        // A test writing into a folder it does not have would test nothing.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary directory from " + pattern);
        path_ = pattern;
        Unremoved::ofThisProgram().made[path_] = ::getpid();
    }
    ~TempDirectory()
    {
        Unremoved::ofThisProgram().made.erase(path_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of `name` inside the directory, as text.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    // Writes `bytes` as the file `name`, creating the directories it needs.
    void write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories((path_ / name).parent_path());
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }
    // The whole file `name`.
    std::string read(const std::string& name) const
    {
        std::ifstream file(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

private:
    // The directories still there, each with the process that made it. A death
    // test's child ends in exit() in the middle of its test, its objects never
    // destroyed: what it made is removed as the child ends, and what a forked
    // child inherited is left to the parent that still uses it.
    struct Unremoved {
        static Unremoved& ofThisProgram()
        {
            static Unremoved unremoved;
            return unremoved;
        }
        ~Unremoved()
        {
            for (const auto& [path, maker] : made)
                if (maker == ::getpid()) {
                    std::error_code ignored;
                    std::filesystem::remove_all(path, ignored);
                }
        }
        std::map<std::filesystem::path, pid_t> made;
    };

    std::filesystem::path path_;
};
