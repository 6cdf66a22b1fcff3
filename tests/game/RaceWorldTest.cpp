// The rule world of the built game, loaded with no window: what it holds, the
// digest of each race's files, and one load shared by the races.
#include "engine/CollisionMesh.h"
#include "game/PathFile.h"
#include "game/RaceNames.h"
#include "game/RaceWorld.h"
#include "platform/ResourceDirectory.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// A drawing-only file kept beside the rule files, to show it is left out.
constexpr const char* kTexture = "track2.png";

std::vector<uint8_t> fileBytes(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an
    // empty vector, without an error here.
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // Truncating replaces the whole file, and the stream closes on return, so a load that follows
    // reads the new bytes.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A copy of the built world's rule files (and one texture) made the resource
// directory in use, so a test may change any of them.
class RaceWorldTest : public ::testing::Test {
protected:
    // The directory in use is remembered here, before the body replaces it, so that the destructor
    // can put it back for later tests.
    RaceWorldTest() : previous_(ResourceDirectory::directory())
    {
        // A set, because the races of different tracks and ships share rule files, and copy_file
        // fails when its target already exists.
        std::set<std::string> files = {kTexture};
        for (std::size_t track = 0; track < kTrackCount; ++track)
            for (std::size_t ship = 0; ship < kShipModelCount; ++ship)
                for (const std::string& file : RaceWorld::ruleFiles(track, ship))
                    files.insert(file);
        for (const std::string& file : files)
            std::filesystem::copy_file(std::filesystem::path(HOVERLINE_WORLD_DIR) / file, directory_.path() / file);
        ResourceDirectory::setDirectory(directory_.path().string());
    }
    // Runs before directory_ is destroyed, so the resource directory is switched back while the
    // copy is still there.
    ~RaceWorldTest() override { ResourceDirectory::setDirectory(previous_); }

    std::vector<uint8_t> bytesOf(const std::string& file) const { return fileBytes(directory_.path() / file); }
    // Changes one byte of `file` that leaves it valid: a coordinate of a
    // mesh's first vertex, or of a path's first point.
    void changeOneByte(const std::string& file) const
    {
        std::vector<uint8_t> bytes = bytesOf(file);
        // A path has its second byte changed. In a mesh the offset counts from the start of the
        // vertex array, so the header and the tree stay readable.
        std::size_t offset = 1;
        // The length check comes first, since the size is unsigned and subtracting 7 from a
        // shorter one would wrap around. For "f14.octree", 10 characters long, the comparison
        // starts at 3.
        if (file.size() > 7 && file.compare(file.size() - 7, 7, ".octree") == 0)
            offset += CollisionMesh::fromBytes(file, bytes).octree().vertexArrayOffset();
        // Flipping the lowest bit gives a different byte whatever its value was. The checked
        // access throws if the file is too short, as an empty read would be.
        bytes.at(offset) ^= 0x01;
        writeBytes(directory_.path() / file, bytes);
    }
    void restore(const std::string& file, const std::vector<uint8_t>& bytes) const
    {
        writeBytes(directory_.path() / file, bytes);
    }
    void expectLoadedFrom(const CollisionMesh& mesh, const std::string& name) const
    {
        EXPECT_EQ(mesh.name, name);
        // The name alone would not show a mesh read from the wrong file, so the whole content is
        // compared with the copy on disk.
        EXPECT_EQ(mesh.octree().bytes(), bytesOf(name + ".octree")) << name;
    }

    TempDirectory directory_;
    std::string previous_;
};

TEST_F(RaceWorldTest, HoldsEveryCircuitBorderProxyHullAndTheBoxFromTheirOwnFiles)
{
    const auto world = RaceWorld::load();
    for (std::size_t t = 0; t < kTrackCount; ++t) {
        const std::string name = kTrackNames[t];
        const TrackData& track = world->track(t);
        expectLoadedFrom(track.mesh(), name);
        expectLoadedFrom(world->borderCollision(t), name + "border_collision");
        // The path is parsed again from its file, apart from the world, to give the test its own
        // points to compare with.
        const auto path = PathFile::fromBytes(bytesOf(name + ".path"));
        // Stops the test here, because the path is dereferenced right below.
        ASSERT_TRUE(path) << name;
        EXPECT_EQ(track.trackPoints(), path->count()) << name;
        EXPECT_EQ(track.positionAtIndex(3).x, path->points()[3].x) << name;
        for (int enemy = 0; enemy < TrackData::kEnemyPaths; ++enemy) {
            const std::string type = TrackData::enemyPathType(enemy);
            const auto enemyPath = PathFile::fromBytes(bytesOf(name + "." + type));
            ASSERT_TRUE(enemyPath) << name << "." << type;
            EXPECT_EQ(track.enemyPointsForEnemy(uint16_t(enemy)), enemyPath->count()) << name << "." << type;
            // Another point and another axis than for the track's own path; as each enemy has its
            // own file extension, a mix-up of paths can show in either the count or the point.
            EXPECT_EQ(track.positionAtIndex(2, uint16_t(enemy)).z, enemyPath->points()[2].z) << name << "." << type;
        }
    }
    for (std::size_t s = 0; s < kShipModelCount; ++s) {
        expectLoadedFrom(world->shipProxy(s), std::string(kShipModels[s]) + "_collision");
        expectLoadedFrom(world->shipHull(s), kShipModels[s]);
    }
    expectLoadedFrom(world->bonusBox(), "bonusbox");
}

TEST_F(RaceWorldTest, TheDigestChangesWithEachRuleFileOfTheRaceAndWithNoOtherFile)
{
    constexpr std::size_t kTrack = 1;
    constexpr std::size_t kShip = 2;  // f14
    // The digest of the untouched copy, which each case below is compared with.
    const uint64_t before = RaceWorld::load()->digest(kTrack, kShip);

    struct Case {
        std::string file;
        bool changesDigest;
    };
    std::vector<Case> cases;
    for (const std::string& file : RaceWorld::ruleFiles(kTrack, kShip))
        cases.push_back({file, true});
    cases.push_back({kTexture, false});                 // drawn only
    cases.push_back({"f14.octree", false});             // the player's own hull is drawn, never collided
    cases.push_back({"track1.octree", false});          // another circuit
    cases.push_back({"track3border_collision.octree", false});
    cases.push_back({"f2_collision.octree", false});    // another model's proxy
    // Seventeen rule files and the five others. Without this count, a file dropped from ruleFiles
    // would simply lose its case and the test would still pass.
    ASSERT_EQ(cases.size(), 17u + 5u);

    for (const Case& c : cases) {
        // One file differs at a time: it is changed, the world is read anew with load() and not
        // shared(), and the bytes are put back before the check, so a failed case does not spill
        // into the next.
        const std::vector<uint8_t> original = bytesOf(c.file);
        changeOneByte(c.file);
        const uint64_t after = RaceWorld::load()->digest(kTrack, kShip);
        restore(c.file, original);
        EXPECT_EQ(after != before, c.changesDigest) << c.file;
    }
    EXPECT_EQ(RaceWorld::load()->digest(kTrack, kShip), before) << "every file restored";
}

TEST_F(RaceWorldTest, EveryTrackAndShipHasADigestOfItsOwn)
{
    const auto world = RaceWorld::load();
    // Equal digests collapse in a set, so two races with the same one leave it short of the full
    // count.
    std::set<uint64_t> digests;
    for (std::size_t t = 0; t < kTrackCount; ++t)
        for (std::size_t s = 0; s < kShipModelCount; ++s)
            digests.insert(world->digest(t, s));
    EXPECT_EQ(digests.size(), kTrackCount * kShipModelCount);
}

TEST_F(RaceWorldTest, RacesShareOneLoadForAsLongAsAnyOfThemHoldsIt)
{
    auto firstRace = RaceWorld::shared();
    auto secondRace = RaceWorld::shared();
    ASSERT_EQ(firstRace.get(), secondRace.get());
    // Kept as a plain number, so it outlives the handles released below.
    const uint64_t digest = firstRace->digest(0, 0);

    // Held: the files are not read again, so a change on disk goes unseen.
    changeOneByte("track1.path");
    auto thirdRace = RaceWorld::shared();
    EXPECT_EQ(thirdRace.get(), firstRace.get());
    EXPECT_EQ(thirdRace->digest(0, 0), digest);

    // All three handles have to go. While one is left, shared() would return the old load and the
    // last check would see the old digest.
    firstRace.reset();
    secondRace.reset();
    thirdRace.reset();
    EXPECT_NE(RaceWorld::shared()->digest(0, 0), digest) << "released, the next race loads the world anew";
}

}  // namespace
