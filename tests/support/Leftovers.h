#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// What a game killed while saving may have left beside the files it writes,
// how old it is, and whether the next save is to remove it.
struct Leftover {
    enum class Kind { file, directory, link };

    const char* name;
    int secondsOld;
    Kind kind;
    bool removed;
};

// Puts each leftover into `directory`, aged; the links point at `linkTarget`,
// an hour-old file of the player's that no clean-up may touch.
inline void placeLeftovers(const std::filesystem::path& directory, const std::filesystem::path& linkTarget,
                           const std::vector<Leftover>& leftovers)
{
    namespace fs = std::filesystem;
    const auto now = fs::file_time_type::clock::now();
    std::ofstream(linkTarget) << "a file of the player's";
    fs::last_write_time(linkTarget, now - std::chrono::hours(1));
    fs::create_directories(directory);
    for (const Leftover& leftover : leftovers) {
        const fs::path path = directory / leftover.name;
        if (leftover.kind == Leftover::Kind::directory)
            fs::create_directory(path);
        else if (leftover.kind == Leftover::Kind::link)
            fs::create_symlink(linkTarget, path);
        else
            std::ofstream(path) << "half a save";
        if (leftover.kind != Leftover::Kind::link)
            fs::last_write_time(path, now - std::chrono::seconds(leftover.secondsOld));
    }
}

// Each leftover is gone exactly when it was to be removed, and the links'
// target is still there.
inline void expectOnlyTheStaleRemoved(const std::filesystem::path& directory, const std::filesystem::path& linkTarget,
                                      const std::vector<Leftover>& leftovers)
{
    namespace fs = std::filesystem;
    for (const Leftover& leftover : leftovers) {
        std::error_code error;
        EXPECT_EQ(!fs::exists(fs::symlink_status(directory / leftover.name, error)), leftover.removed)
            << leftover.name << ", " << leftover.secondsOld << " s old";
    }
    EXPECT_TRUE(fs::exists(linkTarget)) << "a link's target is never touched";
}
