// Octree mesh queries at race scale: the hover line query and the ship-proxy
// versus border query against brute force (and, for lines, against Bullet's
// BVH), frustum culling of a 100k-triangle landscape, and loading that mesh.
// Every input is generated here, deterministically, so runs are comparable.
#include "BenchWindow.h"
#include "engine/Octree.h"
#include "engine/OctreeBlock.h"
#include "engine/Scene.h"
#include "math/Intersection.h"
#include "math/RayTriangle.h"
#include "math/TriTriIntersection.h"
#include "math/glm.h"
#include "octree/OctreeBuilder.h"
#include "platform/ResourceDirectory.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;

// ------------------------------------------------------------ landscape

// A 224 x 224-quad heightfield, 4 km on a side, centred on the origin:
// 100 352 triangles of about 18 units, the size of a race landscape.
constexpr int kTerrainQuadsPerSide = 224;
constexpr double kTerrainSideUnits = 4000.0;
constexpr double kTerrainHalfSideUnits = kTerrainSideUnits / 2;
// Step of the central differences that give the vertex normals, in units.
constexpr double kNormalStepUnits = 0.5;

// ------------------------------------------------------------ track

// A closed road of about 5 km around the origin: a wobbling circle whose
// tightest curve has a radius of about 440 units, with hills of some 40 units.
constexpr int kTrackSegments = 2400;            // about 2 units per segment
constexpr int kRoadStripsAcross = 4;            // quads across the road
constexpr double kTrackMeanRadiusUnits = 750.0;
constexpr double kTrackRadiusWobble2Units = 150.0;  // amplitude of the 2-lobe wobble
constexpr double kTrackRadiusWobble3Units = 60.0;   // amplitude of the 3-lobe wobble
constexpr double kTrackBaseHeightUnits = 40.0;
constexpr double kTrackHill2Units = 25.0;
constexpr double kTrackHill5Units = 12.0;
constexpr double kRoadHalfWidthUnits = 6.0;
// Banking grows with the curvature (1/units) up to a limit, as on a race track.
constexpr double kBankDegreesPerCurvature = 5000.0;
constexpr double kMaxBankDegrees = 12.0;
// Step of the central differences along the loop, as a share of a lap.
constexpr double kTrackDerivativeStep = 1e-5;
// The border walls run vertically from below the road edge to above it.
constexpr double kWallDepthBelowRoadUnits = 1.0;
constexpr double kWallHeightAboveRoadUnits = 5.0;

// ------------------------------------------------------------ ship proxy

// The ship's collision proxy: an ellipsoid of 8 slices and 4 stacks
// (48 triangles), long along its own z axis.
constexpr int kProxySlices = 8;
constexpr int kProxyStacks = 4;
constexpr double kProxySemiAxisXUnits = 1.6;
constexpr double kProxySemiAxisYUnits = 0.7;
constexpr double kProxySemiAxisZUnits = 3.2;
// Ships float this high over the road.
constexpr double kHoverHeightUnits = 3.0;

// ------------------------------------------------------------ queries

// The hover query: from 50 units above the ship to 10 000 units below it.
constexpr float kHoverSegmentAboveUnits = 50.0f;
constexpr float kHoverSegmentBelowUnits = 10000.0f;
constexpr int kHoverQueries = 256;
// Terrain queries fall in a square 6 % wider than the terrain (about 89 %
// over the mesh); track queries up to 7.5 units either side of the centre
// line (80 % over the 12-unit road).
constexpr double kTerrainQuerySpread = 1.06;
constexpr double kTrackQueryHalfSpreadUnits = 7.5;
// The octree and brute force run the same per-face test; points near a shared
// edge may be claimed by either neighbour, whose planes agree this closely there.
constexpr float kHeightToleranceUnits = 1e-3f;
// Bullet decides triangle edges its own way; allowed share of disagreements.
constexpr double kMaxBulletMismatchShare = 0.01;
constexpr uint64_t kHoverSeed = 0x484f564552;  // any fixed value

// Poses per proxy group: one group clear of the walls, one touching them.
constexpr int kProxyPosesPerGroup = 8;
constexpr double kNearWallClearOffsetUnits = 3.4;  // a side stays 0.7 units off the wall
constexpr double kTouchingOffsetUnits = 5.3;       // a side pokes about 0.9 units through it
constexpr double kClearTwistDegrees = 8.0;
constexpr double kTouchingTwistDegrees = 5.0;
constexpr double kTouchingRollDegrees = 6.0;

// ------------------------------------------------------------ camera

// A chase camera on the track: 45 degree vertical field of view on a 4:3
// screen, near 1 and far 7000 units, 6 units up and 14 back, looking 40 ahead.
constexpr float kFovyDegrees = 45.0f;
constexpr float kAspect = 4.0f / 3.0f;
constexpr float kNearUnits = 1.0f;
constexpr float kFarUnits = 7000.0f;
constexpr double kCameraHeightUnits = 6.0;
constexpr double kCameraBackUnits = 14.0;
constexpr double kCameraLookAheadUnits = 40.0;
constexpr double kCameraTargetHeightUnits = 2.0;
constexpr int kCameraPoses = 16;

// The builder's default leaf size, and the alternatives compared with it.
constexpr uint32_t kDefaultFacesPerLeaf = 32;
const char* const kLoadedMeshName = "terrain";

// ------------------------------------------------------------ small helpers

// SplitMix64: the same numbers on every platform, unlike std distributions.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    // Uniform in [0, 1).
    double next()
    {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return double(z >> 11) * 0x1.0p-53;
    }
    // Uniform in [-1, 1).
    double signedNext() { return 2 * next() - 1; }

private:
    uint64_t state_;
};

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec normalised(Vec a) { return a * (1 / std::sqrt(dot(a, a))); }
constexpr Vec kUp = {0, 1, 0};

uint32_t addVertex(TriangleMesh& mesh, Vec position, Vec normal)
{
    MeshVertex vertex{};
    const Vec n = normalised(normal);
    vertex.position[0] = float(position.x);
    vertex.position[1] = float(position.y);
    vertex.position[2] = float(position.z);
    vertex.normal[0] = float(n.x);
    vertex.normal[1] = float(n.y);
    vertex.normal[2] = float(n.z);
    mesh.vertices.push_back(vertex);
    return uint32_t(mesh.vertices.size() - 1);
}

Vec positionOf(const TriangleMesh& mesh, uint32_t vertex)
{
    const float* p = mesh.vertices[vertex].position;
    return {p[0], p[1], p[2]};
}

// Adds a face wound so that its normal, (b - a) x (c - a), points to `facing`.
void addTriangle(TriangleMesh& mesh, uint32_t a, uint32_t b, uint32_t c, Vec facing)
{
    const Vec pa = positionOf(mesh, a);
    const Vec normal = cross(positionOf(mesh, b) - pa, positionOf(mesh, c) - pa);
    if (dot(normal, facing) < 0)
        std::swap(b, c);
    mesh.faces.push_back({a, b, c});
}

// Quad a-b-c-d (in order around it) as two faces turned to `facing`.
void addQuad(TriangleMesh& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vec facing)
{
    addTriangle(mesh, a, b, c, facing);
    addTriangle(mesh, a, c, d, facing);
}

// ------------------------------------------------------------ mesh generation

// Rolling hills from summed sines: some 100 units of relief over kilometres.
double terrainHeight(double x, double z)
{
    return 60 * std::sin(x / 310) * std::cos(z / 270) + 25 * std::sin((x + z) / 130) +
           8 * std::sin(x / 47) * std::sin(z / 53);
}

Vec terrainNormal(double x, double z)
{
    const double dx = (terrainHeight(x + kNormalStepUnits, z) - terrainHeight(x - kNormalStepUnits, z)) /
                      (2 * kNormalStepUnits);
    const double dz = (terrainHeight(x, z + kNormalStepUnits) - terrainHeight(x, z - kNormalStepUnits)) /
                      (2 * kNormalStepUnits);
    return {-dx, 1, -dz};
}

TriangleMesh makeTerrainMesh()
{
    TriangleMesh mesh;
    constexpr int side = kTerrainQuadsPerSide + 1;
    const double step = kTerrainSideUnits / kTerrainQuadsPerSide;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const double x = -kTerrainHalfSideUnits + i * step;
            const double z = -kTerrainHalfSideUnits + j * step;
            addVertex(mesh, {x, terrainHeight(x, z), z}, terrainNormal(x, z));
        }
    auto at = [](int i, int j) { return uint32_t(i * side + j); };
    for (int i = 0; i < kTerrainQuadsPerSide; ++i)
        for (int j = 0; j < kTerrainQuadsPerSide; ++j)
            addQuad(mesh, at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j), kUp);
    return mesh;
}

// The centre line at `lap` (0..1 once round).
Vec trackCentre(double lap)
{
    const double angle = kTwoPi * lap;
    const double radius = kTrackMeanRadiusUnits + kTrackRadiusWobble2Units * std::sin(2 * angle) +
                          kTrackRadiusWobble3Units * std::cos(3 * angle + 0.4);
    const double height = kTrackBaseHeightUnits + kTrackHill2Units * std::sin(2 * angle) +
                          kTrackHill5Units * std::sin(5 * angle + 1);
    return {radius * std::cos(angle), height, radius * std::sin(angle)};
}

// Where the road is at one point of the lap and which way it runs.
struct TrackFrame {
    Vec centre;
    Vec tangent;     // unit, along the driving direction
    Vec level;       // unit, horizontal, across the road
    Vec across;      // unit, across the road, tilted by the banking
    double heading;  // radians about y that turn +z onto the tangent
};

double headingOf(Vec direction) { return std::atan2(direction.x, direction.z); }

// Banking from the turn of the heading per unit of road.
double bankRadians(double lap)
{
    const Vec before = trackCentre(lap - kTrackDerivativeStep), after = trackCentre(lap + kTrackDerivativeStep);
    const Vec mid = trackCentre(lap);
    double turn = headingOf(after - mid) - headingOf(mid - before);
    turn = std::remainder(turn, kTwoPi);
    const Vec chord = after - before;
    const double curvature = turn / std::hypot(chord.x, chord.z) * 2;
    const double degrees = std::clamp(curvature * kBankDegreesPerCurvature, -kMaxBankDegrees, kMaxBankDegrees);
    return degrees * kPi / 180;
}

TrackFrame trackFrame(double lap)
{
    TrackFrame frame;
    frame.centre = trackCentre(lap);
    frame.tangent = normalised(trackCentre(lap + kTrackDerivativeStep) - trackCentre(lap - kTrackDerivativeStep));
    frame.level = normalised(Vec{-frame.tangent.z, 0, frame.tangent.x});
    const double bank = bankRadians(lap);
    frame.across = frame.level * std::cos(bank) + kUp * std::sin(bank);
    frame.heading = headingOf(frame.tangent);
    return frame;
}

double segmentLap(int segment) { return double(segment) / kTrackSegments; }

// Lateral position of road vertex column `column`, from one edge to the other.
double columnOffset(int column)
{
    return -kRoadHalfWidthUnits + 2 * kRoadHalfWidthUnits * column / kRoadStripsAcross;
}

TriangleMesh makeTrackMesh()
{
    TriangleMesh mesh;
    constexpr int columns = kRoadStripsAcross + 1;
    for (int k = 0; k < kTrackSegments; ++k) {
        const TrackFrame frame = trackFrame(segmentLap(k));
        Vec normal = cross(frame.across, frame.tangent);
        if (normal.y < 0)
            normal = normal * -1;
        for (int column = 0; column < columns; ++column)
            addVertex(mesh, frame.centre + frame.across * columnOffset(column), normal);
    }
    auto at = [](int k, int column) { return uint32_t((k % kTrackSegments) * columns + column); };
    for (int k = 0; k < kTrackSegments; ++k)
        for (int column = 0; column < kRoadStripsAcross; ++column)
            addQuad(mesh, at(k, column), at(k, column + 1), at(k + 1, column + 1), at(k + 1, column), kUp);
    return mesh;
}

// Two vertical walls along the road edges, facing the road.
TriangleMesh makeBorderMesh()
{
    TriangleMesh mesh;
    constexpr int verticesPerRing = 4;  // bottom and top of each of the two walls
    std::vector<Vec> inward;
    for (int k = 0; k < kTrackSegments; ++k) {
        const TrackFrame frame = trackFrame(segmentLap(k));
        for (int side = 0; side < 2; ++side) {
            const Vec edge = frame.centre + frame.across * columnOffset(side == 0 ? 0 : kRoadStripsAcross);
            const Vec facing = frame.level * (side == 0 ? 1.0 : -1.0);
            addVertex(mesh, edge - kUp * kWallDepthBelowRoadUnits, facing);
            addVertex(mesh, edge + kUp * kWallHeightAboveRoadUnits, facing);
            inward.push_back(facing);
        }
    }
    auto at = [](int k, int side, int top) {
        return uint32_t((k % kTrackSegments) * verticesPerRing + side * 2 + top);
    };
    for (int k = 0; k < kTrackSegments; ++k)
        for (int side = 0; side < 2; ++side)
            addQuad(mesh, at(k, side, 0), at(k, side, 1), at(k + 1, side, 1), at(k + 1, side, 0),
                    inward[std::size_t(k) * 2 + std::size_t(side)]);
    return mesh;
}

Vec ellipsoidPoint(double polar, double azimuth)
{
    return {kProxySemiAxisXUnits * std::sin(polar) * std::cos(azimuth), kProxySemiAxisYUnits * std::cos(polar),
            kProxySemiAxisZUnits * std::sin(polar) * std::sin(azimuth)};
}

Vec ellipsoidNormal(Vec p)
{
    return {p.x / (kProxySemiAxisXUnits * kProxySemiAxisXUnits), p.y / (kProxySemiAxisYUnits * kProxySemiAxisYUnits),
            p.z / (kProxySemiAxisZUnits * kProxySemiAxisZUnits)};
}

TriangleMesh makeProxyMesh()
{
    TriangleMesh mesh;
    const uint32_t top = addVertex(mesh, ellipsoidPoint(0, 0), kUp);
    for (int stack = 1; stack < kProxyStacks; ++stack)
        for (int slice = 0; slice < kProxySlices; ++slice) {
            const Vec p = ellipsoidPoint(kPi * stack / kProxyStacks, kTwoPi * slice / kProxySlices);
            addVertex(mesh, p, ellipsoidNormal(p));
        }
    const uint32_t bottom = addVertex(mesh, ellipsoidPoint(kPi, 0), kUp * -1);
    auto ring = [top](int stack, int slice) {
        return top + 1 + uint32_t((stack - 1) * kProxySlices + slice % kProxySlices);
    };
    // The ellipsoid is convex around its centre, the origin: a face's outside
    // is the direction of any of its points.
    auto outward = [&mesh](uint32_t a) { return positionOf(mesh, a); };
    for (int slice = 0; slice < kProxySlices; ++slice) {
        addTriangle(mesh, top, ring(1, slice), ring(1, slice + 1), kUp);
        addTriangle(mesh, bottom, ring(kProxyStacks - 1, slice), ring(kProxyStacks - 1, slice + 1), kUp * -1);
        for (int stack = 1; stack + 1 < kProxyStacks; ++stack)
            addQuad(mesh, ring(stack, slice), ring(stack, slice + 1), ring(stack + 1, slice + 1),
                    ring(stack + 1, slice), outward(ring(stack, slice)) + outward(ring(stack + 1, slice + 1)));
    }
    return mesh;
}

// ------------------------------------------------------------ octree cache

enum class MeshKind { kTerrain, kTrack, kBorder, kProxy };

const TriangleMesh& meshOf(MeshKind kind)
{
    static const TriangleMesh terrain = makeTerrainMesh();
    static const TriangleMesh track = makeTrackMesh();
    static const TriangleMesh border = makeBorderMesh();
    static const TriangleMesh proxy = makeProxyMesh();
    switch (kind) {
    case MeshKind::kTerrain:
        return terrain;
    case MeshKind::kTrack:
        return track;
    case MeshKind::kBorder:
        return border;
    case MeshKind::kProxy:
    default:
        return proxy;
    }
}

// The validated octree of a mesh built with `maxFacesPerLeaf`, built once;
// null if the builder's output does not validate.
const OctreeBlock* blockOf(MeshKind kind, uint32_t maxFacesPerLeaf)
{
    static std::map<std::pair<MeshKind, uint32_t>, OctreeBlock> cache;
    const auto key = std::make_pair(kind, maxFacesPerLeaf);
    const auto found = cache.find(key);
    if (found != cache.end())
        return &found->second;
    OctreeBuildOptions options;
    options.maxFacesPerLeaf = maxFacesPerLeaf;
    std::optional<OctreeBlock> block = OctreeBlock::fromBytes(buildOctree(meshOf(kind), options));
    if (!block)
        return nullptr;
    return &cache.emplace(key, std::move(*block)).first->second;
}

void reportShape(benchmark::State& state, const OctreeBlock& block)
{
    state.counters["faces"] = block.faceCount();
    state.counters["nodes"] = block.nodeCount();
}

// ------------------------------------------------------------ hover queries

struct Segment {
    float start[3];
    float end[3];
};

struct LineAnswer {
    bool hit = false;
    float point[3] = {0, 0, 0};
};

Segment hoverSegment(double x, double shipY, double z)
{
    const float y = float(shipY);
    return {{float(x), y + kHoverSegmentAboveUnits, float(z)}, {float(x), y - kHoverSegmentBelowUnits, float(z)}};
}

std::vector<Segment> makeHoverSegments(MeshKind kind)
{
    Random random(kHoverSeed + uint64_t(kind));
    std::vector<Segment> segments;
    for (int i = 0; i < kHoverQueries; ++i) {
        if (kind == MeshKind::kTerrain) {
            const double x = random.signedNext() * kTerrainHalfSideUnits * kTerrainQuerySpread;
            const double z = random.signedNext() * kTerrainHalfSideUnits * kTerrainQuerySpread;
            segments.push_back(hoverSegment(x, terrainHeight(x, z) + kHoverHeightUnits, z));
        } else {
            const TrackFrame frame = trackFrame(random.next());
            const Vec ship = frame.centre + frame.level * (random.signedNext() * kTrackQueryHalfSpreadUnits);
            segments.push_back(hoverSegment(ship.x, ship.y + kHoverHeightUnits, ship.z));
        }
    }
    return segments;
}

const std::vector<Segment>& hoverSegments(MeshKind kind)
{
    static const std::vector<Segment> terrain = makeHoverSegments(MeshKind::kTerrain);
    static const std::vector<Segment> track = makeHoverSegments(MeshKind::kTrack);
    return kind == MeshKind::kTerrain ? terrain : track;
}

// The per-face test of the octree's leaves, over every face in file order.
bool bruteForceLine(const OctreeBlock& mesh, const float* start, const float* end, float* hit)
{
    float direction[3];
    glmSubtractVector3f(direction, end, start);
    const uint32_t* corners = mesh.indices();
    for (uint32_t face = 0; face < mesh.faceCount(); ++face, corners += 3) {
        const float* a = mesh.vertex(corners[0]);
        const float* b = mesh.vertex(corners[1]);
        const float* c = mesh.vertex(corners[2]);
        float normal[3];
        glmComputeTriangleNormalf(normal, a, b, c);
        if (glmRayTriangleIntersectionf(start, direction, a, b, c, normal, hit) != kNoRayHit)
            return true;
    }
    return false;
}

std::vector<LineAnswer> octreeAnswers(const OctreeBlock& mesh, const std::vector<Segment>& segments)
{
    std::vector<LineAnswer> answers(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i)
        answers[i].hit = Octree::intersectOctreeNodeWithLine(mesh, 0, segments[i].start, segments[i].end,
                                                             answers[i].point);
    return answers;
}

// Brute-force answers, the reference, computed once per mesh.
const std::vector<LineAnswer>& bruteForceAnswers(MeshKind kind, const OctreeBlock& mesh)
{
    static std::map<MeshKind, std::vector<LineAnswer>> cache;
    const auto found = cache.find(kind);
    if (found != cache.end())
        return found->second;
    const std::vector<Segment>& segments = hoverSegments(kind);
    std::vector<LineAnswer> answers(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i)
        answers[i].hit = bruteForceLine(mesh, segments[i].start, segments[i].end, answers[i].point);
    return cache.emplace(kind, std::move(answers)).first->second;
}

int countDisagreements(const std::vector<LineAnswer>& answers, const std::vector<LineAnswer>& reference)
{
    int mismatches = 0;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const bool same = answers[i].hit == reference[i].hit &&
                          (!answers[i].hit ||
                           std::fabs(answers[i].point[1] - reference[i].point[1]) <= kHeightToleranceUnits);
        mismatches += same ? 0 : 1;
    }
    return mismatches;
}

double hitShare(const std::vector<LineAnswer>& answers)
{
    const auto hits = std::count_if(answers.begin(), answers.end(), [](const LineAnswer& a) { return a.hit; });
    return double(hits) / double(answers.size());
}

// The octree (built with state.range(0) faces per leaf) must give the same
// answers as brute force: null with the benchmark skipped otherwise.
const OctreeBlock* checkedHoverOctree(benchmark::State& state, MeshKind kind)
{
    const OctreeBlock* mesh = blockOf(kind, uint32_t(state.range(0)));
    const OctreeBlock* reference = blockOf(kind, kDefaultFacesPerLeaf);
    if (mesh == nullptr || reference == nullptr) {
        state.SkipWithError("the builder's octree does not validate");
        return nullptr;
    }
    const std::vector<LineAnswer> answers = octreeAnswers(*mesh, hoverSegments(kind));
    const int mismatches = countDisagreements(answers, bruteForceAnswers(kind, *reference));
    if (mismatches > 0) {
        state.SkipWithError(("octree and brute force disagree on " + std::to_string(mismatches) + " points").c_str());
        return nullptr;
    }
    state.counters["hit_share"] = hitShare(answers);
    return mesh;
}

void BM_OctreeHoverTree(benchmark::State& state, MeshKind kind)
{
    const OctreeBlock* mesh = checkedHoverOctree(state, kind);
    if (mesh == nullptr)
        return;
    const std::vector<Segment>& segments = hoverSegments(kind);
    for (auto _ : state)
        for (const Segment& segment : segments) {
            float hit[3];
            benchmark::DoNotOptimize(Octree::intersectOctreeNodeWithLine(*mesh, 0, segment.start, segment.end, hit));
            benchmark::DoNotOptimize(hit);
        }
    state.SetItemsProcessed(state.iterations() * int64_t(segments.size()));
    reportShape(state, *mesh);
}
BENCHMARK_CAPTURE(BM_OctreeHoverTree, terrain, MeshKind::kTerrain)
    ->ArgName("leaf")->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OctreeHoverTree, track, MeshKind::kTrack)
    ->ArgName("leaf")->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_OctreeHoverBruteForce(benchmark::State& state, MeshKind kind)
{
    const OctreeBlock* mesh = blockOf(kind, kDefaultFacesPerLeaf);
    if (mesh == nullptr) {
        state.SkipWithError("the builder's octree does not validate");
        return;
    }
    const std::vector<Segment>& segments = hoverSegments(kind);
    for (auto _ : state)
        for (const Segment& segment : segments) {
            float hit[3];
            benchmark::DoNotOptimize(bruteForceLine(*mesh, segment.start, segment.end, hit));
            benchmark::DoNotOptimize(hit);
        }
    state.SetItemsProcessed(state.iterations() * int64_t(segments.size()));
    state.counters["faces"] = mesh->faceCount();
}
BENCHMARK_CAPTURE(BM_OctreeHoverBruteForce, terrain, MeshKind::kTerrain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OctreeHoverBruteForce, track, MeshKind::kTrack)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ Bullet

// The nearest hit along the segment, Bullet's usual ray answer.
class NearestHit final : public btTriangleRaycastCallback {
public:
    NearestHit(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
    btScalar reportHit(const btVector3&, btScalar hitFraction, int, int) override
    {
        hit = true;
        return hitFraction;  // later triangles must be nearer to count
    }
    bool hit = false;
};

// The same triangles in Bullet's quantised bounding-volume tree.
class BulletMesh {
public:
    explicit BulletMesh(const TriangleMesh& mesh)
    {
        for (const MeshVertex& vertex : mesh.vertices)
            positions_.insert(positions_.end(), vertex.position, vertex.position + 3);
        for (const auto& face : mesh.faces)
            for (uint32_t corner : face)
                indices_.push_back(int(corner));
        arrays_ = std::make_unique<btTriangleIndexVertexArray>(int(mesh.faces.size()), indices_.data(),
                                                               int(3 * sizeof(int)), int(mesh.vertices.size()),
                                                               positions_.data(), int(3 * sizeof(btScalar)));
        constexpr bool kQuantisedTree = true;
        shape_ = std::make_unique<btBvhTriangleMeshShape>(arrays_.get(), kQuantisedTree);
    }

    bool castSegment(const Segment& segment, float* height) const
    {
        const btVector3 from(segment.start[0], segment.start[1], segment.start[2]);
        const btVector3 to(segment.end[0], segment.end[1], segment.end[2]);
        NearestHit callback(from, to);
        shape_->performRaycast(&callback, from, to);
        *height = from.y() + (to.y() - from.y()) * callback.m_hitFraction;
        return callback.hit;
    }

private:
    std::vector<btScalar> positions_;
    std::vector<int> indices_;
    std::unique_ptr<btTriangleIndexVertexArray> arrays_;
    std::unique_ptr<btBvhTriangleMeshShape> shape_;
};

const BulletMesh& bulletMeshOf(MeshKind kind)
{
    static std::map<MeshKind, std::unique_ptr<BulletMesh>> cache;
    std::unique_ptr<BulletMesh>& slot = cache[kind];
    if (!slot)
        slot = std::make_unique<BulletMesh>(meshOf(kind));
    return *slot;
}

int bulletHitMismatches(const BulletMesh& bullet, const std::vector<Segment>& segments,
                        const std::vector<LineAnswer>& reference)
{
    int mismatches = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        float height;
        mismatches += bullet.castSegment(segments[i], &height) != reference[i].hit ? 1 : 0;
    }
    return mismatches;
}

void BM_OctreeHoverBullet(benchmark::State& state, MeshKind kind)
{
    const OctreeBlock* reference = blockOf(kind, kDefaultFacesPerLeaf);
    if (reference == nullptr) {
        state.SkipWithError("the builder's octree does not validate");
        return;
    }
    const BulletMesh& bullet = bulletMeshOf(kind);
    const std::vector<Segment>& segments = hoverSegments(kind);
    const int mismatches = bulletHitMismatches(bullet, segments, bruteForceAnswers(kind, *reference));
    if (mismatches > kMaxBulletMismatchShare * double(segments.size())) {
        state.SkipWithError(("Bullet disagrees on hit or miss at " + std::to_string(mismatches) + " points").c_str());
        return;
    }
    for (auto _ : state)
        for (const Segment& segment : segments) {
            float height;
            benchmark::DoNotOptimize(bullet.castSegment(segment, &height));
            benchmark::DoNotOptimize(height);
        }
    state.SetItemsProcessed(state.iterations() * int64_t(segments.size()));
    state.counters["hit_mismatches"] = mismatches;
}
BENCHMARK_CAPTURE(BM_OctreeHoverBullet, terrain, MeshKind::kTerrain)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OctreeHoverBullet, track, MeshKind::kTrack)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ proxy versus border

// A placement as the engine takes it: position and orthogonal base, the
// columns of the rotation of Euler angles in degrees.
struct Placement {
    float position[3];
    float base[3][3];
    bool expectTouch;
};

Placement makePlacement(Vec position, double xDegrees, double yDegrees, double zDegrees, bool expectTouch)
{
    Placement placement{{float(position.x), float(position.y), float(position.z)}, {}, expectTouch};
    float m[16];
    glmGenerateRotationMatrixFromAngles4fDeg(m, float(xDegrees), float(yDegrees), float(zDegrees));
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k)
            placement.base[axis][k] = m[4 * axis + k];
    return placement;
}

// The border mesh stands where it was built, unrotated.
const Placement& borderPlacement()
{
    static const Placement placement = makePlacement({0, 0, 0}, 0, 0, 0, false);
    return placement;
}

// Ship poses spread round the lap, alternately left and right of the centre:
// group 0 clear of the walls (centred or near a wall, slightly turned), group
// 1 pressed against a wall with some yaw and roll.
std::vector<Placement> makeProxyPoses(bool touching)
{
    std::vector<Placement> poses;
    for (int i = 0; i < kProxyPosesPerGroup; ++i) {
        const double lap = (i + (touching ? 0.75 : 0.25)) / kProxyPosesPerGroup;
        const TrackFrame frame = trackFrame(lap);
        const double side = i % 2 == 0 ? 1.0 : -1.0;
        const double offset = touching ? kTouchingOffsetUnits : (i % 4 < 2 ? 0.0 : kNearWallClearOffsetUnits);
        const double twist = touching ? kTouchingTwistDegrees : kClearTwistDegrees;
        const double roll = touching ? kTouchingRollDegrees : 0.0;
        const Vec ship = frame.centre + frame.across * (side * offset) + kUp * kHoverHeightUnits;
        poses.push_back(makePlacement(ship, 0, frame.heading * 180 / kPi + side * twist, side * roll, touching));
    }
    return poses;
}

const std::vector<Placement>& proxyPoses(int64_t group)
{
    static const std::vector<Placement> clear = makeProxyPoses(false);
    static const std::vector<Placement> touching = makeProxyPoses(true);
    return group == 0 ? clear : touching;
}

// Every vertex of a mesh at a placement, R·v + P in floats as the octree
// computes it, widened to doubles.
std::vector<std::array<double, 3>> placedVertices(const OctreeBlock& mesh, const Placement& placement)
{
    float rotation[9];
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k)
            rotation[3 * axis + k] = placement.base[axis][k];
    std::vector<std::array<double, 3>> placed(mesh.vertexCount());
    for (uint32_t v = 0; v < mesh.vertexCount(); ++v) {
        float p[3];
        glmMultVectorByMatrix3f(p, mesh.vertex(v), rotation);
        for (int k = 0; k < 3; ++k)
            placed[v][k] = double(p[k] + placement.position[k]);
    }
    return placed;
}

// Every face of `mesh` against every face of `other`, first hit wins.
bool bruteForceMeshes(const OctreeBlock& mesh, const Placement& at, const OctreeBlock& other,
                      const Placement& otherAt)
{
    const std::vector<std::array<double, 3>> a = placedVertices(mesh, at);
    const std::vector<std::array<double, 3>> b = placedVertices(other, otherAt);
    const uint32_t* faces = mesh.indices();
    const uint32_t* otherFaces = other.indices();
    for (uint32_t i = 0; i < mesh.faceCount(); ++i) {
        const uint32_t* f = faces + std::size_t(i) * 3;
        for (uint32_t j = 0; j < other.faceCount(); ++j) {
            const uint32_t* g = otherFaces + std::size_t(j) * 3;
            int coplanar = 0;
            double source[3], target[3];
            if (tri_tri_intersection_test_3d(a[f[0]].data(), a[f[1]].data(), a[f[2]].data(), b[g[0]].data(),
                                             b[g[1]].data(), b[g[2]].data(), &coplanar, source, target) == 1)
                return true;
        }
    }
    return false;
}

// The game's query: the border (receiver) against the placed ship proxy.
bool octreeMeshes(const OctreeBlock& border, const OctreeBlock& proxy, const Placement& ship)
{
    const Placement& at = borderPlacement();
    TriangleIntersectionInfo info;
    return Octree::intersectOctreeNodeWithOctreeNode(border, 0, at.position, at.base, proxy, 0, ship.position,
                                                     ship.base, &info);
}

// Null, with the benchmark skipped, unless brute force finds each pose as
// designed and the octree agrees with it.
const char* proxyPoseProblem(const OctreeBlock& border, const OctreeBlock& proxy, const std::vector<Placement>& poses)
{
    for (const Placement& pose : poses) {
        const bool brute = bruteForceMeshes(border, borderPlacement(), proxy, pose);
        if (brute != pose.expectTouch)
            return "a proxy pose does not touch or clear the wall as intended";
        if (octreeMeshes(border, proxy, pose) != brute)
            return "octree and brute force disagree on a proxy pose";
    }
    return nullptr;
}

// proxyPoseProblem for a pose group and leaf size, worked out once: brute
// force takes tens of milliseconds per pose.
const char* cachedProxyPoseProblem(int64_t group, uint32_t maxFacesPerLeaf)
{
    static std::map<std::pair<int64_t, uint32_t>, const char*> cache;
    const auto key = std::make_pair(group, maxFacesPerLeaf);
    const auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    const OctreeBlock* border = blockOf(MeshKind::kBorder, maxFacesPerLeaf);
    const OctreeBlock* proxy = blockOf(MeshKind::kProxy, maxFacesPerLeaf);
    return cache[key] = proxyPoseProblem(*border, *proxy, proxyPoses(group));
}

void BM_OctreeProxyBorderTree(benchmark::State& state, int64_t group)
{
    const OctreeBlock* border = blockOf(MeshKind::kBorder, uint32_t(state.range(0)));
    const OctreeBlock* proxy = blockOf(MeshKind::kProxy, uint32_t(state.range(0)));
    if (border == nullptr || proxy == nullptr) {
        state.SkipWithError("the builder's octree does not validate");
        return;
    }
    const std::vector<Placement>& poses = proxyPoses(group);
    if (const char* problem = cachedProxyPoseProblem(group, uint32_t(state.range(0)))) {
        state.SkipWithError(problem);
        return;
    }
    for (auto _ : state)
        for (const Placement& pose : poses)
            benchmark::DoNotOptimize(octreeMeshes(*border, *proxy, pose));
    state.SetItemsProcessed(state.iterations() * int64_t(poses.size()));
    reportShape(state, *border);
}
BENCHMARK_CAPTURE(BM_OctreeProxyBorderTree, clear, 0)
    ->ArgName("leaf")->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OctreeProxyBorderTree, touching, 1)
    ->ArgName("leaf")->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_OctreeProxyBorderBruteForce(benchmark::State& state, int64_t group)
{
    const OctreeBlock* border = blockOf(MeshKind::kBorder, kDefaultFacesPerLeaf);
    const OctreeBlock* proxy = blockOf(MeshKind::kProxy, kDefaultFacesPerLeaf);
    if (border == nullptr || proxy == nullptr) {
        state.SkipWithError("the builder's octree does not validate");
        return;
    }
    if (const char* problem = cachedProxyPoseProblem(group, kDefaultFacesPerLeaf)) {
        state.SkipWithError(problem);
        return;
    }
    const std::vector<Placement>& poses = proxyPoses(group);
    for (auto _ : state)
        for (const Placement& pose : poses)
            benchmark::DoNotOptimize(bruteForceMeshes(*border, borderPlacement(), *proxy, pose));
    state.SetItemsProcessed(state.iterations() * int64_t(poses.size()));
    state.counters["pairs"] = double(border->faceCount()) * proxy->faceCount();
}
BENCHMARK_CAPTURE(BM_OctreeProxyBorderBruteForce, clear, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OctreeProxyBorderBruteForce, touching, 1)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ culling

// The matrix gluPerspective builds.
void perspective(float* m, float fovyDegrees, float aspect, float zNear, float zFar)
{
    const float f = 1.0f / std::tan(glmRadf(fovyDegrees) * 0.5f);
    std::fill(m, m + 16, 0.0f);
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (zFar + zNear) / (zNear - zFar);
    m[11] = -1.0f;
    m[14] = 2.0f * zFar * zNear / (zNear - zFar);
}

// The matrix gluLookAt builds.
void lookAt(float* m, Vec eye, Vec target, Vec up)
{
    const Vec f = normalised(target - eye);
    const Vec s = normalised(cross(f, up));
    const Vec u = cross(s, f);
    const float view[16] = {float(s.x), float(u.x), float(-f.x), 0, float(s.y), float(u.y), float(-f.y), 0,
                            float(s.z), float(u.z), float(-f.z), 0, float(-dot(s, eye)), float(-dot(u, eye)),
                            float(dot(f, eye)), 1};
    std::copy(view, view + 16, m);
}

using Matrix = std::array<float, 16>;

// A chase camera at evenly spaced points of the lap, looking along the road.
const std::vector<Matrix>& cameraViews()
{
    static const std::vector<Matrix> views = [] {
        std::vector<Matrix> result(kCameraPoses);
        for (int i = 0; i < kCameraPoses; ++i) {
            const TrackFrame frame = trackFrame(double(i) / kCameraPoses);
            const Vec eye = frame.centre + kUp * kCameraHeightUnits - frame.tangent * kCameraBackUnits;
            const Vec target = frame.centre + frame.tangent * kCameraLookAheadUnits + kUp * kCameraTargetHeightUnits;
            lookAt(result[std::size_t(i)].data(), eye, target, kUp);
        }
        return result;
    }();
    return views;
}

const Matrix& projection()
{
    static const Matrix matrix = [] {
        Matrix m;
        perspective(m.data(), kFovyDegrees, kAspect, kNearUnits, kFarUnits);
        return m;
    }();
    return matrix;
}

// Centre and half-size of every non-empty node box, as the culling tests them.
struct Box {
    float centre[3];
    float half[3];
};

std::vector<Box> nodeBoxes(const OctreeBlock& mesh)
{
    std::vector<Box> boxes;
    for (uint32_t i = 0; i < mesh.nodeCount(); ++i) {
        const octree_node& n = mesh.node(i);
        if (n.faceCount == 0)
            continue;
        Box box{};
        box.half[0] = n.aabbExtentX / 2;
        box.half[1] = n.aabbExtentY / 2;
        box.half[2] = n.aabbExtentZ / 2;
        box.centre[0] = n.aabbOriginX + box.half[0];
        box.centre[1] = n.aabbOriginY + box.half[1];
        box.centre[2] = n.aabbOriginZ + box.half[2];
        boxes.push_back(box);
    }
    return boxes;
}

int8_t classify(const float frustum[6][4], const Box& box)
{
    return AABoxInFrustum(frustum, box.centre[0], box.centre[1], box.centre[2], box.half[0], box.half[1],
                          box.half[2]);
}

void BM_OctreeAABoxInFrustum(benchmark::State& state)
{
    const OctreeBlock* terrain = blockOf(MeshKind::kTerrain, kDefaultFacesPerLeaf);
    if (terrain == nullptr) {
        state.SkipWithError("the builder's octree does not validate");
        return;
    }
    const std::vector<Box> boxes = nodeBoxes(*terrain);
    float frustum[6][4];
    glmExtractFrustumf(frustum, cameraViews().front().data(), projection().data());
    int inside = 0, outside = 0;
    for (const Box& box : boxes) {
        const int8_t classification = classify(frustum, box);
        inside += classification == kBoxInside ? 1 : 0;
        outside += classification == kBoxOutside ? 1 : 0;
    }
    for (auto _ : state)
        for (const Box& box : boxes)
            benchmark::DoNotOptimize(classify(frustum, box));
    state.SetItemsProcessed(state.iterations() * int64_t(boxes.size()));
    state.counters["boxes"] = double(boxes.size());
    state.counters["inside_share"] = double(inside) / double(boxes.size());
    state.counters["outside_share"] = double(outside) / double(boxes.size());
}
BENCHMARK(BM_OctreeAABoxInFrustum)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ GL context and files

bool haveGLContext()
{
    static const bool available = benchWindowProblem() == nullptr;
    return available;
}

// A resource directory of this run's own holding the landscape mesh file;
// removed at exit.
class BenchResources {
public:
    BenchResources()
        : path_(std::filesystem::temp_directory_path() / ("hoverline-octree-bench-" + std::to_string(::getpid())))
    {
        std::error_code error;
        std::filesystem::create_directories(path_, error);
        const OctreeBlock* terrain = blockOf(MeshKind::kTerrain, kDefaultFacesPerLeaf);
        if (error || terrain == nullptr)
            return;
        std::ofstream file(path_ / (std::string(kLoadedMeshName) + ".octree"), std::ios::binary);
        file.write(reinterpret_cast<const char*>(terrain->bytes().data()), std::streamsize(terrain->bytes().size()));
        ready_ = bool(file.flush());
    }
    ~BenchResources()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchResources(const BenchResources&) = delete;
    BenchResources& operator=(const BenchResources&) = delete;

    bool ready() const { return ready_; }
    std::string directory() const { return path_.string(); }

private:
    std::filesystem::path path_;
    bool ready_ = false;
};

// Points the resource directory at the landscape file; false if it could not be written.
bool useBenchResources()
{
    static BenchResources resources;
    if (resources.ready())
        ResourceDirectory::setDirectory(resources.directory());
    return resources.ready();
}

// Why the GL benchmarks cannot run, or null when they can.
const char* glProblem()
{
    if (!useBenchResources())
        return "cannot write the mesh file to a temporary directory";
    if (!haveGLContext())
        return "no display for an OpenGL context (run under xvfb-run)";
    return nullptr;
}

// The landscape as the game loads it. Never deleted: its GL buffers must not
// be released after the context has gone at exit.
Octree* loadedTerrain()
{
    static Octree* terrain = new Octree(kLoadedMeshName);
    return terrain;
}

void BM_OctreeCullWalk(benchmark::State& state)
{
    if (const char* problem = glProblem()) {
        state.SkipWithError(problem);
        return;
    }
    Octree& terrain = *loadedTerrain();
    const std::vector<Matrix>& views = cameraViews();
    double visibleNodes = 0;
    for (const Matrix& view : views) {
        terrain.cullWithMatrices(view.data(), projection().data());
        visibleNodes += terrain.visibleNodeStackTop();
    }
    for (auto _ : state)
        for (const Matrix& view : views) {
            terrain.cullWithMatrices(view.data(), projection().data());
            benchmark::DoNotOptimize(terrain.visibleNodeStackTop());
        }
    state.SetItemsProcessed(state.iterations() * int64_t(views.size()));
    state.counters["visible_nodes"] = visibleNodes / double(views.size());
    reportShape(state, terrain.octree());
}
BENCHMARK(BM_OctreeCullWalk)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ loading

std::optional<std::vector<uint8_t>> readLoadedMeshFile()
{
    return ResourceDirectory::readBytes(ResourceDirectory::pathForResource(kLoadedMeshName, "octree"));
}

// The loading loops keep each result until the next one is read, as a game
// keeps its meshes. Freeing the newest block at once would leave it on top of
// the heap, and once the GL libraries have tuned the allocator it hands those
// pages back to the kernel at every free: the loop would then time a page
// fault per 4 KiB on every read, which the construction below (whose GL
// buffers sit above the block) does not pay, and the floor would not be one.

// The floor: finding and reading the file's bytes, nothing more.
void BM_OctreeLoadReadBytes(benchmark::State& state)
{
    if (!useBenchResources()) {
        state.SkipWithError("cannot write the mesh file to a temporary directory");
        return;
    }
    std::optional<std::vector<uint8_t>> resident;
    for (auto _ : state) {
        std::optional<std::vector<uint8_t>> bytes = readLoadedMeshFile();
        benchmark::DoNotOptimize(bytes);
        resident = std::move(bytes);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(resident ? resident->size() : 0));
}
BENCHMARK(BM_OctreeLoadReadBytes)->Unit(benchmark::kMicrosecond);

// Validation alone: the copy of the bytes it consumes is made untimed.
void BM_OctreeLoadFromBytes(benchmark::State& state)
{
    const std::optional<std::vector<uint8_t>> bytes = useBenchResources() ? readLoadedMeshFile() : std::nullopt;
    if (!bytes || !OctreeBlock::fromBytes(*bytes)) {
        state.SkipWithError("no valid mesh file to validate");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<uint8_t> copy = *bytes;
        state.ResumeTiming();
        std::optional<OctreeBlock> block = OctreeBlock::fromBytes(std::move(copy));
        benchmark::DoNotOptimize(block);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes->size()));
}
BENCHMARK(BM_OctreeLoadFromBytes)->Unit(benchmark::kMicrosecond);

// Reading and validating: the whole load short of the GL upload.
void BM_OctreeLoadReadAndValidate(benchmark::State& state)
{
    if (!useBenchResources()) {
        state.SkipWithError("cannot write the mesh file to a temporary directory");
        return;
    }
    std::optional<OctreeBlock> resident;
    for (auto _ : state) {
        std::optional<std::vector<uint8_t>> bytes = readLoadedMeshFile();
        std::optional<OctreeBlock> block = bytes ? OctreeBlock::fromBytes(std::move(*bytes)) : std::nullopt;
        benchmark::DoNotOptimize(block);
        resident = std::move(block);
    }
}
BENCHMARK(BM_OctreeLoadReadAndValidate)->Unit(benchmark::kMicrosecond);

// The game's load: read, validate and upload to GL buffers (released again
// when the instance goes, inside the timing).
void BM_OctreeLoadConstruct(benchmark::State& state)
{
    if (const char* problem = glProblem()) {
        state.SkipWithError(problem);
        return;
    }
    for (auto _ : state) {
        Octree mesh(kLoadedMeshName);
        benchmark::DoNotOptimize(mesh.vertexVBOName());
    }
}
BENCHMARK(BM_OctreeLoadConstruct)->Unit(benchmark::kMicrosecond);

}  // namespace
