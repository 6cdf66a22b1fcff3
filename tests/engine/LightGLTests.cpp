// The light against a real OpenGL context: its fixed-function light, its
// shadow-map records, when maps are generated, the frustum fitted around the
// casters and the matrices and depth it leaves behind.
#include "engine/EngineGlobals.h"
#include "engine/Light.h"
#include "engine/Octree.h"
#include "octree/MeshShapes.h"
#include "octree/OctreeBuilder.h"
#include "platform/GLEntryPoints.h"
#include "platform/Preferences.h"
#include "support/GLQueries.h"
#include "support/OctreeFileWriter.h"
#include "support/TempResourceDirectory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using GLQueries::entryPoint;

using Matrix = std::array<float, 16>;
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
// Absolute tolerance for values of ordinary size; expectMatrixNear scales its own tolerance for
// elements larger than 1.
constexpr float kTolerance = 1e-4f;
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr int16_t kSmallMap = 64;

// The names of the counting meshes in the order they were drawn.
std::vector<std::string>& drawingOrder()
{
    // One list is shared by the counting meshes of the whole test program and outlives each test,
    // so a test that reads it has to clear it just before the renders it wants to observe.
    static std::vector<std::string> order;
    return order;
}

// A mesh that notes every render and the pass it ran in.
class CountingOctree : public Octree {
public:
    explicit CountingOctree(const std::string& name) : Octree(name) {}
    void renderNode() override
    {
        // The global pass is read at the moment of drawing, since the light sets it back to the
        // normal pass before render returns.
        passes.push_back(renderpass);
        drawingOrder().push_back(name());
        Octree::renderNode();
    }
    std::vector<int16_t> passes;
};

using MeshShapes::box;

// A one-node mesh whose root box is exactly `origin` + `extent`, whatever its face.
std::vector<uint8_t> meshWithRootBox(std::array<float, 3> origin, std::array<float, 3> extent)
{
    // The box is written to the node directly and not computed from the triangle, so a test can
    // choose a flat box such as extent (2, 0, 0) and work out the bounds by hand.
    OctreeFileWriter writer;
    writer.nodes.push_back(OctreeFileWriter::node(0, 1, origin.data(), extent.data()));
    writer.vertexFloats = {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0};
    writer.indices = {0, 1, 2};
    return writer.bytes();
}

Matrix readMatrix(GLenum which)
{
    Matrix m;
    glGetFloatv(which, m.data());
    return m;
}

// Computes a · b for column-major matrices as GL stores them, element (row, column) being at
// column * 4 + row. A vector multiplied by the result therefore goes through b first and a second.
Matrix multiply(const Matrix& a, const Matrix& b)
{
    // The sums accumulate with +=, so the result has to start at zero.
    Matrix result{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                result[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
    return result;
}

Matrix toMatrix(const float* values)
{
    Matrix m;
    std::copy(values, values + 16, m.begin());
    return m;
}

// The tolerance is absolute up to a magnitude of 1 and relative above it: 1e-4 allows 0.002 on an
// expected 20. A tolerance of 0 demands equal values.
void expectMatrixNear(const Matrix& actual, const Matrix& expected, float tolerance, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance * std::max(1.0f, std::fabs(expected[i])))
            << what << " element " << i;
}

void expectVectorNear(Vector3D actual, Vector3D expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

// The matrix gluPerspective builds, read back from GL.
Matrix perspective(double fieldOfView, double zNear, double zFar)
{
    // The work is done on a pushed projection matrix, so the caller's projection survives. The
    // matrix mode does not: it is modelview afterwards, whatever it was before.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(fieldOfView, 1.0, zNear, zFar);
    const Matrix m = readMatrix(GL_PROJECTION_MATRIX);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return m;
}

// The matrix gluLookAt builds, read back from GL.
Matrix lookAt(Vector3D eye, Vector3D center)
{
    // Needs the matrix mode to be modelview already, or the push and the readback would concern
    // different stacks. Up is +y, so the view is undefined for an eye straight above its centre;
    // lights that generate maps in these tests stand slightly to one side.
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, center.x, center.y, center.z, 0, 1, 0);
    const Matrix m = readMatrix(GL_MODELVIEW_MATRIX);
    glPopMatrix();
    return m;
}

// Near and far plane of a perspective projection matrix.
std::array<float, 2> nearAndFar(const Matrix& projection)
{
    // For planes n and f, gluPerspective stores a = -(f + n) / (f - n) and b = -2fn / (f - n),
    // which these quotients invert. With n = 1 and f = 3, a = -2 and b = -3, giving -3 / -3 = 1
    // and -3 / -1 = 3.
    const float a = projection[10], b = projection[14];
    return {b / (a - 1.0f), b / (a + 1.0f)};
}

// The depth texture's texels, 0 (near) .. 1 (far).
std::vector<float> depthTexels(const ShadowCasterRecord& record)
{
    // Texels come row by row from the bottom, so column x of row y is at y * size + x. The
    // record's texture stays bound afterwards.
    std::vector<float> texels(std::size_t(record.size) * record.size);
    glBindTexture(GL_TEXTURE_2D, record.texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, texels.data());
    return texels;
}

GLint textureParameter(GLuint texture, GLenum parameter)
{
    // GL writes nothing on a failed query, so the result is then 0. The texture stays bound to
    // GL_TEXTURE_2D.
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

GLint textureLevelParameter(GLuint texture, GLenum parameter)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    // Asks for level 0 as GL really allocated it, which checks the storage independently of the
    // size noted in the record.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameter, &value);
    return value;
}

// Resets the engine's globals and the GL state the light touches, so the tests do not depend on
// their order. Records hold plain pointers to their casters; the fixture owns the meshes, while a
// test's lights are locals that end with its body, so a mesh outlives the lights that refer to it.
class LightGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A light takes its index from the lights already alive, so one left over would shift the
        // indices expected below. A fatal failure here also keeps the test body from running.
        ASSERT_EQ(numlights, 0) << "every light of an earlier test is gone";
        globalPrefs = prefs{};
        renderpass = kNormalPass;
        frame = 1;
        // This matrix is a global that the last generated map overwrites; starting from identity
        // keeps an earlier test's projection from passing for a new one.
        std::copy(kIdentity.begin(), kIdentity.end(), lightProjectionMatrix);
        glViewport(0, 0, kWindowWidth, kWindowHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Lighting starts switched off so that a test can see the first light switch it on.
        glDisable(GL_LIGHTING);
    }
    void TearDown() override
    {
        // Map generation leaves lighting and normalising on, as the game wants.
        glDisable(GL_LIGHTING);
        glDisable(GL_NORMALIZE);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        globalPrefs = prefs{};
        renderpass = kNormalPass;
        frame = 0;
    }

    // Writes the mesh into the resource directory and loads it as a counting caster.
    CountingOctree* caster(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The file has to exist before the mesh is constructed, because the constructor loads it
        // by this name.
        resources.write(name + ".octree", bytes);
        meshes.push_back(std::make_unique<CountingOctree>(name));
        // The vector holds owning pointers, so the mesh itself does not move when the vector grows
        // and pointers handed out earlier stay valid.
        return meshes.back().get();
    }

    // Declared before the meshes and so destroyed after them: the directory remains for as long as
    // a mesh loaded from it exists.
    TempResourceDirectory resources;
    std::vector<std::unique_ptr<CountingOctree>> meshes;
};

// ------------------------------------------------------------ the fixed-function light

TEST_F(LightGLTest, FirstLightTurnsLightingOnAndOwnsLightZero)
{
    glTranslatef(1, 2, 3);  // GL_POSITION goes through the current modelview
    Light light;
    glLoadIdentity();

    EXPECT_EQ(light.lightIndex(), 0);
    EXPECT_EQ(numlights, 1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    struct Parameter {
        GLenum name;
        std::array<float, 4> value;
    };
    // The light sits at the origin by default, and the translation current at construction takes
    // it to (1, 2, 3) in eye space. The final 1 makes it a positional light and not a directional
    // one.
    const Parameter parameters[] = {{GL_AMBIENT, {0.5f, 0.5f, 0.5f, 1.0f}},
                                    {GL_DIFFUSE, {1.0f, 1.0f, 1.0f, 1.0f}},
                                    {GL_POSITION, {1.0f, 2.0f, 3.0f, 1.0f}}};
    for (const Parameter& p : parameters) {
        std::array<float, 4> value{};
        glGetLightfv(GL_LIGHT0, p.name, value.data());
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(value[i], p.value[i], kTolerance) << "parameter " << p.name << " component " << i;
    }
    EXPECT_TRUE(light.dynamicCasterDicts().empty());
    EXPECT_TRUE(light.staticCasterDicts().empty());
}

TEST_F(LightGLTest, SecondLightUsesLightOneLeavesLightingAloneAndGivesItsIndexBack)
{
    Light first;
    // The first light has just switched lighting on; turning it off by hand shows whether the
    // second one touches it.
    glDisable(GL_LIGHTING);
    {
        // The inner block ends the second light while the first is alive, so the destructor's
        // effect on light one and on the count can be seen separately.
        Light second;
        EXPECT_EQ(second.lightIndex(), 1);
        EXPECT_EQ(numlights, 2);
        EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << "only the first light switches lighting on";
    }
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1)) << "the destructor switches its light off";
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_EQ(numlights, 1);
}

// ------------------------------------------------------------ records

TEST_F(LightGLTest, EachRecordGetsACompleteDepthMapAndIsFiledByKind)
{
    CountingOctree* mesh = caster("cube", buildOctree(box({-1, -1, -1}, {1, 1, 1})));
    Light light;
    // The position has to be set before casters are added, since a static record renders its map
    // during the call.
    light.setPosition({0, 50, 1});
    struct Case {
        bool dynamic;
        int16_t size;
    };
    // Mixing the kinds and sizes shows that each list keeps its own order: the dynamic one ends as
    // 512, 32 and the static one as just 128.
    const Case cases[] = {{true, 512}, {false, 128}, {true, 32}};
    for (const Case& c : cases) {
        light.addShadowCasters({mesh}, c.dynamic, c.size);
        const ShadowCasterRecord& record =
            c.dynamic ? light.dynamicCasterDicts().back() : light.staticCasterDicts().back();
        SCOPED_TRACE(testing::Message() << "dynamic " << c.dynamic << " size " << c.size);
        EXPECT_EQ(record.casters, std::vector<Octree*>{mesh});
        EXPECT_EQ(record.size, c.size);
        ASSERT_NE(record.matrix, nullptr);
        EXPECT_TRUE(glIsTexture(record.texture));
        EXPECT_EQ(textureLevelParameter(record.texture, GL_TEXTURE_WIDTH), c.size);
        EXPECT_EQ(textureLevelParameter(record.texture, GL_TEXTURE_HEIGHT), c.size);
        EXPECT_EQ(textureLevelParameter(record.texture, GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH_COMPONENT24);
        EXPECT_EQ(textureParameter(record.texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(textureParameter(record.texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(textureParameter(record.texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(record.texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(record.texture, GL_DEPTH_TEXTURE_MODE), GL_INTENSITY);
        EXPECT_EQ(textureParameter(record.texture, GL_TEXTURE_COMPARE_MODE), GL_NONE) << "left to the consumer";

        // Completeness, attachment and draw buffer are queried on the bound framebuffer, so the
        // record's own has to be bound first.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, record.fbo);
        EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
        GLint attached = 0;
        entryPoint<PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC>("glGetFramebufferAttachmentParameterivEXT")(
            GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &attached);
        EXPECT_EQ(GLuint(attached), record.texture);
        GLint drawBuffer = -1;
        glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
        // The draw buffer is framebuffer state. A map with depth alone has no colour image, and a
        // draw buffer naming a missing one would make the framebuffer incomplete under the EXT
        // rules.
        EXPECT_EQ(drawBuffer, GL_NONE);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    EXPECT_EQ(light.dynamicCasterDicts().size(), 2u);
    EXPECT_EQ(light.staticCasterDicts().size(), 1u);
    EXPECT_EQ(light.dynamicCasterDicts()[0].size, 512) << "kept in the order added";
    // Both start at values other than the expected 4 and 0, so a query that wrote nothing would
    // fail the test.
    GLfloat factor = 0, units = -1;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_EQ(factor, 4.0f);
    EXPECT_EQ(units, 0.0f);
}

TEST_F(LightGLTest, SizeAboveTheGLMaximumIsClampedToIt)
{
    GLint maximum = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
    // Sizes are 16-bit, so 32767 is the largest request possible. A GL with a maximum of 16384 has
    // to clamp it; one with 32768 never gets a request above its limit.
    if (maximum >= std::numeric_limits<int16_t>::max())
        GTEST_SKIP() << "no 16-bit size exceeds this GL's maximum of " << maximum;
    Light light;
    // An empty dynamic record is enough here: the texture is allocated on adding and nothing is
    // drawn.
    light.addShadowCasters({}, true, std::numeric_limits<int16_t>::max());
    const ShadowCasterRecord& record = light.dynamicCasterDicts().front();
    EXPECT_EQ(record.size, maximum);
    EXPECT_EQ(textureLevelParameter(record.texture, GL_TEXTURE_WIDTH), maximum);
    // The largest map a GL allows is big; give it back at once.
    glDeleteTextures(1, &record.texture);
}

TEST_F(LightGLTest, SettersReplaceTheListsAndRecordsShareTheirMatrix)
{
    Light light;
    light.addShadowCasters({}, true, kSmallMap);
    // Copying the vector copies the records but not their matrix buffers, which is why a write
    // through the copy shows up in the light below.
    const std::vector<ShadowCasterRecord> kept = light.dynamicCasterDicts();
    light.setDynamicCasterDicts({});
    light.setStaticCasterDicts(kept);
    EXPECT_TRUE(light.dynamicCasterDicts().empty());
    ASSERT_EQ(light.staticCasterDicts().size(), 1u);
    kept[0].matrix[5] = 42.0f;
    EXPECT_EQ(light.staticCasterDicts()[0].matrix[5], 42.0f) << "a copy reads the same buffer";
}

// ------------------------------------------------------------ when maps are rendered

TEST_F(LightGLTest, StaticMapRendersOnceWhenAddedDynamicMapsOnEveryRenderOnly)
{
    CountingOctree* still = caster("still", buildOctree(box({-1, -1, -1}, {1, 1, 1})));
    CountingOctree* moving = caster("moving", buildOctree(box({-1, -1, -1}, {1, 1, 1})));
    moving->cullWithMatrices(kIdentity.data(), kIdentity.data());  // something visible to fit
    // A dynamic map is fitted around the nodes found visible by the last culling. Without one, the
    // renders below would draw nothing and the count of passes would stay at zero.
    ASSERT_EQ(moving->visibleNodeStackTop(), 1);
    Light light;
    light.setPosition({3, 40, 2});

    // This mesh was never culled and is still drawn, because a static map takes the whole mesh and
    // not its visible nodes.
    light.addShadowCasters({still}, false, kSmallMap);
    light.addShadowCasters({moving}, true, kSmallMap);
    EXPECT_EQ(still->passes, std::vector<int16_t>{kShadowMapPass}) << "the static map is made at once";
    EXPECT_TRUE(moving->passes.empty()) << "adding a dynamic map renders nothing";

    light.render();
    light.render();
    EXPECT_EQ(still->passes.size(), 1u) << "render never redoes a static map";
    EXPECT_EQ(moving->passes, (std::vector<int16_t>{kShadowMapPass, kShadowMapPass}));
    EXPECT_EQ(renderpass, kNormalPass);
}

TEST_F(LightGLTest, DynamicMapsAreRegeneratedInTheOrderAdded)
{
    CountingOctree* first = caster("first", buildOctree(box({-1, -1, -1}, {1, 1, 1})));
    CountingOctree* second = caster("second", buildOctree(box({-1, -1, -1}, {1, 1, 1})));
    // The offset gives the two maps different far planes, so they can be told apart. Far is
    // distance plus radius 6: about 30.02 + 6 = 36.02 for the first mesh and 30.43 + 6 = 36.43 for
    // the second, well beyond the tolerance of 0.01.
    second->setPosition({5, 0, 0});
    for (CountingOctree* mesh : {first, second})
        mesh->cullWithMatrices(kIdentity.data(), kIdentity.data());
    Light light;
    light.setPosition({0, 30, 1});
    light.addShadowCasters({first}, true, kSmallMap);
    light.addShadowCasters({second}, true, kSmallMap);

    drawingOrder().clear();
    // Two renders show that the order repeats on every frame and is not an effect of the first
    // one.
    light.render();
    light.render();
    EXPECT_EQ(drawingOrder(), (std::vector<std::string>{"first", "second", "first", "second"}));
    // lightProjectionMatrix holds the projection of the map generated last:
    // the second record's, fitted around the second mesh.
    const ShadowFrustum last = Light::fitShadowFrustum({second}, true, light.position());
    const std::array<float, 2> planes = nearAndFar(toMatrix(lightProjectionMatrix));
    EXPECT_NEAR(planes[1], last.nearPlane + 2 * last.sceneBoundingRadius, 1e-2f);
}

// ------------------------------------------------------------ fitting the frustum

TEST_F(LightGLTest, BoundsTakeTheFullBoxDiagonalAroundTheBoxCentre)
{
    // The box is centred on (1, 0, 0) and its radius is the whole diagonal, 2, not half of it.
    // Applied on every axis, that gives (-1, -2, -2) to (3, 2, 2), a cube of side 4.
    CountingOctree* mesh = caster("rod", meshWithRootBox({0, 0, 0}, {2, 0, 0}));
    const Vector3D lightPosition{1, 20, 0};
    const ShadowFrustum frustum = Light::fitShadowFrustum({mesh}, false, lightPosition);
    EXPECT_TRUE(frustum.anyNodeSeen);
    expectVectorNear(frustum.mostNegPoint, {-1, -2, -2}, "mostNegPoint");
    expectVectorNear(frustum.mostPosPoint, {3, 2, 2}, "mostPosPoint");
    expectVectorNear(frustum.sceneCenter, {1, 0, 0}, "sceneCenter");
    // Half the diagonal of that cube is √48 / 2 = √12, about 3.46. The near plane then lies at 20
    // - 3.46 = 16.54 and the field of view is 2 · atan(3.46 / 20), about 19.7 degrees.
    EXPECT_NEAR(frustum.sceneBoundingRadius, std::sqrt(48.0f) / 2, kTolerance);
    EXPECT_NEAR(frustum.lightToSceneDistance, 20.0f, kTolerance);
    EXPECT_NEAR(frustum.nearPlane, 20.0f - std::sqrt(12.0f), kTolerance);
    EXPECT_NEAR(frustum.fieldOfView, 2 * std::atan(std::sqrt(12.0f) / 20.0f) * 180 / M_PI, kTolerance);
}

TEST_F(LightGLTest, BoundsFollowTheCastersPositionsButNotTheirRotations)
{
    CountingOctree* a = caster("a", meshWithRootBox({0, 0, 0}, {2, 0, 0}));
    CountingOctree* b = caster("b", meshWithRootBox({0, 0, 0}, {0, 0, 2}));
    a->setPosition({10, 0, 0});
    // If the rotation counted, the centre of this box would swing from (11, 0, 0) to (10, 0, -1)
    // and the bounds would end at x = 12 and not at 13.
    a->setRotation({0, 90, 0});
    b->setPosition({0, -4, 0});
    const ShadowFrustum frustum = Light::fitShadowFrustum({a, b}, false, {0, 100, 0});
    // a: centre (11, 0, 0), radius 2; b: centre (0, -4, 1), radius 2.
    expectVectorNear(frustum.mostNegPoint, {-2, -6, -2}, "mostNegPoint");
    // The union takes each side from whichever mesh reaches further: x = 13 and y = 2 come from a,
    // z = 3 from b, whose centre z is 1 plus its radius 2.
    expectVectorNear(frustum.mostPosPoint, {13, 2, 3}, "mostPosPoint");
}

TEST_F(LightGLTest, DynamicBoundsUseOnlyTheNodesOfTheLastCulling)
{
    // Enough faces that a partly visible root is split into its children.
    TriangleMesh strip;
    // The strip has 601 columns of two vertices, index 2i at the bottom and 2i + 1 at the top.
    // Quad 0 becomes the triangles 0, 2, 3 and 0, 3, 1, so there are 1200 faces in all.
    constexpr int kQuads = 600;
    for (int i = 0; i <= kQuads; ++i)
        for (float y : {0.0f, 1.0f})
            strip.vertices.push_back({{float(i), y, 0}, {0, 0, 1}, {0, 0}});
    for (uint32_t i = 0; i < kQuads; ++i)
        strip.faces.insert(strip.faces.end(), {{2 * i, 2 * i + 2, 2 * i + 3}, {2 * i, 2 * i + 3, 2 * i + 1}});
    CountingOctree* mesh = caster("strip", buildOctree(strip));
    const Vector3D lightPosition{0, 1000, 0};
    const ShadowFrustum whole = Light::fitShadowFrustum({mesh}, false, lightPosition);

    EXPECT_FALSE(Light::fitShadowFrustum({mesh}, true, lightPosition).anyNodeSeen) << "never culled: nothing";

    // An orthographic view of x in [0, 100] only.
    const Matrix leftPart = {0.02f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -0.5f, 0, 1};
    // The matrix maps x to 0.02x - 1, so 0 lands on -1 and 100 on 1, the two edges of the clip
    // volume.
    mesh->cullWithMatrices(kIdentity.data(), leftPart.data());
    ASSERT_GT(mesh->visibleNodeStackTop(), 0);
    const ShadowFrustum part = Light::fitShadowFrustum({mesh}, true, lightPosition);
    EXPECT_TRUE(part.anyNodeSeen);
    // The bounds pad each node by its full diagonal, so the part need not stop at x = 100. The
    // test therefore asks for a clear gap and not for an exact end.
    EXPECT_LT(part.mostPosPoint.x, whole.mostPosPoint.x - 100) << "the far end of the strip is left out";
    EXPECT_LE(part.mostNegPoint.x, 0.0f);

    const Matrix elsewhere = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5000, 0, 0, 1};
    // Shifted by 5000, the strip is wholly outside the clip volume, and this culling replaces the
    // visible nodes of the previous one.
    mesh->cullWithMatrices(kIdentity.data(), elsewhere.data());
    EXPECT_FALSE(Light::fitShadowFrustum({mesh}, true, lightPosition).anyNodeSeen);
}

TEST_F(LightGLTest, GeneratedMapUsesTheFittedFrustumAndStoresBiasProjectionView)
{
    CountingOctree* mesh = caster("block", buildOctree(box({-1, -1, -1}, {1, 1, 1})));
    Light light;
    const Vector3D lightPosition{10, 20, 5};
    light.setPosition(lightPosition);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The camera gets matrices that differ from identity and from the light's, so a failure to
    // restore them is noticed, and so is a camera transform leaking into the stored matrix.
    gluPerspective(60, 1.5, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -7);
    const Matrix cameraProjection = readMatrix(GL_PROJECTION_MATRIX);
    const Matrix cameraModelview = readMatrix(GL_MODELVIEW_MATRIX);

    light.addShadowCasters({mesh}, false, kSmallMap);
    const ShadowCasterRecord& record = light.staticCasterDicts().front();

    // The cube's root box: centre (0, 0, 0), radius √12 per axis; its bounds
    // are the cube of side 2√12, whose half diagonal is 6.
    const float distance = std::sqrt(10.0f * 10 + 20 * 20 + 5 * 5);
    // The distance is √525, about 22.91, so near is 16.91, far is 12 further at 28.91, and the
    // field of view is about 29.3 degrees. Near is above 5, so no clamping takes part.
    const float nearPlane = distance - 6.0f;
    const float fieldOfView = float(2 * std::atan(6.0 / distance) * 180 / M_PI);
    const Matrix projection = perspective(fieldOfView, nearPlane, nearPlane + 12.0f);
    expectMatrixNear(toMatrix(lightProjectionMatrix), projection, 1e-4f, "lightProjectionMatrix");
    Matrix bias = kIdentity;
    // Scales and shifts clip coordinates from -1..1 to the 0..1 of texture coordinates and depth:
    // -1 becomes 0 and 1 becomes 1. Elements 12 to 14 are the translation column.
    bias[0] = bias[5] = bias[10] = 0.5f;
    bias[12] = bias[13] = bias[14] = 0.5f;
    // Read from right to left: a world position goes through the light's view, its projection and
    // then the bias. The camera's translation by -7 has no place in it.
    const Matrix expected = multiply(multiply(bias, projection), lookAt(lightPosition, {0, 0, 0}));
    expectMatrixNear(toMatrix(record.matrix.get()), expected, 1e-4f, "T·S·P·V");

    // The camera's matrices, the viewport and the default framebuffer come back.
    expectMatrixNear(readMatrix(GL_PROJECTION_MATRIX), cameraProjection, 0, "projection");
    // A tolerance of 0 asks for the very same values, as popping a saved matrix gives; recomputing
    // it could round differently.
    expectMatrixNear(readMatrix(GL_MODELVIEW_MATRIX), cameraModelview, 0, "modelview");
    GLint viewport[4], framebuffer = -1, matrixMode = 0, shadeModel = 0;
    GLboolean colorMask[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    EXPECT_EQ(viewport[2], kWindowWidth);
    EXPECT_EQ(viewport[3], kWindowHeight);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    EXPECT_EQ(shadeModel, GL_SMOOTH);
    EXPECT_TRUE(colorMask[0] && colorMask[1] && colorMask[2] && colorMask[3]);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    // An offset left on would also shift the depth of filled polygons in the normal pass.
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));

    // The cube fills the middle of the map and not its corners.
    const std::vector<float> depth = depthTexels(record);
    // Row 32, column 32 of the 64 by 64 map. The frustum is fitted around a sphere of radius 6
    // while the cube's corners are only √3 from its centre, so the map's corner texel keeps the
    // cleared depth 1.
    EXPECT_LT(depth[(kSmallMap / 2) * kSmallMap + kSmallMap / 2], 1.0f);
    EXPECT_EQ(depth[0], 1.0f);
    // And the matrix sends the cube's centre to the middle of the map.
    std::array<float, 4> centre{};
    // Multiplying the matrix by the point (0, 0, 0, 1) leaves just its fourth column, elements 12
    // to 15. Dividing by w then gives texture coordinates.
    for (int row = 0; row < 4; ++row)
        centre[row] = record.matrix[12 + row];
    EXPECT_NEAR(centre[0] / centre[3], 0.5f, kTolerance);
    EXPECT_NEAR(centre[1] / centre[3], 0.5f, kTolerance);
}

TEST_F(LightGLTest, MapWithNothingSeenIsOnlyClearedAndKeepsItsMatrices)
{
    CountingOctree* mesh = caster("box", buildOctree(box({-1, -1, -1}, {1, 1, 1})));
    mesh->cullWithMatrices(kIdentity.data(), kIdentity.data());
    Light light;
    light.setPosition({0, 30, 1});
    light.addShadowCasters({mesh}, true, kSmallMap);
    const ShadowCasterRecord& record = light.dynamicCasterDicts().front();
    light.render();
    // Copies the values out of the record's buffer, so the later comparison is not the buffer
    // against itself.
    const Matrix generated = toMatrix(record.matrix.get());
    const std::vector<float> drawn = depthTexels(record);
    // Proves that the first map held something nearer than far; otherwise the all-far check below
    // would pass without any clearing.
    ASSERT_LT(*std::min_element(drawn.begin(), drawn.end()), 1.0f);

    const Matrix elsewhere = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5000, 0, 0, 1};
    mesh->cullWithMatrices(kIdentity.data(), elsewhere.data());
    ASSERT_EQ(mesh->visibleNodeStackTop(), 0);
    // A value no projection would fill the matrix with, so that even a partial write is noticed.
    std::fill(lightProjectionMatrix, lightProjectionMatrix + 16, 7.0f);
    light.render();

    // The single pass is the one from the first render, when the cube was still visible.
    EXPECT_EQ(mesh->passes.size(), 1u) << "no caster is drawn";
    const std::vector<float> depth = depthTexels(record);
    EXPECT_TRUE(std::all_of(depth.begin(), depth.end(), [](float d) { return d == 1.0f; })) << "cleared to far";
    EXPECT_EQ(toMatrix(record.matrix.get()), generated) << "the previous generation's matrix stays";
    EXPECT_TRUE(std::all_of(lightProjectionMatrix, lightProjectionMatrix + 16, [](float v) { return v == 7.0f; }))
        << "lightProjectionMatrix is left alone";
}

TEST_F(LightGLTest, CloseOrWideFrustumsWarnAndClampTheNearPlane)
{
    struct Case {
        const char* what;
        Vector3D lightPosition;
        bool nearWarning;
        bool wideWarning;
    };
    // The unit cube's bounds: centre (0, 0, 0), radius 6.
    const Case cases[] = {{"far away", {0, 40, 1}, false, false},
                          {"just outside the sphere", {0, 8, 1}, true, false},
                          {"inside the sphere", {0, 3, 1}, true, false},
                          {"at the centre", {0, 0.01f, 0.01f}, true, true}};
    CountingOctree* mesh = caster("cube", buildOctree(box({-1, -1, -1}, {1, 1, 1})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new light for each case ends with the loop's pass, so its position and records do not
        // carry over to the next one.
        Light light;
        light.setPosition(c.lightPosition);
        ::testing::internal::CaptureStderr();
        // The static map is generated inside this call, so its warnings fall between starting and
        // ending the capture.
        light.addShadowCasters({mesh}, false, kSmallMap);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed.find("Warning: shadowmap nearPlane below 5!\n") != std::string::npos, c.nearWarning)
            << printed;
        EXPECT_EQ(printed.find("Warning: shadowmap fieldOfView above 179!\n") != std::string::npos, c.wideWarning)
            << printed;
        const ShadowFrustum frustum = Light::fitShadowFrustum({mesh}, false, c.lightPosition);
        const std::array<float, 2> planes = nearAndFar(toMatrix(lightProjectionMatrix));
        // The fit returns the near plane unclamped and the light raises it to 5 when building the
        // projection. At (0, 8, 1) the distance is about 8.06, so the fitted 2.06 becomes 5;
        // inside the sphere it is negative and also becomes 5.
        const float expectedNear = frustum.nearPlane > 5 ? frustum.nearPlane : 5.0f;
        EXPECT_NEAR(planes[0], expectedNear, 1e-2f * expectedNear);
        // Near plus twice the radius is distance plus 6, so even at the centre far is about 6.01
        // and stays beyond the clamped near plane. There the field of view is 2 · atan(6 / 0.014),
        // about 179.7 degrees, hence the second warning.
        const float expectedFar = frustum.nearPlane + 2 * frustum.sceneBoundingRadius;
        EXPECT_NEAR(planes[1], expectedFar, 1e-2f * expectedFar) << "far uses the unclamped near plane";
    }
}

// ------------------------------------------------------------ failure

TEST_F(LightGLTest, IncompleteFramebufferIsFatalWithItsStatus)
{
    // A map of size 0 has no image to render into. Ask GL which status that
    // gives, then expect the light to end the program with it.
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 0, 0, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffersEXT(1, &framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, texture, 0);
    // Without colour buffers to draw to or read from, the missing colour image does not count, and
    // the status reflects the empty depth image.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // If this GL accepted an empty image there would be no failure to expect, so the test stops
    // here.
    ASSERT_NE(status, GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    char expected[64];
    // The status is written as at least four lower-case hexadecimal digits, so 0x8CD6 reads 8cd6.
    // It is asked from GL above and not fixed in the test, as implementations may report different
    // ones.
    std::snprintf(expected, sizeof expected, "^Error: couldn't setup FBO %04x$", status);

    Light light;
    // The statement runs in a child process, so the exit does not end the test program and this
    // process's light gains no record. With no casters and a dynamic record, the failure has to
    // come from setting up the framebuffer and not from drawing.
    EXPECT_EXIT(light.addShadowCasters({}, true, 0), ::testing::ExitedWithCode(1), expected);
}

}  // namespace
