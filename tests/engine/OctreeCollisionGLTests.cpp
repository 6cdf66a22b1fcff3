// Line and mesh queries of placed octree meshes.
#include "engine/Octree.h"
#include "math/glm.h"
#include "octree/OctreeBuilder.h"
#include "support/BoxMesh.h"
#include "support/OctreeFileWriter.h"
#include "support/TempResourceDirectory.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace {

// Checks what a placed octree mesh answers when asked where a line meets it and whether another
// mesh crosses it. The tests build small triangle meshes or write a node tree by hand, store them
// as resources through the fixture, load them back by name and then query them. Where a position
// or rotation is set, it comes after loading, so it changes how a query is carried into the mesh's
// frame and not the stored vertices. Line queries answer in the mesh's own frame, while mesh
// queries give their segment in the world.
constexpr float kTolerance = 1e-4f;

bool isNoHit(Vector3D p)
{
    // A miss is reported as FLT_MAX in all three coordinates. It is a marker and not a computed
    // value, so exact comparison is right here.
    return p.x == FLT_MAX && p.y == FLT_MAX && p.z == FLT_MAX;
}

void expectPoint(Vector3D actual, Vector3D expected, const std::string& what = "")
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

// A square floor of n × n quads at height y, facing up, spanning [-span, span] in x and z.
TriangleMesh floorMesh(int n, float span, float y = 0.0f)
{
    TriangleMesh mesh;
    // Vertices go row by row along z with n + 1 to a row, so vertex (i, j) has index j * (n + 1) +
    // i; the faces below depend on this order.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            mesh.vertices.push_back({{-span + 2 * span * i / n, y, -span + 2 * span * j / n}, {0, 1, 0}, {0, 0}});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // b is one step along x from a, d one row along z, and c the corner opposite a. For n
            // = 2 and i = j = 0 they are a = 0, b = 1, c = 4, d = 3, giving the faces {0, 3, 4}
            // and {0, 4, 1}, both wound so that their normal points to +y.
            const uint32_t a = uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n + 1) + 1, d = a + uint32_t(n + 1);
            mesh.faces.push_back({a, d, c});
            mesh.faces.push_back({a, c, b});
        }
    return mesh;
}

// Works on its own copy of the mesh and turns only the positions. The stored normals keep their
// old direction, so the result suits intersection queries rather than shading.
TriangleMesh rotated(TriangleMesh mesh, Vector3D angles)
{
    float m[16];
    glmGenerateRotationMatrixFromAngles4fDeg(m, angles.x, angles.y, angles.z);
    for (MeshVertex& v : mesh.vertices) {
        const float p[4] = {v.position[0], v.position[1], v.position[2], 1};
        float r[4];
        glmMultVectorByMatrix4f(r, p, m);
        std::copy(r, r + 3, v.position);
    }
    return mesh;
}

TriangleMesh triangle(Vector3D a, Vector3D b, Vector3D c)
{
    TriangleMesh mesh;
    mesh.vertices = {{{a.x, a.y, a.z}, {0, 0, 1}, {0, 0}}, {{b.x, b.y, b.z}, {0, 0, 1}, {0, 0}},
                     {{c.x, c.y, c.z}, {0, 0, 1}, {0, 0}}};
    mesh.faces = {{0, 1, 2}};
    return mesh;
}

class OctreeCollisionGLTest : public ::testing::Test {
protected:
    Octree load(const std::string& name, const TriangleMesh& mesh, OctreeBuildOptions options = {})
    {
        // The file has to exist before the Octree is constructed, because the constructor is given
        // only the name. Meshes loaded in one test need different names, or the second would
        // overwrite the first one's file.
        resources.write(name + ".octree", buildOctree(mesh, options));
        return Octree(name);
    }
    // Bypasses the builder, so a test can fix the face order and the node boxes itself.
    Octree loadBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        resources.write(name + ".octree", bytes);
        return Octree(name);
    }
    TempResourceDirectory resources;
};

// ------------------------------------------------------------ line query

TEST_F(OctreeCollisionGLTest, AVerticalLineFindsTheSurfaceBelowOrNothing)
{
    const Octree ground = load("ground", floorMesh(16, 50), OctreeBuildOptions{4, 10});
    struct Case {
        float x, z;
        bool hit;
    };
    // The floor ends at ±50, so the lines at x = 60 and z = -51 pass beside it and the other three
    // cross it.
    for (const Case c : {Case{0.3f, 0.7f, true}, Case{-49.5f, 12.25f, true}, Case{17, -33, true},
                         Case{60, 0, false}, Case{0, -51, false}}) {
        const Vector3D p = ground.intersectWithLineStart({c.x, 50, c.z}, {c.x, -10000, c.z});
        if (c.hit)
            expectPoint(p, {c.x, 0, c.z}, std::to_string(c.x) + "," + std::to_string(c.z));
        else
            EXPECT_TRUE(isNoHit(p)) << c.x << "," << c.z;
    }
}

TEST_F(OctreeCollisionGLTest, TheLineIsTakenInTheMeshesFrame)
{
    Octree ground = load("ground", floorMesh(4, 10));
    ground.setPosition({100, -5, 0});
    // In the mesh's frame the line's x is 101 - 100 = 1, and the floor, at height -5 in the world,
    // is at height 0.
    expectPoint(ground.intersectWithLineStart({101, 50, 2}, {101, -100, 2}), {1, 0, 2}, "translated");

    // A rotated mesh answers like a copy whose vertices were turned instead,
    // with the point given back in the mesh's own frame.
    const Vector3D angles = {30, 45, 0};
    Octree tilted = load("tilted", floorMesh(4, 10));
    tilted.setRotation(angles);
    const Octree turned = load("turned", rotated(floorMesh(4, 10), angles));
    const Vector3D start = {1, 40, 2}, end = {1.5f, -40, 1};
    const Vector3D world = turned.intersectWithLineStart(start, end);
    ASSERT_FALSE(isNoHit(world));
    const Vector3D local = tilted.intersectWithLineStart(start, end);
    ASSERT_FALSE(isNoHit(local));
    float m[16], back[4];
    glmGenerateRotationMatrixFromAngles4fDeg(m, angles.x, angles.y, angles.z);
    const float p[4] = {local.x, local.y, local.z, 1};
    glmMultVectorByMatrix4f(back, p, m);
    expectPoint({back[0], back[1], back[2]}, world, "R times the local point is the world point");
    EXPECT_NEAR(local.y, 0.0f, kTolerance) << "on the floor plane of the mesh frame";
}

TEST_F(OctreeCollisionGLTest, AShortSegmentReportsTheSurfaceBeyondItsEnd)
{
    // A spike makes the leaf's box reach up to y = 100, so a segment that
    // stops above the floor still meets the box and finds the floor.
    TriangleMesh mesh = floorMesh(1, 5);
    mesh.vertices.push_back({{4, 0, 4}, {0, 0, 1}, {0, 0}});
    mesh.vertices.push_back({{4.5f, 0, 4}, {0, 0, 1}, {0, 0}});
    mesh.vertices.push_back({{4, 100, 4}, {0, 0, 1}, {0, 0}});
    // floorMesh(1, 5) has four vertices, so the three added ones are numbers 4 to 6. The spike
    // stands at z = 4 with x from 4 to 4.5, clear of the line at (1, 1).
    mesh.faces.push_back({4, 5, 6});
    const Octree spiked = load("spiked", mesh);
    // The segment covers only y = 50 to 40. Its end matters for meeting the box, not for the
    // triangle hit, so the floor at y = 0 is still found. The segment from 150 to 140 would also
    // reach the floor if extended, but it stays above the box.
    expectPoint(spiked.intersectWithLineStart({1, 50, 1}, {1, 40, 1}), {1, 0, 1});
    EXPECT_TRUE(isNoHit(spiked.intersectWithLineStart({1, 150, 1}, {1, 140, 1}))) << "the box is not met";
}

TEST_F(OctreeCollisionGLTest, TheFirstHitInFaceOrderWinsNotTheNearest)
{
    OctreeFileWriter mesh;
    for (float y : {0.0f, 10.0f})
        for (auto [x, z] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {0.0f, 1.0f}})
            mesh.vertexFloats.insert(mesh.vertexFloats.end(), {x, y, z, 0, 1, 0});
    mesh.indices = {0, 2, 1, 3, 5, 4};  // the lower face first
    const float origin[3] = {-1, 0, -1}, size[3] = {2, 10, 2};
    mesh.nodes = {OctreeFileWriter::node(0, 2, origin, size)};
    const Octree stacked = loadBytes("stacked", mesh.bytes());
    // Going down from y = 50 the line passes the triangle at y = 10 first, yet the answer is y = 0
    // because that face is stored first.
    expectPoint(stacked.intersectWithLineStart({0, 50, 0}, {0, -50, 0}), {0, 0, 0});
    // The lower triangle now lies behind the start and is not a hit, which leaves the upper one,
    // met at distance zero.
    expectPoint(stacked.intersectWithLineStart({0, 10, 0}, {0, 20, 0}), {0, 10, 0}, "a hit at the start counts");
}

TEST_F(OctreeCollisionGLTest, AnEmptyMeshNeverHits)
{
    OctreeFileWriter empty;
    const float origin[3] = {-1, -1, -1}, size[3] = {2, 2, 2};
    // The root's box has real size but no faces. The line and the other mesh both reach the box,
    // so it is the empty face range that must yield no hit.
    empty.nodes = {OctreeFileWriter::node(0, 0, origin, size)};
    const Octree nothing = loadBytes("nothing", empty.bytes());
    const Octree box = load("box", boxMesh(1, 1, 1));
    EXPECT_TRUE(isNoHit(nothing.intersectWithLineStart({0, 5, 0}, {0, -5, 0})));
    EXPECT_FALSE(nothing.intersectWithOctree(box).intersects);
    EXPECT_FALSE(box.intersectWithOctree(nothing).intersects);
}

// ------------------------------------------------------------ mesh query

TEST_F(OctreeCollisionGLTest, CrossingFacesGiveTheirNumbersAndTheSegmentInTheWorld)
{
    Octree floor = load("floor", floorMesh(2, 10));
    Octree post = load("post", boxMesh(0.5f, 2, 0.5f));
    post.setPosition({3.2f, 0, -4.1f});
    const TriangleIntersectionInfo info = post.intersectWithOctree(floor);
    ASSERT_TRUE(info.intersects);
    EXPECT_FALSE(info.coplanar);
    // The first face number refers to the mesh the query is called on, the second to the mesh
    // passed in.
    EXPECT_LT(info.intersectingFaceNumber, post.octree().faceCount());
    EXPECT_LT(info.otherIntersectingFaceNumber, floor.octree().faceCount());
    for (Vector3D end : {info.intersectionLineStart, info.intersectionLineEnd}) {
        EXPECT_NEAR(end.y, 0.0f, kTolerance) << "on the floor";
        // The larger offset from the post's axis is 0.5 just on the outline of its square section:
        // an end at x = 3.7, z = -4.3 gives max(0.5, 0.2) = 0.5.
        EXPECT_NEAR(std::max(std::abs(end.x - 3.2f), std::abs(end.z + 4.1f)), 0.5f, kTolerance) << "on the post's side";
    }
    // The post reaches 2 below its centre, so at height 2.5 its bottom is at y = 0.5, above the
    // floor.
    post.setPosition({3.2f, 2.5f, -4.1f});
    EXPECT_FALSE(post.intersectWithOctree(floor).intersects) << "lifted clear";
    post.setPosition({300, 0, 0});
    EXPECT_FALSE(post.intersectWithOctree(floor).intersects) << "far apart";
}

TEST_F(OctreeCollisionGLTest, TouchingAtAVertexAndCoplanarOverlapCount)
{
    const Octree flat = load("flat", triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    Octree corner = load("corner", triangle({0, 0, 0}, {1, 0, 1}, {1, 1, 1}));
    corner.setPosition({1, 0, 0});  // meets the flat triangle only at (1, 0, 0)
    EXPECT_TRUE(flat.intersectWithOctree(corner).intersects);

    Octree overlap = load("overlap", triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    // The moved triangle starts at (0.25, 0.25, 0), inside the first one and in the same plane, so
    // they share an area and not just a segment.
    overlap.setPosition({0.25f, 0.25f, 0});
    const TriangleIntersectionInfo info = flat.intersectWithOctree(overlap);
    EXPECT_TRUE(info.intersects);
    EXPECT_TRUE(info.coplanar);
}

TEST_F(OctreeCollisionGLTest, ARotatedShipMeetsTheWallExactlyAsAPreRotatedOne)
{
    // A wall in the plane x = 3; a ship 4 long along z, turned to lie along x.
    TriangleMesh wall;
    wall.vertices = {{{3, -5, -50}, {-1, 0, 0}, {0, 0}}, {{3, 5, -50}, {-1, 0, 0}, {0, 0}},
                     {{3, 5, 50}, {-1, 0, 0}, {0, 0}}, {{3, -5, 50}, {-1, 0, 0}, {0, 0}}};
    wall.faces = {{0, 1, 2}, {0, 2, 3}};
    const Octree wallMesh = load("wall", wall);
    const Vector3D turn = {0, 90, 0};
    Octree ship = load("ship", boxMesh(1, 0.5f, 2), OctreeBuildOptions{2, 10});
    ship.setRotation(turn);
    Octree preRotated = load("preRotated", rotated(boxMesh(1, 0.5f, 2), turn), OctreeBuildOptions{2, 10});
    struct Case {
        float x;
        bool touches;
    };
    // Turned, the ship reaches 2 to each side in x, so it meets x = 3 for positions from 1 to 5.
    // At 0.99 its front is at 2.99, at 1.01 it is at 3.01, and at 5.01 its rear is at 3.01.
    // Unturned it would reach only 1 to each side, so the cases 1.01 and 4.9 fail if the rotation
    // is ignored.
    for (const Case c : {Case{0.5f, false}, Case{0.99f, false}, Case{1.01f, true}, Case{2.0f, true},
                         Case{4.9f, true}, Case{5.01f, false}}) {
        ship.setPosition({c.x, 0, 7});
        preRotated.setPosition({c.x, 0, 7});
        EXPECT_EQ(ship.intersectWithOctree(wallMesh).intersects, c.touches) << c.x;
        EXPECT_EQ(preRotated.intersectWithOctree(wallMesh).intersects, c.touches) << c.x;
        EXPECT_EQ(wallMesh.intersectWithOctree(ship).intersects, c.touches) << "asked the other way, " << c.x;
    }
}

}  // namespace
