/*
 * Builds octree files from generated meshes and checks what the format and the build options
 * promise. Every file goes through parse, which needs OctreeBlock::fromBytes to accept it, and
 * helper predicates then compare the block with the mesh or walk its nodes. The parameterised
 * cases run one set of checks over terrain, scattered triangles and faces that cannot be
 * separated. Single tests cover one-leaf trees, the node cap, tight boxes, flat ground and invalid
 * vertex indices. Builder options are written as {faces per leaf, depth limit}, and {} takes the
 * defaults.
 */
#include "octree/OctreeBuilder.h"

#include "engine/OctreeBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Face = std::array<uint32_t, 3>;

// Repeatable pseudo-random numbers, so that every run builds the same meshes.
class Lcg {
public:
    // The seed fixes the whole sequence, so the same seed and order of calls give the same
    // numbers.
    explicit Lcg(uint32_t seed) : state_(seed) {}
    // A number in [0, 1).
    float next()
    {
        // Unsigned overflow wraps modulo 2^64, which is the reduction this kind of generator
        // needs.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the top 24 bits, since the low bits of such a generator repeat after short
        // periods. A float holds any 24-bit integer exactly, so the largest result is (2^24 - 1) /
        // 2^24 and never rounds up to 1.
        return static_cast<float>(state_ >> 40) / static_cast<float>(1u << 24);
    }

private:
    uint64_t state_;
};

// A vertex whose normal and texture coordinates differ from every other
// vertex's, so that a swapped or truncated vertex shows in the file.
MeshVertex distinctVertex(float x, float y, float z, uint32_t serial)
{
    // `serial` is the vertex's index in its mesh. Serial 2 gives the normal (2.25, -3, 1), which
    // is not of unit length: the builder must store normals as given, without normalising them.
    const float s = static_cast<float>(serial);
    return MeshVertex{{x, y, z}, {0.25f + s, -1.0f - s, 0.5f * s}, {s / 7.0f, 1.0f - s / 3.0f}};
}

// A hilly terrain of quads × quads squares, two triangles each.
TriangleMesh terrain(uint32_t quads, bool textured)
{
    TriangleMesh mesh;
    mesh.textured = textured;
    for (uint32_t i = 0; i <= quads; ++i)
        for (uint32_t j = 0; j <= quads; ++j) {
            // Stays within half a unit of zero while the grid spans `quads` units, so the mesh is
            // nearly flat in y.
            const float height = 0.5f * std::sin(0.3f * i) * std::cos(0.2f * j);
            mesh.vertices.push_back(distinctVertex(float(i), height, float(j), uint32_t(mesh.vertices.size())));
        }
    for (uint32_t i = 0; i < quads; ++i)
        for (uint32_t j = 0; j < quads; ++j) {
            // Corner indices from 0 in rows of quads + 1 vertices. With quads = 40, i = 1 and j =
            // 2 they are a = 43, b = 44, c = 84 and d = 85; both triangles share the diagonal from
            // a to d.
            const uint32_t a = i * (quads + 1) + j, b = a + 1, c = a + quads + 1, d = c + 1;
            mesh.faces.push_back({a, c, d});
            mesh.faces.push_back({a, d, b});
        }
    return mesh;
}

// Small triangles scattered through a cube of 100 units.
TriangleMesh triangleSoup(uint32_t count, bool textured, uint32_t seed)
{
    constexpr float kCubeSize = 100.0f;
    constexpr float kTriangleSize = 1.0f;
    Lcg random(seed);
    TriangleMesh mesh;
    mesh.textured = textured;
    for (uint32_t f = 0; f < count; ++f) {
        // The triangle's low corner; its vertices are offset from it by less than kTriangleSize on
        // each axis, so faces stay small beside the cube.
        const float x = kCubeSize * random.next(), y = kCubeSize * random.next(), z = kCubeSize * random.next();
        const uint32_t first = uint32_t(mesh.vertices.size());
        for (uint32_t k = 0; k < 3; ++k)
            mesh.vertices.push_back(distinctVertex(x + kTriangleSize * random.next(), y + kTriangleSize * random.next(),
                                                   z + kTriangleSize * random.next(), first + k));
        // No vertex is shared between faces, so the mesh has exactly three vertices per face.
        mesh.faces.push_back({first, first + 1, first + 2});
    }
    return mesh;
}

// `count` faces naming the same three vertices.
TriangleMesh identicalTriangles(uint32_t count)
{
    // A count of 0 leaves three vertices without a face, which SmallMeshesAreOneLeaf uses.
    TriangleMesh mesh;
    mesh.vertices = {distinctVertex(0, 0, 0, 0), distinctVertex(1, 0, 0, 1), distinctVertex(0, 1, 0, 2)};
    mesh.faces.assign(count, Face{0, 1, 2});
    return mesh;
}

// A heap of faces sharing one centroid amid scattered ones: the heap can
// never be split, the rest must be.
TriangleMesh heapAmidSoup()
{
    TriangleMesh mesh = triangleSoup(300, false, 7);
    // The heap's vertices follow the 900 of the soup, so its faces must be offset by this amount.
    const uint32_t first = uint32_t(mesh.vertices.size());
    for (uint32_t k = 0; k < 200; ++k) {
        // Different triangles around the centroid (50, 50, 50).
        const float r = 1.0f + k;
        mesh.vertices.push_back(distinctVertex(50 + r, 50, 50, first + 3 * k));
        mesh.vertices.push_back(distinctVertex(50 - r, 50 + r, 50, first + 3 * k + 1));
        mesh.vertices.push_back(distinctVertex(50, 50 - r, 50, first + 3 * k + 2));
        mesh.faces.push_back({first + 3 * k, first + 3 * k + 1, first + 3 * k + 2});
    }
    return mesh;
}

// Throws instead of asserting because it must return a block; GoogleTest reports the exception as
// a failure of the running test.
OctreeBlock parse(const std::vector<uint8_t>& bytes)
{
    std::optional<OctreeBlock> block = OctreeBlock::fromBytes(bytes);
    if (!block)
        throw std::runtime_error("the game rejects the built file");
    return std::move(*block);
}

// A stored vertex begins with its three position floats, followed by the normal and, if textured,
// the texture coordinates.
const float* vertexPosition(const OctreeBlock& block, uint32_t vertex) { return block.vertex(vertex); }

// The index list holds three entries per face, so face 2 is entries 6, 7 and 8. Their order is
// kept, as it carries the winding.
Face faceOf(const OctreeBlock& block, uint32_t face)
{
    return {block.indices()[3 * face], block.indices()[3 * face + 1], block.indices()[3 * face + 2]};
}

// Calls visit(node, depth) for every node reachable from the root.
void walk(const OctreeBlock& block, const std::function<void(uint32_t, uint32_t)>& visit)
{
    // An explicit stack of node and depth, starting with the root at depth 0. Children are pushed
    // in order and popped from the end, so callers must not rely on the order of visits.
    std::vector<std::pair<uint32_t, uint32_t>> pending{{0, 0}};
    while (!pending.empty()) {
        // A copy, not a reference: the pop and the pushes below would invalidate a reference into
        // the vector.
        const auto [index, depth] = pending.back();
        pending.pop_back();
        visit(index, depth);
        if (!octreeNodeIsLeaf(block.node(index)))
            for (int k = 0; k < 8; ++k)
                pending.emplace_back(octreeChild(block.node(index), k), depth + 1);
    }
}

::testing::AssertionResult facesKeptExactlyOnce(const TriangleMesh& mesh, const OctreeBlock& block)
{
    if (block.faceCount() != mesh.faces.size())
        return ::testing::AssertionFailure() << block.faceCount() << " faces, expected " << mesh.faces.size();
    // The builder may reorder faces to give each node one continuous range, so both lists are
    // sorted before comparing. Duplicates survive sorting, so a face lost or stored twice shows.
    // The corners within a face are left alone, so a flipped or rotated face counts as different.
    std::vector<Face> expected = mesh.faces, actual;
    for (uint32_t f = 0; f < block.faceCount(); ++f)
        actual.push_back(faceOf(block, f));
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    if (actual != expected)
        return ::testing::AssertionFailure() << "the faces (vertex indices in winding order) differ from the input";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult verticesKeptBitForBit(const TriangleMesh& mesh, const OctreeBlock& block)
{
    // Three position floats and three normal floats, plus two texture coordinates when textured.
    const uint32_t expectedFloats = mesh.textured ? 8 : 6;
    if (block.vertexCount() != mesh.vertices.size() || block.floatsPerVertex() != expectedFloats)
        return ::testing::AssertionFailure() << "vertex count or size differs";
    for (uint32_t v = 0; v < block.vertexCount(); ++v) {
        const float* stored = block.vertex(v);
        const MeshVertex& given = mesh.vertices[v];
        // Compares bytes rather than values, so even a change from 0 to -0 is noticed.
        if (std::memcmp(stored, given.position, sizeof given.position) != 0 ||
            std::memcmp(stored + 3, given.normal, sizeof given.normal) != 0 ||
            (mesh.textured && std::memcmp(stored + 6, given.texCoord, sizeof given.texCoord) != 0))
            return ::testing::AssertionFailure() << "vertex " << v << " differs";
    }
    return ::testing::AssertionSuccess();
}

// Root covers every face, each parent's range is tiled by its non-empty
// children's ranges, and every node of the table belongs to the tree.
::testing::AssertionResult rangesNest(const OctreeBlock& block)
{
    if (block.node(0).firstFace != 0)
        return ::testing::AssertionFailure() << "the root does not start at face 0";
    // Marks the nodes the walk visits; one left unmarked at the end is in the table without any
    // parent leading to it.
    std::vector<bool> reached(block.nodeCount(), false);
    std::string fault;
    walk(block, [&](uint32_t index, uint32_t) {
        reached[index] = true;
        const octree_node& node = block.node(index);
        if (octreeNodeIsLeaf(node))
            return;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        for (int k = 0; k < 8; ++k) {
            const octree_node& child = block.node(octreeChild(node, k));
            // Empty children hold no part of the range, so where they claim to start does not
            // matter. Taking them in could look like a gap.
            if (child.faceCount > 0)
                ranges.emplace_back(child.firstFace, child.faceCount);
        }
        // The order of the eight children need not be the order of their faces, so the ranges are
        // sorted by first face.
        std::sort(ranges.begin(), ranges.end());
        // Where the next child has to begin. For a parent with faces 10 to 14 and children (10, 2)
        // and (12, 3), it moves from 10 to 12 to 15, which is the parent's end.
        uint32_t next = node.firstFace;
        for (const auto& [first, count] : ranges) {
            if (first != next)
                fault = "children of node " + std::to_string(index) + " leave a gap or overlap";
            next = first + count;
        }
        if (next != node.firstFace + node.faceCount)
            fault = "children of node " + std::to_string(index) + " do not end where it ends";
    });
    if (!fault.empty())
        return ::testing::AssertionFailure() << fault;
    if (std::find(reached.begin(), reached.end(), false) != reached.end())
        return ::testing::AssertionFailure() << "a node is not part of the tree";
    return ::testing::AssertionSuccess();
}

// Holds in float arithmetic both as written and as readers rebuild the box
// from its centre and half-size.
bool axisHolds(float origin, float extent, float value)
{
    // Halving and adding can round, so a box that holds the value by its origin and extent may
    // miss it by its centre; both forms must hold. For origin 2 and extent 4, half is 2 and centre
    // is 4, so 5 lies inside both ways.
    const float half = extent / 2, centre = origin + half;
    return extent >= 0 && origin <= value && value <= origin + extent && centre - half <= value &&
           value <= centre + half;
}

::testing::AssertionResult boxesEncloseTheirFaces(const OctreeBlock& block)
{
    // Inner nodes are checked as well as leaves: their ranges cover all faces below them, so their
    // boxes must too.
    for (uint32_t index = 0; index < block.nodeCount(); ++index) {
        const octree_node& n = block.node(index);
        for (uint32_t f = n.firstFace; f < n.firstFace + n.faceCount; ++f)
            for (uint32_t vertex : faceOf(block, f)) {
                const float* p = vertexPosition(block, vertex);
                if (!axisHolds(n.aabbOriginX, n.aabbExtentX, p[0]) || !axisHolds(n.aabbOriginY, n.aabbExtentY, p[1]) ||
                    !axisHolds(n.aabbOriginZ, n.aabbExtentZ, p[2]))
                    return ::testing::AssertionFailure() << "node " << index << " misses a vertex of face " << f;
            }
    }
    return ::testing::AssertionSuccess();
}

// Compares exact sums of the three corners; dividing by three would change nothing about equality.
// A node with one face or none gives true.
bool centroidsAllEqual(const OctreeBlock& block, const octree_node& node)
{
    std::array<double, 3> first{};
    for (uint32_t f = node.firstFace; f < node.firstFace + node.faceCount; ++f) {
        std::array<double, 3> centroid{};
        for (uint32_t vertex : faceOf(block, f))
            for (int a = 0; a < 3; ++a)
                centroid[a] += vertexPosition(block, vertex)[a];
        if (f == node.firstFace)
            first = centroid;
        else if (centroid != first)
            return false;
    }
    return true;
}

// A leaf over the budget is excused only by the depth limit or by faces
// that share a centroid, which no split can separate.
::testing::AssertionResult leavesRespectBudget(const OctreeBlock& block, const OctreeBuildOptions& options)
{
    std::string fault;
    walk(block, [&](uint32_t index, uint32_t depth) {
        const octree_node& node = block.node(index);
        // The root is at depth 0, so a limit of 2 allows nodes at depths 0, 1 and 2.
        if (depth > options.maxDepth)
            fault = "node " + std::to_string(index) + " lies below the depth limit";
        // A leaf exactly at the limit may hold any number of faces. A tree stopped by the node cap
        // is not excused here, which is why NodeCapIsNeverExceeded leaves this check out.
        if (octreeNodeIsLeaf(node) && node.faceCount > options.maxFacesPerLeaf && depth < options.maxDepth &&
            !centroidsAllEqual(block, node))
            fault = "leaf " + std::to_string(index) + " holds " + std::to_string(node.faceCount) + " faces";
    });
    if (!fault.empty())
        return ::testing::AssertionFailure() << fault;
    return ::testing::AssertionSuccess();
}

// A 12-byte header, 48 bytes per node, 32 or 24 bytes per vertex (eight or six floats) and 12 per
// face (three 4-byte indices). One untextured triangle in one node takes 12 + 48 + 72 + 12 = 144
// bytes.
std::size_t expectedFileSize(const TriangleMesh& mesh, uint32_t nodeCount)
{
    return 12 + 48 * std::size_t(nodeCount) + mesh.vertices.size() * (mesh.textured ? 32 : 24) + 12 * mesh.faces.size();
}

// `mesh` is a function, so a mesh is made only when its test runs, not while the tests are being
// registered, and a second equal one can be made on demand.
struct BuildCase {
    const char* name;
    std::function<TriangleMesh()> mesh;
    OctreeBuildOptions options;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const BuildCase& buildCase, std::ostream* os)
{
    *os << buildCase.name;
}

class OctreeBuilderCasesTest : public ::testing::TestWithParam<BuildCase> {
protected:
    // Runs before each test, so every check below gets its own mesh and its own build.
    void SetUp() override
    {
        mesh_ = GetParam().mesh();
        bytes_ = buildOctree(mesh_, GetParam().options);
    }
    TriangleMesh mesh_;
    std::vector<uint8_t> bytes_;
};

TEST_P(OctreeBuilderCasesTest, FileHasTheMagicAndSizeOfTheMesh)
{
    const OctreeBlock block = parse(bytes_);
    EXPECT_EQ(block.header()->magicWord, mesh_.textured ? kTexturedOctreeMagic : kUntexturedOctreeMagic);
    // An exact size leaves no room for padding or stray bytes after the mesh data.
    EXPECT_EQ(bytes_.size(), expectedFileSize(mesh_, block.nodeCount()));
    EXPECT_LE(block.nodeCount(), kMaxOctreeNodes);
}

TEST_P(OctreeBuilderCasesTest, RoundTripKeepsEveryFaceAndVertex)
{
    const OctreeBlock block = parse(bytes_);
    EXPECT_TRUE(facesKeptExactlyOnce(mesh_, block));
    EXPECT_TRUE(verticesKeptBitForBit(mesh_, block));
}

TEST_P(OctreeBuilderCasesTest, RangesNestAndBoxesEncloseTheirFaces)
{
    const OctreeBlock block = parse(bytes_);
    // Together with the nesting of ranges this means that every face lies in exactly one leaf.
    EXPECT_EQ(block.node(0).faceCount, mesh_.faces.size());
    EXPECT_TRUE(rangesNest(block));
    EXPECT_TRUE(boxesEncloseTheirFaces(block));
}

TEST_P(OctreeBuilderCasesTest, LeavesRespectTheFaceBudget)
{
    EXPECT_TRUE(leavesRespectBudget(parse(bytes_), GetParam().options));
}

TEST_P(OctreeBuilderCasesTest, SameInputGivesTheSameBytes)
{
    // A second mesh at other addresses, so output that depended on pointers or on uninitialised
    // bytes could differ and be caught.
    const TriangleMesh copy = GetParam().mesh();
    EXPECT_EQ(buildOctree(copy, GetParam().options), bytes_);
}

// Small leaf budgets force deep trees, while a depth of 2 or 0 makes the limit win over the
// budget. The last two cases hold faces with equal centroids, whose leaves stay over the budget
// well above the depth limit.
INSTANTIATE_TEST_SUITE_P(
    OctreeBuilder, OctreeBuilderCasesTest,
    ::testing::Values(BuildCase{"TerrainDefaults", [] { return terrain(40, false); }, {}},
                      BuildCase{"TexturedTerrainSmallLeaves", [] { return terrain(40, true); }, {4, 10}},
                      BuildCase{"SoupDefaults", [] { return triangleSoup(5000, false, 1); }, {}},
                      BuildCase{"TexturedSoupOneFaceLeaves", [] { return triangleSoup(3000, true, 2); }, {1, 6}},
                      BuildCase{"SoupDepthLimited", [] { return triangleSoup(3000, false, 3); }, {1, 2}},
                      BuildCase{"SoupNoSplitAllowed", [] { return triangleSoup(100, false, 4); }, {8, 0}},
                      BuildCase{"HeapAmidSoup", heapAmidSoup, {16, 10}},
                      BuildCase{"IdenticalTriangles", [] { return identicalTriangles(1000); }, {4, 10}}),
    [](const ::testing::TestParamInfo<BuildCase>& testCase) { return std::string(testCase.param.name); });

TEST(OctreeBuilderTest, SmallMeshesAreOneLeaf)
{
    struct Case {
        const char* name;
        TriangleMesh mesh;
        OctreeBuildOptions options;
    };
    TriangleMesh noFaces = identicalTriangles(0);
    noFaces.textured = true;
    // Each case has its own reason not to split: too few faces, equal centroids, exactly 32 faces
    // against a budget of 32, a depth limit of 0, or no faces at all.
    const Case cases[] = {{"single face", identicalTriangles(1), {}},
                          {"identical faces", identicalTriangles(5000), {1, 10}},
                          {"faces within budget", triangleSoup(32, false, 5), {32, 10}},
                          {"depth 0", terrain(20, false), {1, 0}},
                          {"empty mesh", TriangleMesh{}, {}},
                          {"vertices without faces", noFaces, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = buildOctree(c.mesh, c.options);
        const OctreeBlock block = parse(bytes);
        EXPECT_EQ(block.nodeCount(), 1u);
        EXPECT_TRUE(octreeNodeIsLeaf(block.node(0)));
        EXPECT_EQ(block.node(0).firstFace, 0u);
        EXPECT_EQ(block.node(0).faceCount, c.mesh.faces.size());
        EXPECT_EQ(bytes.size(), expectedFileSize(c.mesh, 1));
        // Vertices must be stored even when no face names them, as in the last case.
        EXPECT_TRUE(verticesKeptBitForBit(c.mesh, block));
        EXPECT_TRUE(boxesEncloseTheirFaces(block));
    }
}

TEST(OctreeBuilderTest, SplitsMeshesOverTheBudget)
{
    // 40 × 40 squares make 3200 faces, built with the default options.
    const OctreeBlock block = parse(buildOctree(terrain(40, false)));
    EXPECT_GT(block.nodeCount(), 1u);
    EXPECT_FALSE(octreeNodeIsLeaf(block.node(0)));
}

TEST(OctreeBuilderTest, NodeCapIsNeverExceeded)
{
    const TriangleMesh mesh = triangleSoup(80000, false, 6);
    // One face per leaf would ask for some 80,000 leaves, and depth 20 leaves room for them, so
    // the node cap is what has to stop the splitting. Each split adds eight nodes.
    const OctreeBuildOptions options{1, 20};
    const OctreeBlock block = parse(buildOctree(mesh, options));
    EXPECT_LE(block.nodeCount(), kMaxOctreeNodes);
    // One more split would have passed the cap: the builder did not stop early.
    EXPECT_GT(block.nodeCount() + 8, kMaxOctreeNodes);
    EXPECT_TRUE(facesKeptExactlyOnce(mesh, block));
    EXPECT_TRUE(rangesNest(block));
    EXPECT_TRUE(boxesEncloseTheirFaces(block));
}

TEST(OctreeBuilderTest, BoxesAreTightAroundTheirFaces)
{
    // Leaves room for the rounding a box may need to enclose its faces; boxesEncloseTheirFaces
    // checks the other direction, that none is too small.
    constexpr float kSlack = 1e-4f;
    const TriangleMesh mesh = terrain(30, false);
    const OctreeBlock block = parse(buildOctree(mesh, {8, 10}));
    for (uint32_t index = 0; index < block.nodeCount(); ++index) {
        const octree_node& n = block.node(index);
        // An empty node has no corners to measure, and the bounds below would stay infinite.
        if (n.faceCount == 0)
            continue;
        // Starts inside out, so the first corner replaces both bounds whatever its sign.
        std::array<float, 3> lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
        for (uint32_t f = n.firstFace; f < n.firstFace + n.faceCount; ++f)
            for (uint32_t vertex : faceOf(block, f))
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], vertexPosition(block, vertex)[a]);
                    hi[a] = std::max(hi[a], vertexPosition(block, vertex)[a]);
                }
        SCOPED_TRACE("node " + std::to_string(index));
        EXPECT_NEAR(n.aabbOriginX, lo[0], kSlack);
        EXPECT_NEAR(n.aabbOriginY, lo[1], kSlack);
        EXPECT_NEAR(n.aabbOriginZ, lo[2], kSlack);
        EXPECT_NEAR(n.aabbExtentX, hi[0] - lo[0], kSlack);
        EXPECT_NEAR(n.aabbExtentY, hi[1] - lo[1], kSlack);
        EXPECT_NEAR(n.aabbExtentZ, hi[2] - lo[2], kSlack);
    }
}

// A flat terrain must be cut across its surface, not into thin interleaved
// layers: the leaves' footprints then tile the ground instead of overlapping.
TEST(OctreeBuilderTest, FlatTerrainLeavesTileTheGround)
{
    // The leaves together may cover at most a tenth more ground than the root. The grid spans 64 ×
    // 64 units, so about 4096 is allowed to grow to about 4506.
    constexpr double kMaxOverlapShare = 1.1;
    const OctreeBlock block = parse(buildOctree(terrain(64, false)));
    double leafFootprint = 0;
    walk(block, [&](uint32_t index, uint32_t) {
        const octree_node& n = block.node(index);
        // Only filled leaves count, since an inner node would add the ground of its children
        // again. Height is y, so the footprint is the extent in x times that in z.
        if (octreeNodeIsLeaf(n) && n.faceCount > 0)
            leafFootprint += double(n.aabbExtentX) * n.aabbExtentZ;
    });
    const octree_node& root = block.node(0);
    // Without a split the root would be the only leaf and its share exactly 1, which would pass
    // the limit and prove nothing.
    EXPECT_GT(block.nodeCount(), 1u);
    EXPECT_LE(leafFootprint, kMaxOverlapShare * root.aabbExtentX * root.aabbExtentZ);
}

TEST(OctreeBuilderTest, FaceNamingAMissingVertexThrows)
{
    // The mesh has vertices 0 to 2, so 3 is the first missing one. The bad index stands last,
    // first and in the middle, and the largest 32-bit value would slip past a check that adds to
    // it or reads it as signed.
    const Face badFaces[] = {{0, 1, 3}, {3, 1, 2}, {0, 0xffffffffu, 2}};
    for (const Face& bad : badFaces) {
        TriangleMesh mesh = identicalTriangles(2);
        // Added behind two valid faces, so looking at the first face alone is not enough.
        mesh.faces.push_back(bad);
        EXPECT_THROW(buildOctree(mesh), std::invalid_argument) << bad[0] << " " << bad[1] << " " << bad[2];
    }
}

}  // namespace
