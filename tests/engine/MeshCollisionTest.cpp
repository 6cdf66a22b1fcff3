// Line and mesh queries asked of meshes that are never drawn: the placement
// comes from a Body, and nothing needs a window.
#include "engine/Body.h"
#include "engine/CollisionMesh.h"
#include "engine/MeshCollision.h"
#include "octree/OctreeBuilder.h"
#include "platform/ResourceDirectory.h"
#include "support/BoxMesh.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Turning by 90 degrees goes through rounded sines and cosines, so hits are compared within a
// margin and not exactly.
constexpr float kTolerance = 1e-4f;

// A 20 × 20 floor at y = 0, facing up, of two faces.
TriangleMesh floorMesh()
{
    TriangleMesh mesh;
    mesh.vertices = {{{-10, 0, -10}, {0, 1, 0}, {0, 0}},
                     {{10, 0, -10}, {0, 1, 0}, {0, 0}},
                     {{10, 0, 10}, {0, 1, 0}, {0, 0}},
                     {{-10, 0, 10}, {0, 1, 0}, {0, 0}}};
    // The faces share the diagonal x = z. The probes at x = 2, z = 3 fall inside the first face,
    // clear of that edge.
    mesh.faces = {{0, 3, 2}, {0, 2, 1}};
    return mesh;
}

Body placedAt(Vector3D position, Vector3D rotation = {0, 0, 0})
{
    Body body;
    body.setPosition(position);
    body.setRotation(rotation);
    return body;
}

TEST(MeshCollisionTest, ALineMeetsTheMeshWhereItsBodyPlacesIt)
{
    // Built from bytes in memory, so this test needs no resource directory.
    const CollisionMesh floor = CollisionMesh::fromBytes("floor", buildOctree(floorMesh()));
    struct Case {
        const char* what;
        Vector3D position;
        Vector3D rotation;
        Vector3D from, to;
        bool hits;
        Vector3D hitInMeshFrame;
    };
    // The line is given in world coordinates and the hit comes back in the mesh's. Raised by 4,
    // the floor is met at world (2, 4, 3), which is (2, 0, 3) to the mesh. Moved by 25 it spans x
    // from 15 to 35, so a line at x = 2 misses and one at x = 27 hits at 27 - 25 = 2.
    const Case cases[] = {
        {"at the origin", {0, 0, 0}, {0, 0, 0}, {2, 5, 3}, {2, -5, 3}, true, {2, 0, 3}},
        {"raised: the hit is in the mesh's frame", {0, 4, 0}, {0, 0, 0}, {2, 9, 3}, {2, 1, 3}, true, {2, 0, 3}},
        {"raised above the segment", {0, 6, 0}, {0, 0, 0}, {2, 5, 3}, {2, -5, 3}, false, {}},
        {"moved aside, past the line", {25, 0, 0}, {0, 0, 0}, {2, 5, 3}, {2, -5, 3}, false, {}},
        {"moved under the line", {25, 0, 0}, {0, 0, 0}, {27, 5, 3}, {27, -5, 3}, true, {2, 0, 3}},
        {"turned on edge about z: a vertical line runs along it", {0, 0, 0}, {0, 0, 90}, {2, 5, 3}, {2, -5, 3},
         false, {}},
        {"turned on edge about z: a level line crosses it", {0, 0, 0}, {0, 0, 90}, {-5, 2, 3}, {5, 2, 3}, true,
         {2, 0, 3}},
    };
    for (const Case& c : cases) {
        const Vector3D hit = intersectLine(floor, placedAt(c.position, c.rotation), c.from, c.to);
        // ASSERT, because the coordinates read below mean nothing if a hit was expected and none
        // came.
        ASSERT_EQ(!isNoLineHit(hit), c.hits) << c.what;
        if (!c.hits)
            continue;
        // On edge, the floor is crossed at world (0, 2, 3), which is x = 2 or x = -2 in the mesh
        // depending on the sense of the turn. The absolute value accepts either.
        EXPECT_NEAR(std::abs(hit.x), c.hitInMeshFrame.x, kTolerance) << c.what;
        EXPECT_NEAR(hit.y, c.hitInMeshFrame.y, kTolerance) << c.what;
        EXPECT_NEAR(hit.z, c.hitInMeshFrame.z, kTolerance) << c.what;
    }
}

TEST(MeshCollisionTest, MeshesMeetWhereTheirBodiesPlaceThem)
{
    const CollisionMesh floor = CollisionMesh::fromBytes("floor", buildOctree(floorMesh()));
    // The sizes are half extents: the post reaches 2 up and down and 0.5 to each side.
    const CollisionMesh post = CollisionMesh::fromBytes("post", buildOctree(boxMesh(0.5f, 2.0f, 0.5f)));
    struct Case {
        const char* what;
        Vector3D postPosition;
        Vector3D postRotation;
        bool touches;
    };
    // Upright, a lift of 2.5 exceeds the half height of 2 and clears the floor. A quarter turn
    // about x lays the long axis along z, leaving 0.5 below the centre, so a lift of 0.4 still
    // touches and 0.6 does not.
    const Case cases[] = {
        {"standing through the floor", {3, 0, -4}, {0, 0, 0}, true},
        {"lifted clear", {3, 2.5f, -4}, {0, 0, 0}, false},
        {"lying on its side, lifted by less than its half width", {3, 0.4f, -4}, {90, 0, 0}, true},
        {"lying on its side, lifted by more", {3, 0.6f, -4}, {90, 0, 0}, false},
        {"far aside", {300, 0, 0}, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        const Body floorBody;
        const Body postBody = placedAt(c.postPosition, c.postRotation);
        const TriangleIntersectionInfo info = intersectMeshes(post, postBody, floor, floorBody);
        EXPECT_EQ(info.intersects, c.touches) << c.what;
        // Whether two meshes touch must not depend on which is passed first.
        EXPECT_EQ(intersectMeshes(floor, floorBody, post, postBody).intersects, c.touches) << "the other way, " << c.what;
        // The line is checked only for faces that cross at an angle. The floor's body stays at the
        // origin, so such a line must lie at y = 0.
        if (info.intersects && !info.coplanar) {
            EXPECT_NEAR(info.intersectionLineStart.y, 0.0f, kTolerance) << "on the floor, " << c.what;
        }
    }
}

TEST(MeshCollisionTest, LoadsFromTheResourceDirectoryAndCopiesShareOneBlock)
{
    TempDirectory directory;
    const std::vector<uint8_t> bytes = buildOctree(boxMesh(0.5f, 2.0f, 0.5f));
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before load reads it.
    std::ofstream(directory.path() / "post.octree", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string previous = ResourceDirectory::directory();
    ResourceDirectory::setDirectory(directory.path().string());
    const CollisionMesh mesh = CollisionMesh::load("post");
    // Restored before the first check, so no failure below can leave the process pointing at a
    // temporary directory.
    ResourceDirectory::setDirectory(previous);

    EXPECT_EQ(mesh.name, "post");
    EXPECT_EQ(mesh.octree().bytes(), bytes);
    // Six sides of two triangles each.
    EXPECT_EQ(mesh.octree().faceCount(), 12u);
    const CollisionMesh copy = mesh;
    EXPECT_EQ(copy.block.get(), mesh.block.get()) << "one block, not a copy of it";
}

}  // namespace
