/*
 * Feeds short OBJ texts to readObj through a string stream and checks the mesh that comes back:
 * its faces, merged vertices, normals and textured flag. Corner numbers in the text count from 1,
 * or backwards from the latest definition, while mesh indices count from 0 in the order in which
 * corners first appear. Malformed text must end in a std::runtime_error that carries the line
 * number. The last test passes its mesh on through buildOctree to OctreeBlock::fromBytes, so that
 * reader and builder are tried together.
 */
#include "octree/ObjReader.h"

#include "engine/OctreeBlock.h"
#include "octree/OctreeBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Face = std::array<uint32_t, 3>;
using Vec3 = std::array<float, 3>;

// Only normals get a tolerance, because a computed one goes through a square root and a division.
// Positions and texture coordinates are compared exactly.
constexpr float kTolerance = 1e-6f;

// An exception from readObj passes straight through to the caller, which
// MalformedLinesNameTheirLine relies on.
TriangleMesh readText(const std::string& text)
{
    std::istringstream in(text);
    return readObj(in);
}

Vec3 positionOf(const MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
std::array<float, 2> texCoordOf(const MeshVertex& v) { return {v.texCoord[0], v.texCoord[1]}; }

void expectNormalNear(const MeshVertex& vertex, const Vec3& expected)
{
    EXPECT_NEAR(vertex.normal[0], expected[0], kTolerance);
    EXPECT_NEAR(vertex.normal[1], expected[1], kTolerance);
    EXPECT_NEAR(vertex.normal[2], expected[2], kTolerance);
}

// One counter-clockwise triangle in the xy plane (computed normal +z), with
// texture coordinates and a given normal that differs from the computed one.
const std::string kTriangleData = "v 0 0 0\nv 2 0 0\nv 0 3 0\n"
                                  "vt 0.25 0.5\nvt 0.75 0.5\nvt 0.25 1\n"
                                  "vn 0 0 -1\n";
// Indexed by corner: entry k must stay the k-th "v" line of kTriangleData, and kTexCoords follows
// its "vt" lines in the same way.
const Vec3 kPositions[] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}};
const std::array<float, 2> kTexCoords[] = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.25f, 1}};
// Opposite to kComputedNormal, so using the wrong one of the two misses by 2 in z, far beyond the
// tolerance.
const Vec3 kGivenNormal = {0, 0, -1};
const Vec3 kComputedNormal = {0, 0, 1};

// `name` becomes part of the GoogleTest test name, so it must be unique among the cases and free
// of spaces and punctuation.
struct CornerForm {
    const char* name;
    const char* face;
    bool textured;
    bool normalGiven;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const CornerForm& form, std::ostream* os)
{
    *os << form.name;
}

class ObjReaderCornerFormsTest : public ::testing::TestWithParam<CornerForm> {};

TEST_P(ObjReaderCornerFormsTest, ReadTheTriangleWithItsData)
{
    const CornerForm& form = GetParam();
    const TriangleMesh mesh = readText(kTriangleData + form.face + "\n");
    // The sizes are asserted, not just expected, because the lines below index both vectors and
    // reading past their end is undefined.
    ASSERT_EQ(mesh.faces.size(), 1u);
    EXPECT_EQ(mesh.faces[0], (Face{0, 1, 2}));
    EXPECT_EQ(mesh.textured, form.textured);
    ASSERT_EQ(mesh.vertices.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("corner " + std::to_string(k));
        EXPECT_EQ(positionOf(mesh.vertices[k]), kPositions[k]);
        expectNormalNear(mesh.vertices[k], form.normalGiven ? kGivenNormal : kComputedNormal);
        if (form.textured) {
            EXPECT_EQ(texCoordOf(mesh.vertices[k]), kTexCoords[k]);
        }
    }
}

// Each form names the same three corners. In MixedSigns, with three positions and three texture
// coordinates defined, 1/-3 is position 1 with texture coordinate 1, -2/2 is position 2 with 2,
// and 3/-1 is position 3 with 3.
INSTANTIATE_TEST_SUITE_P(
    ObjReader, ObjReaderCornerFormsTest,
    ::testing::Values(CornerForm{"Position", "f 1 2 3", false, false},
                      CornerForm{"PositionTexture", "f 1/1 2/2 3/3", true, false},
                      CornerForm{"PositionNormal", "f 1//1 2//1 3//1", false, true},
                      CornerForm{"PositionTextureNormal", "f 1/1/1 2/2/1 3/3/1", true, true},
                      CornerForm{"NegativePosition", "f -3 -2 -1", false, false},
                      CornerForm{"NegativeAll", "f -3/-3/-1 -2/-2/-1 -1/-1/-1", true, true},
                      CornerForm{"MixedSigns", "f 1/-3 -2/2 3/-1", true, false}),
    [](const ::testing::TestParamInfo<CornerForm>& testCase) { return std::string(testCase.param.name); });

// A negative number is resolved when its face is read, not at the end of the text. The first -3
// sees three positions and means the first; the second sees six and means the fourth, at x = 5.
// Then -6 -5 -4 reaches back to the first three, and since their corners already exist the face
// gets the same indices again.
TEST(ObjReaderTest, NegativeIndicesCountBackFromTheLatestDefinition)
{
    const TriangleMesh mesh = readText("v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n"
                                       "v 5 0 0\nv 6 0 0\nv 5 1 0\nf -3 -2 -1\nf -6 -5 -4\n");
    ASSERT_EQ(mesh.faces.size(), 3u);
    EXPECT_EQ(positionOf(mesh.vertices[mesh.faces[0][0]]), (Vec3{0, 0, 0}));
    EXPECT_EQ(positionOf(mesh.vertices[mesh.faces[1][0]]), (Vec3{5, 0, 0}));
    EXPECT_EQ(positionOf(mesh.vertices[mesh.faces[1][2]]), (Vec3{5, 1, 0}));
    EXPECT_EQ(mesh.faces[2], mesh.faces[0]);
}

// Each triangle of a polygon takes the first corner and two neighbouring later ones, so n corners
// give n - 2 triangles: five corners give 0 1 2, 0 2 3 and 0 3 4.
TEST(ObjReaderTest, PolygonsAreFanTriangulatedInTheirWinding)
{
    struct Case {
        const char* face;
        std::vector<Face> faces;
        Vec3 firstCorner;
    };
    // The last case shows that vertices are numbered by first use: "f 3 1 2" makes position 3, at
    // (1, 1, 0), vertex 0, so the face still reads 0 1 2.
    const Case cases[] = {{"f 1 2 3 4", {{0, 1, 2}, {0, 2, 3}}, {0, 0, 0}},
                          {"f 1 2 3 4 5", {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}, {0, 0, 0}},
                          {"f 3 1 2", {{0, 1, 2}}, {1, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        // The face is appended without a newline, so a last line that ends with the text must be
        // read too.
        const TriangleMesh mesh = readText(std::string("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv -1 1 0\n") + c.face);
        EXPECT_EQ(mesh.faces, c.faces);
        EXPECT_EQ(positionOf(mesh.vertices[0]), c.firstCorner);
    }
}

TEST(ObjReaderTest, IdenticalCornersShareOneVertex)
{
    const std::string data = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\n";
    struct Case {
        const char* faces;
        std::size_t vertices;
    };
    // In the last case the corners 1/1, 2/1, 3/1, 1/2 and 4/1 are distinct and only 3/1 is used
    // twice, which leaves five vertices for six corners.
    const Case cases[] = {{"f 1 2 3\nf 1 3 4\n", 4},
                          {"f 1 2 3 4\n", 4},
                          {"f 1/1 2/1 3/1\nf 1/1 3/1 4/1\n", 4},
                          // The same position with another texture coordinate is another vertex.
                          {"f 1/1 2/1 3/1\nf 1/2 3/1 4/1\n", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faces);
        const TriangleMesh mesh = readText(data + c.faces);
        EXPECT_EQ(mesh.vertices.size(), c.vertices);
        EXPECT_EQ(mesh.faces.size(), 2u);
    }
}

// The origin joins a triangle of area 2 facing +z and one of area 0.5 facing
// +x: its normal leans towards the larger face, the others take their face's.
TEST(ObjReaderTest, MissingNormalsAreAreaWeightedAndUnitLength)
{
    // The edge cross products are (0, 0, 4) and (1, 0, 0), each twice its triangle's area in
    // length. Their sum (1, 0, 4) has length sqrt(17), the divisor expected below.
    const TriangleMesh mesh = readText("v 0 0 0\nv 2 0 0\nv 0 2 0\nv 0 1 0\nv 0 0 1\n"
                                       "f 1 2 3\nf 1 4 5\n");
    ASSERT_EQ(mesh.vertices.size(), 5u);
    const float length = std::sqrt(17.0f);
    expectNormalNear(mesh.vertices[0], {1 / length, 0, 4 / length});
    expectNormalNear(mesh.vertices[1], {0, 0, 1});
    expectNormalNear(mesh.vertices[4], {1, 0, 0});
}

// The three points lie on one line, so their cross product is zero and has no direction to
// normalise. Dividing by its length would give NaN; the reader must fall back to +y.
TEST(ObjReaderTest, FacesWithoutAreaGetAnUpNormal)
{
    const TriangleMesh mesh = readText("v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n");
    for (const MeshVertex& vertex : mesh.vertices)
        expectNormalNear(vertex, {0, 1, 0});
}

TEST(ObjReaderTest, CommentsBlankLinesAndOtherStatementsAreIgnored)
{
    // Mixes CRLF and LF endings, a leading tab, repeated spaces and trailing comments. Positions
    // may carry a fourth number or three extra ones, which are dropped, and "vp" must not be taken
    // for a "v" line.
    const TriangleMesh mesh = readText("# exported by hand\r\n"
                                       "mtllib scene.mtl\r\n"
                                       "o ship\n"
                                       "\n"
                                       "g hull\n"
                                       "s 1\n"
                                       "usemtl steel\n"
                                       "v 0 0 0 1.0   # w is ignored\n"
                                       "\tv   2 0 0\r\n"
                                       "v 0 3 0 0.5 0.5 0.5\n"
                                       "vp 0.5\n"
                                       "l 1 2\n"
                                       "f 1 2 3 # the only face\r\n");
    ASSERT_EQ(mesh.faces.size(), 1u);
    ASSERT_EQ(mesh.vertices.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(positionOf(mesh.vertices[k]), kPositions[k]);
    EXPECT_FALSE(mesh.textured);
}

// The flag belongs to the whole mesh: "vt" lines alone do not set it, but a single face that uses
// them does, even beside a face without them.
TEST(ObjReaderTest, TexturedOnlyWhenFacesCarryTextureCoordinates)
{
    EXPECT_FALSE(readText(kTriangleData + "f 1//1 2//1 3//1\n").textured);
    EXPECT_TRUE(readText(kTriangleData + "f 1//1 2//1 3//1\nf 1/1 2/2 3/3\n").textured);
}

TEST(ObjReaderTest, EmptyInputGivesAnEmptyMesh)
{
    const TriangleMesh mesh = readText("# nothing\n\n");
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_TRUE(mesh.faces.empty());
    EXPECT_FALSE(mesh.textured);
}

// Every case breaks one rule against the three positions, three texture coordinates and one normal
// of kTriangleData, so 5, 1/4 and 1//2 all point past their lists.
TEST(ObjReaderTest, MalformedLinesNameTheirLine)
{
    struct Case {
        const char* line;
        const char* why;
    };
    const Case cases[] = {{"v 1 2", "position with two numbers"},
                          {"v 1 x 3", "position that is no number"},
                          {"v 1 2 3 4 5 6 7", "position with too many numbers"},
                          {"vn 1 2", "normal with two numbers"},
                          {"vt", "texture coordinate without numbers"},
                          {"f 1 2", "face with two corners"},
                          {"f 1 2 5", "corner past the positions"},
                          {"f 0 1 2", "corner number 0"},
                          {"f -5 -2 -1", "relative corner before the first position"},
                          {"f 1/4 2/1 3/1", "texture coordinate past the list"},
                          {"f 1//2 2//1 3//1", "normal past the list"},
                          {"f 1/1/1/1 2 3", "corner with four parts"},
                          {"f 1/ 2/ 3/", "empty texture coordinate"},
                          {"f a b c", "corner that is no number"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            // kTriangleData takes seven lines and the comment the eighth, which puts the faulty
            // line at 9. Comments must therefore be counted, and the valid face after it must not
            // hide the error.
            readText(kTriangleData + "# the next line is wrong\n" + c.line + "\nf 1 2 3\n");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("line 9:"), std::string::npos) << error.what();
        }
    }
}

TEST(ObjReaderTest, ReadMeshBuildsIntoAFileTheGameAccepts)
{
    std::string text;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j)
            text += "v " + std::to_string(i) + " 0 " + std::to_string(j) + "\nvt 0.5 0.5\n";
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            // Number of the square's first corner in rows of 11 positions, counted from 1. For i =
            // 0, j = 0 the face runs 1, 2, 13, 12 around the square.
            const int a = i * 11 + j + 1;
            text += "f " + std::to_string(a) + "/1 " + std::to_string(a + 1) + "/1 " + std::to_string(a + 12) + "/1 " +
                    std::to_string(a + 11) + "/1\n";
        }
    const TriangleMesh mesh = readText(text);
    // 10 × 10 squares give two triangles each. All corners use texture coordinate 1, so the 11 ×
    // 11 positions stay 121 vertices.
    EXPECT_EQ(mesh.faces.size(), 200u);
    EXPECT_EQ(mesh.vertices.size(), 121u);
    // With 8 faces allowed per leaf, 200 faces force a split, so the node table is tried as well
    // as the mesh data.
    const std::optional<OctreeBlock> block = OctreeBlock::fromBytes(buildOctree(mesh, {8, 10}));
    ASSERT_TRUE(block.has_value());
    EXPECT_TRUE(block->textured());
    EXPECT_EQ(block->faceCount(), 200u);
    EXPECT_GT(block->nodeCount(), 1u);
}

}  // namespace
