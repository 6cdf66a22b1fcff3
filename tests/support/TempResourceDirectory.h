#pragma once

#include "platform/ResourceDirectory.h"
#include "support/PngFixtures.h"
#include "support/TempDirectory.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A resource directory of the test's own, made current for its lifetime.
class TempResourceDirectory {
public:
    TempResourceDirectory() : previous_(ResourceDirectory::directory())
    {
        ResourceDirectory::setDirectory(directory_.path().string());
    }
    ~TempResourceDirectory() { ResourceDirectory::setDirectory(previous_); }
    TempResourceDirectory(const TempResourceDirectory&) = delete;
    TempResourceDirectory& operator=(const TempResourceDirectory&) = delete;

    // Writes the resource name.type with the given bytes.
    void write(const std::string& fileName, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream file(path() / fileName, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Writes the resource name.type with the given text.
    void writeText(const std::string& fileName, const std::string& text) const { directory_.write(fileName, text); }
    // Writes `image` as the resource name.png (through the fixture directory).
    void writePng(const std::string& name, const PngFixtures::Image& image) const
    {
        const std::string fixture = PngFixtures::write(image, "resource-" + name + ".png");
        std::filesystem::copy_file(fixture, path() / (name + ".png"), std::filesystem::copy_options::overwrite_existing);
    }
    const std::filesystem::path& path() const { return directory_.path(); }

private:
    TempDirectory directory_;
    std::string previous_;
};
