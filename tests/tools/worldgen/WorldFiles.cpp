/*
 * Reads the generated world from one directory and hands it to the tests as bytes, meshes or
 * points. A request for a mesh or a racing line builds a file name, loads the bytes and parses
 * them, then keeps the result in a static map, so asking again costs no disk access. A file that
 * will not open or parse throws std::runtime_error before anything is stored, so a bad result is
 * never cached. The name lists are fixed tables for the tests to loop over.
 */
#include "WorldFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace {
// racingLine() copies records in one block over an array of Vector3D, so a Vector3D must be
// exactly this size, with its fields in file order.
constexpr std::size_t kPointBytes = 12;
}  // namespace

std::string WorldFiles::directory()
{
    return HOVERLINE_WORLD_DIR;
}

std::string WorldFiles::pathOf(const std::string& name, const std::string& type)
{
    return (std::filesystem::path(directory()) / (name + "." + type)).string();
}

std::vector<uint8_t> WorldFiles::bytes(const std::string& name, const std::string& type)
{
    std::ifstream in(pathOf(name, type), std::ios::binary);
    if (!in)
        throw std::runtime_error("the world has no " + name + "." + type);
    // An empty file that opens gives an empty vector, not an exception, so the size is for the
    // caller to check.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<std::string>& WorldFiles::meshNames()
{
    static const std::vector<std::string> names = {
        "terrain", "buildings", "track1", "track2", "track3", "track1border", "track2border", "track3border",
        "track1border_collision", "track2border_collision", "track3border_collision", "ekiben", "f2", "f14",
        "hoverbug", "speeder", "ekiben_collision", "f2_collision", "f14_collision", "hoverbug_collision",
        "speeder_collision", "heli", "heli_rearrotor", "heli_mainrotor", "Stargate", "windmills", "windmilltop",
        "bonusbox", "bomb", "missile"};
    return names;
}

const std::vector<std::string>& WorldFiles::shipNames()
{
    static const std::vector<std::string> names = {"ekiben", "f2", "f14", "hoverbug", "speeder"};
    return names;
}

const std::vector<std::string>& WorldFiles::skyNames()
{
    // In the order the skybox takes them: -x, +x, -y, +y, -z, +z.
    static const std::vector<std::string> names = {"west", "east", "down", "up", "north", "south"};
    return names;
}

const std::vector<std::string>& WorldFiles::spriteNames()
{
    static const std::vector<std::string> names = {"fire_sprite", "snow_sprite", "plasma_sprite"};
    return names;
}

const std::vector<std::string>& WorldFiles::soundNames()
{
    static const std::vector<std::string> names = {"three", "two",    "one",      "go",      "crowd",
                                                   "wall",  "bonus",  "quake",    "plasma",  "missiles",
                                                   "thunder", "weapnhit", "elemination", "countdown3", "countdown2",
                                                   "countdown1", "countdowngo", "hum"};
    return names;
}

std::string WorldFiles::trackName(int track)
{
    return "track" + std::to_string(track + 1);
}

std::string WorldFiles::pathType(int slot)
{
    return slot < 0 ? "path" : "path" + std::to_string(slot);
}

const OctreeBlock& WorldFiles::mesh(const std::string& name)
{
    // Entries are never erased and a std::map does not move them when it grows, so a returned
    // reference stays good while later meshes load.
    static std::map<std::string, std::unique_ptr<OctreeBlock>> cache;
    auto found = cache.find(name);
    if (found == cache.end()) {
        auto block = OctreeBlock::fromBytes(bytes(name, "octree"));
        if (!block)
            throw std::runtime_error(name + ".octree is no valid mesh");
        found = cache.emplace(name, std::make_unique<OctreeBlock>(std::move(*block))).first;
    }
    return *found->second;
}

const std::vector<Vector3D>& WorldFiles::racingLine(int track, int slot)
{
    static std::map<std::pair<int, int>, std::vector<Vector3D>> cache;
    auto found = cache.find({track, slot});
    if (found == cache.end()) {
        const std::vector<uint8_t> raw = bytes(trackName(track), pathType(slot));
        // Two records are the least that leave one point: 12 bytes would give none, and fewer than
        // 12 would make the unsigned subtraction below wrap to a huge count.
        if (raw.size() < 2 * kPointBytes)
            throw std::runtime_error(trackName(track) + "." + pathType(slot) + " holds no usable point");
        // The game counts floor(length / 12) - 1 usable points.
        const std::size_t usable = raw.size() / kPointBytes - 1;
        // A file of 3612 bytes holds 301 records and gives 300 points; the last record and any
        // trailing partial one are not copied.
        std::vector<Vector3D> points(usable);
        std::memcpy(points.data(), raw.data(), usable * kPointBytes);
        found = cache.emplace(std::make_pair(track, slot), std::move(points)).first;
    }
    return found->second;
}
