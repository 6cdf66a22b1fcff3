// The pictures as the game's texture loader hands them to OpenGL: sky faces
// that join without seams in the skybox's cube, soft-edged particle sprites,
// and road pictures with lane markings and a chequered start line that the
// road mesh lays across the start.
#include "MeshQueries.h"
#include "PathGeometry.h"
#include "RaceFacts.h"
#include "WorldFiles.h"

#include "engine/ResourceLoaders.h"
#include "platform/GLEntryPoints.h"
#include "platform/ResourceDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using G = PathGeometry;

constexpr int kChannels = 4;
constexpr double kSeamMeanLimit = 4.0;   // mean colour step across an edge, in 0..255 per channel
constexpr double kSeamMaxLimit = 48.0;   // no single texel pair jumps more than this
constexpr int kOpaqueCentre = 200;       // a sprite's middle is nearly opaque ...
constexpr int kMaxAlphaStep = 24;        // ... and fades without a hard edge
constexpr float kStartPieceReach = 40.0f; // the start picture stays this near the start line

// A texture as OpenGL holds it after the game's loader: RGBA rows, t = 0 first.
struct Texels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* at(int x, int y) const
    {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return &rgba[(std::size_t(y) * width + x) * kChannels];
    }
    // The texel at texture coordinates (s, t) in [0, 1].
    const uint8_t* atST(double s, double t) const { return at(int(s * width), int(t * height)); }
};

Texels load(const std::string& name)
{
    ResourceDirectory::setDirectory(WorldFiles::directory());
    const auto path = ResourceDirectory::pathForResource(name, "png");
    Texels texels;
    if (!path)
        return texels;
    const GLuint texture = LoadTexture(path->c_str(), GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 1, 0.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texels.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &texels.height);
    texels.rgba.resize(std::size_t(texels.width) * texels.height * kChannels);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.rgba.data());
    glDeleteTextures(1, &texture);
    return texels;
}

double colourStep(const uint8_t* a, const uint8_t* b)
{
    return (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2])) / 3.0;
}

// The skybox's cube, face by face: the corners at texture coordinates (0, 0),
// (1, 0) and (0, 1), on the cube of half size 1 (the skybox draws it at 5000).
struct Face {
    std::array<float, 3> origin, sEnd, tEnd;
};
const Face kCube[6] = {
    {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}},  // west: (-S,S,S)->(0,0), (-S,S,-S)->(1,0), (-S,-S,S)->(0,1)
    {{1, 1, -1}, {1, 1, 1}, {1, -1, -1}},    // east
    {{-1, -1, 1}, {-1, -1, -1}, {1, -1, 1}}, // down
    {{1, 1, 1}, {1, 1, -1}, {-1, 1, 1}},     // up
    {{-1, 1, -1}, {1, 1, -1}, {-1, -1, -1}}, // north
    {{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}},     // south
};

std::array<float, 3> onFace(const Face& f, double s, double t)
{
    std::array<float, 3> p;
    for (int i = 0; i < 3; ++i)
        p[std::size_t(i)] = float(f.origin[std::size_t(i)] + s * (f.sEnd[std::size_t(i)] - f.origin[std::size_t(i)]) +
                                  t * (f.tEnd[std::size_t(i)] - f.origin[std::size_t(i)]));
    return p;
}

// Texture coordinates of a cube point on face `f` (the point lies in its plane).
void toFace(const Face& f, const std::array<float, 3>& p, double* s, double* t)
{
    double ds = 0, dt = 0, ls = 0, lt = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const double su = f.sEnd[i] - f.origin[i], tu = f.tEnd[i] - f.origin[i];
        ds += (p[i] - f.origin[i]) * su;
        dt += (p[i] - f.origin[i]) * tu;
        ls += su * su;
        lt += tu * tu;
    }
    *s = ds / ls;
    *t = dt / lt;
}

// The face other than `self` whose plane holds the cube edge point p.
int neighbourFace(int self, const std::array<float, 3>& p)
{
    for (int f = 0; f < 6; ++f) {
        if (f == self)
            continue;
        const Face& face = kCube[f];
        // A face's plane: the axis on which all its corners agree.
        for (std::size_t axis = 0; axis < 3; ++axis)
            if (face.origin[axis] == face.sEnd[axis] && face.origin[axis] == face.tEnd[axis] &&
                std::fabs(p[axis] - face.origin[axis]) < 1e-4f)
                return f;
    }
    return -1;
}

TEST(WorldTexturesGLTest, SkyFacesJoinWithoutSeamsInTheSkyboxCube)
{
    std::vector<Texels> faces;
    for (const std::string& name : WorldFiles::skyNames())
        faces.push_back(load(name));
    double seamSum = 0.0, seamMax = 0.0;
    int seamCount = 0;
    for (int f = 0; f < 6; ++f) {
        const Texels& tex = faces[std::size_t(f)];
        ASSERT_GT(tex.width, 0);
        for (int i = 0; i < tex.width; ++i)
            for (int edge = 0; edge < 4; ++edge) {
                // The texel centre next to the edge, and the point on the edge itself.
                const double along = (i + 0.5) / tex.width;
                double s = 0, t = 0;
                switch (edge) {
                case 0: s = along, t = 0.0; break;
                case 1: s = along, t = 1.0; break;
                case 2: s = 0.0, t = along; break;
                default: s = 1.0, t = along; break;
                }
                const auto p = onFace(kCube[f], s, t);
                const int other = neighbourFace(f, p);
                ASSERT_GE(other, 0);
                double s2 = 0, t2 = 0;
                toFace(kCube[other], p, &s2, &t2);
                const uint8_t* mine = tex.atST(std::min(s, 0.9999), std::min(t, 0.9999));
                const Texels& theirs = faces[std::size_t(other)];
                const uint8_t* across = theirs.atST(std::clamp(s2, 0.0, 0.9999), std::clamp(t2, 0.0, 0.9999));
                const double step = colourStep(mine, across);
                seamSum += step;
                seamMax = std::max(seamMax, step);
                ++seamCount;
            }
    }
    EXPECT_LT(seamSum / seamCount, kSeamMeanLimit);
    EXPECT_LT(seamMax, kSeamMaxLimit);
}

TEST(WorldTexturesGLTest, TheSkyIsBrighterAboveThanBelow)
{
    const Texels up = load("up"), down = load("down");
    auto brightness = [](const Texels& t) {
        double sum = 0;
        for (std::size_t i = 0; i < t.rgba.size(); i += kChannels)
            sum += t.rgba[i] + t.rgba[i + 1] + t.rgba[i + 2];
        return sum / double(t.rgba.size());
    };
    EXPECT_GT(brightness(up), brightness(down));
}

TEST(WorldTexturesGLTest, SpritesAreSoftRoundBlobs)
{
    for (const std::string& name : WorldFiles::spriteNames()) {
        SCOPED_TRACE(name);
        const Texels tex = load(name);
        ASSERT_GT(tex.width, 0);
        EXPECT_GT(tex.at(tex.width / 2, tex.height / 2)[3], kOpaqueCentre);
        for (const auto& corner : {std::array<int, 2>{0, 0}, {tex.width - 1, 0}, {0, tex.height - 1}, {tex.width - 1, tex.height - 1}}) {
            EXPECT_EQ(tex.at(corner[0], corner[1])[3], 0);
            EXPECT_LT(colourStep(tex.at(corner[0], corner[1]), std::array<uint8_t, 4>{0, 0, 0, 0}.data()), 1.0)
                << "the rim is black too, as additive blending needs";
        }
        int hardest = 0;
        for (int y = 0; y < tex.height; ++y)
            for (int x = 1; x < tex.width; ++x) {
                hardest = std::max(hardest, std::abs(tex.at(x, y)[3] - tex.at(x - 1, y)[3]));
                hardest = std::max(hardest, std::abs(tex.at(y, x)[3] - tex.at(y, x - 1)[3]));
            }
        EXPECT_LE(hardest, kMaxAlphaStep);
    }
}

class RoadTextureGLTest : public ::testing::TestWithParam<int> {};

TEST_P(RoadTextureGLTest, HasLaneMarkingsOnAsphaltAndAChequeredStartLine)
{
    const Texels tex = load(WorldFiles::trackName(GetParam()));
    ASSERT_GT(tex.width, 0);
    auto isWhite = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    auto isBlack = [](const uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; };
    auto isAsphalt = [](const uint8_t* p) { return p[0] > 50 && p[0] < 120 && std::abs(p[0] - p[2]) < 30; };
    int white = 0, asphalt = 0;
    for (int y = 0; y < tex.height; ++y)
        for (int x = tex.width / 8; x < tex.width * 3 / 8; ++x) {
            white += isWhite(tex.at(x, y));
            asphalt += isAsphalt(tex.at(x, y));
        }
    const int area = tex.height * tex.width / 4;
    EXPECT_GT(asphalt, area * 6 / 10) << "mostly asphalt";
    EXPECT_GT(white, area / 100) << "with lane markings";
    EXPECT_LT(white, area / 5);
    // The start half: black and white squares across the road at t = 0.
    int blackAtLine = 0, whiteAtLine = 0, blackInPlain = 0;
    for (int x = tex.width * 5 / 8; x < tex.width * 7 / 8; ++x) {
        blackAtLine += isBlack(tex.at(x, 0));
        whiteAtLine += isWhite(tex.at(x, 0));
        blackInPlain += isBlack(tex.at(x - tex.width / 2, 0));
    }
    EXPECT_GT(blackAtLine, tex.width / 16);
    EXPECT_GT(whiteAtLine, tex.width / 16);
    EXPECT_EQ(blackInPlain, 0);
}

TEST_P(RoadTextureGLTest, TheRoadShowsTheStartPictureOnlyAtTheStart)
{
    const OctreeBlock& road = WorldFiles::mesh(WorldFiles::trackName(GetParam()));
    const Vector3D start = WorldFiles::racingLine(GetParam(), -1)[0];
    int startFaces = 0;
    for (uint32_t f = 0; f < road.faceCount(); ++f) {
        const uint32_t* idx = road.indices() + std::size_t(f) * 3;
        const float u = road.vertex(idx[0])[6];
        if (u <= 0.5f)
            continue;
        ++startFaces;
        EXPECT_LT(G::flatDistance(MeshQueries::vertex(road, idx[0]), start), kStartPieceReach);
    }
    EXPECT_GT(startFaces, 0);
}

INSTANTIATE_TEST_SUITE_P(Tracks, RoadTextureGLTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& testCase) { return "track" + std::to_string(testCase.param + 1); });

}  // namespace
