/*
 * Encodes meshes, point lists, images and audio samples as files under one directory. Most methods
 * build the whole file in memory and hand the bytes to writeBytes(), which replaces an existing
 * file or throws; texture() lets the image write itself and turns a false result into the same
 * exception. The put helpers append values low byte first whatever the machine's own byte order.
 */
#include "worldgen/ResourceWriter.h"

#include "octree/OctreeBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {
constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kMonoChannels = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint32_t kFmtChunkBytes = 16;
constexpr uint32_t kWaveHeaderBytes = 44;
constexpr double kFullScale = 32767.0;
constexpr const char* kMusicFolder = "music";

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, uint16_t(v));
    put16(out, uint16_t(v >> 16));
}

void putFloat(std::vector<uint8_t>& out, double value)
{
    const float f = float(value);
    uint32_t bits;
    // Copying the bits avoids the undefined behaviour of reading a float through an integer
    // pointer.
    std::memcpy(&bits, &f, sizeof bits);
    put32(out, bits);
}

void putTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(tag[i]));
}
}  // namespace

ResourceWriter::ResourceWriter(std::string directory) : directory_(std::move(directory))
{
    std::filesystem::create_directories(directory_);
}

std::string ResourceWriter::pathOf(const std::string& name, const std::string& type) const
{
    return (std::filesystem::path(directory_) / (name + "." + type)).string();
}

void ResourceWriter::writeBytes(const std::string& file, const std::vector<uint8_t>& bytes) const
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream keeps its error state, so this one test also catches a failed open.
    if (!out)
        throw std::runtime_error("cannot write " + file);
}

void ResourceWriter::mesh(const std::string& name, const TriangleMesh& mesh) const
{
    writeBytes(pathOf(name, "octree"), buildOctree(mesh));
}

void ResourceWriter::path(const std::string& name, const std::string& type, const std::vector<Vec3>& points) const
{
    std::vector<uint8_t> bytes;
    bytes.reserve((points.size() + 1) * 12);
    // Runs one past the last index so that the modulo wraps to point 0: three points give four
    // records, 48 bytes. The list must not be empty, or the modulo would divide by zero.
    for (std::size_t i = 0; i <= points.size(); ++i) {
        const Vec3& p = points[i % points.size()];
        putFloat(bytes, p.x);
        putFloat(bytes, p.y);
        putFloat(bytes, p.z);
    }
    writeBytes(pathOf(name, type), bytes);
}

void ResourceWriter::texture(const std::string& name, const Image& image, bool withAlpha) const
{
    const std::string file = pathOf(name, "png");
    if (!image.writePng(file, withAlpha))
        throw std::runtime_error("cannot write " + file);
}

std::vector<uint8_t> ResourceWriter::waveBytes(const std::vector<double>& samples, int sampleRate)
{
    const uint32_t dataBytes = uint32_t(samples.size() * sizeof(int16_t));
    std::vector<uint8_t> bytes;
    bytes.reserve(kWaveHeaderBytes + dataBytes);
    putTag(bytes, "RIFF");
    // Counts the bytes after this field, so the 44-byte header less 8, plus the data: 100 samples
    // make 200 data bytes and a value of 236.
    put32(bytes, 4 + 8 + kFmtChunkBytes + 8 + dataBytes);
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    put32(bytes, kFmtChunkBytes);
    put16(bytes, kPcmFormat);
    put16(bytes, kMonoChannels);
    put32(bytes, uint32_t(sampleRate));
    put32(bytes, uint32_t(sampleRate) * kMonoChannels * kBitsPerSample / 8);
    put16(bytes, kMonoChannels * kBitsPerSample / 8);
    put16(bytes, kBitsPerSample);
    putTag(bytes, "data");
    put32(bytes, dataBytes);
    // Clamping first keeps the rounded value within int16_t, so a loud sample flattens instead of
    // wrapping round: 1.5 becomes 32767 and -1.0 becomes -32767, stored as 0x8001.
    for (double s : samples)
        put16(bytes, uint16_t(int16_t(std::lround(std::clamp(s, -1.0, 1.0) * kFullScale))));
    return bytes;
}

void ResourceWriter::sound(const std::string& name, const std::vector<double>& samples, int sampleRate) const
{
    writeBytes(pathOf(name, "wav"), waveBytes(samples, sampleRate));
}

void ResourceWriter::music(const std::string& name, const std::vector<double>& samples, int sampleRate) const
{
    const std::filesystem::path folder = std::filesystem::path(directory_) / kMusicFolder;
    // The constructor creates only the directory above this one.
    std::filesystem::create_directories(folder);
    writeBytes((folder / (name + ".wav")).string(), waveBytes(samples, sampleRate));
}

void ResourceWriter::copy(const std::string& source, const std::string& name, const std::string& type) const
{
    std::ifstream in(source, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + source);
    // The extra parentheses stop this line from being parsed as a function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    writeBytes(pathOf(name, type), bytes);
}
