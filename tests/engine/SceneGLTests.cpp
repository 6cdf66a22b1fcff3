// The scene graph against a real OpenGL context: transforms, the camera's
// matrices and the scene's walks, all read back from GL.
#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/Light.h"
#include "engine/RenderQuality.h"
#include "engine/Scene.h"
#include "math/glm.h"
#include "platform/GLEntryPoints.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Matrix = std::array<float, 16>;
// An absolute tolerance for values that went through sines and cosines in single precision; the
// projection check uses a tighter one of its own.
constexpr float kTolerance = 1e-3f;

// Reads the top of the modelview stack whatever the current matrix mode is. The sixteen floats
// come in GL's column-major order, the layout apply() passes on.
Matrix currentModelview()
{
    Matrix m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

// The fourth component of v decides what is tested: with 1 it is a point and the matrix's
// translation counts, with 0 it is a direction and only the rotation shows.
std::array<float, 4> apply(const float* m, std::array<float, 4> v)
{
    std::array<float, 4> result;
    glmMultVectorByMatrix4f(result.data(), v.data(), m);
    return result;
}

// EXPECT_NEAR doesn't end the test, so one run reports each component that is off.
void expectNear(std::array<float, 4> actual, std::array<float, 4> expected, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], kTolerance) << what << " component " << i;
}

// Keeps the modelview matrix it was drawn with and a note in a journal.
class ProbeNode : public SceneNode {
public:
    // The journal is held by reference, so it must outlive the node. The tests pass the fixture's
    // member, which is destroyed after the locals of the test body.
    ProbeNode(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
    // The frame number is read at the moment of the call, so an entry also shows whether the
    // counter had already advanced.
    void updateNode() override { journal_.push_back(name_ + ":update@" + std::to_string(frame)); }
    void renderNode() override
    {
        journal_.push_back(name_ + ":render");
        // Captured inside the hook, while the node's own transform is still on the stack; after
        // render() returns, that matrix has been popped.
        drawnWith = currentModelview();
    }
    void reshapeNode(const ReshapeSize&) override { journal_.push_back(name_ + ":reshape"); }
    Matrix drawnWith{};

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

// A light that only keeps notes instead of generating shadow maps. It
// switches lighting off again when it goes, as the scene had it before.
class ProbeLight : public Light {
public:
    ProbeLight(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
    ~ProbeLight() override { glDisable(GL_LIGHTING); }
    void updateNode() override { journal_.push_back(name_ + ":update@" + std::to_string(frame)); }
    void render() override { journal_.push_back(name_ + ":render"); }

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

class RecordingSimulator : public Simulator {
public:
    explicit RecordingSimulator(std::vector<std::string>& journal) : journal_(journal) {}
    void update() override { journal_.push_back("simulator:update@" + std::to_string(frame)); }
    void render() override { journal_.push_back("simulator:render"); }

private:
    std::vector<std::string>& journal_;
};

// Runs every test against the one global scene, so whatever a test sets there lasts until
// something sets it back. SetUp and TearDown do this for the state listed in them; the camera's
// speed and the window size are not among it, and the tests that change those put them back
// themselves.
class SceneGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = 0;
        scene->setObjects({});
        scene->setLights({});
        scene->setSimulator(nullptr);
        scene->camera()->setPosition({0, 0, 0});
        scene->camera()->setRotation({0, 0, 0});
        scene->camera()->setRelativeModeTarget(nullptr);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // The scene was given plain pointers to nodes on the test's stack, and those are already gone
    // when this runs, so the lists must be emptied before anything walks the scene again. The
    // simulator is dropped here too, while the journal it refers to still exists.
    void TearDown() override
    {
        scene->setObjects({});
        scene->setLights({});
        scene->setSimulator(nullptr);
        scene->setBackgroundCovered(false);
        renderQuality = RenderQuality::kHigh;
        frame = 0;
    }
    std::vector<std::string> journal;
};

TEST_F(SceneGLTest, TransformTurnsTheLocalForwardAxis)
{
    SceneNode node;
    node.setPosition({0, 0, -10});
    node.setRotation({0, 90, 0});
    node.transform();
    const Matrix m = currentModelview();
    expectNear(apply(m.data(), {0, 0, -1, 0}), {-1, 0, 0, 0}, "local -Z along world -X");
    // Shows that the translation is applied outside the rotation. In the opposite order the 90
    // degree yaw would carry the origin from (0, 0, -10) to (-10, 0, 0).
    expectNear(apply(m.data(), {0, 0, 0, 1}), {0, 0, -10, 1}, "origin moved");
}

// Roll stays zero because getLookAt() applies it about the fixed Z axis, while the drawn axes turn
// differently, so the two agree only without it.
TEST_F(SceneGLTest, TransformAgreesWithTheLookAtWhileRollIsZero)
{
    SceneNode node;
    node.setRotation({30, -70, 0});
    node.transform();
    const Matrix m = currentModelview();
    const Vector3D look = node.getLookAt();
    const Vector3D up = node.getUp();
    expectNear(apply(m.data(), {0, 0, -1, 0}), {look.x, look.y, look.z, 0}, "forward");
    expectNear(apply(m.data(), {0, 1, 0, 0}), {up.x, up.y, up.z, 0}, "up");
}

// Translations add up along the chain: the target's (0, 0, 5) and the parent's (1, 0, 0) give (1,
// 0, 5), and the child's (0, 2, 0) then gives (1, 2, 5). Following the target's own target would
// add 100 to each component.
TEST_F(SceneGLTest, RenderDrawsChildrenInTheNodesFrameAndRestoresTheStack)
{
    ProbeNode parent("parent", journal), child("child", journal);
    SceneNode target, targetsTarget;
    parent.addChild(&child);
    parent.setPosition({1, 0, 0});
    child.setPosition({0, 2, 0});
    target.setPosition({0, 0, 5});
    target.setRelativeModeTarget(&targetsTarget);
    targetsTarget.setPosition({100, 100, 100});  // not followed: only the target's own transform applies
    parent.setRelativeModeTarget(&target);

    const Matrix before = currentModelview();
    parent.render();
    // Exact equality is fair here: popping the stack brings back the saved matrix itself, whereas
    // undoing the transforms by arithmetic could leave rounding.
    EXPECT_EQ(currentModelview(), before);
    EXPECT_EQ(journal, (std::vector<std::string>{"parent:render", "child:render"}));
    expectNear(apply(parent.drawnWith.data(), {0, 0, 0, 1}), {1, 0, 5, 1}, "target then own translation");
    expectNear(apply(child.drawnWith.data(), {0, 0, 0, 1}), {1, 2, 5, 1}, "child inside the parent's frame");
}

TEST_F(SceneGLTest, CameraReshapeSetsViewportAndPerspective)
{
    scene->reshape({1024, 768});
    EXPECT_EQ(width, 1024.0f);
    EXPECT_EQ(height, 768.0f);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{0, 0, 1024, 768}));

    // The reference matrix is built by GLU on a pushed level of the projection stack, so the
    // projection the camera has just set survives the comparison.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45.0, 1024.0 / 768.0, 1.0, 7000.0);
    Matrix expected;
    glGetFloatv(GL_PROJECTION_MATRIX, expected.data());
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(projectionMatrix[i], expected[i], 1e-6f) << i;
    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    // The size belongs to the shared scene and its globals, so it is set back to 640 by 480 for
    // the tests that follow.
    scene->reshape({640, 480});
}

// The camera's position is an offset in the target's frame, turned by the target's yaw alone. With
// a yaw of 90 degrees the 20 units along +Z become 20 along +X, so the eye lands at (100 + 20, 0 +
// 5, 0) = (120, 5, 0).
TEST_F(SceneGLTest, ChaseCameraSitsBehindAndAboveItsTarget)
{
    SceneNode target;
    target.setPosition({100, 0, 0});
    target.setRotation({30, 90, 15});  // pitch and roll are not followed
    Camera* camera = scene->camera();
    camera->setPosition({0, 5, 20});
    camera->setRelativeModeTarget(&target);
    camera->applyCameraTransformation();

    // The matrix loaded into GL and the global copy must be the same to the bit, since code may
    // use either one.
    EXPECT_EQ(currentModelview(), (Matrix{viewMatrix[0], viewMatrix[1], viewMatrix[2], viewMatrix[3],
                                          viewMatrix[4], viewMatrix[5], viewMatrix[6], viewMatrix[7],
                                          viewMatrix[8], viewMatrix[9], viewMatrix[10], viewMatrix[11],
                                          viewMatrix[12], viewMatrix[13], viewMatrix[14], viewMatrix[15]}));
    expectNear(apply(viewMatrix, {120, 5, 0, 1}), {0, 0, 0, 1}, "the eye");
    // In eye space the view direction is -Z, so the world direction the camera faces has to map
    // onto it.
    expectNear(apply(viewMatrix, {-1, 0, 0, 0}), {0, 0, -1, 0}, "looking along -X");
}

// The counter goes from 0 to 1 before the first hook runs, hence "@1" in each entry. The camera
// writes nothing to the journal; its move from z 0 to -1 is the sign that it was updated.
TEST_F(SceneGLTest, UpdateRunsSimulatorCameraLightsAndObjectsInOrder)
{
    ProbeLight light("light", journal);
    ProbeNode first("first", journal), second("second", journal);
    scene->setSimulator(std::make_unique<RecordingSimulator>(journal));
    scene->setLights({&light});
    scene->setObjects({&first, &second});
    scene->camera()->setSpeed({0, 0, -1});

    scene->update();

    EXPECT_EQ(frame, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"simulator:update@1", "light:update@1", "first:update@1",
                                                 "second:update@1"}));
    EXPECT_EQ(scene->camera()->position().z, -1.0f) << "the camera's own speeds apply";
    // SetUp doesn't reset the speed, so a value left here would move the camera in every later
    // test that updates the scene.
    scene->camera()->setSpeed({0, 0, 0});
}

TEST_F(SceneGLTest, RenderDrawsSimulatorLightsThenObjectsThroughTheCamera)
{
    ProbeLight light("light", journal);
    ProbeNode object("object", journal);
    scene->setSimulator(std::make_unique<RecordingSimulator>(journal));
    scene->setLights({&light});
    scene->setObjects({&object});
    scene->camera()->setPosition({0, 0, 10});

    scene->render();

    EXPECT_EQ(journal, (std::vector<std::string>{"simulator:render", "light:render", "object:render"}));
    // With the eye at z = 10 looking down -Z, the world origin lies 10 units ahead, at z = -10 in
    // eye space.
    expectNear(apply(object.drawnWith.data(), {0, 0, 0, 1}), {0, 0, -10, 1}, "drawn through the view transform");
}

// Updating and rendering walk the whole tree, each parent before its children, while reshaping
// stops at an object's direct children: the grandchild has no reshape entry. A null simulator is
// simply passed over, and the frame still advances to 1.
TEST_F(SceneGLTest, SceneWithoutSimulatorStillRunsAndReshapesOneLevelDown)
{
    ProbeNode object("object", journal), child("child", journal), grandchild("grandchild", journal);
    object.addChild(&child);
    child.addChild(&grandchild);
    scene->setObjects({&object});
    scene->update();
    scene->render();
    scene->reshape({640, 480});
    EXPECT_EQ(journal, (std::vector<std::string>{"object:update@1", "child:update@1", "grandchild:update@1",
                                                 "object:render", "child:render", "grandchild:render",
                                                 "object:reshape", "child:reshape"}));
}

TEST_F(SceneGLTest, RenderReportsGLErrorsAndGoesOn)
{
    class FaultyNode : public SceneNode {
        void renderNode() override { glEnable(GL_NO_ERROR + 1); }  // an invalid enumerant
    } faulty;
    scene->setObjects({&faulty});
    ::testing::internal::CaptureStderr();
    scene->render();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("glError: invalid enumerant caught at "), std::string::npos) << printed;
    EXPECT_NE(printed.find("Scene.cpp:"), std::string::npos) << printed;
    // Reading an error also clears it in GL, so nothing is left over once the scene has reported
    // it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The old picture stays under a frame only where a background covers every
// pixel and the preset blends nothing before it: the multisampled one.
TEST_F(SceneGLTest, RenderClearsTheColourUnlessACoveringBackgroundMayKeepIt)
{
    struct Case {
        bool covered;
        RenderQuality quality;
        bool oldColourKept;
    };
    const Case cases[] = {
        {false, RenderQuality::kHigh, false},  {true, RenderQuality::kHigh, true},
        {true, RenderQuality::kMedium, false}, {false, RenderQuality::kMedium, false},
        {true, RenderQuality::kLow, false},
    };
    for (const Case& c : cases) {
        // Paints the buffer red, then makes black the clear colour. If render() clears the colour,
        // the red byte reads 0; if it keeps the old picture, 255. The scene has no objects or
        // simulator here that could draw over the sampled pixel.
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        scene->setBackgroundCovered(c.covered);
        renderQuality = c.quality;
        scene->render();
        GLubyte pixel[3] = {};
        glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], c.oldColourKept ? 255 : 0)
            << renderQualityName(c.quality) << (c.covered ? ", covered" : ", not covered");
        // The depth bit is checked in the mask the scene reports, for each case, because keeping
        // the old colour must not keep the old depth: stale values would reject new fragments
        // under GL_LESS.
        GLbitfield depthCleared = scene->clearBits() & GL_DEPTH_BUFFER_BIT;
        EXPECT_NE(depthCleared, 0u) << "the depth is always cleared";
    }
}

TEST_F(SceneGLTest, BaseStateAndEntryPointsAreSetUp)
{
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(glIsEnabled(GL_RESCALE_NORMAL));
    GLint depthFunction;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    EXPECT_EQ(depthFunction, GL_LESS);
    // An assertion rather than an expectation, because the entry point is a pointer filled in at
    // run time and calling a null one would crash the whole test program.
    ASSERT_NE(glGenBuffers, nullptr);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // GL never hands out 0 as a buffer name, so a changed value proves that the call reached the
    // driver.
    EXPECT_NE(buffer, 0u) << "the looked-up entry point works";
    glDeleteBuffers(1, &buffer);
}

}  // namespace
