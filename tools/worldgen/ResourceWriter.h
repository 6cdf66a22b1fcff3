#pragma once

#include "octree/TriangleMesh.h"
#include "worldgen/Image.h"
#include "worldgen/Vec3.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes the world's files into one resource directory, each as the game
// looks it up: name.type. Throws std::runtime_error when a file cannot be
// written, so a broken build never leaves a half world behind unnoticed.
class ResourceWriter {
public:
    explicit ResourceWriter(std::string directory);

    // name.octree: the mesh sorted into an octree.
    void mesh(const std::string& name, const TriangleMesh& mesh) const;
    // name.type: a racing line, 12 bytes per point and one closing record
    // repeating point 0 (the game counts one record fewer than the file holds).
    void path(const std::string& name, const std::string& type, const std::vector<Vec3>& points) const;
    // name.png, RGB or RGBA.
    void texture(const std::string& name, const Image& image, bool withAlpha) const;
    // name.wav: 16-bit mono PCM at `sampleRate`, samples in [-1, 1].
    void sound(const std::string& name, const std::vector<double>& samples, int sampleRate) const;
    // music/name.wav, as sound() writes it: kept apart from the sounds, which
    // the game loads whole, as its music channel streams them.
    void music(const std::string& name, const std::vector<double>& samples, int sampleRate) const;
    // name.type as a byte-for-byte copy of `source`.
    void copy(const std::string& source, const std::string& name, const std::string& type) const;

    const std::string& directory() const { return directory_; }

private:
    std::string pathOf(const std::string& name, const std::string& type) const;
    static std::vector<uint8_t> waveBytes(const std::vector<double>& samples, int sampleRate);
    void writeBytes(const std::string& file, const std::vector<uint8_t>& bytes) const;

    std::string directory_;
};
