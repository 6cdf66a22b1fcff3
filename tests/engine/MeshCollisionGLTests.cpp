// The rules' meshes, loaded with no upload, answer every query exactly as
// the drawn meshes of the same files do; a drawn mesh made from a loaded one
// shares its data and reads no file again.
#include "engine/Body.h"
#include "engine/CollisionMesh.h"
#include "engine/MeshCollision.h"
#include "engine/Octree.h"
#include "octree/OctreeBuilder.h"
#include "platform/ResourceDirectory.h"
#include "support/TempResourceDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// About this many probes per mesh: enough to cross every part of a circuit.
constexpr uint32_t kProbesPerMesh = 300;

// Copying the bytes with memcpy gives the float's exact pattern without reading it through a
// pointer of another type, which C++ does not allow.
uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Stricter than ==: 0.0 and -0.0 count as different, while a NaN matches a NaN of the same bits.
// No tolerance is wanted, since both sides should do the same arithmetic.
bool sameBits(Vector3D a, Vector3D b)
{
    return bitsOf(a.x) == bitsOf(b.x) && bitsOf(a.y) == bitsOf(b.y) && bitsOf(a.z) == bitsOf(b.z);
}

struct Placement {
    Vector3D position;
    Vector3D rotation;
};

const Placement kPlacements[] = {
    {{0, 0, 0}, {0, 0, 0}},  // where the game keeps its circuits and borders
    {{5.5f, -2, 3.25f}, {0, 30, 0}},
    {{-1, 0.5f, 2}, {10, -20, 5}},
};

// An Octree binds to the Body reference too, so the drawn and undrawn sides are placed by the very
// same calls.
void place(Body& body, const Placement& p)
{
    body.setPosition(p.position);
    body.setRotation(p.rotation);
}

// The first three floats of a vertex are its position, given in the mesh's own frame with no
// placement applied.
Vector3D vertexAt(const OctreeBlock& mesh, uint32_t index)
{
    const float* v = mesh.vertex(index);
    return MakeVector3D(v[0], v[1], v[2]);
}

class MeshCollisionGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The resource directory is one setting shared by the whole process, so the old value is
        // kept and TearDown puts it back, also after a failed assertion.
        previous_ = ResourceDirectory::directory();
        ResourceDirectory::setDirectory(HOVERLINE_WORLD_DIR);
    }
    void TearDown() override { ResourceDirectory::setDirectory(previous_); }

    std::string previous_;
};

TEST_F(MeshCollisionGLTest, VerticalProbesOfEveryCircuitMeetTheUndrawnRoadWhereTheDrawnOneIsMet)
{
    for (const char* name : {"track1", "track2", "track3", "bonusbox", "f14_collision"}) {
        const CollisionMesh mesh = CollisionMesh::load(name);
        Octree drawn(name);
        // With 1000 vertices the stride is 3, which makes 334 probes. Below 300 vertices the
        // division gives 0, and without the floor of 1 the loop would never advance.
        const uint32_t stride = std::max(1u, mesh.octree().vertexCount() / kProbesPerMesh);
        int hits = 0, misses = 0;
        for (const Placement& p : kPlacements) {
            Body body;
            place(body, p);
            place(drawn, p);
            for (uint32_t v = 0; v < mesh.octree().vertexCount(); v += stride) {
                const Vector3D at = vertexAt(mesh.octree(), v);
                // The sideways shift keeps the line from running straight through the vertex. The
                // ends are taken as world points, so under the second and third placements the
                // mesh is moved away from the vertex's line, which varies what is met.
                const Vector3D from = {at.x + 0.3f, at.y + 20, at.z + 0.2f};
                const Vector3D to = {at.x + 0.3f, at.y - 20, at.z + 0.2f};
                const Vector3D undrawn = intersectLine(mesh, body, from, to);
                // Misses are compared bit for bit as well, so both sides must also return the same
                // no-hit value. ASSERT ends the test at the first difference.
                ASSERT_TRUE(sameBits(undrawn, drawn.intersectWithLineStart(from, to)))
                    << name << ", vertex " << v << ", placement " << &p - kPlacements;
                ++(isNoLineHit(undrawn) ? misses : hits);
            }
        }
        // Two queries that found nothing anywhere would agree too; each mesh must give both
        // outcomes for the comparison to mean something.
        EXPECT_GT(hits, 0) << name;
        EXPECT_GT(misses, 0) << name;
    }
}

TEST_F(MeshCollisionGLTest, ShipProxiesAlongEveryBorderMeetItWhereTheDrawnMeshesDo)
{
    for (const char* border : {"track1border_collision", "track2border_collision", "track3border_collision"}) {
        const CollisionMesh wall = CollisionMesh::load(border);
        const Octree drawnWall(border);
        for (const char* proxy : {"ekiben_collision", "speeder_collision"}) {
            const CollisionMesh ship = CollisionMesh::load(proxy);
            Octree drawnShip(proxy);
            const uint32_t stride = std::max(1u, wall.octree().vertexCount() / kProbesPerMesh);
            int touches = 0, clear = 0;
            for (uint32_t v = 0; v < wall.octree().vertexCount(); v += stride) {
                const Vector3D at = vertexAt(wall.octree(), v);
                Body body;
                // The remainders give varied but repeatable poses. Vertex 10 shifts the ship by 0
                // in x and -2 in z and turns it by (5, 10, 4). The cast to float comes before the
                // subtraction, because an unsigned remainder below 3 would wrap round.
                body.setPosition({at.x + float(v % 7) - 3, at.y + 0.5f, at.z + float(v % 5) - 2});
                body.setRotation({float(v % 11) - 5, float(v % 360), float(v % 13) - 6});
                drawnShip.setPosition(body.position());
                drawnShip.setRotation(body.rotation());
                // The wall comes first on both sides, so the two face numbers can be compared in
                // order. It stays unplaced: a default Body here, an untouched Octree there.
                const TriangleIntersectionInfo a = intersectMeshes(wall, Body(), ship, body);
                const TriangleIntersectionInfo b = drawnWall.intersectWithOctree(drawnShip);
                const std::string what = std::string(border) + " against " + proxy + " at vertex " + std::to_string(v);
                // Only this check stops the test; the ones below carry on, so one failure shows
                // every field that differs. They run on misses too.
                ASSERT_EQ(a.intersects, b.intersects) << what;
                EXPECT_EQ(a.intersectingFaceNumber, b.intersectingFaceNumber) << what;
                EXPECT_EQ(a.otherIntersectingFaceNumber, b.otherIntersectingFaceNumber) << what;
                EXPECT_TRUE(sameBits(a.intersectionLineStart, b.intersectionLineStart)) << what;
                EXPECT_TRUE(sameBits(a.intersectionLineEnd, b.intersectionLineEnd)) << what;
                EXPECT_EQ(a.coplanar, b.coplanar) << what;
                ++(a.intersects ? touches : clear);
            }
            EXPECT_GT(touches, 0) << border << " against " << proxy;
            EXPECT_GT(clear, 0) << border << " against " << proxy;
        }
    }
}

TEST(MeshSharingGLTest, ADrawnMeshMadeFromALoadedOneSharesItsDataAndReadsNoFile)
{
    TriangleMesh quad;
    quad.vertices = {{{-1, 0, -1}, {0, 1, 0}, {0, 0}},
                     {{1, 0, -1}, {0, 1, 0}, {0, 0}},
                     {{1, 0, 1}, {0, 1, 0}, {0, 0}},
                     {{-1, 0, 1}, {0, 1, 0}, {0, 0}}};
    // Both faces wind so that their geometric normal points up, in agreement with the stored
    // normals.
    quad.faces = {{0, 3, 2}, {0, 2, 1}};
    TempResourceDirectory resources;
    resources.write("plate.octree", buildOctree(quad));
    const CollisionMesh mesh = CollisionMesh::load("plate");
    // With the file gone, anything built below can only draw on the block already in memory.
    std::filesystem::remove(resources.path() / "plate.octree");

    const Octree drawn(mesh);
    // Compares addresses, not contents: an equal copy of the block would fail.
    EXPECT_EQ(&drawn.octree(), mesh.block.get());
    EXPECT_EQ(drawn.name(), "plate");
    // OpenGL never gives out 0 as a buffer name, so a nonzero name shows that a buffer was made.
    EXPECT_NE(drawn.vertexVBOName(), 0u) << "uploaded all the same";
    const Octree copy(drawn);
    EXPECT_EQ(copy.collisionMesh().block.get(), mesh.block.get());
    // The line crosses the plate at (0.5, 0, 0.5), on the diagonal its two faces share, and must
    // still count as a hit.
    EXPECT_FALSE(isNoLineHit(copy.intersectWithLineStart({0.5f, 1, 0.5f}, {0.5f, -1, 0.5f})));
}

}  // namespace
