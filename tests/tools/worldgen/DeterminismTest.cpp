// The generator is deterministic: two runs write the same files, byte for
// byte, and those are the files the build laid out for the game. The build
// also drew its map pictures for people to look at.
#include "WorldFiles.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every file under `directory`, folders and all, by its path from there.
std::map<std::string, std::vector<char>> readAll(const fs::path& directory)
{
    std::map<std::string, std::vector<char>> files;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), directory).string()] = {std::istreambuf_iterator<char>(in),
                                                                 std::istreambuf_iterator<char>()};
    }
    return files;
}

class GeneratorRunsTest : public ::testing::Test {
protected:
    fs::path generate(const std::string& name) const
    {
        const fs::path out = root_.path() / name;
        // The generator's summary lines are for the build log, not the test's.
        const std::string command =
            std::string("\"") + HOVERLINE_WORLDGEN + "\" \"" + out.string() + "\" > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return out;
    }

    TempDirectory root_;
};

TEST_F(GeneratorRunsTest, TwoRunsWriteTheSameBytesAsTheBuild)
{
    const auto first = readAll(generate("first"));
    const auto second = readAll(generate("second"));
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        const auto other = second.find(name);
        ASSERT_NE(other, second.end()) << name;
        EXPECT_TRUE(bytes == other->second) << name << " differs between runs";
        std::ifstream built(fs::path(WorldFiles::directory()) / name, std::ios::binary);
        const std::vector<char> inBuild{std::istreambuf_iterator<char>(built), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(bytes == inBuild) << name << " differs from the build's copy";
    }
}

TEST(GeneratorMapsTest, TheBuildDrewAMapOfTheWorldAndOfEveryCircuit)
{
    const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const char* name : {"world", "track1", "track2", "track3", "track1_start", "track2_start", "track3_start"}) {
        const fs::path map = fs::path(HOVERLINE_WORLD_MAPS) / (std::string(name) + ".png");
        std::ifstream in(map, std::ios::binary);
        ASSERT_TRUE(in.good()) << map;
        char head[8] = {};
        in.read(head, sizeof head);
        EXPECT_EQ(0, std::memcmp(head, kPngSignature, sizeof head)) << map;
        EXPECT_GT(fs::file_size(map), 100000u) << map << " is too small to show a landscape";
    }
}

}  // namespace
