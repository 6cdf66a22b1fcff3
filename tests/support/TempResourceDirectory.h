#pragma once

#include "platform/ResourceDirectory.h"
#include "support/PngFixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A resource directory of the test's own, made current for its lifetime.
class TempResourceDirectory {
public:
    TempResourceDirectory()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("hoverline-" + std::string(test ? test->test_suite_name() : "suite") + "-" +
                 std::string(test ? test->name() : "test") + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
        previous_ = ResourceDirectory::directory();
        ResourceDirectory::setDirectory(path_.string());
    }
    ~TempResourceDirectory()
    {
        ResourceDirectory::setDirectory(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempResourceDirectory(const TempResourceDirectory&) = delete;
    TempResourceDirectory& operator=(const TempResourceDirectory&) = delete;

    // Writes the resource name.type with the given bytes.
    void write(const std::string& fileName, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream file(path_ / fileName, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Writes `image` as the resource name.png (through the fixture directory).
    void writePng(const std::string& name, const PngFixtures::Image& image) const
    {
        const std::string fixture = PngFixtures::write(image, "resource-" + name + ".png");
        std::filesystem::copy_file(fixture, path_ / (name + ".png"), std::filesystem::copy_options::overwrite_existing);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::string previous_;
};
