// The point-sprite particle systems against a real GL context: the fire's and
// the snow's set-up and step rules, the culling freeze, where and how the
// sprites are drawn (position scale, additive blending, sprite coordinates,
// depth) and the GL state the draw leaves.
#include "effects/FireParticlesystem.h"
#include "effects/Particlesystem.h"
#include "effects/SnowParticlesystem.h"
#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "platform/GLEntryPoints.h"
#include "platform/Screenshot.h"
#include "support/PngFixtures.h"
#include "support/TempResourceDirectory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr int kFatalExitStatus = 1;
constexpr int kFireParticles = 4096;  // as many as the race gives each exhaust fire

// ------------------------------------------------------------ sprites

constexpr uint32_t kSpriteSize = 16;  // pixels on a side
// A pixel counts as drawn when a channel rises this far above the background.
constexpr int kLitThreshold = 8;
// Colours pass through float textures, filtering and blending before they return as bytes, so a
// channel may be off by a rounding step or two without being wrong.
constexpr int kColourTolerance = 2;

using Rgb = std::array<int, 3>;

// A round, soft sprite of the given peak colour, black outside the circle.
PngFixtures::Pattern softDisc(Rgb peak)
{
    // The centre lies between pixels 7 and 8, at 7.5, so the full peak is approached but not
    // reached: pixel (7, 7) is 0.71 from the centre, r is 0.088, and a peak of 160 gives 146. A
    // corner pixel has r = 1.33, which the max() clamps to black instead of letting it wrap round
    // in the uint8_t.
    return [peak](uint32_t x, uint32_t y, uint32_t channel) {
        const double centre = (kSpriteSize - 1) / 2.0;
        const double r = std::hypot(x - centre, y - centre) / (kSpriteSize / 2.0);
        return uint8_t(std::lround(peak[channel] * std::max(0.0, 1.0 - r)));
    };
}

// Three different values, so swapped channels show up, and each is well above kLitThreshold, so
// every pixel of a solid sprite counts as drawn.
constexpr Rgb kSolidColour = {64, 128, 32};
PngFixtures::Pattern solid(Rgb colour)
{
    return [colour](uint32_t, uint32_t, uint32_t channel) { return uint8_t(colour[channel]); };
}

// Quadrants of the sprite image in distinct colours: top left, top right,
// bottom left, bottom right (the image's top row is the file's first).
constexpr std::array<Rgb, 4> kQuadrantColours = {{{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {200, 200, 0}}};
PngFixtures::Pattern quadrants()
{
    return [](uint32_t x, uint32_t y, uint32_t channel) {
        // Row half gives 0 or 2, column half adds 0 or 1: pixel (3, 12) is 2 + 0, the bottom left
        // colour. The order must stay that of kQuadrantColours and of the samples in the
        // upright-image test.
        const int quadrant = (y >= kSpriteSize / 2 ? 2 : 0) + (x >= kSpriteSize / 2 ? 1 : 0);
        return uint8_t(kQuadrantColours[quadrant][channel]);
    };
}

// ------------------------------------------------------------ GL queries

template <typename Function>
Function lookUp(const char* name)
{
    // Needs a current GL context. The callers keep the pointer in a function-local static, so the
    // look-up runs on their first call, inside a test, and not at program start when no context
    // exists yet.
    return reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
}

bool isProgram(GLuint program)
{
    static const auto query = lookUp<GLboolean (*)(GLuint)>("glIsProgram");
    return query(program) == GL_TRUE;
}

GLint uniformInt(GLuint program, const char* name)
{
    static const auto get = lookUp<void (*)(GLuint, GLint, GLint*)>("glGetUniformiv");
    // Stays -1 when the name is not an active uniform: the location is then -1 and GL reports an
    // error without writing a value. A missing sampler is therefore told apart from one set to
    // texture unit 0.
    GLint value = -1;
    get(program, glGetUniformLocation(program, name), &value);
    return value;
}

GLfloat uniformFloat(GLuint program, const char* name)
{
    static const auto get = lookUp<void (*)(GLuint, GLint, GLfloat*)>("glGetUniformfv");
    // As in uniformInt, -1 is what a missing uniform yields; the sizes the tests set are all
    // positive.
    GLfloat value = -1;
    get(program, glGetUniformLocation(program, name), &value);
    return value;
}

GLfloat currentPointSize()
{
    // The point size is global GL state that survives a draw, so this reads whatever the last
    // glPointSize call set, including one made inside updateParticles().
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    return size;
}

// ------------------------------------------------------------ pictures

struct Picture {
    // Four bytes per pixel, rows kWindowWidth long, starting with the bottom row of the window.
    Screenshot shot;
    // The clear colour the picture was rendered with; lit() measures against it. Left out of the
    // initialiser, it is black.
    Rgb background{};

    // No bounds check: x and y must lie inside the window. Pixel (2, 1) starts at byte (640 + 2) *
    // 4 = 2568.
    const uint8_t* at(int x, int y) const { return &shot.pixels[(std::size_t(y) * kWindowWidth + x) * 4]; }
    Rgb rgb(int x, int y) const { return {at(x, y)[0], at(x, y)[1], at(x, y)[2]}; }
    bool lit(int x, int y) const
    {
        // Looks for brightening alone, which is enough for additive sprites: they can't darken a
        // pixel. Over black, a channel value of 8 is still background and 9 is lit. Alpha is
        // ignored.
        for (int c = 0; c < 3; ++c)
            if (at(x, y)[c] - background[c] > kLitThreshold)
                return true;
        return false;
    }
};

// The drawn pixels of a picture: how many, their bounding box and centroid,
// in GL window coordinates (y up).
struct LitRegion {
    std::size_t count = 0;
    // The box starts inside out, so the first lit pixel sets all four sides. With a count of 0 it
    // stays that way and the centroid stays at 0, so callers check the count before they trust the
    // rest.
    int minX = kWindowWidth, maxX = -1, minY = kWindowHeight, maxY = -1;
    double centroidX = 0, centroidY = 0;
};

LitRegion litRegion(const Picture& picture)
{
    LitRegion region;
    for (int y = 0; y < kWindowHeight; ++y)
        for (int x = 0; x < kWindowWidth; ++x) {
            if (!picture.lit(x, y))
                continue;
            ++region.count;
            region.minX = std::min(region.minX, x);
            region.maxX = std::max(region.maxX, x);
            region.minY = std::min(region.minY, y);
            region.maxY = std::max(region.maxY, y);
            // Half a pixel is added because window coordinates put pixel centres at .5, which
            // makes the centroid comparable with projected(). A sprite covering columns 320 to 335
            // has its centroid at 328.
            region.centroidX += x + 0.5;
            region.centroidY += y + 0.5;
        }
    if (region.count > 0) {
        region.centroidX /= double(region.count);
        region.centroidY /= double(region.count);
    }
    return region;
}

int litInColumn(const Picture& picture, int x)
{
    int lit = 0;
    for (int y = 0; y < kWindowHeight; ++y)
        lit += picture.lit(x, y);
    return lit;
}

void expectColourNear(Rgb actual, Rgb expected, const std::string& what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], kColourTolerance) << what << ", channel " << c;
}

// Writes the picture into $HOVERLINE_EFFECTS_SCREENSHOTS, when that is set,
// for a person to look at.
void keepScreenshot(const Picture& picture, const std::string& name)
{
    if (const char* directory = std::getenv("HOVERLINE_EFFECTS_SCREENSHOTS"))
        picture.shot.writePng((std::filesystem::path(directory) / (name + ".png")).string());
}

// Where the camera of the last scene render shows a world point, in window
// coordinates.
std::array<double, 2> projected(Vector3D world)
{
    // gluProject takes doubles, while the scene's matrices are copied element by element from its
    // globals. Those hold the last render's camera, so call this after renderScene(), not before.
    GLdouble model[16], projection[16];
    for (int i = 0; i < 16; ++i) {
        model[i] = viewMatrix[i];
        projection[i] = projectionMatrix[i];
    }
    // Spelled out to match the size of the pictures, so the result can be used directly as a pixel
    // position in a Picture.
    const GLint viewport[4] = {0, 0, kWindowWidth, kWindowHeight};
    GLdouble x = 0, y = 0, z = 0;
    gluProject(world.x, world.y, world.z, model, projection, viewport, &x, &y, &z);
    return {x, y};
}

// ------------------------------------------------------------ a still system

// Particles that stay where they are put, drawn at a fixed point size, so
// that the base class's culling and drawing can be measured exactly.
class StillParticles final : public Particlesystem {
public:
    StillParticles(const std::vector<Vector3D>& points, const char* sprite, float pointSize)
        : Particlesystem(int32_t(points.size())), points_(points), sprite_(sprite), pointSize_(pointSize)
    {
        // Called here and not left to the base constructor: while the base is being built, a
        // virtual call can't reach this class, and points_ and sprite_ are not initialised yet.
        initParticles();
    }
    void initParticles() override
    {
        loadSprite(sprite_);
        // The base was given points_.size() as its particle count, so three floats per point fit
        // exactly.
        for (std::size_t i = 0; i < points_.size(); ++i) {
            positions()[3 * i] = points_[i].x;
            positions()[3 * i + 1] = points_[i].y;
            positions()[3 * i + 2] = points_[i].z;
        }
        // An unlimited half-size switches culling off, as it does for the snow. A test that wants
        // culling sets its own box after construction.
        setAABBExtent({FLT_MAX, FLT_MAX, FLT_MAX});
    }
    void updateParticles() override
    {
        // Counts the updates, which shows whether a render was culled: a culled system is not
        // stepped.
        ++steps;
        // Set on each step because the point size is shared GL state and other systems change it
        // in their own updates.
        glPointSize(pointSize_);
    }
    int steps = 0;

private:
    std::vector<Vector3D> points_;
    // Held as a bare pointer, so the name must outlive the object; the tests pass string literals.
    const char* sprite_;
    float pointSize_;
};

// Draws an opaque grey square at depth z over the left half of the view; set
// up for the scene's default camera at the origin.
class LeftHalfOccluder final : public SceneNode {
public:
    static constexpr Rgb kColour = {100, 100, 100};
    void renderNode() override
    {
        // Without lighting and texturing the quad comes out in exactly kColour, so a hidden sprite
        // can be checked by colour.
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor3ub(kColour[0], kColour[1], kColour[2]);
        glBegin(GL_QUADS);
        // Counter-clockwise as seen from the origin, so the quad faces the camera and survives
        // back-face culling. Its right edge at x = 0 is the middle of the picture.
        glVertex3f(-50, -50, -5);
        glVertex3f(0, -50, -5);
        glVertex3f(0, 50, -5);
        glVertex3f(-50, 50, -5);
        glEnd();
    }
};

// ------------------------------------------------------------ fixture

class ParticleGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sprites must be on disk before a test builds a system, because construction loads
        // them by name.
        writeSprite("fire_sprite", softDisc({160, 70, 20}));
        writeSprite("snow_sprite", softDisc({120, 120, 130}));
        writeSprite("solid_sprite", solid(kSolidColour));
        writeSprite("quadrant_sprite", quadrants());
        // At frame 0 a draw sets the sprite's texture filtering again, so the tests run past that
        // point; the filtering test changes the value itself.
        frame = 1;
        resetCamera();
        scene->setObjects({});
        scene->reshape({kWindowWidth, kWindowHeight});
        glClearColor(0, 0, 0, 0);
    }
    void TearDown() override
    {
        // The nodes a test rendered are its local variables and are already destroyed here, so the
        // scene must not keep its list of them for a later render.
        scene->setObjects({});
        resetCamera();
        glClearColor(0, 0, 0, 0);
        frame = 0;
        // Back to the scene's base state for the tests that follow.
        glDisable(GL_LIGHTING);
        // The systems' updates leave their own point size behind, which would otherwise carry over
        // into later tests.
        glPointSize(1.0f);
    }

    void writeSprite(const std::string& name, const PngFixtures::Pattern& pattern)
    {
        resources.writePng(name, PngFixtures::makeImage(PngFixtures::Layout::kRgb8, kSpriteSize, kSpriteSize, pattern));
    }

    static void resetCamera()
    {
        Camera* camera = scene->camera();
        camera->setPosition({0, 0, 0});
        camera->setRotation({0, 0, 0});
        // A test may have made the camera follow one of its local nodes, which doesn't outlive the
        // test.
        camera->setRelativeModeTarget(nullptr);
    }

    // One scene render with `objects`, read back.
    static Picture renderScene(const std::vector<SceneNode*>& objects, Rgb background = {0, 0, 0})
    {
        // Alpha is cleared to 0 and isn't compared. Dividing by 255 makes a background of 64 read
        // back as 64 from an 8-bit buffer.
        glClearColor(background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f, 0);
        scene->setObjects(objects);
        // The scene prints any GL error the draw raised.
        ::testing::internal::CaptureStderr();
        scene->render();
        // Captured output must be taken after each render, since a second capture can't start
        // while one is open. Any text at all on stderr fails the test, not just GL errors.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        return {Screenshot::readBackBuffer(kWindowWidth, kWindowHeight), background};
    }

    TempResourceDirectory resources;
};

std::vector<float> snapshot(const float* values, int32_t particles)
{
    // A copy is needed because updates change the particle arrays in place; a kept pointer would
    // show the new values on both sides of a comparison.
    return std::vector<float>(values, values + 3 * particles);
}

Vector3D particle(const float* values, int32_t i)
{
    return {values[3 * i], values[3 * i + 1], values[3 * i + 2]};
}

void setParticle(float* values, int32_t i, Vector3D v)
{
    values[3 * i] = v.x;
    values[3 * i + 1] = v.y;
    values[3 * i + 2] = v.z;
}

// One component of one array of a freshly made system and the range its
// values are drawn from.
struct DrawnRange {
    // Shown in the failure trace only; velocity and component choose the values.
    const char* name;
    bool velocity;
    int component;
    float from, to;
};

// Every value lies within its range, and the values reach close to both
// ends (with thousands of draws, missing a tenth of the range at either end
// does not happen by chance).
void expectFilledRanges(const Particlesystem& system, const std::vector<DrawnRange>& ranges)
{
    for (const DrawnRange& r : ranges) {
        SCOPED_TRACE(r.name);
        const float* values = r.velocity ? system.velocities() : system.positions();
        // The ends may come in either order: the snow's fall speed is listed from -0.004 to
        // -0.006.
        const float lo = std::min(r.from, r.to), hi = std::max(r.from, r.to);
        float seenMin = std::numeric_limits<float>::max(), seenMax = std::numeric_limits<float>::lowest();
        for (int32_t i = 0; i < system.particleCount(); ++i) {
            const float v = values[3 * i + r.component];
            seenMin = std::min(seenMin, v);
            seenMax = std::max(seenMax, v);
        }
        EXPECT_GE(seenMin, lo);
        EXPECT_LE(seenMax, hi);
        // For a range of -0.03 to 0.03 this asks for at least one value below -0.024, and the next
        // line for one above 0.024. That needs a system with many particles; a handful could miss
        // the ends by chance.
        EXPECT_LT(seenMin, lo + 0.1f * (hi - lo));
        EXPECT_GT(seenMax, hi - 0.1f * (hi - lo));
    }
}

void expectVectorEq(Vector3D actual, Vector3D expected, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
}

// ------------------------------------------------------------ set-up

TEST_F(ParticleGLTest, FireStartsInItsSpawnBoxWithForwardVelocities)
{
    FireParticlesystem fire(kFireParticles);
    EXPECT_EQ(fire.particleCount(), kFireParticles);
    EXPECT_EQ(fire.size(), 1.0f);
    expectVectorEq(fire.AABBOrigin(), {0, 0, 0.195f}, "culling box centre");
    // The box follows from the motion. Along z it spans 0.195 - 0.285 = -0.09, the back of the
    // spawn box, to 0.48, the tip. The slowest particle needs 0.57 / 0.03 = 19 steps for that,
    // drifting sideways by up to 19 * 0.009, so x and y reach 0.03 + 0.171 = 0.201. Changing a
    // speed, the spawn box or the tip means changing this box too.
    expectVectorEq(fire.AABBExtent(), {0.201f, 0.201f, 0.285f}, "culling box half-sizes");
    expectFilledRanges(fire, {{"position x", false, 0, -0.03f, 0.03f},
                              {"position y", false, 1, -0.03f, 0.03f},
                              {"position z", false, 2, -0.09f, 0.09f},
                              {"velocity x", true, 0, -0.009f, 0.009f},
                              {"velocity y", true, 1, -0.009f, 0.009f},
                              {"velocity z", true, 2, 0.03f, 0.12f}});
}

TEST_F(ParticleGLTest, SnowStartsInItsVolumeFallingAndIsNeverCulled)
{
    SnowParticlesystem snow(kFireParticles);
    EXPECT_EQ(snow.size(), 1.0f);
    expectVectorEq(snow.AABBOrigin(), {0, 0, 0}, "culling box centre");
    // The flakes' culling box is unlimited, so the snow keeps falling wherever the camera looks;
    // SnowBehindTheCameraStillFalls relies on it.
    expectVectorEq(snow.AABBExtent(), {FLT_MAX, FLT_MAX, FLT_MAX}, "culling off");
    expectFilledRanges(snow, {{"position x", false, 0, -3, 3},
                              {"position y", false, 1, -2, 2},
                              {"position z", false, 2, -3, 10},
                              {"velocity x", true, 0, -0.001f, 0.001f},
                              {"velocity y", true, 1, -0.004f, -0.006f},
                              {"velocity z", true, 2, -0.001f, 0.001f}});
}

TEST_F(ParticleGLTest, ProgramAndSpriteAreReadyAfterConstruction)
{
    FireParticlesystem fire(16);
    SnowParticlesystem snow(16);
    // The casts give both list elements the same type, without which the list's type can't be
    // deduced.
    for (const Particlesystem* system : {static_cast<const Particlesystem*>(&fire), static_cast<const Particlesystem*>(&snow)}) {
        // An ASSERT, because the uniform queries below make sense only for a valid program.
        ASSERT_TRUE(isProgram(system->render_program_object()));
        EXPECT_EQ(uniformInt(system->render_program_object(), "pointspriteTexture"), 0);
        // A location of 0 or more means the linked program really uses the uniform; setSize() has
        // no visible effect without it.
        EXPECT_GE(glGetUniformLocation(system->render_program_object(), "size"), 0);
        ASSERT_TRUE(glIsTexture(system->pointsprite()));
        // Texture parameters are read from the bound texture, not from a name, so each sprite is
        // bound first.
        glBindTexture(GL_TEXTURE_2D, system->pointsprite());
        GLint minFilter = 0, generateMipmap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, &generateMipmap);
        EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(generateMipmap, GL_TRUE);
    }
    // Starts at -1 so that the expected 0, no program in use, can only come from the query.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

// ------------------------------------------------------------ fire steps

TEST_F(ParticleGLTest, FireParticlesMoveUntilPastTheTipThenRestartWithTheirSpeed)
{
    struct Case {
        const char* name;
        Vector3D position;
        bool restarts;
    };
    // The restart test is strictly "beyond 0.48" and looks at the position before the move, so a
    // particle exactly at the tip still takes one more step. There is no limit at the back: a
    // particle at z = -3 simply moves on.
    const Case cases[] = {
        {"inside the jet", {0.01f, 0.02f, 0.1f}, false},
        {"exactly at the tip", {0, 0, 0.48f}, false},
        {"just past the tip", {0, 0, std::nextafter(0.48f, 1.0f)}, true},
        {"far past the tip", {0.5f, -0.5f, 5.0f}, true},
        {"at the back of the spawn box", {0, 0, -0.09f}, false},
        {"behind the spawn box", {0, 0, -3.0f}, false},
    };
    const int32_t n = int32_t(std::size(cases));
    FireParticlesystem fire(n);
    // Only the positions are overwritten; the velocities stay the random ones from construction
    // and are read back below to work out where each particle should go.
    for (int32_t i = 0; i < n; ++i)
        setParticle(fire.positions(), i, cases[i].position);
    const std::vector<float> velocitiesBefore = snapshot(fire.velocities(), n);

    // Called directly and not through a render, so culling plays no part and exactly one step is
    // taken.
    fire.updateParticles();

    for (int32_t i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].name);
        const Vector3D p = particle(fire.positions(), i);
        const Vector3D v = particle(velocitiesBefore.data(), i);
        if (cases[i].restarts) {
            // A restart replaces the move of that step. If the velocity were added as well, z
            // could reach 0.09 + 0.12 and leave the spawn box.
            EXPECT_LE(std::fabs(p.x), 0.03f);
            EXPECT_LE(std::fabs(p.y), 0.03f);
            EXPECT_LE(std::fabs(p.z), 0.09f);
        } else {
            const Vector3D was = cases[i].position;
            expectVectorEq(p, {was.x + v.x, was.y + v.y, was.z + v.z}, "moved by its velocity");
        }
    }
    EXPECT_EQ(snapshot(fire.velocities(), n), velocitiesBefore) << "velocities are kept for life";
}

TEST_F(ParticleGLTest, FireJetKeepsItsLengthOverManySteps)
{
    constexpr int kSteps = 200;  // about ten lifetimes of the slowest particle
    FireParticlesystem fire(kFireParticles);
    for (int step = 0; step < kSteps; ++step)
        fire.updateParticles();
    float minZ = FLT_MAX, maxZ = -FLT_MAX;
    for (int32_t i = 0; i < fire.particleCount(); ++i) {
        minZ = std::min(minZ, fire.positions()[3 * i + 2]);
        maxZ = std::max(maxZ, fire.positions()[3 * i + 2]);
    }
    EXPECT_GE(minZ, -0.09f) << "nothing runs backwards";
    // A particle at or just short of the tip may still move by the highest speed, 0.12, and
    // restarts on the following step, so 0.60 is the furthest any can get.
    EXPECT_LE(maxZ, 0.48f + 0.12f) << "at most one step past the tip before restarting";
    EXPECT_GT(maxZ, 0.40f) << "the jet reaches out to the tip";
}

TEST_F(ParticleGLTest, FirePointSizeFallsWithTheCameraDistance)
{
    SceneNode ship;
    ship.setPosition({100, 0, 0});
    struct Case {
        const char* name;
        Vector3D camera;
        Vector3D fire;
        bool cameraFollowsShip;
        float pointSize;
    };
    // The size is 25 divided by the distance: 25 / 50 = 0.5, 25 / 5 = 5, 25 / 10 = 2.5. With the
    // camera following the ship at x = 100, the world distance would be about 103 and the size
    // 0.24; the expected 5 shows that the stored offsets count. The last case depends on the one
    // before it, whose 5.0 must still be set, so the order matters.
    const Case cases[] = {
        {"distance 50", {0, 0, 50}, {0, 0, 0}, false, 0.5f},
        {"distance 5", {3, 4, 0}, {0, 0, 0}, false, 5.0f},
        {"distance 10 off the origin", {1, 1, 11}, {1, 1, 1}, false, 2.5f},
        {"stored offsets, not world positions", {3, 4, 0}, {0, 0, 0}, true, 5.0f},
        {"distance 0 keeps the previous size", {2, 2, 2}, {2, 2, 2}, false, 5.0f},
    };
    FireParticlesystem fire(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->camera()->setPosition(c.camera);
        // The last case detaches the camera again, before the ship goes out of scope.
        scene->camera()->setRelativeModeTarget(c.cameraFollowsShip ? &ship : nullptr);
        fire.setPosition(c.fire);
        fire.updateParticles();
        EXPECT_FLOAT_EQ(currentPointSize(), c.pointSize);
    }
}

// ------------------------------------------------------------ snow steps

TEST_F(ParticleGLTest, SnowflakesFallDriftAndRestartBelowTheFloorOrBehindTheBack)
{
    struct Case {
        const char* name;
        Vector3D position;
        Vector3D velocity;
        bool restarts;
    };
    // One known velocity for all cases, so the expected positions can be worked out: the flake in
    // mid-air goes from (1, 0, 0) to (1.0005, -0.005, 0.0302).
    const Vector3D v = {0.0005f, -0.005f, 0.0002f};
    // Both limits are strict and tested on the position before the move: a flake at y = -2 or z =
    // -2 still moves on, and one beyond either limit restarts.
    const Case cases[] = {
        {"in mid-air", {1, 0, 0}, v, false},
        {"exactly at the floor", {0, -2, 0}, v, false},
        {"below the floor", {0, -2.0001f, 0}, v, true},
        {"exactly at the back", {0, 0, -2}, v, false},
        {"behind the back", {0, 0, -2.5f}, v, true},
    };
    const int32_t n = int32_t(std::size(cases));
    SnowParticlesystem snow(n);
    for (int32_t i = 0; i < n; ++i) {
        setParticle(snow.positions(), i, cases[i].position);
        setParticle(snow.velocities(), i, cases[i].velocity);
    }

    snow.updateParticles();

    for (int32_t i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].name);
        const Vector3D p = particle(snow.positions(), i);
        const Vector3D vAfter = particle(snow.velocities(), i);
        if (cases[i].restarts) {
            EXPECT_LE(std::fabs(p.x), 3.0f);
            // As with the fire, a restarted flake is placed and not moved in the same step, so it
            // lies within the start volume without any extra margin.
            EXPECT_LE(std::fabs(p.y), 2.0f);
            EXPECT_TRUE(p.z >= -3.0f && p.z <= 10.0f) << p.z;
            EXPECT_LE(std::fabs(vAfter.x), 0.001f + 0.0001f) << "a new drift, then one nudge";
            // No margin here: the nudge touches x and z, while the fall speed is drawn afresh and
            // left alone.
            EXPECT_TRUE(vAfter.y >= -0.006f && vAfter.y <= -0.004f) << vAfter.y;
            EXPECT_LE(std::fabs(vAfter.z), 0.001f + 0.0001f);
        } else {
            const Vector3D was = cases[i].position;
            EXPECT_FLOAT_EQ(p.x, was.x + v.x);
            EXPECT_FLOAT_EQ(p.y, was.y + v.y);
            // Compared with a small absolute tolerance because the three terms may be added in a
            // different order, which rounds differently.
            EXPECT_NEAR(p.z, was.z + v.z + 0.03f, 1e-6f) << "its own velocity plus the steady drift to +z";
            EXPECT_LE(std::fabs(vAfter.x - v.x), 0.0001f) << "sideways nudge";
            EXPECT_EQ(vAfter.y, v.y) << "the fall speed is kept";
            EXPECT_LE(std::fabs(vAfter.z - v.z), 0.0001f) << "sideways nudge";
        }
    }
    // The flakes have a fixed size of 5 pixels, unlike the fire's, which depends on the camera
    // distance.
    EXPECT_FLOAT_EQ(currentPointSize(), 5.0f);
}

TEST_F(ParticleGLTest, EverySnowStepNudgesTheSidewaysVelocities)
{
    SnowParticlesystem snow(kFireParticles);
    const std::vector<float> before = snapshot(snow.velocities(), snow.particleCount());
    snow.updateParticles();
    int changedX = 0, changedZ = 0;
    for (int32_t i = 0; i < snow.particleCount(); ++i) {
        // Each comparison adds 0 or 1, and only components 0 and 2 are counted. With 4096 flakes,
        // more than 3686 must have changed in each.
        changedX += snow.velocities()[3 * i] != before[3 * i];
        changedZ += snow.velocities()[3 * i + 2] != before[3 * i + 2];
    }
    // A nudge of exactly zero is a rare draw; nearly every flake changes.
    EXPECT_GT(changedX, snow.particleCount() * 9 / 10);
    EXPECT_GT(changedZ, snow.particleCount() * 9 / 10);
}

// ------------------------------------------------------------ culling

TEST_F(ParticleGLTest, FireOutOfViewOrDisabledFreezesAndDrawsNothing)
{
    SceneNode ship;
    struct Case {
        const char* name;
        Vector3D firePosition;
        float cameraYaw;
        bool enabled;
        bool followsShipAtBack;
        bool steps;
    };
    // In the last case the offset of -3 is added to the ship's z = 10, which puts the fire at
    // world z = 7, behind a camera that looks along -z from the origin. Culling must therefore use
    // the world position, unlike the fire's point size.
    const Case cases[] = {
        {"in front of the camera", {0, 0, -3}, 0, true, false, true},
        {"behind the camera", {0, 0, 3}, 0, true, false, false},
        {"far off to the left", {-20, 0, -3}, 0, true, false, false},
        {"in front but disabled", {0, 0, -3}, 0, false, false, false},
        {"behind, camera turned round", {0, 0, 3}, 180, true, false, true},
        {"in front of a ship behind the camera", {0, 0, -3}, 0, true, true, false},
    };
    ship.setPosition({0, 0, 10});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new system for each case, so no earlier case has moved its particles. The ship is
        // declared outside the loop and outlives every fire that follows it.
        FireParticlesystem fire(256);
        fire.setPosition(c.firePosition);
        fire.setEnabled(c.enabled);
        fire.setRelativeModeTarget(c.followsShipAtBack ? &ship : nullptr);
        scene->camera()->setRotation({0, c.cameraYaw, 0});
        const std::vector<float> before = snapshot(fire.positions(), fire.particleCount());
        Picture picture;
        for (int drawn = 0; drawn < 3; ++drawn)
            picture = renderScene({&fire});
        const bool moved = snapshot(fire.positions(), fire.particleCount()) != before;
        // Stepping and drawing go together: both happen or neither does. A system that moved while
        // hidden, or was drawn while frozen, fails one of these two checks.
        EXPECT_EQ(moved, c.steps);
        EXPECT_EQ(litRegion(picture).count > 0, c.steps) << litRegion(picture).count << " pixels drawn";
    }
}

TEST_F(ParticleGLTest, FrozenFireResumesWhereItStopped)
{
    FireParticlesystem fire(256);
    fire.setPosition({0, 0, 3});  // behind the camera
    renderScene({&fire});
    renderScene({&fire});
    // Taken after two culled renders, so the single visible render below is exactly one step away
    // from it.
    const std::vector<float> frozen = snapshot(fire.positions(), fire.particleCount());

    fire.setPosition({0, 0, -3});
    renderScene({&fire});
    for (int32_t i = 0; i < fire.particleCount(); ++i) {
        const Vector3D was = particle(frozen.data(), i);
        if (was.z > 0.48f)
            continue;  // restarts at a random place
        // Reading the velocity after the step is fine, since the fire keeps its velocities
        // unchanged.
        const Vector3D v = particle(fire.velocities(), i);
        expectVectorEq(particle(fire.positions(), i), {was.x + v.x, was.y + v.y, was.z + v.z}, "one step on");
    }
}

TEST_F(ParticleGLTest, SnowBehindTheCameraStillFalls)
{
    SnowParticlesystem snow(256);
    // The flakes' start volume now spans z = 47 to 60, entirely behind the camera at the origin,
    // so any culling by position would freeze them.
    snow.setPosition({0, 0, 50});
    const std::vector<float> before = snapshot(snow.positions(), snow.particleCount());
    renderScene({&snow});
    EXPECT_NE(snapshot(snow.positions(), snow.particleCount()), before);
}

TEST_F(ParticleGLTest, CullingBoxIsTestedUnscaledBySize)
{
    // The box sits at local x = 2 on a node 8 to the left: unscaled it lies
    // just outside the view (x = -6 at depth 10), scaled by 2 it would be in
    // view. The particle, scaled, would land in the middle of the picture.
    StillParticles still({{4, 0, 0}}, "solid_sprite", 8);
    still.setAABBOrigin({2, 0, 0});
    // Replaces the unlimited box that StillParticles sets up, which would never be culled.
    still.setAABBExtent({0.2f, 0.2f, 0.2f});
    still.setPosition({-8, 0, -10});
    // The size does scale the particle: 4 * 2 - 8 = 0, the middle of the picture. An empty picture
    // therefore means the system was culled and not that its sprite fell outside the view.
    still.setSize(2.0f);
    const Picture picture = renderScene({&still});
    EXPECT_EQ(still.steps, 0);
    EXPECT_EQ(litRegion(picture).count, 0u);

    still.setAABBOrigin({4, 0, 0});  // now x = -4, in view
    const Picture visible = renderScene({&still});
    // The counter runs over both renders, so 1 means that only the second one stepped.
    EXPECT_EQ(still.steps, 1);
    EXPECT_GT(litRegion(visible).count, 0u);
}

// ------------------------------------------------------------ drawing

TEST_F(ParticleGLTest, SpritesAppearAtTheirPositionsScaledBySize)
{
    constexpr float kPointSize = 16;
    struct Case {
        float size;
        Vector3D world;  // where the particle should appear
    };
    // Position is local point times size plus node position: (1, 0.5, 0) * 2 + (0, 0, -10) = (2,
    // 1, -10). The local z is 0, so the size doesn't change the depth.
    const Case cases[] = {{1.0f, {1, 0.5f, -10}}, {2.0f, {2, 1, -10}}, {0.5f, {0.5f, 0.25f, -10}}};
    StillParticles still({{1, 0.5f, 0}}, "solid_sprite", kPointSize);
    still.setPosition({0, 0, -10});
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        still.setSize(c.size);
        const Picture picture = renderScene({&still});
        keepScreenshot(picture, "particles-still-size-" + std::to_string(int(c.size * 10)));
        const LitRegion region = litRegion(picture);
        const auto expected = projected(c.world);
        // 256 pixels at every size: the size moves the particles apart but leaves the sprites
        // themselves at 16 by 16 pixels.
        EXPECT_EQ(region.count, std::size_t(kPointSize * kPointSize));
        // One pixel of slack, because a point covers whole pixels while its projected centre can
        // fall anywhere between them.
        EXPECT_NEAR(region.centroidX, expected[0], 1.0);
        EXPECT_NEAR(region.centroidY, expected[1], 1.0);
        EXPECT_EQ(uniformFloat(still.render_program_object(), "size"), c.size);
    }
}

TEST_F(ParticleGLTest, SpritesAddUpOverTheBackground)
{
    constexpr Rgb kBackground = {64, 64, 64};
    for (int stacked = 1; stacked <= 3; ++stacked) {
        SCOPED_TRACE(std::to_string(stacked) + " sprites on one spot");
        // The parentheses build a list of `stacked` equal points, all at the same depth; each must
        // be added, none may hide another.
        StillParticles still(std::vector<Vector3D>(std::size_t(stacked), Vector3D{0, 0, -10}), "solid_sprite", 8);
        const Picture picture = renderScene({&still}, kBackground);
        Rgb expected;
        for (int c = 0; c < 3; ++c)
            expected[c] = std::min(255, kBackground[c] + stacked * kSolidColour[c]);
        expectColourNear(picture.rgb(kWindowWidth / 2, kWindowHeight / 2), expected, "sprite centre");
        // An 8-pixel sprite reaches 4 pixels from its centre, so 20 pixels to the side is clear
        // background.
        expectColourNear(picture.rgb(kWindowWidth / 2 + 20, kWindowHeight / 2), kBackground, "beside the sprite");
    }
}

TEST_F(ParticleGLTest, SpriteImageSpansEachPointUpright)
{
    // Coordinate replacement runs (s, t) across the sprite with t = 0 at the
    // top, so the image's top row shows at the top of each point.
    constexpr int kPointSize = 32, kOffset = 8;
    StillParticles still({{0, 0, -10}}, "quadrant_sprite", kPointSize);
    const Picture picture = renderScene({&still});
    keepScreenshot(picture, "particles-sprite-quadrants");
    const int cx = kWindowWidth / 2, cy = kWindowHeight / 2;
    // Window y runs upwards, so cy + kOffset is the upper half. Each sample is 8 pixels from the
    // centre of a 32-pixel point, in the middle of its 16-pixel quadrant and away from the seams,
    // where filtering mixes the colours.
    const std::array<std::pair<int, int>, 4> samples = {
        {{cx - kOffset, cy + kOffset}, {cx + kOffset, cy + kOffset}, {cx - kOffset, cy - kOffset},
         {cx + kOffset, cy - kOffset}}};
    const char* names[] = {"top left", "top right", "bottom left", "bottom right"};
    for (int q = 0; q < 4; ++q)
        expectColourNear(picture.rgb(samples[q].first, samples[q].second), kQuadrantColours[q], names[q]);
}

TEST_F(ParticleGLTest, SpritesAreHiddenByNearerGeometryAndWriteNoDepth)
{
    // One sprite behind the occluded left half, one in the open right half.
    LeftHalfOccluder occluder;
    StillParticles still({{-2, 0, -10}, {2, 0, -10}}, "solid_sprite", 8);
    const Picture picture = renderScene({&occluder, &still});
    const auto left = projected({-2, 0, -10}), right = projected({2, 0, -10});
    // The occluder is at z = -5 and the sprite at z = -10. Were the depth test off, the sprite
    // would be added to the grey and give (164, 228, 132).
    expectColourNear(picture.rgb(int(left[0]), int(left[1])), LeftHalfOccluder::kColour, "hidden sprite");
    expectColourNear(picture.rgb(int(right[0]), int(right[1])), kSolidColour, "open sprite");
    float depth = 0;
    // Read at a pixel the open sprite covers. Had the sprite written depth, the value there would
    // be below 1.
    glReadPixels(int(right[0]), int(right[1]), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(depth, 1.0f) << "the cleared depth is still there";
}

TEST_F(ParticleGLTest, DrawLeavesItsStateSetNotRestored)
{
    StillParticles still({{0, 0, -10}}, "solid_sprite", 8);
    struct Capability {
        const char* name;
        GLenum capability;
        bool expected;
    };
    // Expected after a draw whatever was set before. Drawing one system therefore switches
    // lighting and face culling on for whatever is drawn next.
    const Capability capabilities[] = {
        {"blending", GL_BLEND, false},          {"point sprites", GL_POINT_SPRITE, false},
        {"texturing", GL_TEXTURE_2D, false},    {"lighting", GL_LIGHTING, true},
        {"culling", GL_CULL_FACE, true},        {"vertex array", GL_VERTEX_ARRAY, false},
    };
    // Both starting states are needed: a draw that put the old state back would pass for some
    // entries in one round and fail for them in the other.
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "all on before" : "all off before");
        // The vertex array is client state, which glEnable and glDisable don't accept, so it is
        // left out here; glIsEnabled does accept it below.
        for (const Capability& c : capabilities)
            if (c.capability != GL_VERTEX_ARRAY)
                before ? glEnable(c.capability) : glDisable(c.capability);
        glDepthMask(before ? GL_TRUE : GL_FALSE);
        still.render();
        for (const Capability& c : capabilities)
            EXPECT_EQ(glIsEnabled(c.capability) == GL_TRUE, c.expected) << c.name;
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_EQ(depthWrites, GL_TRUE);
        // Starts at -1, so 0 has to come from the query.
        GLint program = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(program, 0);
    }
}

TEST_F(ParticleGLTest, SpriteFilteringIsSetAgainOnlyBeforeTheFirstTick)
{
    struct Case {
        int32_t frame;
        GLint minFilter, magFilter, generateMipmap;
    };
    const Case cases[] = {{1, GL_NEAREST, GL_NEAREST, GL_FALSE},
                          {0, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_TRUE}};
    StillParticles still({{0, 0, -10}}, "solid_sprite", 8);
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        // Both cases start from nearest filtering without mipmaps, set by hand. Values that
        // survive the draw show it left the texture alone; the mipmap values show it set them
        // again.
        glBindTexture(GL_TEXTURE_2D, still.pointsprite());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
        frame = c.frame;
        still.render();
        // Bound again because the draw may leave another texture bound, and the queries below read
        // the bound one.
        glBindTexture(GL_TEXTURE_2D, still.pointsprite());
        GLint minFilter = 0, magFilter = 0, generateMipmap = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, &generateMipmap);
        EXPECT_EQ(minFilter, c.minFilter);
        EXPECT_EQ(magFilter, c.magFilter);
        EXPECT_EQ(generateMipmap, c.generateMipmap);
    }
}

TEST_F(ParticleGLTest, EmptySystemDrawsNothingAndRaisesNoError)
{
    StillParticles empty({}, "solid_sprite", 8);
    // No scene render happens here, so the buffer is cleared by hand; otherwise the sprites of an
    // earlier test could still be in it.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    empty.render();
    // Rendered directly, without the stderr check of renderScene(), so the GL error is asked for
    // here.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Having no particles is not treated as being culled: the update still runs once.
    EXPECT_EQ(empty.steps, 1);
    EXPECT_EQ(litRegion({Screenshot::readBackBuffer(kWindowWidth, kWindowHeight)}).count, 0u);
}

// ------------------------------------------------------------ the real systems on screen

TEST_F(ParticleGLTest, FireJetIsDrawnAlongPlusZFromTheNode)
{
    // Seen from the side (camera on +x looking along -x), the node's +z
    // runs to the left of the picture: the flame must lie there, long and
    // thin, starting at the node.
    scene->camera()->setPosition({2, 0, 0.2f});
    // A quarter turn makes the camera look along -x. Its z of 0.2 puts it about level with the
    // middle of the jet, which spans -0.09 to 0.48.
    scene->camera()->setRotation({0, 90, 0});
    FireParticlesystem fire(kFireParticles);
    Picture picture;
    for (int drawn = 0; drawn < 30; ++drawn)  // past the first particles' lifetime
        picture = renderScene({&fire});
    keepScreenshot(picture, "particles-fire-side");
    const LitRegion region = litRegion(picture);
    ASSERT_GT(region.count, 0u);
    const auto origin = projected({0, 0, 0}), tip = projected({0, 0, 0.48f});
    // Points stick out around their centres by part of their size. The camera is 2.01 from the
    // node, so the size is 25 / 2.01, about 12 pixels, and a whole point size is allowed on each
    // side.
    const double margin = currentPointSize();
    EXPECT_GT(region.maxX - region.minX, 3 * (region.maxY - region.minY) / 2) << "long and thin";
    // The sideways drift adds up along the way: the jet widens towards the tip.
    const int nearNode = int(origin[0] + 0.8 * (tip[0] - origin[0]) * 0.25);
    const int nearTip = int(origin[0] + 0.8 * (tip[0] - origin[0]));
    EXPECT_GT(litInColumn(picture, nearTip), litInColumn(picture, nearNode) * 3 / 2) << "widening";
    EXPECT_LT(region.centroidX, origin[0]) << "towards +z, to the left";
    // Screen x falls towards the tip, so the far end is minX. One step of up to 0.12 is a quarter
    // of the 0.48 length; 0.3 leaves some room for particles nearer the camera, which appear
    // larger and further out.
    EXPECT_GE(region.minX, tip[0] - 0.3 * (origin[0] - tip[0]) - margin) << "no further than one step past the tip";
    EXPECT_LE(region.maxX, projected({0, 0, -0.09f})[0] + margin) << "no further back than the spawn box";
}

TEST_F(ParticleGLTest, SnowFillsItsVolumeInFrontOfTheCamera)
{
    SnowParticlesystem snow(kFireParticles);
    snow.setPosition({0, 0, -14});  // the volume spans z -17..-4 in front
    Picture picture;
    for (int drawn = 0; drawn < 10; ++drawn)
        picture = renderScene({&snow});
    keepScreenshot(picture, "particles-snow");
    const LitRegion region = litRegion(picture);
    // Thousands of 5-pixel flakes: a large share of the picture, spread over it.
    EXPECT_GT(region.count, std::size_t(kWindowWidth * kWindowHeight / 20));
    // The volume is symmetric about the view axis in x and y, so the centroid must be near the
    // middle, within 64 pixels across and 48 up or down.
    EXPECT_NEAR(region.centroidX, kWindowWidth / 2.0, kWindowWidth / 10.0);
    EXPECT_NEAR(region.centroidY, kWindowHeight / 2.0, kWindowHeight / 10.0);
}

// ------------------------------------------------------------ failures

using ParticleDeathTest = ParticleGLTest;

TEST_F(ParticleDeathTest, MissingSpritesAndNegativeCountsEndTheGame)
{
    struct Case {
        const char* name;
        const char* removedSprite;  // null: all sprites present
        std::function<void()> make;
        const char* message;
    };
    // The cases share one directory and removed sprites are not put back. The negative count comes
    // last, with the fire's sprite already gone, so its message also shows that the count is
    // checked before the sprite is loaded.
    const Case cases[] = {
        {"fire without its sprite", "fire_sprite.png", [] { FireParticlesystem fire(4); },
         "^Error: couldn't load texture: there is no texture named: fire_sprite\\.png$"},
        {"snow without its sprite", "snow_sprite.png", [] { SnowParticlesystem snow(4); },
         "^Error: couldn't load texture: there is no texture named: snow_sprite\\.png$"},
        {"a negative count", nullptr, [] { FireParticlesystem fire(-1); },
         "^Error: a particle system needs a particle count of at least 0, got -1\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.removedSprite != nullptr)
            std::filesystem::remove(resources.path() / c.removedSprite);
        // The constructor runs in a child process, so the exit doesn't end the test program. The
        // message is a regular expression matched against the child's stderr, which is why the
        // dots in the file names are escaped.
        EXPECT_EXIT(c.make(), ::testing::ExitedWithCode(kFatalExitStatus), c.message);
    }
}

}  // namespace
