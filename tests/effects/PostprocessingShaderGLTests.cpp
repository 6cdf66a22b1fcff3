// The post-processing node against a real GL context: its off-screen
// buffers, the view-projection matrices by tick parity, the light's screen
// position, and the pictures it makes with motion blur off and on, read back
// from the frame buffer.
#include "effects/PostprocessingShader.h"
#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "platform/GLEntryPoints.h"
#include "platform/Preferences.h"
#include "platform/ResourceDirectory.h"
#include "platform/Screenshot.h"
#include "support/GLQueries.h"
#include "support/TempResourceDirectory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using GLQueries::uniformFloats;
using GLQueries::uniformInt;

// The viewport, the read-back and the index arithmetic in pixelAt all use this one size, so a
// picture holds 640 × 480 pixels of four bytes each.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The angle is vertical. At kPlaneDistance the view reaches 10 · tan(22.5°) ≈ 4.14 units up and
// down and 5.52 to each side, so one world unit there covers 480 / 8.28 ≈ 58 pixels. The pixel
// positions probed in the picture tests rest on this scale.
constexpr float kFovDegrees = 45.0f;
constexpr float kNear = 1.0f;
constexpr float kFar = 100.0f;
// An absolute margin, for matrix elements and light positions that went through float arithmetic.
constexpr float kTolerance = 1e-4f;
// The plane the test pictures are drawn on, world units in front of the camera.
constexpr float kPlaneDistance = 10.0f;

using Matrix = std::array<float, 16>;
using Picture = std::vector<uint8_t>;
// The scene's light type, whichever node type the light set holds.
using LightNode = std::remove_pointer_t<std::decay_t<decltype(scene->lights())>::value_type>;

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The resources of the source tree, where the game's shader sources live.
std::string sourceResources()
{
    // Three steps up: from the file to its directory, then to tests, then to the root of the tree.
    // __FILE__ is the path as the compiler was given it, so a relative one is resolved against the
    // working directory at run time.
    return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "resources").string();
}

// Swaps rows and columns, so element 1 of the result is element 4 of the argument. Needed where a
// matrix is compared with what a shader holds after a transposing upload.
Matrix transposed(const Matrix& m)
{
    Matrix t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[4 * r + c] = m[4 * c + r];
    return t;
}

// Column-major product a · b, written out independently of the math library.
Matrix product(const float* a, const float* b)
{
    // Must start at zero, because the loops add into it.
    Matrix p{};
    // Element 4c + r is row r of a times column c of b. Element 12, for example, sums a[0]·b[12],
    // a[4]·b[13], a[8]·b[14] and a[12]·b[15].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                p[4 * c + r] += a[4 * k + r] * b[4 * c + k];
    return p;
}

// The size check guards the indexing below. As a fatal assertion in a helper it leaves only this
// function, so the calling test records the failure and carries on.
void expectMatrixNear(const std::vector<float>& actual, const Matrix& expected, const char* what)
{
    ASSERT_EQ(actual.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], kTolerance) << what << " element " << i;
}

// Reads what has been drawn since the last clear. No test swaps buffers, so the picture is still
// there when this is called.
Picture grab()
{
    return Screenshot::readBackBuffer(kWidth, kHeight).pixels;
}

// Saves a picture for a person to look at when HOVERLINE_TEST_SCREENSHOTS
// names a directory.
void keepForViewing(const Picture& picture, const std::string& name)
{
    if (const char* directory = std::getenv("HOVERLINE_TEST_SCREENSHOTS"))
        Screenshot{kWidth, kHeight, picture}.writePng(std::string(directory) + "/" + name + ".png");
}

// Points at the four bytes of one pixel inside the picture, which must outlive the pointer.
// Nothing checks the range: x and y have to lie within the window. The centre (320, 240) is byte
// (240 · 640 + 320) · 4 = 615680.
const uint8_t* pixelAt(const Picture& picture, int x, int y)
{
    return &picture[(std::size_t(y) * kWidth + std::size_t(x)) * 4];
}

// Compares colour only: every fourth byte is alpha and is skipped. The loop runs over a's length,
// so b must be at least as long.
int largestChannelDifference(const Picture& a, const Picture& b)
{
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3)
            largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

// Sum of squared red differences between neighbours along x (dx = 1) or y:
// a hard edge counts far more than the same step spread over a ramp.
double gradientEnergy(const Picture& picture, int dx, int dy)
{
    // Squaring is what tells sharp from soft. A jump of 200 in one step gives 40000, while the
    // same 200 spread over ten steps of 20 gives 10 · 400 = 4000.
    double energy = 0.0;
    // The bounds stop dx or dy short of the edge, so the neighbour always lies inside the picture.
    for (int y = 0; y + dy < kHeight; ++y)
        for (int x = 0; x + dx < kWidth; ++x) {
            const double step = double(pixelAt(picture, x + dx, y + dy)[0]) - double(pixelAt(picture, x, y)[0]);
            energy += step * step;
        }
    return energy;
}

// Immediate-mode drawing of an axis-aligned rectangle at depth z, unlit,
// facing the camera.
void drawRectangle(float x0, float y0, float x1, float y1, float z)
{
    // The corners go round the outline in order; swapping two of them would make the quad cross
    // itself.
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
}

// A flat rectangle of one colour.
class RectangleNode : public SceneNode {
public:
    // The bounds are x0, y0, x1, y1, in the order drawRectangle takes them.
    RectangleNode(std::array<float, 4> bounds, float z, std::array<float, 3> colour)
        : bounds_(bounds), z_(z), colour_(colour)
    {
    }
    // With lighting and texturing off, the colour reaches the frame buffer as given, which lets
    // tests predict pixel values. Neither switch is turned back on afterwards.
    void renderNode() override
    {
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor3f(colour_[0], colour_[1], colour_[2]);
        drawRectangle(bounds_[0], bounds_[1], bounds_[2], bounds_[3], z_);
    }

private:
    std::array<float, 4> bounds_;
    float z_;
    std::array<float, 3> colour_;
};

// Black and white unit squares over [-4, 4] × [-3, 3] on the test plane,
// with black background around it.
class CheckerboardNode : public SceneNode {
public:
    void renderNode() override
    {
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        for (int j = -3; j < 3; ++j)
            for (int i = -4; i < 4; ++i) {
                // Comparing with zero also works for the negative sums: −7 % 2 is −1, not 1, and
                // still counts as odd. The dark squares are 0.15, about 38 of 255, so they differ
                // from the black background too.
                const float shade = (i + j) % 2 == 0 ? 1.0f : 0.15f;
                glColor3f(shade, shade, shade);
                drawRectangle(float(i), float(j), float(i + 1), float(j + 1), -kPlaneDistance);
            }
    }
};

// Sets the GL camera at (x, 0, 0) looking along −z, and keeps its matrices in
// the engine globals as the camera does.
void placeCamera(float x)
{
    // Each matrix is read back from GL just after it is built, so the globals hold exactly what GL
    // draws with. The modelview matrix is left selected.
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFovDegrees, double(kWidth) / kHeight, kNear, kFar);
    glGetFloatv(GL_PROJECTION_MATRIX, projectionMatrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Moving the camera right by x is the same as moving the world left by x.
    glTranslatef(-x, 0.0f, 0.0f);
    glGetFloatv(GL_MODELVIEW_MATRIX, viewMatrix);
}

// Gives each test the same start: default preferences, frame 0, zeroed matrices, no lights and the
// camera at the origin. It makes neither the GL context nor the scene, so both must exist before a
// test runs.
class PostprocessingShaderGLTest : public ::testing::Test {
protected:
    // The directory is chosen here rather than in SetUp so that nodes held
    // by derived fixtures, built right after this, load the game's sources.
    PostprocessingShaderGLTest() : previousDirectory_(ResourceDirectory::directory())
    {
        ResourceDirectory::setDirectory(sourceResources());
    }
    // Runs after the members of derived fixtures are gone, so the game's directory stays in force
    // for their whole life.
    ~PostprocessingShaderGLTest() override { ResourceDirectory::setDirectory(previousDirectory_); }

    void SetUp() override
    {
        globalPrefs = prefs{};
        frame = 0;
        // Wipes the matrices an earlier test left behind. A zero matrix has no inverse, so tests
        // that look at pictures first run one odd and one even tick to fill both.
        std::memset(previousViewProjection1, 0, sizeof previousViewProjection1);
        std::memset(previousViewProjection2, 0, sizeof previousViewProjection2);
        scene->setLights({});
        glClearColor(0, 0, 0, 0);
        // Set afresh for each test, because a child node in one of them switches the depth test
        // off.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        placeCamera(0.0f);
    }
    void TearDown() override
    {
        // Tests hand the scene pointers to lights on their own stack. Emptying the set here keeps
        // them from reaching the next test, even when an assertion ended this one early.
        scene->setLights({});
        globalPrefs = prefs{};
        frame = 0;
        glDisable(GL_LIGHTING);
    }

    // One update tick of the node with the camera at x.
    static void tick(PostprocessingShader& node, int32_t tickNumber, float cameraX)
    {
        // The tick number and the camera must both be in place before the update, which chooses
        // its global by the number's parity and stores the camera's view-projection there. Both
        // stay set for a render that follows.
        frame = tickNumber;
        placeCamera(cameraX);
        node.update();
    }

    // A fresh frame: clears the window and draws the node alone.
    static Picture renderFrame(SceneNode& node)
    {
        // Depth is cleared along with colour, or surfaces of the previous frame would hide parts
        // of this one.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        node.render();
        return grab();
    }

    static Picture renderWithMotionBlur(SceneNode& node, bool on)
    {
        // The preference keeps this value until the next call or TearDown.
        globalPrefs.enableMotionBlur = on;
        return renderFrame(node);
    }

    std::string previousDirectory_;
};

// ------------------------------------------------------------ construction and reshape

TEST_F(PostprocessingShaderGLTest, ConstructionSetsTheSamplersAndSampleCountButMakesNoFramebuffer)
{
    PostprocessingShader node;
    EXPECT_NE(node.program_object(), 0u);
    // These unit numbers must agree with the units the node binds its textures to when it renders:
    // colour on 0, depth on 1.
    EXPECT_EQ(uniformInt(node.program_object(), "colorTexture"), 0);
    EXPECT_EQ(uniformInt(node.program_object(), "depthTexture"), 1);
    EXPECT_EQ(uniformInt(node.program_object(), "numSamples"), 10);
    // The buffers need a size, so they wait for the first reshape.
    EXPECT_EQ(node.fbo(), 0u);
    EXPECT_EQ(node.colorTexture(), 0u);
    EXPECT_EQ(node.depthTexture(), 0u);
    // Starts at −1 so that a query that wrote nothing cannot pass for "no program".
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

struct TextureLevel {
    GLint width, height, internalFormat;
};

// Leaves the texture bound to the rectangle target of the active unit, so the caller has to unbind
// it.
TextureLevel rectangleLevel(GLuint texture)
{
    TextureLevel level{};
    glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_WIDTH, &level.width);
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_HEIGHT, &level.height);
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_INTERNAL_FORMAT, &level.internalFormat);
    return level;
}

// Like rectangleLevel, leaves the texture bound. The −1 shows up as a mismatch if GL writes no
// value.
GLint rectangleParameter(GLuint texture, GLenum parameter)
{
    GLint value = -1;
    glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    glGetTexParameteriv(GL_TEXTURE_RECTANGLE, parameter, &value);
    return value;
}

// Returns the name of the object attached at the given point, which for a texture attachment is
// the texture's own name. Frame buffer 0 is bound again afterwards, whatever was bound before.
GLint attachedName(GLuint framebuffer, GLenum attachment)
{
    // Looked up once, at the first call, so a GL context must be current by then.
    static const auto get = GLQueries::entryPoint<PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC>(
        "glGetFramebufferAttachmentParameterivEXT");
    GLint name = -1;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    get(GL_FRAMEBUFFER_EXT, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &name);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return name;
}

TEST_F(PostprocessingShaderGLTest, EachReshapeRebuildsTheSameBuffersAtTheNewSize)
{
    PostprocessingShader node;
    // One node goes through all the sizes: shrinking, growing, and an odd width with a height of
    // only 3, which rules out hidden rounding to even sizes or powers of two.
    const ReshapeSize sizes[] = {{640, 480}, {320, 200}, {1024, 768}, {641, 3}};
    GLuint firstFbo = 0, firstColor = 0, firstDepth = 0;
    for (const ReshapeSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        node.reshape(size);
        // True only on the first pass, since the assertions below end the test if a name is still
        // zero. Later passes compare with the names kept here.
        if (firstFbo == 0) {
            firstFbo = node.fbo();
            firstColor = node.colorTexture();
            firstDepth = node.depthTexture();
            ASSERT_NE(firstFbo, 0u);
            ASSERT_NE(firstColor, 0u);
            ASSERT_NE(firstDepth, 0u);
            EXPECT_NE(firstColor, firstDepth);
        }
        EXPECT_EQ(node.fbo(), firstFbo) << "made once, then reused";
        EXPECT_EQ(node.colorTexture(), firstColor);
        EXPECT_EQ(node.depthTexture(), firstDepth);
        EXPECT_EQ(node.w(), uint32_t(size[0]));
        EXPECT_EQ(node.h(), uint32_t(size[1]));

        // The state the reshape leaves behind.
        GLint binding = -1, program = -1;
        // The reshape must hand back the window's frame buffer and no program, or whatever is
        // drawn next would go to the wrong place.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &binding);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(binding, 0);
        EXPECT_EQ(program, 0);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_RECTANGLE));

        const TextureLevel color = rectangleLevel(node.colorTexture());
        EXPECT_EQ(color.width, size[0]);
        EXPECT_EQ(color.height, size[1]);
        EXPECT_EQ(color.internalFormat, GL_RGBA8);
        EXPECT_EQ(rectangleParameter(node.colorTexture(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(rectangleParameter(node.colorTexture(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);

        const TextureLevel depth = rectangleLevel(node.depthTexture());
        EXPECT_EQ(depth.width, size[0]);
        EXPECT_EQ(depth.height, size[1]);
        EXPECT_EQ(depth.internalFormat, GL_DEPTH_COMPONENT24);
        // Linear filtering would mix the depths on both sides of an edge into one where no surface
        // lies.
        EXPECT_EQ(rectangleParameter(node.depthTexture(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);
        EXPECT_EQ(rectangleParameter(node.depthTexture(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
        // Without comparison a lookup returns the stored depth itself, and GL_LUMINANCE repeats it
        // in red, green and blue.
        EXPECT_EQ(rectangleParameter(node.depthTexture(), GL_TEXTURE_COMPARE_MODE), GL_NONE);
        EXPECT_EQ(rectangleParameter(node.depthTexture(), GL_DEPTH_TEXTURE_MODE), GL_LUMINANCE);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);

        // The names alone prove little: the frame buffer must point at these very textures and be
        // complete at each new size.
        EXPECT_EQ(attachedName(node.fbo(), GL_COLOR_ATTACHMENT0_EXT), GLint(node.colorTexture()));
        EXPECT_EQ(attachedName(node.fbo(), GL_DEPTH_ATTACHMENT_EXT), GLint(node.depthTexture()));
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, node.fbo());
        EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

        glUseProgram(node.program_object());
        EXPECT_EQ(uniformInt(node.program_object(), "g_width"), size[0]);
        EXPECT_EQ(uniformInt(node.program_object(), "g_height"), size[1]);
        glUseProgram(0);
    }
}

// ------------------------------------------------------------ matrices and light position

TEST_F(PostprocessingShaderGLTest, UpdateKeepsEachTicksViewProjectionInTheGlobalOfItsParity)
{
    PostprocessingShader node;
    struct Case {
        int32_t tick;
        float* written;
        const float* untouched;
    };
    // Even ticks write the first global and odd ticks the second. The numbers jump and go back to
    // 0 to show that only parity counts, not the order of ticks.
    const Case cases[] = {{2, previousViewProjection1, previousViewProjection2},
                          {7, previousViewProjection2, previousViewProjection1},
                          {0, previousViewProjection1, previousViewProjection2}};
    float cameraX = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE("tick " + std::to_string(c.tick));
        // A byte copy taken before the tick, so that the slightest change to the other global is
        // noticed.
        Matrix before;
        std::memcpy(before.data(), c.untouched, sizeof before);
        // The camera moves before each tick. The third case writes the same global as the first,
        // and with x at 4.5 instead of 1.5 a matrix left from then would not match.
        cameraX += 1.5f;
        tick(node, c.tick, cameraX);
        const Matrix expected = product(projectionMatrix, viewMatrix);
        expectMatrixNear(std::vector<float>(c.written, c.written + 16), expected, "written");
        EXPECT_EQ(std::memcmp(before.data(), c.untouched, sizeof before), 0) << "the other parity's matrix";
    }
}

// An invertible matrix: scale by `scale` per axis, then translate by `offset`.
Matrix scaleThenTranslate(std::array<float, 3> scale, std::array<float, 3> offset)
{
    // In column-major order the last four elements are the translation. A point p becomes scale ·
    // p + offset, so the inverse has scale 1 / scale and offset −offset / scale.
    return {scale[0], 0, 0, 0, 0, scale[1], 0, 0, 0, 0, scale[2], 0, offset[0], offset[1], offset[2], 1};
}

TEST_F(PostprocessingShaderGLTest, RenderSendsPreviousAndInvertedCurrentMatricesByFrameParity)
{
    PostprocessingShader node;
    node.reshape({kWidth, kHeight});
    const Matrix a = scaleThenTranslate({2, 4, 0.5f}, {1, 2, 3});
    // Worked out by hand rather than by the code under test: 1 / (2, 4, 0.5) = (0.5, 0.25, 2) and
    // −(1 / 2, 2 / 4, 3 / 0.5) = (−0.5, −0.5, −6).
    const Matrix aInverse = scaleThenTranslate({0.5f, 0.25f, 2}, {-0.5f, -0.5f, -6});
    const Matrix b = scaleThenTranslate({1, 2, 4}, {-1, 0, 5});
    const Matrix bInverse = scaleThenTranslate({1, 0.5f, 0.25f}, {1, 0, -1.25f});
    std::memcpy(previousViewProjection1, a.data(), sizeof previousViewProjection1);
    std::memcpy(previousViewProjection2, b.data(), sizeof previousViewProjection2);

    struct Case {
        int32_t frame;
        Matrix previous;
        Matrix currentInverse;
    };
    // On an even frame the first global is the current matrix and the second the previous one; on
    // an odd frame they swap roles.
    const Case cases[] = {{4, b, aInverse}, {5, a, bInverse}, {10, b, aInverse}};
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        // Only the frame number is set. An update here would overwrite one of the hand-made
        // matrices.
        frame = c.frame;
        // The picture is not needed. Uniforms keep their values in the program after the render,
        // so they can be read back below.
        renderWithMotionBlur(node, true);
        // The program received them transposed: GLSL reads back the transpose.
        expectMatrixNear(uniformFloats(node.program_object(), "g_previousViewProjectionMatrix", 16),
                         transposed(c.previous), "previous");
        expectMatrixNear(uniformFloats(node.program_object(), "g_ViewProjectionInverseMatrix", 16),
                         transposed(c.currentInverse), "inverse of current");
    }
    const std::vector<float> scattering = {uniformFloats(node.program_object(), "decay", 1)[0],
                                           uniformFloats(node.program_object(), "weight", 1)[0],
                                           uniformFloats(node.program_object(), "exposure", 1)[0]};
    EXPECT_EQ(scattering, (std::vector<float>{0.95f, 0.9f, 0.4f}));
}

TEST_F(PostprocessingShaderGLTest, ScreenLightPosIsTheLightsClipPositionWithoutDivisionByW)
{
    PostprocessingShader node;
    node.reshape({kWidth, kHeight});
    placeCamera(0.0f);
    // Multiplying by the identity merely copies the global into a Matrix. The point straight ahead
    // then gets a clip z of about 1.0202 · 50 − 2.0202 = 48.99.
    const Matrix perspective = product(projectionMatrix, kIdentity.data());
    // Clip position of a point 50 units straight ahead: (0, 0, z, 50).
    const float aheadZ = perspective[10] * -50.0f + perspective[14];
    const Matrix doubled = scaleThenTranslate({2, 2, 2}, {0, 0, 0});
    Matrix doubledW = doubled;
    doubledW[15] = 2.0f;

    struct Case {
        const char* name;
        bool withLight;
        Vector3D light;
        Matrix current;
        std::array<float, 3> expected;
    };
    // The expected values follow 0.5 + x / 2, 0.5 − y / 2 and z unchanged. With the identity,
    // (0.4, −0.6, 3) gives (0.7, 0.8, 3). Doubled, the clip position is (0.8, −1.2, 6) with w = 2,
    // giving (0.9, 1.1, 6); dividing by w would bring back the first result.
    const Case cases[] = {
        {"identity, w = 1", true, {0.4f, -0.6f, 3.0f}, kIdentity, {0.7f, 0.8f, 3.0f}},
        {"w = 2 is not divided out", true, {0.4f, -0.6f, 3.0f}, doubledW, {0.9f, 1.1f, 6.0f}},
        {"straight ahead is the centre whatever w is", true, {0, 0, -50}, perspective, {0.5f, 0.5f, aheadZ}},
        {"no light: nothing in front of the camera", false, {0, 0, 0}, kIdentity, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LightNode light;
        light.setPosition(c.light);
        if (c.withLight)
            scene->setLights({&light});
        else
            scene->setLights({});
        frame = 6;  // even: the current matrix is the first global
        std::memcpy(previousViewProjection1, c.current.data(), sizeof previousViewProjection1);
        std::memcpy(previousViewProjection2, kIdentity.data(), sizeof previousViewProjection2);
        renderWithMotionBlur(node, true);
        const std::vector<float> position = uniformFloats(node.program_object(), "screenLightPos", 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(position[i], c.expected[i], kTolerance) << "component " << i;
        // The light ends with this pass of the loop, so the scene has to drop its pointer first.
        scene->setLights({});
    }
}

// Leaves texture unit 1 selected and the depth test off, as a careless child might.
class UnitChangingNode : public SceneNode {
public:
    void renderNode() override
    {
        glActiveTexture(GL_TEXTURE1);
        glDisable(GL_DEPTH_TEST);
    }
};

TEST_F(PostprocessingShaderGLTest, RenderWithMotionBlurLeavesTheStateItSets)
{
    PostprocessingShader node;
    node.reshape({kWidth, kHeight});
    UnitChangingNode child;
    node.setChildren({&child});
    // One odd and one even tick fill both matrices, so the render has a current matrix it can
    // invert.
    tick(node, 1, 0.0f);
    tick(node, 2, 0.0f);
    renderWithMotionBlur(node, true);

    GLint program = -1, active = -1, framebuffer = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Switching the target off does not unbind the texture. Both textures stay bound, each on the
    // unit its sampler names.
    for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
        glActiveTexture(unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_RECTANGLE)) << "unit " << unit - GL_TEXTURE0;
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &bound);
        EXPECT_EQ(GLuint(bound), unit == GL_TEXTURE0 ? node.colorTexture() : node.depthTexture());
    }
    // The loop ends with unit 1 selected, and later tests expect unit 0.
    glActiveTexture(GL_TEXTURE0);
}

// ------------------------------------------------------------ pictures

TEST_F(PostprocessingShaderGLTest, MotionBlurOffDrawsExactlyTheChildrenAloneAndUploadsNothing)
{
    PostprocessingShader node;
    node.reshape({kWidth, kHeight});
    CheckerboardNode board;
    // Stands in front of the board, which is at −10, so the comparison also covers the depth test
    // between children.
    RectangleNode nearBar({-0.5f, -2, 0.5f, 2}, -6.0f, {1.0f, 0.3f, 0.1f});
    node.setChildren({&board, &nearBar});
    node.setPosition({3, 0, 0});  // never applied

    // The uniforms as a render with motion blur on leaves them.
    tick(node, 1, 0.0f);
    tick(node, 2, 0.0f);
    renderWithMotionBlur(node, true);
    const std::vector<float> matrixBefore = uniformFloats(node.program_object(), "g_ViewProjectionInverseMatrix", 16);
    const std::vector<float> lightBefore = uniformFloats(node.program_object(), "screenLightPos", 3);

    LightNode light;
    light.setPosition({0, 0, -50});
    scene->setLights({&light});
    // A light and a moved camera make sure there is something new to send: on frame 3 the current
    // matrix is the one for x = 2, so an upload would change both uniforms compared below.
    tick(node, 3, 2.0f);
    // Puts the camera back for both pictures, which must be drawn from the same place to be equal.
    placeCamera(0.0f);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Same clear, same camera and same order as the node's children, so any difference comes from
    // the node.
    board.render();
    nearBar.render();
    const Picture alone = grab();
    const Picture through = renderWithMotionBlur(node, false);
    keepForViewing(through, "post-blur-off");

    EXPECT_EQ(through, alone) << "pixel for pixel what the children draw";
    EXPECT_EQ(uniformFloats(node.program_object(), "g_ViewProjectionInverseMatrix", 16), matrixBefore);
    EXPECT_EQ(uniformFloats(node.program_object(), "screenLightPos", 3), lightBefore);
}

// Shares a node with a checkerboard as its child. Both are members, built after the base
// constructor has chosen the resource directory and before SetUp resets the globals.
class PostprocessingPictureGLTest : public PostprocessingShaderGLTest {
protected:
    void SetUp() override
    {
        PostprocessingShaderGLTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no picture is judged with
        // the wrong program.
        ASSERT_NE(glGetUniformLocation(node.program_object(), "numSamples"), -1) << "the game's program is loaded";
        node.reshape({kWidth, kHeight});
        node.setChildren({&board});
    }

    // Two ticks with the camera at x0 then x1, then one frame drawn from x1
    // with motion blur on or off.
    Picture framesAfterMoving(float x0, float x1, bool motionBlur)
    {
        // Tick 1 stores the matrix for x0 in the second global and tick 2 that for x1 in the
        // first. The frame number stays at 2, so the render takes x1 as current and x0 as
        // previous.
        tick(node, 1, x0);
        tick(node, 2, x1);
        return renderWithMotionBlur(node, motionBlur);
    }

    PostprocessingShader node;
    CheckerboardNode board;
};

TEST_F(PostprocessingPictureGLTest, AStillCameraGivesTheUnblurredPicture)
{
    const Picture sharp = framesAfterMoving(0.5f, 0.5f, false);
    const Picture blurred = framesAfterMoving(0.5f, 0.5f, true);
    keepForViewing(blurred, "post-still-camera");
    // Equal matrices mean no motion to blur along. Two levels of 255 are left for rounding on the
    // way through the off-screen buffer.
    EXPECT_LE(largestChannelDifference(blurred, sharp), 2);
}

TEST_F(PostprocessingPictureGLTest, AMovingCameraBlursThePictureAlongTheMotion)
{
    // Half a unit moves the board about 29 pixels, half a square: enough to smear its vertical
    // edges clearly.
    const Picture sharp = framesAfterMoving(0.0f, 0.5f, false);
    const Picture blurred = framesAfterMoving(0.0f, 0.5f, true);
    keepForViewing(sharp, "post-moving-camera-sharp");
    keepForViewing(blurred, "post-moving-camera-blurred");

    // White and dark squares are about 217 levels apart, so a difference above 100 means that some
    // pixels changed by nearly half the full contrast.
    EXPECT_GT(largestChannelDifference(blurred, sharp), 100);
    const double sharpAcross = gradientEnergy(sharp, 1, 0), blurredAcross = gradientEnergy(blurred, 1, 0);
    const double sharpDown = gradientEnergy(sharp, 0, 1), blurredDown = gradientEnergy(blurred, 0, 1);
    EXPECT_LT(blurredAcross, 0.25 * sharpAcross) << "edges across the sideways motion are smeared";
    EXPECT_GT(blurredDown, 0.5 * sharpDown) << "edges along the motion stay mostly sharp";

    // The blur spreads the squares' light; it does not add or remove much.
    double sharpSum = 0, blurredSum = 0;
    // Steps from pixel to pixel and adds red only, which is enough because the board is grey.
    for (std::size_t i = 0; i < sharp.size(); i += 4) {
        sharpSum += sharp[i];
        blurredSum += blurred[i];
    }
    EXPECT_NEAR(blurredSum / sharpSum, 1.0, 0.05);
}

TEST_F(PostprocessingPictureGLTest, AMovingCameraWithBlurOffLeavesThePictureSharp)
{
    // Both pictures are drawn from x = 0.5 and differ only in where the camera was a tick earlier,
    // which must not matter with the blur off.
    const Picture still = framesAfterMoving(0.5f, 0.5f, false);
    const Picture moving = framesAfterMoving(0.0f, 0.5f, false);
    EXPECT_EQ(moving, still);
}

TEST_F(PostprocessingPictureGLTest, LightScatteringGlowsAroundALightAheadAndIsShadowedByOccluders)
{
    // A black occluder a little left of the centre, on an otherwise open background.
    RectangleNode occluder({-0.6f, -0.4f, -0.3f, 0.4f}, -kPlaneDistance, {0, 0, 0});
    node.setChildren({&occluder});
    struct Case {
        const char* name;
        bool withLight;
        Vector3D light;
        bool glows;
    };
    const Case cases[] = {{"light ahead", true, {0, 0, -50}, true},
                          {"light behind the camera", true, {0, 0, 50}, false},
                          {"no light", false, {0, 0, 0}, false}};
    const int centreX = kWidth / 2, centreY = kHeight / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LightNode light;
        light.setPosition(c.light);
        // The vector types are spelled out because the two sides of a conditional cannot be bare
        // brace lists.
        scene->setLights(c.withLight ? std::vector<LightNode*>{&light} : std::vector<LightNode*>{});
        // The camera stands still, so any light in the picture comes from the scattering, not from
        // motion blur.
        const Picture picture = framesAfterMoving(0.0f, 0.0f, true);
        keepForViewing(picture, std::string("post-scattering-") + (c.glows ? "ahead" : "none"));
        // The light lies straight ahead and so falls on this pixel. Its share of 0.36 is about 92
        // of 255, and the limit of 80 below leaves room for losses.
        const uint8_t* centre = pixelAt(picture, centreX, centreY);
        const uint8_t* corner = pixelAt(picture, 5, 5);
        // The background and the occluder are both black, so without a glow the pixels must be
        // exactly zero.
        if (!c.glows) {
            EXPECT_EQ(centre[0] + centre[1] + centre[2], 0);
            EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
            continue;
        }
        // An open path all the way adds exposure × weight = 0.36 of the light.
        EXPECT_GT(centre[0], 80) << "the light's own glow";
        EXPECT_GE(centre[0], centre[2]) << "a warm white";
        EXPECT_LT(corner[0], centre[0] / 4) << "fades far from the light";
        // Two pixels at the same distance from the light: the path of the
        // left one crosses the occluder.
        const int offset = 60;
        // The occluder covers x from about 285 to 303. The path from 260 to the light at 320
        // crosses it, while the path from 380 meets nothing.
        const uint8_t* shadowed = pixelAt(picture, centreX - offset, centreY);
        const uint8_t* open = pixelAt(picture, centreX + offset, centreY);
        EXPECT_LT(shadowed[0] + 10, open[0]) << "the occluder casts a shadow ray";
        scene->setLights({});
    }
}

TEST_F(PostprocessingPictureGLTest, LaterObjectsAreHiddenBehindTheScenesSurfaces)
{
    // The left half of the picture holds a surface at the test plane; later
    // objects behind it must stay hidden, those in front must show.
    RectangleNode leftHalf({-20, -20, 0, 20}, -kPlaneDistance, {0.2f, 0.2f, 0.2f});
    node.setChildren({&leftHalf});
    // At distance 40 this fills the whole view, so every pixel it fails to reach was held back by
    // depth.
    RectangleNode behind({-100, -100, 100, 100}, -4 * kPlaneDistance, {1, 0, 0});
    RectangleNode inFront({-0.5f, -0.5f, 0.5f, 0.5f}, -kPlaneDistance / 2, {0, 1, 0});

    // The picture is dropped, but colour and depth stay in the window. The two nodes drawn next
    // are tested against the depth this frame left there.
    framesAfterMoving(0.0f, 0.0f, true);
    behind.render();
    inFront.render();
    const Picture picture = grab();
    keepForViewing(picture, "post-later-objects");

    // Both probes at a quarter of the height miss the green square, which at distance 5 covers
    // only about 58 pixels either way from the centre.
    const uint8_t* left = pixelAt(picture, kWidth / 4, kHeight / 4);
    const uint8_t* right = pixelAt(picture, 3 * kWidth / 4, kHeight / 4);
    const uint8_t* centre = pixelAt(picture, kWidth / 2, kHeight / 2);
    // The surface's grey of 0.2 is 51 of 255; red from the plane behind would give 255.
    EXPECT_NEAR(left[0], 51, 1) << "the scene's surface stays in front of what lies behind it";
    EXPECT_EQ(right[0], 255) << "open background lets later objects through";
    EXPECT_EQ(centre[1], 255) << "a later object in front of the surface shows";
}

// ------------------------------------------------------------ the program's sources

TEST_F(PostprocessingShaderGLTest, TheProgramIsReadFromThePostprocessingResources)
{
    // A program of its own that declares only one of the node's uniforms:
    // the others are simply not set, and no GL error follows.
    TempResourceDirectory resources;
    const std::string vertex = "void main() { gl_Position = ftransform(); }\n";
    // Shows the uniform as a colour: an exposure of 0.4 becomes a red of 0.4 · 255 = 102.
    const std::string fragment = "uniform float exposure;\n"
                                 "void main() { gl_FragColor = vec4(exposure, 0.0, 1.0, 1.0); }\n";
    resources.write("postprocessing.vert", {vertex.begin(), vertex.end()});
    resources.write("postprocessing.frag", {fragment.begin(), fragment.end()});
    // GL keeps errors until they are read. Emptying the list first means that one found later
    // comes from this node.
    while (glGetError() != GL_NO_ERROR) {
    }

    // Built only now because the constructor loads the sources, which have to be written by then.
    PostprocessingShader node;
    node.reshape({kWidth, kHeight});
    tick(node, 1, 0.0f);
    tick(node, 2, 0.0f);
    const Picture picture = renderWithMotionBlur(node, true);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const uint8_t* centre = pixelAt(picture, kWidth / 2, kHeight / 2);
    EXPECT_NEAR(centre[0], 102, 1) << "exposure 0.4 reached the program";
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 255);
}

using PostprocessingShaderDeathTest = PostprocessingShaderGLTest;

// The suite name ends in DeathTest so that googletest runs it before the others. A texture of size
// zero cannot complete a frame buffer.
TEST_F(PostprocessingShaderDeathTest, AnIncompleteFramebufferIsFatal)
{
    PostprocessingShader node;
    // The statement runs in a child process, so its exit does not end the test run. The pattern
    // leaves the last digit of the status open, as drivers may report different reasons.
    EXPECT_EXIT(node.reshape({0, 0}), ::testing::ExitedWithCode(1), "^Error: couldn't setup FBO 8cd[0-9a-f]$");
}

TEST_F(PostprocessingShaderDeathTest, ABrokenProgramSourceIsFatalWithBothSources)
{
    TempResourceDirectory resources;
    const std::string vertex = "void main() { gl_Position = ftransform(); }\n";
    // Only the fragment source is broken, and the message must still quote both.
    const std::string fragment = "void main() { gl_FragColor = undeclared; }\n";
    resources.write("postprocessing.vert", {vertex.begin(), vertex.end()});
    resources.write("postprocessing.frag", {fragment.begin(), fragment.end()});
    // Eq compares all of the child's error output, so a single extra line printed there would fail
    // the test.
    EXPECT_EXIT(PostprocessingShader(), ::testing::ExitedWithCode(1),
                ::testing::Eq("Error: couldn't load shaders:\n" + vertex + "\n" + fragment +
                              "\npostprocessing.frag doesn't compile\n"));
}

}  // namespace
