// Tracks with their nine racing lines, loaded from a resource directory of
// the test's own: counts, the lift, the lookups and the rejected path files.
#include "game/Track.h"
#include "octree/OctreeBuilder.h"
#include "support/PathFileWriter.h"
#include "support/TempResourceDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kTolerance = 1e-5f;

// One flat quad: the smallest mesh a track can stand on.
TriangleMesh floorQuad()
{
    TriangleMesh mesh;
    mesh.vertices = {{{-1, 0, -1}, {0, 1, 0}, {0, 0}},
                     {{1, 0, -1}, {0, 1, 0}, {0, 0}},
                     {{1, 0, 1}, {0, 1, 0}, {0, 0}},
                     {{-1, 0, 1}, {0, 1, 0}, {0, 0}}};
    // Both triangles share the diagonal from vertex 0 to vertex 2 and are wound so that their face
    // normals point up, like the vertex normals.
    mesh.faces = {{0, 3, 2}, {0, 2, 1}};
    return mesh;
}

// `count` records, record i at (i, 0, 0).
std::vector<Vector3D> lineRecords(int count)
{
    std::vector<Vector3D> records;
    // The x coordinate is the record's own index, so a lookup that lands on the wrong record shows
    // in x. Floats hold whole numbers exactly far beyond the 65537 records used here.
    for (int i = 0; i < count; ++i)
        records.push_back({float(i), 0, 0});
    return records;
}

void expectPoint(Vector3D actual, Vector3D expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

// File extension of an enemy path: "path0" to "path7" for the eight slots, while the track's own
// path is plain "path".
std::string enemyType(int slot)
{
    return "path" + std::to_string(slot);
}

// Writes complete tracks for the tests to load or damage. gtest builds a new fixture object for
// every test, so the name "ring" can be used again and again.
class TrackGLTest : public ::testing::Test {
protected:
    // The mesh `name` and nine path files: the track path from `track`,
    // enemy path k from `enemy(k)`.
    void writeTrack(const std::string& name, const std::vector<uint8_t>& track,
                    const std::function<std::vector<uint8_t>(int)>& enemy) const
    {
        resources.write(name + ".octree", buildOctree(floorQuad()));
        resources.write(name + ".path", track);
        for (int slot = 0; slot < Track::kEnemyPaths; ++slot)
            resources.write(name + "." + enemyType(slot), enemy(slot));
    }
    // A track whose nine paths are all the same short line.
    void writePlainTrack(const std::string& name) const
    {
        // Four records give three usable points, since the last record is not counted.
        const auto line = pathBytes(lineRecords(4));
        writeTrack(name, line, [&](int) { return line; });
    }

    TempResourceDirectory resources;
};

// ------------------------------------------------------------ loading

TEST_F(TrackGLTest, CountsUsablePointsOfEveryPathFromItsLength)
{
    // Byte lengths per enemy slot, each a different count so a slot mix-up
    // shows; none under half the track path's count, which the ships need.
    const std::size_t enemyLengths[Track::kEnemyPaths] = {50, 36, 47, 72, 60, 12 * 100, 12 * 101 + 11, 84};
    // Complete 12-byte records less one: 50 bytes hold four records and two spare bytes, so 3
    // points; 12 * 101 + 11 bytes hold 101 records and a partial one, so 100.
    const uint16_t enemyCounts[Track::kEnemyPaths] = {3, 2, 2, 5, 4, 99, 100, 6};
    const auto bytesOfLength = [](std::size_t length) {
        std::vector<uint8_t> bytes = pathBytes(lineRecords(int(length / Track::kPathRecordBytes)));
        // The division above drops the remainder, and the filler puts it back as a partial
        // trailing record. For 50 bytes, 48 come from four records and 2 are filler.
        bytes.resize(length, 0xAB);
        return bytes;
    };
    writeTrack("ring", bytesOfLength(48), [&](int slot) { return bytesOfLength(enemyLengths[slot]); });

    const Track track("ring");
    EXPECT_EQ(track.name(), "ring");
    EXPECT_EQ(track.trackPoints(), 3) << "48 bytes are four records";
    for (int slot = 0; slot < Track::kEnemyPaths; ++slot)
        EXPECT_EQ(track.enemyPointsForEnemy(uint16_t(slot)), enemyCounts[slot])
            << "enemy path " << slot << " of " << enemyLengths[slot] << " bytes";
}

TEST_F(TrackGLTest, LooksUpPointsOfEachPathLiftedByTwo)
{
    // The first record written byte for byte: 1.0f, 2.0f and 3.0f little-endian.
    std::vector<uint8_t> track = {0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40};
    // Three more records make four in all, so the closing {0, 0, 0} is the uncounted last one and
    // is not looked up below.
    const auto rest = pathBytes({{4, 5, 6}, {-7.5f, 8, 9.25f}, {0, 0, 0}});
    track.insert(track.end(), rest.begin(), rest.end());
    // Enemy path k, record i at (k, i, −k).
    const auto enemy = [](int slot) {
        // Slot in x and z, index in y: a mix-up of paths and a mix-up of points show in different
        // coordinates. Six records leave the five usable points that the loop below reads.
        std::vector<Vector3D> records;
        for (int i = 0; i < 6; ++i)
            records.push_back({float(slot), float(i), float(-slot)});
        return pathBytes(records);
    };
    writeTrack("ring", track, enemy);

    const Track track3("ring");
    // Lookups raise y by 2 and leave x and z as stored: the record (1, 2, 3) comes back as (1, 4,
    // 3).
    expectPoint(track3.positionAtIndex(0), {1, 4, 3}, "track point 0");
    expectPoint(track3.positionAtIndex(1), {4, 7, 6}, "track point 1");
    expectPoint(track3.positionAtIndex(2), {-7.5f, 10, 9.25f}, "track point 2");
    for (int slot = 0; slot < Track::kEnemyPaths; ++slot)
        for (int i = 0; i < 5; ++i)
            expectPoint(track3.positionAtIndex(uint16_t(i), uint16_t(slot)), {float(slot), i + 2.0f, float(-slot)},
                        "enemy path " + std::to_string(slot) + " point " + std::to_string(i));
}

TEST_F(TrackGLTest, AcceptsTheLongestPathTheCountCanHold)
{
    // 65536 records less one is 65535, the largest value a uint16_t holds. The failure cases below
    // use one record more, which must be refused.
    const auto longest = pathBytes(lineRecords(65536));
    writeTrack("ring", longest, [&](int) { return longest; });

    const Track track("ring");
    EXPECT_EQ(track.trackPoints(), 65535);
    expectPoint(track.positionAtIndex(65534), {65534, 2, 0}, "last usable point");
}

TEST_F(TrackGLTest, TrackPointsSetterIsCappedAtTheLoadedPoints)
{
    const auto line = pathBytes(lineRecords(6));
    writeTrack("ring", pathBytes(lineRecords(10)), [&](int) { return line; });
    Track track("ring");
    ASSERT_EQ(track.trackPoints(), 9);

    const struct {
        uint16_t requested;
        uint16_t expected;
    } cases[] = {{5, 5}, {0, 0}, {9, 9}, {10, 9}, {60000, 9}};
    // The order matters: 9 is requested after 0 and must be granted, so the cap is the loaded
    // count and not the count set last.
    for (const auto& c : cases) {
        track.setTrackPoints(c.requested);
        EXPECT_EQ(track.trackPoints(), c.expected) << "set " << c.requested;
    }
}

// ------------------------------------------------------------ interpolation

TEST_F(TrackGLTest, InterpolatesAlongTheClosedEnemyPath)
{
    // Enemy path 5: five usable points and a far-away last record that no
    // index within (−1, 4] may reach. Every other path lies elsewhere.
    const std::vector<Vector3D> path5 = {{10, 0, 0}, {10, 0, -2}, {0, 0, 0}, {4, 8, 0}, {6, 2, -4}, {1000, 1000, 1000}};
    // The track path and the seven other enemy paths stay at one distant point, so reading any of
    // them instead of path 5 fails every case.
    const std::vector<Vector3D> elsewhere(6, Vector3D{-500, -500, -500});
    writeTrack("ring", pathBytes(elsewhere),
               [&](int slot) { return pathBytes(slot == 5 ? path5 : elsewhere); });
    const Track track("ring");
    ASSERT_EQ(track.enemyPointsForEnemy(5), 5);

    // Expected values include the lift of 2. Index 4.5 lies halfway from (6, 2, -4) to (10, 0, 0),
    // which is (8, 1, -2), lifted to (8, 3, -2). Index -0.5 extends the first segment backwards
    // instead of wrapping to the last point: z is 0 - 0.5 * -2 = 1.
    const struct {
        float indexf;
        Vector3D expected;
        const char* what;
    } cases[] = {
        {2.25f, {1, 4, 0}, "a quarter of the way from point 2 to point 3"},
        {0.0f, {10, 2, 0}, "exactly point 0"},
        {3.0f, {4, 10, 0}, "exactly point 3"},
        {0.75f, {10, 2, -1.5f}, "within the first segment"},
        {4.0f, {6, 4, -4}, "exactly the last usable point"},
        {4.5f, {8, 3, -2}, "n − 0.5: midway from the last usable point back to point 0"},
        {4.9f, {9.6f, 2.2f, -0.4f}, "just before closing the loop"},
        {-0.5f, {10, 2, 1}, "−0.5: behind point 0 on the line through point 1"},
        {-0.25f, {10, 2, 0.5f}, "a quarter segment behind point 0"},
    };
    for (const auto& c : cases)
        expectPoint(track.interpolatedPositionAtIndexpositionAtIndex(c.indexf, 5), c.expected, c.what);
}

TEST_F(TrackGLTest, ADrawnTrackMadeFromLoadedDataSharesItsMeshAndAnswersAsTheData)
{
    writePlainTrack("ring");
    const TrackData data = TrackData::load("ring");
    const Track track(data);
    // Compares addresses, not contents: an equal copy of the mesh would fail.
    EXPECT_EQ(&track.octree(), data.mesh().block.get()) << "one mesh for the rules and the drawing";
    EXPECT_EQ(track.trackPoints(), data.trackPoints());
    // Counts the hits so that the comparison cannot pass on misses alone. Of the twelve vertical
    // probes, x = 3 and z = 1.5 fall outside the quad, which leaves three x values times two z
    // values, 6 hits.
    int hits = 0;
    for (const float x : {-0.75f, 0.0f, 0.5f, 3.0f}) {
        for (const float z : {-0.5f, 0.25f, 1.5f}) {
            const Vector3D drawn = track.intersectWithLineStart({x, 1, z}, {x, -1, z});
            const Vector3D undrawn = data.intersectWithLineStart({x, 1, z}, {x, -1, z});
            // Compares bit for bit, without a tolerance, and covers the value returned for a miss
            // as well.
            EXPECT_EQ(std::memcmp(&drawn, &undrawn, sizeof drawn), 0) << x << ", " << z;
            hits += isNoLineHit(undrawn) ? 0 : 1;
        }
    }
    EXPECT_EQ(hits, 6) << "the probes within the quad";
    for (uint16_t slot = 0; slot < Track::kEnemyPaths; ++slot)
        expectPoint(track.interpolatedPositionAtIndexpositionAtIndex(1.5f, slot),
                    data.interpolatedPositionAtIndexpositionAtIndex(1.5f, slot), "slot " + std::to_string(slot));
}

// ------------------------------------------------------------ failures

TEST_F(TrackGLTest, MissingOrUnusablePathFilesAreFatal)
{
    const auto line = pathBytes(lineRecords(4));
    const auto oneRecord = pathBytes(lineRecords(1));
    // 65537 records would mean 65536 usable points, one more than 16 bits can count.
    const auto tooLong = pathBytes(lineRecords(65537));
    // All eight enemy paths are too short for this track, yet the "lopsided" case expects the
    // message to name path0, the first of them.
    const auto longer = pathBytes(lineRecords(10));  // 9 points: the 3-point enemy paths cannot wrap it
    const struct {
        const char* name;
        const char* damagedType;           // the file replaced or removed
        const std::vector<uint8_t>* bytes;  // null: removed
        const char* message;
    } cases[] = {
        {"nopath", "path", nullptr, "^Error: there is no path named: nopath\\.path$"},
        {"noenemy", "path3", nullptr, "^Error: there is no path named: noenemy\\.path3$"},
        {"single", "path", &oneRecord, "^Error: the file named single\\.path doesn't seem to be a valid path$"},
        {"singlenemy", "path7", &oneRecord,
         "^Error: the file named singlenemy\\.path7 doesn't seem to be a valid path$"},
        {"toolong", "path", &tooLong, "^Error: the file named toolong\\.path doesn't seem to be a valid path$"},
        {"lopsided", "path", &longer, "^Error: the file named lopsided\\.path0 doesn't seem to be a valid path$"},
    };
    for (const auto& c : cases) {
        // Starts from a complete, valid track under the case's own name, so the one file damaged
        // next is the sole reason for the failure and earlier cases leave nothing behind that
        // matters.
        writeTrack(c.name, line, [&](int) { return line; });
        const auto damaged = resources.path() / (std::string(c.name) + "." + c.damagedType);
        if (c.bytes)
            resources.write(damaged.filename().string(), *c.bytes);
        else
            std::filesystem::remove(damaged);
        // The constructor runs in a child process, so its exit ends the child and the loop goes
        // on. The child must exit with code 1 and its stderr must match the pattern.
        EXPECT_EXIT(Track{c.name}, ::testing::ExitedWithCode(1), c.message) << c.name;
    }
}

// All nine path files stay valid here, so the mesh is the one thing missing. Its message gives the
// bare track name, where the path messages give the file name with its extension.
TEST_F(TrackGLTest, MissingMeshIsReportedBeforeAnyPath)
{
    writePlainTrack("ring");
    std::filesystem::remove(resources.path() / "ring.octree");
    EXPECT_EXIT(Track("ring"), ::testing::ExitedWithCode(1), "^Error: there is no octree named: ring$");
}

}  // namespace
