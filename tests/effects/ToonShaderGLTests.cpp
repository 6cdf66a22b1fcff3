// The toon shading node against a real GL context: the three tones by the
// angle between the eye-space normal and the viewing axis, read back from
// the frame buffer.
#include "effects/ToonShader.h"
#include "platform/GLEntryPoints.h"
#include "platform/Screenshot.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr float kPi = 3.14159265f;
constexpr int kChannelTolerance = 1;

using Colour = std::array<int, 3>;
constexpr Colour kHighlight = {191, 191, 255};  // (0.75, 0.75, 1.0)
constexpr Colour kBase = {0, 64, 255};          // (0.0, 0.25, 1.0)
constexpr Colour kBlack = {0, 0, 0};

Colour pixel(int x, int y)
{
    uint8_t rgba[4];
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

Colour centrePixel()
{
    return pixel(kWidth / 2, kHeight / 2);
}

void expectColour(const Colour& actual, const Colour& expected, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], kChannelTolerance) << what << ", channel " << i;
}

// A camera-facing quad over the middle of the window whose every vertex has
// one normal: in the x–z plane at `degrees` from +z (the axis towards the
// viewer), after the modelview has been yawed by `yawDegrees`. It also turns
// on what a textured, lit, coloured child would, which the program ignores.
class NormalQuadNode : public SceneNode {
public:
    NormalQuadNode(float degrees, float yawDegrees) : degrees_(degrees), yawDegrees_(yawDegrees)
    {
        const uint8_t red[4] = {255, 0, 0, 255};
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~NormalQuadNode() override { glDeleteTextures(1, &texture_); }
    NormalQuadNode(const NormalQuadNode&) = delete;
    NormalQuadNode& operator=(const NormalQuadNode&) = delete;

    void renderNode() override
    {
        const GLfloat greenGlow[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, greenGlow);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glColor3f(1.0f, 0.0f, 0.0f);
        // The normal goes through the modelview current when the quad is
        // drawn, so the yaw is in place while the vertices are sent; the
        // vertices undo it so that the quad still faces the viewer.
        glPushMatrix();
        glRotatef(yawDegrees_, 0, 1, 0);
        const float radians = degrees_ * kPi / 180.0f;
        glBegin(GL_QUADS);
        glNormal3f(std::sin(radians), 0.0f, std::cos(radians));
        for (const auto& corner : kCorners)
            vertexUnyawed(corner[0], corner[1]);
        glEnd();
        glPopMatrix();
        const GLfloat noGlow[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, noGlow);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
    }

private:
    static constexpr float kCorners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

    // A vertex at (x, y, 0) in eye space, whatever the yaw in the matrix.
    void vertexUnyawed(float x, float y) const
    {
        const float radians = yawDegrees_ * kPi / 180.0f;
        // Undo Ry(yaw) for a point in the z = 0 plane: R^-1 (x, y, 0).
        glVertex3f(x * std::cos(radians), y, x * std::sin(radians));
    }

    float degrees_;
    float yawDegrees_;
    GLuint texture_ = 0;
};

class ToonShaderGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override
    {
        glEnable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glClearColor(0, 0, 0, 0);
    }

    ToonShader toon;
};

TEST_F(ToonShaderGLTest, ConstructionSetsTheFourUniformsAndLeavesNoProgramCurrent)
{
    const auto getFloats = reinterpret_cast<PFNGLGETUNIFORMFVPROC>(SDL_GL_GetProcAddress("glGetUniformfv"));
    const GLuint program = toon.program_object();
    ASSERT_NE(program, 0u);
    struct Case {
        const char* name;
        std::vector<float> value;
    };
    const Case cases[] = {{"edge", {0.5f}},
                          {"phong", {0.98f}},
                          {"diffuseColor", {0.0f, 0.25f, 1.0f}},
                          {"phongColor", {0.75f, 0.75f, 1.0f}}};
    for (const Case& c : cases) {
        const GLint location = glGetUniformLocation(program, c.name);
        ASSERT_NE(location, -1) << c.name;
        std::vector<float> value(c.value.size(), -1.0f);
        getFloats(program, location, value.data());
        EXPECT_EQ(value, c.value) << c.name;
    }
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST_F(ToonShaderGLTest, TheToneFollowsTheAngleBetweenNormalAndViewingAxis)
{
    struct Case {
        float degrees;  // of the eye-space normal from the axis towards the viewer
        float yaw;      // of the modelview the normal is given in
        Colour expected;
        const char* why;
    };
    const Case cases[] = {
        {0, 0, kHighlight, "facing the camera directly, f = 1"},
        {10, 0, kHighlight, "f = 0.985, within the highlight"},
        {13, 0, kBase, "f = 0.974, just outside the highlight"},
        {45, 0, kBase, "base tone"},
        {58, 0, kBase, "f = 0.530, not yet an edge"},
        {62, 0, kBlack, "f = 0.469, an edge"},
        {70, 0, kBlack, "f = 0.34, an edge"},
        {90, 0, kBlack, "edge-on"},
        {118, 0, kBlack, "f = -0.469, back side but still an edge"},
        {122, 0, kBase, "f = -0.530, back side in the base tone"},
        {154.16f, 0, kBase, "f = -0.9, back-facing keeps the base tone"},
        {180, 0, kBase, "facing straight away"},
        {0, 70, kBlack, "a head-on normal turned 70 degrees by the modelview"},
        {-70, 70, kHighlight, "a normal turned back to face the viewer"},
    };
    // Control: drawn without the node, the same child shows its own texture,
    // material and lighting, far from any of the three tones.
    {
        NormalQuadNode control(0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        control.render();
        const Colour own = centrePixel();
        for (const Colour& tone : {kHighlight, kBase, kBlack}) {
            const int distance = std::abs(own[0] - tone[0]) + std::abs(own[1] - tone[1]) + std::abs(own[2] - tone[2]);
            EXPECT_GT(distance, 100) << "the control must not look like a toon tone";
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + " (" + std::to_string(c.degrees) + " degrees, yaw " +
                     std::to_string(c.yaw) + ")");
        NormalQuadNode quad(c.degrees, c.yaw);
        toon.setChildren({&quad});
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        toon.render();
        expectColour(centrePixel(), c.expected, "centre");
        expectColour(pixel(5, 5), {128, 128, 128}, "outside the quad (clear colour)");
    }
}

// Notes its turn and the program current while it draws a small quad at x.
class MarkerNode : public SceneNode {
public:
    MarkerNode(float x, std::vector<int>& order, int id) : x_(x), order_(order), id_(id) {}
    void renderNode() override
    {
        order_.push_back(id_);
        glNormal3f(0, 0, 1);
        glBegin(GL_QUADS);
        glVertex3f(x_ - 0.1f, -0.1f, 0);
        glVertex3f(x_ + 0.1f, -0.1f, 0);
        glVertex3f(x_ + 0.1f, 0.1f, 0);
        glVertex3f(x_ - 0.1f, 0.1f, 0);
        glEnd();
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        programsSeen.push_back(current);
    }
    std::vector<GLint> programsSeen;

private:
    float x_;
    std::vector<int>& order_;
    int id_;
};

TEST_F(ToonShaderGLTest, RenderDrawsEveryChildInOrderWithTheProgramButNotItsOwnTransform)
{
    std::vector<int> order;
    MarkerNode left(-0.5f, order, 1), right(0.5f, order, 2);
    toon.setChildren({&left, &right});
    toon.setPosition({0.6f, 0.0f, 0.0f});
    toon.setRotation({0.0f, 0.0f, 90.0f});

    toon.render();

    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(left.programsSeen, std::vector<GLint>{GLint(toon.program_object())});
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0) << "program 0 afterwards";
    // Each marker sits where its own coordinates put it: the node's position
    // and rotation played no part.
    expectColour(pixel(kWidth / 4, kHeight / 2), kHighlight, "left marker");
    expectColour(pixel(3 * kWidth / 4, kHeight / 2), kHighlight, "right marker");
    expectColour(centrePixel(), {128, 128, 128}, "between the markers");
}

// A lit, unit sphere of GLU's with its own normals, for the picture.
class SphereNode : public SceneNode {
public:
    void renderNode() override
    {
        GLUquadric* quadric = gluNewQuadric();
        gluQuadricNormals(quadric, GLU_SMOOTH);
        gluSphere(quadric, 0.8, 64, 32);
        gluDeleteQuadric(quadric);
    }
};

TEST_F(ToonShaderGLTest, ASphereShowsHighlightBaseAndSilhouetteRings)
{
    SphereNode sphere;
    toon.setChildren({&sphere});
    glMatrixMode(GL_PROJECTION);
    glOrtho(-1.0 * kWidth / kHeight, 1.0 * kWidth / kHeight, -1, 1, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_CULL_FACE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    toon.render();
    const Screenshot picture = Screenshot::readBackBuffer(kWidth, kHeight);
    if (const char* directory = std::getenv("HOVERLINE_TEST_SCREENSHOTS"))
        picture.writePng(std::string(directory) + "/toon-sphere.png");

    // Along the horizontal radius, r is the distance from the centre in units
    // of the sphere's radius; the normal's z is sqrt(1 - r²).
    const float radiusPixels = 0.8f * kHeight / 2;
    struct Case {
        float r;
        Colour expected;
    };
    const Case cases[] = {{0.0f, kHighlight}, {0.1f, kHighlight}, {0.4f, kBase},
                          {0.8f, kBase},      {0.9f, kBlack},     {0.97f, kBlack}};
    for (const Case& c : cases) {
        const int x = kWidth / 2 + int(std::lround(c.r * radiusPixels));
        expectColour(pixel(x, kHeight / 2), c.expected, "r = " + std::to_string(c.r));
    }
}

}  // namespace
