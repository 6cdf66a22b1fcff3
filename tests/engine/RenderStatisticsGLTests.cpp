// The drawing counts of meshes against a real GL context: draw calls and
// faces per rendering mode, culling on and off, per render pass.
#include "engine/EngineGlobals.h"
#include "engine/Octree.h"
#include "engine/RenderStatistics.h"
#include "octree/MeshShapes.h"
#include "octree/OctreeBuilder.h"
#include "platform/Preferences.h"
#include "support/TempResourceDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The identity reads the same by rows and by columns, so a plain memcpy into either projection
// matrix is right whichever order is used there.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr int32_t kVBOMode = 0;
constexpr int32_t kImmediateMode = 1;
constexpr int32_t kVertexArrayMode = 2;
constexpr int32_t kDisplayListMode = 3;

// Identity camera and projection, so the view is the cube [-1, 1]³, and a
// strip of 2048 faces from x = -0.5 to 3.5: its right half lies outside the
// view, its left half straddles the view's right face. That many faces make
// the culling descend below the root.
class RenderStatisticsGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These globals outlive a single test, so the fixture resets them on both sides: a
        // rendering mode, a culling switch or a pass number set by one test would otherwise change
        // the counts of the next.
        globalPrefs = prefs{};
        renderpass = kNormalPass;
        frame = 1;
        std::memcpy(projectionMatrix, kIdentity, sizeof kIdentity);
        std::memcpy(lightProjectionMatrix, kIdentity, sizeof kIdentity);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        TriangleMesh strip;
        MeshShapes::addQuadGrid(strip, {-0.5f, -0.5f, 0}, {4, 0, 0}, {0, 1, 0}, kGridCells);
        resources.write("strip.octree", buildOctree(strip, OctreeBuildOptions{64, 10}));
        renderStatistics.reset();
    }
    void TearDown() override
    {
        globalPrefs = prefs{};
        renderpass = kNormalPass;
        frame = 0;
        renderStatistics.reset();
    }

    // Renders the mesh once and returns what the pass counted.
    RenderStatistics::Pass renderOnce(Octree& mesh, int16_t pass = kNormalPass)
    {
        // The reset clears the counts of earlier renders, so the result belongs to this one
        // render. The pass is returned by value and therefore outlives the next reset.
        renderStatistics.reset();
        renderpass = pass;
        mesh.render();
        return renderStatistics.pass(pass);
    }

    static constexpr int kGridCells = 32;
    // Two triangles per cell: 2 * 32 * 32 = 2048 faces.
    static constexpr uint64_t kFaces = 2 * kGridCells * kGridCells;
    TempResourceDirectory resources;
};

// The faces of the nodes the last culling listed.
uint64_t visibleFaces(const Octree& mesh)
{
    // The stack holds node indices of the latest render, so this must be called before the same
    // mesh is rendered again with another view.
    uint64_t faces = 0;
    for (uint16_t entry = 0; entry < mesh.visibleNodeStackTop(); ++entry)
        faces += mesh.octree().node(mesh.visibleNodeStack()[entry]).faceCount;
    return faces;
}

TEST_F(RenderStatisticsGLTest, ArrayModesCountOneCallPerVisibleNodeAndOnlyItsFaces)
{
    for (int32_t mode : {kVBOMode, kVertexArrayMode}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        globalPrefs.renderingMode = mode;
        Octree mesh("strip");
        ASSERT_EQ(mesh.octree().faceCount(), kFaces);
        const RenderStatistics::Pass counts = renderOnce(mesh);
        // With a single entry, one call per node could not be told from one call per mesh, so the
        // checks below would prove little.
        ASSERT_GT(mesh.visibleNodeStackTop(), 1) << "the culling descended";
        EXPECT_EQ(counts.drawCalls, mesh.visibleNodeStackTop());
        EXPECT_EQ(counts.facesSubmitted, visibleFaces(mesh));
        EXPECT_GT(counts.facesSubmitted, 0u);
        EXPECT_LT(counts.facesSubmitted, kFaces) << "the part out of view is not submitted";
        EXPECT_EQ(counts.facesTotal, kFaces);
    }
}

struct WholeMeshCase {
    int32_t mode;
    bool culling;
};

// The array modes appear with culling off alone; immediate and display list mode appear with both
// settings, because there the culling switch must make no difference.
TEST_F(RenderStatisticsGLTest, WithoutCullingEveryModeSubmitsTheWholeMeshInOneCall)
{
    const WholeMeshCase cases[] = {
        {kVBOMode, false}, {kVertexArrayMode, false}, {kImmediateMode, true}, {kImmediateMode, false},
        {kDisplayListMode, true}, {kDisplayListMode, false},
    };
    for (const WholeMeshCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.culling ? " culling" : " no culling"));
        globalPrefs.renderingMode = c.mode;
        globalPrefs.disableVFC = !c.culling;
        Octree mesh("strip");
        if (c.mode == kDisplayListMode) {
            const RenderStatistics::Pass recording = renderOnce(mesh);
            EXPECT_EQ(recording.drawCalls, 0u) << "the first render only records the list";
            EXPECT_EQ(recording.facesSubmitted, 0u);
            EXPECT_EQ(recording.facesTotal, kFaces);
        }
        // For a display list this is the second render of the same mesh, which replays the
        // recorded list as one call.
        const RenderStatistics::Pass counts = renderOnce(mesh);
        EXPECT_EQ(counts.drawCalls, 1u);
        EXPECT_EQ(counts.facesSubmitted, kFaces);
        EXPECT_EQ(counts.facesTotal, kFaces);
    }
}

TEST_F(RenderStatisticsGLTest, EachPassCountsInItsOwnSlot)
{
    Octree mesh("strip");
    renderOnce(mesh);
    const uint64_t normalSubmitted = renderStatistics.pass(kNormalPass).facesSubmitted;
    for (int16_t pass : {kShadowMapPass, kOutlinePass}) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        const RenderStatistics::Pass counts = renderOnce(mesh, pass);
        EXPECT_EQ(counts.facesSubmitted, normalSubmitted) << "same view, same nodes";
        EXPECT_EQ(counts.facesTotal, kFaces);
        // renderOnce has cleared the normal pass, so a count here could only come from a render
        // booked to the wrong slot. The total of 2048 likewise shows that no slot counted the mesh
        // a second time.
        EXPECT_EQ(renderStatistics.pass(kNormalPass).drawCalls, 0u);
        EXPECT_EQ(renderStatistics.total().facesTotal, kFaces);
    }
}

TEST_F(RenderStatisticsGLTest, DisabledMeshesAndOverlaysCountNothing)
{
    Octree mesh("strip");
    globalPrefs.displayOctree = globalPrefs.displayNormals = true;
    const RenderStatistics::Pass withOverlays = renderOnce(mesh);
    globalPrefs.displayOctree = globalPrefs.displayNormals = false;
    const RenderStatistics::Pass plain = renderOnce(mesh);
    EXPECT_EQ(withOverlays.drawCalls, plain.drawCalls) << "overlay lines are not mesh draws";
    EXPECT_EQ(withOverlays.facesSubmitted, plain.facesSubmitted);

    // A disabled mesh adds nothing even to facesTotal, whereas an enabled mesh that is culled away
    // still adds all its faces, as the next test shows.
    mesh.setEnabled(false);
    const RenderStatistics::Pass disabled = renderOnce(mesh);
    EXPECT_EQ(disabled.drawCalls, 0u);
    EXPECT_EQ(disabled.facesSubmitted, 0u);
    EXPECT_EQ(disabled.facesTotal, 0u);
}

TEST_F(RenderStatisticsGLTest, CountsAddUpOverMeshesUntilReset)
{
    Octree first("strip");
    Octree second(first);
    second.setPosition({-10, 0, 0});  // wholly out of view
    // The renders are called directly, because renderOnce would reset between them and lose the
    // first mesh's counts.
    renderStatistics.reset();
    first.render();
    second.render();
    const RenderStatistics::Pass both = renderStatistics.pass(kNormalPass);
    EXPECT_EQ(both.facesTotal, 2 * kFaces);
    // The second mesh lies between x = -10.5 and -6.5, so it raises the total to 4096 but adds
    // nothing to the faces submitted.
    EXPECT_EQ(both.facesSubmitted, visibleFaces(first));
    EXPECT_EQ(second.visibleNodeStackTop(), 0);
    renderStatistics.reset();
    EXPECT_EQ(renderStatistics.total().facesTotal, 0u);
}

}  // namespace
