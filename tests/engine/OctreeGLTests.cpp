// Octree meshes against a real GL context: loading and sharing, the four
// rendering modes, culling lists, passes and overlays.
#include "engine/EngineGlobals.h"
#include "engine/Octree.h"
#include "octree/OctreeBuilder.h"
#include "platform/GLEntryPoints.h"
#include "platform/Preferences.h"
#include "platform/Screenshot.h"
#include "support/OctreeFileWriter.h"
#include "support/TempResourceDirectory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Draws small octree meshes into the back buffer of a real GL context and checks the pixels, the
// GL state left behind and the list of visible nodes. The fixture resets the preferences, render
// pass and matrices that rendering reads from globals, and each test then changes the ones it is
// about before calling render. Culling takes its projection from global matrices, separate from
// GL's own, so a test can move one without the other. Node lists persist in a mesh between
// renders, which makes the order of passes within a test significant.
constexpr int kWindow = 640;
constexpr int kWindowHeight = 480;
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A flat grid of n × n quads facing +z, spanning [-span, span] in x and y.
TriangleMesh grid(int n, float span, float z = 0.0f, bool textured = false)
{
    // As in a row-major image, vertex (i, j) has index j * (n + 1) + i. There are (n + 1)²
    // vertices and 2n² faces, so n = 4 gives 25 and 32.
    TriangleMesh mesh;
    mesh.textured = textured;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float u = float(i) / n, v = float(j) / n;
            mesh.vertices.push_back({{-span + 2 * span * u, -span + 2 * span * v, z}, {0, 0, 1}, {u, v}});
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const uint32_t a = uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n + 1) + 1, d = a + uint32_t(n + 1);
            // a, b, c go right and then up, which is counter-clockwise seen from +z, so the faces
            // agree with the stored normal.
            mesh.faces.push_back({a, b, c});
            mesh.faces.push_back({a, c, d});
        }
    return mesh;
}

std::vector<uint8_t> pixels()
{
    return Screenshot::readBackBuffer(kWindow, kWindowHeight).pixels;
}

// Reads the one pixel at (320, 240). The meshes used with it cover the middle of the window, so it
// shows the mesh's colour and not the background.
std::array<uint8_t, 4> centrePixel()
{
    uint8_t rgba[4];
    glReadBuffer(GL_BACK);
    glReadPixels(kWindow / 2, kWindowHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

std::size_t litPixels(const std::vector<uint8_t>& image)
{
    std::size_t lit = 0;
    // Each pixel takes four bytes. Only the three colour bytes are joined; alpha is left out, so a
    // black pixel counts as unlit whatever its alpha.
    for (std::size_t i = 0; i < image.size(); i += 4)
        lit += (image[i] | image[i + 1] | image[i + 2]) != 0;
    return lit;
}

GLint bufferSize(GLenum target, GLuint buffer)
{
    using GetBufferParameteriv = void (*)(GLenum, GLenum, GLint*);
    // The entry point is looked up once, on the first call, so a GL context must be current by
    // then.
    static const auto get = reinterpret_cast<GetBufferParameteriv>(SDL_GL_GetProcAddress("glGetBufferParameteriv"));
    GLint size = 0;
    glBindBuffer(target, buffer);
    get(target, GL_BUFFER_SIZE, &size);
    // A buffer left bound would make later vertex or index pointers count as offsets into it.
    glBindBuffer(target, 0);
    return size;
}

bool isBuffer(GLuint buffer)
{
    using IsBuffer = GLboolean (*)(GLuint);
    static const auto query = reinterpret_cast<IsBuffer>(SDL_GL_GetProcAddress("glIsBuffer"));
    return query(buffer) == GL_TRUE;
}

std::vector<uint16_t> visibleNodes(const Octree& mesh)
{
    // Only the entries below the stack top belong to the current list; what lies beyond them is
    // not part of it.
    return {mesh.visibleNodeStack(), mesh.visibleNodeStack() + mesh.visibleNodeStackTop()};
}

// Identity camera and projection: the visible volume is the cube [-1, 1]³.
class OctreeGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Preferences, pass and frame number are globals shared by all tests in the process, so
        // each test starts from known values whatever ran before it.
        globalPrefs = prefs{};
        renderpass = kNormalPass;
        frame = 1;
        // These are the matrices culling reads. They must agree with the identity loaded into GL
        // below, or the node list and the picture would describe different views.
        std::memcpy(projectionMatrix, kIdentity, sizeof kIdentity);
        std::memcpy(lightProjectionMatrix, kIdentity, sizeof kIdentity);
        glViewport(0, 0, kWindow, kWindowHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override
    {
        // Puts the globals back even when a test stopped early at a failed ASSERT, since TearDown
        // still runs then.
        globalPrefs = prefs{};
        renderpass = kNormalPass;
        frame = 0;
    }

    Octree load(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        resources.write(name + ".octree", bytes);
        return Octree(name);
    }

    // Clears, draws the mesh once, and returns the picture.
    std::vector<uint8_t> drawOnce(Octree& mesh)
    {
        // Without the clear, the picture would also hold what earlier draws left in the back
        // buffer. Nothing swaps the buffers here, so the pixels read are those just drawn.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mesh.render();
        return pixels();
    }

    TempResourceDirectory resources;
};

// ------------------------------------------------------------ loading

TEST_F(OctreeGLTest, LoadsAnUntexturedMeshIntoTwoBuffers)
{
    const TriangleMesh mesh = grid(4, 0.5f);
    const Octree octree = load("plate", buildOctree(mesh));
    EXPECT_EQ(octree.name(), "plate");
    EXPECT_EQ(octree.texName(), 0u);
    EXPECT_EQ(octree.displayListName(), 0u);
    EXPECT_EQ(octree.color().calibratedRed(), 0.5f);
    EXPECT_EQ(octree.color().alpha(), 1.0f);
    EXPECT_EQ(octree.visibleNodeStackTop(), 0);
    EXPECT_NE(octree.vertexVBOName(), octree.indexVBOName());
    // An untextured vertex takes six floats, 24 bytes, for position and normal, so 25 vertices
    // need 600 bytes. A face takes three 4-byte indices, so 32 faces need 384.
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, octree.vertexVBOName()), GLint(mesh.vertices.size() * 24));
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, octree.indexVBOName()), GLint(mesh.faces.size() * 12));
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0) << "both buffer targets are unbound after loading";
    EXPECT_EQ(octree.description(), "Octree:\tName:plate\tNodeCount:" + std::to_string(octree.octree().nodeCount()) +
                                        "\tVertexCount:25\tFaceCount:32\n");
}

TEST_F(OctreeGLTest, LoadsATexturedMeshWithItsPngOfTheSameName)
{
    const Screenshot red{2, 2, std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}};
    // The picture has to be in place before the mesh is loaded, because loading a textured mesh
    // also loads its texture.
    ASSERT_TRUE(red.writePng((resources.path() / "crate.png").string()));
    const TriangleMesh mesh = grid(2, 0.5f, 0.0f, true);
    const Octree octree = load("crate", buildOctree(mesh));
    EXPECT_TRUE(octree.octree().textured());
    EXPECT_NE(octree.texName(), 0u);
    EXPECT_TRUE(glIsTexture(octree.texName()));
    // Texture coordinates add two floats to each vertex, making 32 bytes: the 9 vertices of this
    // grid need 288.
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, octree.vertexVBOName()), GLint(mesh.vertices.size() * 32));
}

TEST_F(OctreeGLTest, CopiesShareTheMeshUntilTheLastOneGoes)
{
    // Held by pointer so that the test can choose when each instance is destroyed.
    auto original = std::make_unique<Octree>(load("plate", buildOctree(grid(4, 0.5f))));
    original->setPosition({1, 2, 3});
    auto copy = std::make_unique<Octree>(*original);
    EXPECT_EQ(copy->vertexVBOName(), original->vertexVBOName());
    EXPECT_EQ(copy->indexVBOName(), original->indexVBOName());
    EXPECT_EQ(&copy->octree(), &original->octree()) << "one block, not a second load";
    EXPECT_EQ(copy->name(), "plate");
    EXPECT_EQ(copy->position().y, 2.0f);
    EXPECT_NE(copy->visibleNodeStack(), original->visibleNodeStack()) << "each instance culls for itself";

    // The buffer's name is kept apart because both objects that could tell it are about to go.
    const GLuint buffer = original->vertexVBOName();
    original.reset();
    EXPECT_TRUE(isBuffer(buffer)) << "the copy still uses it";
    copy.reset();
    EXPECT_FALSE(isBuffer(buffer));
}

TEST_F(OctreeGLTest, ACopyDrawsTheSameTrianglesWithItsOwnTransform)
{
    Octree original = load("plate", buildOctree(grid(4, 0.25f)));
    Octree copy(original);
    copy.setPosition({0.5f, 0, 0});
    const auto atOrigin = drawOnce(original);
    const auto moved = drawOnce(copy);
    // A shift of 0.5 is 0.5 × 320 = 160 whole pixels, and the plate, then from x = 0.25 to 0.75,
    // stays in view. The number of lit pixels can therefore match exactly while the pictures
    // differ.
    EXPECT_EQ(litPixels(atOrigin), litPixels(moved));
    EXPECT_NE(atOrigin, moved);
}

TEST(OctreeDeathTest, MissingOrInvalidFilesEndTheProgramWithTheirMessages)
{
    TempResourceDirectory resources;
    resources.write("bad.octree", {'m', 'a', 'l', 'b', 1, 0, 0, 0});
    // A valid mesh marked as textured, with no PNG beside it, so that loading gets past the octree
    // and ends at the texture.
    resources.write("unpainted.octree", buildOctree(grid(1, 1.0f, 0.0f, true)));
    // EXPECT_EXIT runs the statement in a child process, so the exit ends that process and not the
    // test run.
    EXPECT_EXIT(Octree("ghost"), ::testing::ExitedWithCode(1), "^Error: there is no octree named: ghost$");
    EXPECT_EXIT(Octree("bad"), ::testing::ExitedWithCode(1),
                "^Error: the file named bad doesn't seem to be a valid octree: it has 8 bytes, fewer than "
                "the 60 of the header and the root node$");
    EXPECT_EXIT(Octree("unpainted"), ::testing::ExitedWithCode(1), "^Error: couldn't load texture: there is no texture named: unpainted\\.png$");
}

// ------------------------------------------------------------ rendering modes

TEST_F(OctreeGLTest, AllFourModesDrawTheSamePicture)
{
    Octree mesh = load("plate", buildOctree(grid(12, 0.6f), OctreeBuildOptions{8, 10}));
    mesh.setColor(Color::fromCalibrated(1, 1, 1, 1));
    std::vector<std::vector<uint8_t>> pictures;
    for (int32_t mode : {0, 1, 2, 3}) {
        globalPrefs.renderingMode = mode;
        // In mode 3 the first render fills the display list without drawing. This extra draw uses
        // that one up, so the picture stored below comes from replaying the list.
        if (mode == 3) {
            EXPECT_EQ(litPixels(drawOnce(mesh)), 0u) << "the first display-list render only records";
        }
        pictures.push_back(drawOnce(mesh));
    }
    EXPECT_GT(litPixels(pictures[0]), 0u);
    for (std::size_t i = 1; i < pictures.size(); ++i)
        EXPECT_EQ(pictures[i], pictures[0]) << "mode " << i;
    EXPECT_NE(mesh.displayListName(), 0u);

    globalPrefs.renderingMode = 0;
    drawOnce(mesh);
    globalPrefs.renderingMode = 3;
    // The name is taken before the redraw, so the comparison afterwards can tell a replayed list
    // from a newly made one.
    const GLuint list = mesh.displayListName();
    EXPECT_EQ(drawOnce(mesh), pictures[0]) << "the list is replayed after switching away and back";
    EXPECT_EQ(mesh.displayListName(), list);
}

TEST_F(OctreeGLTest, WireframeDrawsLinesAndLeavesPolygonsFilled)
{
    Octree mesh = load("plate", buildOctree(grid(6, 0.6f)));
    mesh.setColor(Color::fromCalibrated(1, 1, 1, 1));
    const std::size_t filled = litPixels(drawOnce(mesh));
    for (int32_t mode : {0, 1, 2}) {
        globalPrefs.renderingMode = mode;
        globalPrefs.doWireframe = true;
        const std::size_t lines = litPixels(drawOnce(mesh));
        EXPECT_GT(lines, 0u);
        // The filled plate covers about 384 × 288 = 110592 pixels. Its edges cover a small part of
        // that, so half is a wide margin that still fails if the polygons are filled.
        EXPECT_LT(lines, filled / 2) << "mode " << mode;
        // GL returns two values here, one for front and one for back faces, so the array needs
        // room for both.
        GLint polygonMode[2];
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        EXPECT_EQ(polygonMode[0], GL_FILL);
        EXPECT_EQ(polygonMode[1], GL_FILL);
    }
}

TEST_F(OctreeGLTest, RenderingLeavesTheMatricesAsTheyWere)
{
    Octree mesh = load("plate", buildOctree(grid(3, 0.5f)));
    mesh.setPosition({0.1f, 0, 0});
    float before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    for (int32_t mode : {0, 1, 2, 3}) {
        globalPrefs.renderingMode = mode;
        // The overlays are switched on as well, so their matrix changes are covered along with
        // those of the mesh.
        globalPrefs.displayOctree = globalPrefs.displayNormals = true;
        mesh.render();
    }
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    // Compared byte for byte: undoing the transform by multiplying with an inverse could leave
    // rounding differences that this would catch.
    EXPECT_EQ(0, std::memcmp(before, after, sizeof before));
}

TEST_F(OctreeGLTest, ADisabledMeshDrawsNothing)
{
    Octree mesh = load("plate", buildOctree(grid(3, 0.5f)));
    mesh.setEnabled(false);
    // With the box overlay requested too, an empty picture shows that disabling the mesh stops its
    // overlay as well as its triangles.
    globalPrefs.displayOctree = true;
    EXPECT_EQ(litPixels(drawOnce(mesh)), 0u);
}

// ------------------------------------------------------------ passes

TEST_F(OctreeGLTest, OnlyTheNormalPassSetsTheMeshColour)
{
    Octree mesh = load("plate", buildOctree(grid(2, 0.9f)));
    mesh.setColor(Color::fromCalibrated(1, 0, 0, 1));
    for (int16_t pass : {kNormalPass, kShadowMapPass, kOutlinePass}) {
        for (int32_t mode : {0, 1, 2}) {
            globalPrefs.renderingMode = mode;
            renderpass = kNormalPass;
            drawOnce(mesh);  // the outline pass reuses the list of a normal pass
            renderpass = pass;
            // Green is the current colour before each draw. A pass that sets the mesh's colour
            // gives red, and one that leaves the colour to its caller keeps green.
            glColor3f(0, 1, 0);
            drawOnce(mesh);
            const auto rgba = centrePixel();
            const bool red = rgba[0] == 255 && rgba[1] == 0;
            const bool green = rgba[0] == 0 && rgba[1] == 255;
            EXPECT_TRUE(pass == kNormalPass ? red : green) << "pass " << pass << " mode " << mode;
        }
    }
}

TEST_F(OctreeGLTest, ArrayModesTextureOnlyInTheNormalPassImmediateInEvery)
{
    // The tile is pure blue and the mesh white, so a textured draw gives blue and an untextured
    // one white. The red byte tells them apart: 0 with the texture, 255 without.
    const Screenshot blue{1, 1, std::vector<uint8_t>{0, 0, 255, 255}};
    ASSERT_TRUE(blue.writePng((resources.path() / "tile.png").string()));
    Octree mesh = load("tile", buildOctree(grid(2, 0.9f, 0.0f, true)));
    mesh.setColor(Color::fromCalibrated(1, 1, 1, 1));
    struct Case {
        int32_t mode;
        int16_t pass;
        bool textured;
    };
    for (const Case c : {Case{0, kNormalPass, true}, Case{0, kShadowMapPass, false}, Case{2, kShadowMapPass, false},
                         Case{1, kShadowMapPass, true}, Case{1, kNormalPass, true}}) {
        globalPrefs.renderingMode = c.mode;
        renderpass = c.pass;
        // The shadow pass does not set the mesh's colour, so white must be current for an
        // untextured draw to come out white.
        glColor3f(1, 1, 1);
        drawOnce(mesh);
        const auto rgba = centrePixel();
        EXPECT_EQ(rgba[0] == 0 && rgba[2] == 255, c.textured) << "mode " << c.mode << " pass " << c.pass;
        // Checked after textured and untextured draws alike: neither switch may stay on for
        // whatever is drawn next.
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    }
}

// ------------------------------------------------------------ culling

// Root [-0.5, 3] in x with three non-empty children: one inside the view
// cube, one outside it, one straddling its right face (a leaf).
Octree threeChildMesh(TempResourceDirectory& resources, uint32_t inside, uint32_t outside, uint32_t straddling)
{
    OctreeFileWriter mesh;
    // One small triangle near the origin, six floats to a vertex. All faces repeat it, so the face
    // counts can be chosen freely, and culling is decided by the node boxes and not by where the
    // triangles lie.
    mesh.vertexFloats = {0, 0, 0, 0, 0, 1,  0.1f, 0, 0, 0, 0, 1,  0, 0.1f, 0, 0, 0, 1};
    const uint32_t total = inside + outside + straddling;
    mesh.indices.assign(std::size_t(total) * 3, 0);
    for (std::size_t i = 0; i < mesh.indices.size(); ++i)
        mesh.indices[i] = uint32_t(i % 3);
    // The root's children are nodes 1 to 8. Nodes 1 to 3 are the ones that can hold faces, and a
    // node's place in this array is the number that appears in the visible list.
    const uint16_t children[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const float root[3] = {-0.5f, -0.5f, -0.5f}, rootSize[3] = {3.5f, 1, 1};
    // In x the boxes run from -0.5 to 0.5, from 2 to 3 and from 0.5 to 1.5, against a view that
    // ends at 1.
    const float in[3] = {-0.5f, -0.5f, -0.5f}, out[3] = {2, -0.5f, -0.5f}, across[3] = {0.5f, -0.5f, -0.5f};
    const float unit[3] = {1, 1, 1};
    // The children's face ranges follow one another and together fill the root's. With 334, 333
    // and 333 faces they start at 0, 334 and 667.
    mesh.nodes = {OctreeFileWriter::node(0, total, root, rootSize, children),
                  OctreeFileWriter::node(0, inside, in, unit),
                  OctreeFileWriter::node(inside, outside, out, unit),
                  OctreeFileWriter::node(inside + outside, straddling, across, unit)};
    // Five empty nodes complete the eight children, making nine nodes in all. Their box is inside
    // the view, so it is the face count of 0 and not their place that keeps them off the list.
    for (int k = 0; k < 5; ++k)
        mesh.nodes.push_back(OctreeFileWriter::node(total, 0, in, unit));
    resources.write("cull.octree", mesh.bytes());
    return Octree("cull");
}

TEST_F(OctreeGLTest, CullingListsTheNodesThatMayBeSeen)
{
    struct Case {
        uint32_t inside, outside, straddling;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {333, 333, 333, {0}},        // 999 faces: a partly visible root is drawn whole
        {334, 333, 333, {1, 3}},     // 1000: descend; the outside child drops, the straddling leaf is whole
        {600, 0, 600, {1, 3}},       // empty children never enter the list
        {1000, 1000, 0, {1}},
    };
    for (const Case& c : cases) {
        // Each case rewrites the same resource with other counts. The mesh from the case before
        // has gone out of scope by then.
        Octree mesh = threeChildMesh(resources, c.inside, c.outside, c.straddling);
        mesh.render();
        EXPECT_EQ(visibleNodes(mesh), c.expected) << c.inside << "/" << c.outside << "/" << c.straddling;
    }
}

TEST_F(OctreeGLTest, AMeshWhollyInsideIsOneEntry)
{
    Octree mesh = load("plate", buildOctree(grid(8, 0.5f), OctreeBuildOptions{4, 10}));
    // With a single node the list below could be nothing but {0}, so the test first makes sure
    // there are children that could have been listed instead.
    ASSERT_GT(mesh.octree().nodeCount(), 1u);
    mesh.render();
    EXPECT_EQ(visibleNodes(mesh), (std::vector<uint16_t>{0}));
}

// Tells the mesh, which is drawn in pure white, from the overlay's lines, which are expected in
// some other colour.
bool anyWhitePixel(const std::vector<uint8_t>& image)
{
    for (std::size_t i = 0; i < image.size(); i += 4)
        if (image[i] == 255 && image[i + 1] == 255 && image[i + 2] == 255)
            return true;
    return false;
}

TEST_F(OctreeGLTest, CullingUsesTheCameraProjectionOrInTheShadowPassTheLights)
{
    Octree mesh = threeChildMesh(resources, 334, 333, 333);
    mesh.setColor(Color::fromCalibrated(1, 1, 1, 1));
    // The camera's projection as the culling sees it puts the mesh far to the
    // side: nothing is listed or drawn, yet the box overlay still is.
    const float shifted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    std::memcpy(projectionMatrix, shifted, sizeof shifted);
    globalPrefs.displayOctree = true;
    const auto image = drawOnce(mesh);
    EXPECT_TRUE(visibleNodes(mesh).empty());
    EXPECT_GT(litPixels(image), 0u) << "the box overlay";
    EXPECT_FALSE(anyWhitePixel(image)) << "no triangle drawn";

    // The light's matrix is still the identity, so the shadow pass finds the nodes that the
    // camera's shifted matrix rejects.
    renderpass = kShadowMapPass;
    mesh.render();
    EXPECT_EQ(visibleNodes(mesh), (std::vector<uint16_t>{1, 3}));

    // The root's box now runs from -10.5 to -7 and is outside the light's view. Under the camera's
    // matrix the shift of 10 would cancel the move and list nodes again, so an empty list also
    // shows that the light's matrix is in use.
    mesh.setPosition({-10, 0, 0});
    mesh.render();
    EXPECT_TRUE(visibleNodes(mesh).empty()) << "the node transform moves the frustum too";
}

TEST_F(OctreeGLTest, OutlinePassAndDisabledCullingKeepTheList)
{
    Octree mesh = threeChildMesh(resources, 334, 333, 333);
    mesh.render();
    const auto normalPass = visibleNodes(mesh);
    // Moved out of view, so any recomputation from here on would empty the list. An unchanged list
    // therefore means that culling did not run.
    mesh.setPosition({-10, 0, 0});
    renderpass = kOutlinePass;
    mesh.render();
    EXPECT_EQ(visibleNodes(mesh), normalPass) << "not recomputed in the outline pass";
    renderpass = kNormalPass;
    globalPrefs.disableVFC = true;
    mesh.render();
    EXPECT_EQ(visibleNodes(mesh), normalPass) << "kept while culling is off";
    // Culling is allowed again at this point, which leaves the rendering mode as the only reason
    // for the list to stay.
    globalPrefs.renderingMode = 1;
    globalPrefs.disableVFC = false;
    mesh.render();
    EXPECT_EQ(visibleNodes(mesh), normalPass) << "immediate mode does not cull";
}

TEST_F(OctreeGLTest, DisabledCullingDrawsEverythingInOneCall)
{
    Octree mesh = load("plate", buildOctree(grid(8, 0.6f), OctreeBuildOptions{4, 10}));
    mesh.setColor(Color::fromCalibrated(1, 1, 1, 1));
    // The plate lies wholly in view, so culling removes nothing visible and both ways must give
    // the same picture.
    const auto culled = drawOnce(mesh);
    globalPrefs.disableVFC = true;
    EXPECT_EQ(drawOnce(mesh), culled);
}

// ------------------------------------------------------------ overlays

TEST_F(OctreeGLTest, OverlaysDrawLinesAndRestoreLightingAndProgram)
{
    Octree mesh = load("plate", buildOctree(grid(2, 0.5f)));
    mesh.setRotation({30, 30, 0});  // tilted, so the normals do not point straight at the eye
    mesh.setColor(Color::fromCalibrated(0, 0, 0, 1));  // the mesh itself draws black
    for (bool boxes : {true, false}) {
        globalPrefs.displayOctree = boxes;
        // One overlay at a time, so lines from one cannot hide that the other drew nothing.
        globalPrefs.displayNormals = !boxes;
        // Switched on before rendering, because a check that lighting is restored means nothing if
        // it was off to begin with.
        glEnable(GL_LIGHTING);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // With depth testing off, the mesh's own surface cannot reject overlay lines that lie on
        // or behind it.
        glDisable(GL_DEPTH_TEST);
        mesh.render();
        glEnable(GL_DEPTH_TEST);
        const auto image = pixels();
        EXPECT_GT(litPixels(image), 0u) << (boxes ? "boxes" : "normals");
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        // Starts at -1, so the 0 expected below has to come from GL.
        GLint program = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(program, 0);
    }
    glDisable(GL_LIGHTING);
}

}  // namespace
