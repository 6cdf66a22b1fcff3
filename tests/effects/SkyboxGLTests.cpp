// The skybox against a real GL context: which face image is seen in which
// direction and which way up, that the sky turns with the camera but not with
// its position, the textures it loads and the GL state it leaves.
#include "effects/Skybox.h"
#include "engine/EngineGlobals.h"
#include "engine/ResourceLoaders.h"
#include "engine/Scene.h"
#include "platform/GLEntryPoints.h"
#include "platform/ResourceDirectory.h"
#include "platform/Screenshot.h"
#include "support/PngFixtures.h"
#include "support/TempResourceDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr int kFatalExitStatus = 1;

// The race's face names, in face order.
const std::vector<std::string> kFaceNames = {"west", "east", "down", "up", "north", "south"};

// Each face image is split into four quadrants of their own colour, so that a
// pixel tells both the face and the part of its image it shows.
enum Quadrant { kTopLeft, kTopRight, kBottomLeft, kBottomRight, kQuadrantCount };
const char* const kQuadrantNames[] = {"top left", "top right", "bottom left", "bottom right"};
const char* const kFaceLabels[] = {"west", "east", "down", "up", "north", "south"};

constexpr uint32_t kFaceImageSize = 64;  // pixels on a side
constexpr int kRedBase = 30, kRedPerFace = 40;
constexpr int kGreenBase = 40, kGreenPerQuadrant = 60;
constexpr int kBlue = 90;
// Filtering near a quadrant's middle keeps a colour within a few levels.
constexpr int kColourTolerance = 4;

// The screen points sampled, a quarter of the window in from each corner,
// in GL window coordinates (y up).
struct ScreenPoint {
    int x, y;
};
constexpr ScreenPoint kSamplePoints[kQuadrantCount] = {
    {kWindowWidth / 4, 3 * kWindowHeight / 4},      // top left
    {3 * kWindowWidth / 4, 3 * kWindowHeight / 4},  // top right
    {kWindowWidth / 4, kWindowHeight / 4},          // bottom left
    {3 * kWindowWidth / 4, kWindowHeight / 4},      // bottom right
};

uint8_t quadrantChannel(std::size_t face, uint32_t x, uint32_t y, uint32_t channel)
{
    const bool right = x >= kFaceImageSize / 2, bottom = y >= kFaceImageSize / 2;
    const int quadrant = (bottom ? kBottomLeft : kTopLeft) + (right ? 1 : 0);
    const int rgb[3] = {kRedBase + kRedPerFace * int(face), kGreenBase + kGreenPerQuadrant * quadrant, kBlue};
    return uint8_t(rgb[channel]);
}

// What one screen pixel shows: a face and a quadrant of its image, or -1
// where the colour belongs to no face.
struct Seen {
    int face = -1;
    int quadrant = -1;
    bool operator==(const Seen& other) const { return face == other.face && quadrant == other.quadrant; }
};

std::string describe(const Seen& seen)
{
    if (seen.face < 0)
        return "no face colour";
    return std::string(kFaceLabels[seen.face]) + " " + kQuadrantNames[seen.quadrant];
}

Seen decode(const uint8_t* rgba)
{
    const int face = static_cast<int>(std::lround(double(rgba[0] - kRedBase) / kRedPerFace));
    const int quadrant = static_cast<int>(std::lround(double(rgba[1] - kGreenBase) / kGreenPerQuadrant));
    const bool exact = std::abs(rgba[0] - (kRedBase + kRedPerFace * face)) <= kColourTolerance &&
                       std::abs(rgba[1] - (kGreenBase + kGreenPerQuadrant * quadrant)) <= kColourTolerance &&
                       std::abs(rgba[2] - kBlue) <= kColourTolerance;
    if (!exact || face < 0 || face >= int(Skybox::kFaceCount) || quadrant < 0 || quadrant >= kQuadrantCount)
        return {};
    return {face, quadrant};
}

// Writes `shot` into $HOVERLINE_EFFECTS_SCREENSHOTS, when that is set, for a
// person to look at.
void keepScreenshot(const Screenshot& shot, const std::string& name)
{
    if (const char* directory = std::getenv("HOVERLINE_EFFECTS_SCREENSHOTS"))
        shot.writePng((std::filesystem::path(directory) / (name + ".png")).string());
}

class SkyboxGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (std::size_t face = 0; face < Skybox::kFaceCount; ++face)
            writeFaceImage(face, kFaceNames[face]);
        frame = 1;
        resetCamera();
        scene->setObjects({});
        scene->reshape({kWindowWidth, kWindowHeight});
    }
    void TearDown() override
    {
        scene->setObjects({});
        resetCamera();
        frame = 0;
        // Back to the scene's base state for the tests that follow.
        glDisable(GL_LIGHTING);
        glPointSize(1.0f);
    }

    void writeFaceImage(std::size_t face, const std::string& name)
    {
        resources.writePng(name, PngFixtures::makeImage(PngFixtures::Layout::kRgb8, kFaceImageSize, kFaceImageSize,
                                                        [face](uint32_t x, uint32_t y, uint32_t channel) {
                                                            return quadrantChannel(face, x, y, channel);
                                                        }));
    }

    static void resetCamera()
    {
        Camera* camera = scene->camera();
        camera->setPosition({0, 0, 0});
        camera->setRotation({0, 0, 0});
        camera->setRelativeModeTarget(nullptr);
        camera->setFov(45.0f);
        camera->setNearPlane(1.0f);
        camera->setFarPlane(7000.0f);
    }

    // One whole scene render with only the sky in it.
    Screenshot renderSky(Skybox& sky)
    {
        scene->setObjects({&sky});
        // The scene prints any GL error the draw raised.
        ::testing::internal::CaptureStderr();
        scene->render();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        return Screenshot::readBackBuffer(kWindowWidth, kWindowHeight);
    }

    static std::array<Seen, kQuadrantCount> seenAtSamplePoints(const Screenshot& shot)
    {
        std::array<Seen, kQuadrantCount> seen;
        for (int q = 0; q < kQuadrantCount; ++q) {
            const ScreenPoint p = kSamplePoints[q];
            seen[q] = decode(&shot.pixels[(std::size_t(p.y) * kWindowWidth + p.x) * 4]);
        }
        return seen;
    }

    // How many face quadrants show on a coarse grid of the picture.
    static std::size_t distinctFaceParts(const Screenshot& shot)
    {
        constexpr int kGridStep = 40;
        std::vector<Seen> parts;
        for (int y = kGridStep / 2; y < kWindowHeight; y += kGridStep)
            for (int x = kGridStep / 2; x < kWindowWidth; x += kGridStep) {
                const Seen seen = decode(&shot.pixels[(std::size_t(y) * kWindowWidth + x) * 4]);
                if (seen.face >= 0 && std::find(parts.begin(), parts.end(), seen) == parts.end())
                    parts.push_back(seen);
            }
        return parts.size();
    }

    TempResourceDirectory resources;
};

struct ViewCase {
    const char* name;
    Vector3D cameraRotation;
    bool followsTarget;
    Vector3D targetRotation;
    Skybox::Face face;
    // The image quadrant expected at the screen's top left, top right,
    // bottom left and bottom right.
    std::array<Quadrant, kQuadrantCount> quadrants;
};

constexpr std::array<Quadrant, kQuadrantCount> kUpright = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};

const ViewCase kViewCases[] = {
    {"level camera looks along -z at north", {0, 0, 0}, false, {}, Skybox::kNorth, kUpright},
    {"yaw 90 looks along -x at west", {0, 90, 0}, false, {}, Skybox::kWest, kUpright},
    {"yaw -90 looks along +x at east", {0, -90, 0}, false, {}, Skybox::kEast, kUpright},
    {"yaw 180 looks along +z at south", {0, 180, 0}, false, {}, Skybox::kSouth, kUpright},
    // Looking up with +z at the screen's top: the table's corners turn the
    // image a quarter.
    {"pitch 90 looks along +y at up", {90, 0, 0}, false, {}, Skybox::kUp,
     {kBottomLeft, kTopLeft, kBottomRight, kTopRight}},
    // Looking down with -z at the screen's top.
    {"pitch -90 looks along -y at down", {-90, 0, 0}, false, {}, Skybox::kDown,
     {kTopRight, kBottomRight, kTopLeft, kBottomLeft}},
    // -x at the screen's top, +y at its right.
    {"roll 90 turns north a quarter", {0, 0, 90}, false, {}, Skybox::kNorth,
     {kBottomLeft, kTopLeft, kBottomRight, kTopRight}},
    // Pitch is applied before yaw: looking up with +x at the screen's top.
    {"pitch 90 then yaw 90 looks up, +x on top", {90, 90, 0}, false, {}, Skybox::kUp, kUpright},
    {"followed node's yaw 90 turns the sky to west", {0, 0, 0}, true, {0, 90, 0}, Skybox::kWest, kUpright},
    {"followed node's pitch and roll are ignored", {0, 0, 0}, true, {60, 0, 45}, Skybox::kNorth, kUpright},
    {"camera yaw and followed yaw add up to south", {0, 90, 0}, true, {0, 90, 0}, Skybox::kSouth, kUpright},
};

TEST_F(SkyboxGLTest, EachDirectionShowsItsFaceTheRightWayRound)
{
    Skybox sky(kFaceNames);
    SceneNode target;
    for (const ViewCase& c : kViewCases) {
        SCOPED_TRACE(c.name);
        target.setRotation(c.targetRotation);
        scene->camera()->setRotation(c.cameraRotation);
        scene->camera()->setRelativeModeTarget(c.followsTarget ? &target : nullptr);
        const Screenshot shot = renderSky(sky);
        keepScreenshot(shot, std::string("sky-") + c.name);
        const auto seen = seenAtSamplePoints(shot);
        for (int q = 0; q < kQuadrantCount; ++q) {
            const Seen expected{int(c.face), int(c.quadrants[q])};
            EXPECT_EQ(seen[q], expected) << "screen " << kQuadrantNames[q] << " shows " << describe(seen[q])
                                         << ", expected " << describe(expected);
        }
    }
}

TEST_F(SkyboxGLTest, PositionsDoNotMoveTheSky)
{
    Skybox sky(kFaceNames);
    SceneNode target;
    // Tilted so that the corner of four quadrants of north is in view: any
    // shift of the image would show.
    scene->camera()->setRotation({10, 20, 0});
    const Screenshot reference = renderSky(sky);
    ASSERT_GE(distinctFaceParts(reference), 4u);

    struct Move {
        const char* name;
        Vector3D cameraPosition;
        Vector3D targetPosition;
        Vector3D skyPosition;
        Vector3D skyRotation;
    };
    const Move moves[] = {
        {"camera moved", {1000, -200, 3000}, {}, {}, {}},
        {"followed node moved", {}, {4000, 50, -4000}, {}, {}},
        {"sky node moved and turned", {}, {}, {300, 300, 300}, {0, 90, 45}},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        scene->camera()->setPosition(m.cameraPosition);
        target.setPosition(m.targetPosition);
        scene->camera()->setRelativeModeTarget(&target);
        sky.setPosition(m.skyPosition);
        sky.setRotation(m.skyRotation);
        EXPECT_TRUE(renderSky(sky).pixels == reference.pixels) << "the sky image changed";
    }
}

TEST_F(SkyboxGLTest, FacesAreClampedMipmappedTexturesThatLaterLoadsLeaveAlone)
{
    Skybox sky(kFaceNames);
    // Whatever loads next must not touch a face's settings.
    const auto path = ResourceDirectory::pathForResource("north", "png");
    ASSERT_TRUE(path.has_value());
    LoadTexture(path->c_str(), GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_TRUE, 0.0f);
    struct Parameter {
        GLenum name;
        GLint expected;
    };
    const Parameter parameters[] = {
        {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},          {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE},
        {GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR}, {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
        {GL_GENERATE_MIPMAP, GL_TRUE},
    };
    for (std::size_t face = 0; face < Skybox::kFaceCount; ++face) {
        SCOPED_TRACE(kFaceLabels[face]);
        const GLuint texture = sky.texNames()[face];
        ASSERT_TRUE(glIsTexture(texture));
        for (std::size_t other = 0; other < face; ++other)
            EXPECT_NE(texture, sky.texNames()[other]);
        glBindTexture(GL_TEXTURE_2D, texture);
        for (const Parameter& p : parameters) {
            GLint value = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, p.name, &value);
            EXPECT_EQ(value, p.expected) << "parameter 0x" << std::hex << p.name;
        }
    }
}

TEST_F(SkyboxGLTest, LeavesLightingAndCullingOnAndTexturingOff)
{
    Skybox sky(kFaceNames);
    struct Capability {
        GLenum name;
        bool expected;
    };
    const Capability capabilities[] = {
        {GL_LIGHTING, true},         {GL_CULL_FACE, true},           {GL_TEXTURE_2D, false},
        {GL_VERTEX_ARRAY, false},    {GL_TEXTURE_COORD_ARRAY, false}, {GL_DEPTH_TEST, true},
    };
    // Whatever the states were before, the same ones come out.
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "all on before" : "all off before");
        for (const Capability& c : capabilities) {
            if (c.name == GL_DEPTH_TEST)
                continue;  // the scene's own setting, left alone
            if (c.name == GL_VERTEX_ARRAY || c.name == GL_TEXTURE_COORD_ARRAY)
                before ? glEnableClientState(c.name) : glDisableClientState(c.name);
            else
                before ? glEnable(c.name) : glDisable(c.name);
        }
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1, 2, 3);
        float modelviewBefore[16], modelviewAfter[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelviewBefore);
        sky.render();
        glGetFloatv(GL_MODELVIEW_MATRIX, modelviewAfter);
        for (const Capability& c : capabilities)
            EXPECT_EQ(glIsEnabled(c.name) == GL_TRUE, c.expected) << "capability 0x" << std::hex << c.name;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(modelviewAfter[i], modelviewBefore[i]) << "modelview element " << i;
    }
}

TEST_F(SkyboxGLTest, SkyIsDepthTestedGeometryAtItsDistance)
{
    // A face centre lies 5000 units ahead: its depth is what the projection
    // gives that distance, so nearer geometry drawn later hides it.
    Skybox sky(kFaceNames);
    renderSky(sky);
    float depth = 0;
    glReadPixels(kWindowWidth / 2, kWindowHeight / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    const double n = 1.0, f = 7000.0, z = 5000.0;
    const double expected = 0.5 * ((f + n) / (f - n) - 2 * f * n / ((f - n) * z)) + 0.5;
    EXPECT_NEAR(depth, expected, 1e-5);
}

using SkyboxDeathTest = SkyboxGLTest;

TEST_F(SkyboxDeathTest, FewerThanSixNamesOrAMissingImageEndTheGame)
{
    struct Case {
        const char* name;
        std::vector<std::string> faces;
        const char* message;
    };
    const Case cases[] = {
        {"five names", {"west", "east", "down", "up", "north"},
         "^Error: a skybox needs 6 texture names, got 5\n$"},
        {"a face with no image", {"west", "east", "down", "up", "north", "nowhere"},
         "^Error: couldn't load texture: there is no texture named: nowhere\\.png$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(Skybox{c.faces}, ::testing::ExitedWithCode(kFatalExitStatus), c.message);
    }
}

}  // namespace
