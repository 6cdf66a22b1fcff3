/*
 * Checks the 3D triangle intersection test, and the 2D overlap test, against hand-worked cases and
 * against two slower references. Named pairs are run through all orderings of their corners.
 * Random pairs in double are compared with an edge-against-face reference that may abstain near a
 * boundary, while small integer pairs are compared with a reference whose arithmetic is exact, so
 * touching counts there too. A call's outputs are filled with marker values beforehand, which lets
 * a check tell a value that was written from one that was left alone. The generators start from
 * fixed seeds, so a pair number in a failure message can be found again.
 */
#include "math/TriTriIntersection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using Point = std::array<double, 3>;

// Corners are contiguous arrays, so that their data() can be handed straight to functions taking
// pointers to doubles.
struct Triangle {
    Point p, q, r;
};

// Written into *coplanar before every call: a crossing pair must leave it.
constexpr int kCoplanarUntouched = 7;
// Fills the end points before a call. A point left at NaN fails liesOnTriangle, because its
// smallest weight is NaN and NaN >= -kOnTolerance is false.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// How far a computed end point may stray from a triangle or segment it
// should lie on; the triangles here span about one unit.
constexpr double kOnTolerance = 1e-9;

// What one call gave back, together with the markers it left untouched.
struct Outcome {
    int result;
    int coplanar;
    Point source, target;
};

// Runs the 3D test with fresh markers in each output, so nothing from an earlier call can pass for
// a result.
Outcome intersect(const Triangle &a, const Triangle &b) {
    Outcome o{-1, kCoplanarUntouched, {kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}};
    o.result = tri_tri_intersection_test_3d(a.p.data(), a.q.data(), a.r.data(), b.p.data(), b.q.data(), b.r.data(),
                                            &o.coplanar, o.source.data(), o.target.data());
    return o;
}

// ------------------------------------------------------------ vector helpers

Point sub(const Point &a, const Point &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Point cross(const Point &a, const Point &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Point &a, const Point &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double norm(const Point &a) { return std::sqrt(dot(a, a)); }

Point lerp(const Point &a, const Point &b, double f) {
    return {a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])};
}

// Not a unit vector: its length is twice the triangle's area, and it is zero when the corners lie
// on one line. Callers that need a distance divide by its norm.
Point normalOf(const Triangle &t) { return cross(sub(t.q, t.p), sub(t.r, t.p)); }

// Barycentric weights of x (taken in t's plane) on p, q, r.
std::array<double, 3> weights(const Point &x, const Triangle &t) {
    // Each weight is the signed area of the triangle that x forms with the two other corners, over
    // the whole area. For kUnit and x = (0.25, 0.25, 0), n is (0, 0, 1) and the weights are 0.5,
    // 0.25 and 0.25. They sum to 1, and one turns negative once x is past the edge opposite its
    // corner. The triangle must have an area, or this divides by zero.
    const Point n = normalOf(t);
    const double area = dot(n, n);
    return {dot(n, cross(sub(t.q, x), sub(t.r, x))) / area, dot(n, cross(sub(t.r, x), sub(t.p, x))) / area,
            dot(n, cross(sub(t.p, x), sub(t.q, x))) / area};
}

bool liesOnTriangle(const Point &x, const Triangle &t) {
    const Point n = normalOf(t);
    // Dividing by the norm turns the dot product into a true distance from the plane, so the
    // tolerance does not depend on the triangle's size.
    if (std::fabs(dot(n, sub(x, t.p))) / norm(n) > kOnTolerance) return false;
    const auto w = weights(x, t);
    return *std::min_element(w.begin(), w.end()) >= -kOnTolerance;
}

// Measures to the nearest point of the closed segment: the clamp keeps f between the two ends.
// When both ends coincide, as when triangles touch at one point, f stays 0 and the distance to
// that point is returned, without a division by zero.
double distanceToSegment(const Point &x, const Point &a, const Point &b) {
    const Point ab = sub(b, a);
    const double length2 = dot(ab, ab);
    const double f = length2 > 0.0 ? std::clamp(dot(sub(x, a), ab) / length2, 0.0, 1.0) : 0.0;
    return norm(sub(x, lerp(a, b, f)));
}

std::string describe(const Triangle &a, const Triangle &b) {
    std::string s;
    for (const Point *v : {&a.p, &a.q, &a.r, &b.p, &b.q, &b.r}) {
        s += "(" + std::to_string((*v)[0]) + ", " + std::to_string((*v)[1]) + ", " + std::to_string((*v)[2]) + ") ";
    }
    return s;
}

// One of the 72 presentations of a pair: either triangle first, each
// triangle's corners rotated three ways and in both windings.
struct Presentation {
    // The triangles are in the order they are passed. order1 and order2 are the variant numbers of
    // the original first and second triangle, and keep that meaning when swapped is set.
    Triangle first, second;
    int order1, order2;
    bool swapped;
};

std::string describe(const Presentation &p) {
    return " [presentation " + std::to_string(p.order1) + "/" + std::to_string(p.order2) +
           (p.swapped ? ", swapped] " : "] ") + describe(p.first, p.second);
}

// Calls check 72 times: 6 variants of t1 by 6 of t2, in both orders. It has no early exit, so a
// check that wants to stop has to ignore the remaining calls itself.
void forEachPresentation(const Triangle &t1, const Triangle &t2,
                         const std::function<void(const Presentation &)> &check) {
    // The first three variants rotate the corners and keep the winding; the last three reverse it.
    auto variants = [](const Triangle &t) {
        return std::array<Triangle, 6>{Triangle{t.p, t.q, t.r}, Triangle{t.q, t.r, t.p}, Triangle{t.r, t.p, t.q},
                                       Triangle{t.p, t.r, t.q}, Triangle{t.r, t.q, t.p}, Triangle{t.q, t.p, t.r}};
    };
    const auto v1 = variants(t1), v2 = variants(t2);
    for (int i = 0; i < 6; ++i) {
        for (int k = 0; k < 6; ++k) {
            check({v1[i], v2[k], i, k, false});
            check({v2[k], v1[i], i, k, true});
        }
    }
}

// A crossing pair's reported segment lies on both triangles.
::testing::AssertionResult segmentOnBoth(const Outcome &o, const Triangle &a, const Triangle &b) {
    // Shows only that the segment is not too long or misplaced. Callers compare it with an
    // expected segment or with known crossings to catch one that is too short.
    for (const Point *end : {&o.source, &o.target}) {
        if (!liesOnTriangle(*end, a) || !liesOnTriangle(*end, b)) {
            return ::testing::AssertionFailure()
                   << "end point (" << (*end)[0] << ", " << (*end)[1] << ", " << (*end)[2] << ") off a triangle";
        }
    }
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------- named cases

struct Segment {
    Point a, b;
};

// A pair with the answer worked out by hand; the answer has to hold in whichever way the pair is
// presented.
struct NamedCase {
    const char *name;
    Triangle t1, t2;
    int result;
    int coplanar;                  // 1, or kCoplanarUntouched for crossing planes
    // Empty for misses and for coplanar pairs, which have no segment to compare.
    std::optional<Segment> common;  // the expected common segment, either way round
};

const Triangle kUnit = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// In the first case t1 lies in z = 0 and t2 in x = 0, so they can meet only along the y axis.
// There t1 covers y from -3 to 1.5 and t2 from -0.5 to 2.5. The overlap runs from -0.5 to 1.5,
// with one end given by each triangle.
const NamedCase kNamedCases[] = {
    {"crossing, one end from each triangle", {{-1, -3, 0}, {3, -3, 0}, {-1, 3, 0}}, {{0, -2, 1}, {0, 4, 1}, {0, 1, -1}},
     1, kCoplanarUntouched, Segment{{0, -0.5, 0}, {0, 1.5, 0}}},
    {"piercing the interior", {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{1, 1, -1}, {2, 1, 1}, {1, 1, 1}}, 1,
     kCoplanarUntouched, Segment{{1, 1, 0}, {1.5, 1, 0}}},
    {"sharing exactly one vertex", kUnit, {{0, 0, 0}, {-1, 0, 1}, {0, -1, 1}}, 1, kCoplanarUntouched,
     Segment{{0, 0, 0}, {0, 0, 0}}},
    {"sharing an edge", kUnit, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, 1, kCoplanarUntouched,
     Segment{{0, 0, 0}, {1, 0, 0}}},
    {"vertex resting on the face", kUnit, {{0.25, 0.25, 0}, {0, 0, 1}, {1, 1, 1}}, 1, kCoplanarUntouched,
     Segment{{0.25, 0.25, 0}, {0.25, 0.25, 0}}},
    {"edge lying across the face", kUnit, {{-1, 0.25, 0}, {2, 0.25, 0}, {0.5, 0.25, 1}}, 1, kCoplanarUntouched,
     Segment{{0, 0.25, 0}, {0.75, 0.25, 0}}},
    {"edges touching at one point", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{1, 0, -1}, {1, 0, 1}, {1, -2, 0}}, 1,
     kCoplanarUntouched, Segment{{1, 0, 0}, {1, 0, 0}}},
    {"edges passing 1e-9 apart", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{1, -1e-9, -1}, {1, -1e-9, 1}, {1, -2, 0}}, 0,
     kCoplanarUntouched, std::nullopt},
    {"apart in parallel planes", kUnit, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, 0, kCoplanarUntouched, std::nullopt},
    {"apart, planes crossing beside both", kUnit, {{2, 0, -1}, {2, 1, 1}, {2, -1, 1}}, 0, kCoplanarUntouched,
     std::nullopt},
    {"apart, each straddling the other's plane", kUnit, {{0.25, 2, -1}, {0.25, 2, 1}, {0.25, 1.2, 0}}, 0,
     kCoplanarUntouched, std::nullopt},
    {"coplanar overlapping", kUnit, {{0.5, -0.5, 0}, {0.5, 1.5, 0}, {-0.5, 0.5, 0}}, 1, 1, std::nullopt},
    {"coplanar, one inside the other", {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}, 1, 1,
     std::nullopt},
    {"coplanar star, no corner inside the other", {{0, 0, 0}, {6, 0, 0}, {3, 6, 0}}, {{0, 4, 0}, {6, 4, 0}, {3, -2, 0}},
     1, 1, std::nullopt},
    {"coplanar sharing one vertex", kUnit, {{1, 0, 0}, {2, 0, 0}, {2, -1, 0}}, 1, 1, std::nullopt},
    {"coplanar sharing an edge", kUnit, {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 1, 1, std::nullopt},
    {"coplanar apart, bounding boxes overlapping", kUnit, {{1, 1, 0}, {2, 0.2, 0}, {0.2, 2, 0}}, 0, 1, std::nullopt},
    // Tilted planes whose normal is largest along x, along y and along z.
    {"coplanar overlapping, x-facing plane", {{0, 0, 0}, {0.5, 1, 0}, {0.25, 0, 1}},
     {{0.1875, 0.25, 0.25}, {1, 2, 0}, {0.5, 0, 2}}, 1, 1, std::nullopt},
    {"coplanar overlapping, y-facing plane", {{0, 0, 0}, {1, 0.5, 0}, {0, 0.25, 1}},
     {{0.25, 0.1875, 0.25}, {2, 1, 0}, {0, 0.5, 2}}, 1, 1, std::nullopt},
    {"coplanar apart, y-facing plane", {{0, 0, 0}, {1, 0.5, 0}, {0, 0.25, 1}}, {{2, 1.5, 2}, {3, 2, 2}, {2, 1.75, 3}},
     0, 1, std::nullopt},
    // Vertical planes, where a projection along the wrong axis would flatten
    // both triangles into touching segments.
    {"coplanar apart, vertical x-facing plane", {{0, 0, 0}, {1, 2, 0}, {0, 0, 2}}, {{1, 2, 2}, {1.5, 3, 2}, {1, 2, 3}},
     0, 1, std::nullopt},
    {"coplanar apart, vertical y-facing plane", {{0, 0, 0}, {2, 1, 0}, {0, 0, 2}}, {{2, 1, 2}, {3, 1.5, 2}, {2, 1, 3}},
     0, 1, std::nullopt},
    // A zero-area needle has no plane of its own: every distance to it is zero,
    // so the pair goes the coplanar way.
    {"needle triangle piercing the face", kUnit, {{0.25, 0.25, -1}, {0.25, 0.25, 1}, {0.25, 0.25, 0.5}}, 1, 1,
     std::nullopt},
    {"coplanar overlapping, z-facing tilted plane", {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}},
     {{0.25, 0.25, 0.75}, {2, 0, 2}, {0, 2, 4}}, 1, 1, std::nullopt},
};

// Accepts the ends in either order, since which one is called the source is not part of what is
// expected.
bool sameSegment(const Point &s, const Point &t, const Segment &expected) {
    auto near = [](const Point &a, const Point &b) { return norm(sub(a, b)) <= kOnTolerance; };
    return (near(s, expected.a) && near(t, expected.b)) || (near(s, expected.b) && near(t, expected.a));
}

TEST(TriTriIntersectionTest, NamedCasesInEveryPresentation) {
    for (const NamedCase &c : kNamedCases) {
        forEachPresentation(c.t1, c.t2, [&](const Presentation &p) {
            // A lambda, so that the text is built only when an expectation fails and not for each
            // passing presentation.
            auto label = [&] { return c.name + describe(p); };
            const Outcome o = intersect(p.first, p.second);
            EXPECT_EQ(o.result, c.result) << label();
            EXPECT_EQ(o.coplanar, c.coplanar) << label();
            // The marker in coplanar also tells the branches apart: 1 means the planes coincide,
            // while kCoplanarUntouched means a hit must have given a segment.
            if (c.coplanar == 1) {
                // Coplanar pairs report no segment.
                EXPECT_TRUE(std::isnan(o.source[0]) && std::isnan(o.target[0])) << label();
            } else if (o.result == 1) {
                EXPECT_TRUE(segmentOnBoth(o, p.first, p.second)) << label();
                if (c.common) {
                    EXPECT_TRUE(sameSegment(o.source, o.target, *c.common))
                        << label() << ": got (" << o.source[0] << ", " << o.source[1] << ", " << o.source[2]
                        << ") - (" << o.target[0] << ", " << o.target[1] << ", " << o.target[2] << ")";
                }
            }
        });
    }
}

// ------------------------------------------------- random pairs, float reference

std::uint64_t nextRandom(std::uint64_t &state) {  // splitmix64
    // The state is advanced in place, so the order of the calls decides which pairs are drawn. The
    // unsigned arithmetic is meant to wrap.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double randomBetween(std::uint64_t &state, double lo, double hi) {
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them to [0, 1). A raw
    // value of 2^63 becomes 2^52 after the shift, then 0.5, which is the middle of the range.
    return lo + (hi - lo) * static_cast<double>(nextRandom(state) >> 11) * 0x1.0p-53;
}

// kUnsure lets the reference abstain where rounding could decide the answer; such pairs are left
// out of the comparison.
enum class Verdict { kMiss, kHit, kUnsure };

// Margin below which the reference does not trust its own answer.
constexpr double kReferenceMargin = 1e-7;

// Does segment ab cross triangle t? Plain plane crossing plus barycentric
// weights; answers kUnsure when an end point or the crossing is too near a
// boundary to tell. A hit also returns the crossing point.
Verdict segmentCrossesTriangle(const Point &a, const Point &b, const Triangle &t, Point &crossing) {
    const Point n = normalOf(t);
    const double length = norm(n);
    // Signed distances of the two ends from t's plane; opposite signs mean that the segment passes
    // through it.
    const double da = dot(n, sub(a, t.p)) / length;
    const double db = dot(n, sub(b, t.p)) / length;
    if ((da > kReferenceMargin && db > kReferenceMargin) || (da < -kReferenceMargin && db < -kReferenceMargin)) {
        return Verdict::kMiss;
    }
    // Must come before the division below: past this line the ends are on opposite sides, each
    // more than the margin away, so da - db cannot be near zero.
    if (std::fabs(da) <= kReferenceMargin || std::fabs(db) <= kReferenceMargin) return Verdict::kUnsure;
    // With da = 1 and db = -3 the fraction is 1 / 4, a quarter of the way from a to b.
    crossing = lerp(a, b, da / (da - db));
    const auto w = weights(crossing, t);
    const double least = *std::min_element(w.begin(), w.end());
    // The smallest weight decides: above the margin the crossing is well inside, below its
    // negative well outside, and between them it is too near an edge to call.
    if (least > kReferenceMargin) return Verdict::kHit;
    return least < -kReferenceMargin ? Verdict::kMiss : Verdict::kUnsure;
}

// Two triangles in crossing planes meet exactly when an edge of one crosses
// the other; the crossing points found are all part of the common segment.
Verdict edgeCrossingReference(const Triangle &t1, const Triangle &t2, std::vector<Point> &crossings) {
    // One clear hit settles the pair, whatever the other edges say. Doubt matters only when no
    // edge hits, because a doubtful edge might then be the only contact.
    bool unsure = false;
    for (int which = 0; which < 2; ++which) {
        const Triangle &edges = which == 0 ? t1 : t2;
        const Triangle &face = which == 0 ? t2 : t1;
        // Taken as a ring, so that (e + 1) % 3 closes the triangle with the edge from r back to p.
        const Point *corners[3] = {&edges.p, &edges.q, &edges.r};
        for (int e = 0; e < 3; ++e) {
            Point crossing{};
            const Verdict v = segmentCrossesTriangle(*corners[e], *corners[(e + 1) % 3], face, crossing);
            if (v == Verdict::kHit) crossings.push_back(crossing);
            unsure = unsure || v == Verdict::kUnsure;
        }
    }
    if (!crossings.empty()) return Verdict::kHit;
    return unsure ? Verdict::kUnsure : Verdict::kMiss;
}

bool nearlyParallelPlanes(const Triangle &t1, const Triangle &t2) {
    const Point n1 = normalOf(t1), n2 = normalOf(t2);
    // The length of the cross product is the product of both lengths and the sine of the angle
    // between the planes, so this asks for a sine of at most 1e-6. A triangle without area also
    // passes, as 0 <= 0, and is thereby skipped by the caller.
    return norm(cross(n1, n2)) <= 1e-6 * norm(n1) * norm(n2);
}

Triangle randomTriangle(std::uint64_t &state) {
    Triangle t{};
    for (Point *v : {&t.p, &t.q, &t.r})
        for (double &x : *v) x = randomBetween(state, -1.0, 1.0);
    return t;
}

TEST(TriTriIntersectionTest, AgreesWithEdgeCrossingReferenceOnRandomPairs) {
    std::uint64_t state = 0x486F7665726C696Eull;
    int hits = 0, misses = 0;
    for (int n = 0; n < 40000; ++n) {
        const Triangle t1 = randomTriangle(state), t2 = randomTriangle(state);
        // Near-parallel planes make the common line ill-defined, so neither the reference nor the
        // tolerance on the end points could be relied on.
        if (nearlyParallelPlanes(t1, t2)) continue;
        std::vector<Point> crossings;
        const Verdict expected = edgeCrossingReference(t1, t2, crossings);
        if (expected == Verdict::kUnsure) continue;

        const Outcome o = intersect(t1, t2);
        auto label = [&] { return "pair " + std::to_string(n) + ": " + describe(t1, t2); };
        // Asserts rather than expects, so the run ends at the first pair that disagrees and does
        // not repeat the message for thousands more.
        ASSERT_EQ(o.result, expected == Verdict::kHit ? 1 : 0) << label();
        ASSERT_EQ(o.coplanar, kCoplanarUntouched) << label();
        if (o.result == 0) {
            ++misses;
            continue;
        }
        ++hits;
        ASSERT_TRUE(segmentOnBoth(o, t1, t2)) << label();
        for (const Point &x : crossings) {
            // Together with segmentOnBoth this pins the segment from both sides: it may not leave
            // the triangles, and it may not stop short of a crossing that the reference found.
            ASSERT_LE(distanceToSegment(x, o.source, o.target), kOnTolerance) << label() << ": edge crossing off segment";
        }
    }
    // Guards against a test that passes by skipping: if the filters above dropped nearly
    // everything, these counts would show it.
    EXPECT_GT(hits, 2000);
    EXPECT_GT(misses, 20000);
}

// ------------------------------------------- integer grid, exact reference
//
// Small integer corners make every orientation test exact in double, so the
// result must match an exact reference everywhere, touching pairs included.

using IPoint = std::array<long long, 3>;
using I2 = std::array<long long, 2>;

// Integer twin of Triangle. With the small coordinates used here the products stay far below the
// range of long long, so the signs computed from them are exact.
struct ITriangle {
    IPoint p, q, r;
};

int signOf(long long v) { return (v > 0) - (v < 0); }

IPoint isub(const IPoint &a, const IPoint &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

IPoint icross(const IPoint &a, const IPoint &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

long long idot(const IPoint &a, const IPoint &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Which side of the plane through a, b and c the point d is on, or 0 when it lies in that plane.
// For (0,0,0), (1,0,0), (0,1,0) and d = (0,0,1) it gives 1. It also gives 0 for any d if a, b and
// c are on one line.
int side3(const IPoint &a, const IPoint &b, const IPoint &c, const IPoint &d) {
    return signOf(idot(icross(isub(b, a), isub(c, a)), isub(d, a)));
}

// Positive when c is to the left of the direction from a to b, 0 when the three are on one line.
int side2(const I2 &a, const I2 &b, const I2 &c) {
    return signOf((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

// Tells whether p is on the segment only if p is already known to be on the line through a and b.
bool withinBox2(const I2 &a, const I2 &b, const I2 &p) {
    return std::min(a[0], b[0]) <= p[0] && p[0] <= std::max(a[0], b[0]) && std::min(a[1], b[1]) <= p[1] &&
           p[1] <= std::max(a[1], b[1]);
}

bool segmentsMeet2(const I2 &a, const I2 &b, const I2 &c, const I2 &d) {
    const int s1 = side2(a, b, c), s2 = side2(a, b, d), s3 = side2(c, d, a), s4 = side2(c, d, b);
    // A proper crossing: each segment has its ends strictly on opposite sides of the other.
    // Touching and collinear overlap make some side 0 and fall to the box tests below.
    if (s1 * s2 < 0 && s3 * s4 < 0) return true;
    return (s1 == 0 && withinBox2(a, b, c)) || (s2 == 0 && withinBox2(a, b, d)) || (s3 == 0 && withinBox2(c, d, a)) ||
           (s4 == 0 && withinBox2(c, d, b));
}

bool pointInTriangle2(const I2 &x, const std::array<I2, 3> &t) {
    const int s1 = side2(t[0], t[1], x), s2 = side2(t[1], t[2], x), s3 = side2(t[2], t[0], x);
    // Inside means that no two sides disagree, which holds for either winding. Zeros are
    // compatible with both signs, so edges and corners count as inside. The triangle must have an
    // area: for a flat one, far points on its line would pass as well.
    const bool negative = s1 < 0 || s2 < 0 || s3 < 0, positive = s1 > 0 || s2 > 0 || s3 > 0;
    return !(negative && positive);
}

bool segmentMeetsTriangle2(const I2 &a, const I2 &b, const std::array<I2, 3> &t) {
    // Needed for a segment wholly inside the triangle, which meets none of its edges.
    if (pointInTriangle2(a, t) || pointInTriangle2(b, t)) return true;
    for (int e = 0; e < 3; ++e)
        if (segmentsMeet2(a, b, t[e], t[(e + 1) % 3])) return true;
    return false;
}

bool trianglesMeet2(const std::array<I2, 3> &t1, const std::array<I2, 3> &t2) {
    for (int e = 0; e < 3; ++e)
        if (segmentMeetsTriangle2(t1[e], t1[(e + 1) % 3], t2)) return true;
    // Reached when no edge of t1 touches t2. The only contact left is t2 wholly inside t1, so
    // testing one of its corners is enough.
    return pointInTriangle2(t2[0], t1);
}

// Drops the coordinate along which t's normal is largest.
std::array<I2, 3> project(const IPoint &normal, const IPoint &a, const IPoint &b, const IPoint &c) {
    // Dropping the largest component of a nonzero normal keeps the flattened triangle from
    // collapsing to a line. On a tie the lower axis is dropped.
    int dropped = 0;
    for (int axis = 1; axis < 3; ++axis)
        if (std::llabs(normal[axis]) > std::llabs(normal[dropped])) dropped = axis;
    // The two axes that remain, in rising order: a normal of (0, -3, 2) drops y and keeps x and z.
    // The picture may come out mirrored, which does not matter to 2D tests that accept both
    // windings.
    const int u = dropped == 0 ? 1 : 0;
    const int v = dropped == 2 ? 1 : 2;
    auto flat = [&](const IPoint &x) { return I2{x[u], x[v]}; };
    return {flat(a), flat(b), flat(c)};
}

IPoint normalOf(const ITriangle &t) { return icross(isub(t.q, t.p), isub(t.r, t.p)); }

// Closed segment ab against closed triangle t, exactly.
bool segmentMeetsTriangle3(const IPoint &a, const IPoint &b, const ITriangle &t) {
    const int sa = side3(t.p, t.q, t.r, a), sb = side3(t.p, t.q, t.r, b);
    // Both ends strictly on the same side of the plane. Two zeros are a different matter: the
    // segment then lies in the plane and is settled in 2D.
    if (sa == sb && sa != 0) return false;
    if (sa == 0 && sb == 0) {
        // The third point only fills the signature and is not read. The segment and the triangle
        // have to be projected with the same normal to land in the same 2D coordinates.
        const auto flat = project(normalOf(t), a, b, a);
        return segmentMeetsTriangle2(flat[0], flat[1], project(normalOf(t), t.p, t.q, t.r));
    }
    // The line through a and b pierces the plane inside t exactly when it
    // passes all three edges on the same side.
    const int s1 = side3(a, b, t.p, t.q), s2 = side3(a, b, t.q, t.r), s3 = side3(a, b, t.r, t.p);
    const bool negative = s1 < 0 || s2 < 0 || s3 < 0, positive = s1 > 0 || s2 > 0 || s3 > 0;
    return !(negative && positive);
}

// Relies on t2 having an area, since otherwise each side3 is 0 and any pair would look coplanar.
// The tests filter with degenerate first.
bool exactlyCoplanar(const ITriangle &t1, const ITriangle &t2) {
    return side3(t2.p, t2.q, t2.r, t1.p) == 0 && side3(t2.p, t2.q, t2.r, t1.q) == 0 &&
           side3(t2.p, t2.q, t2.r, t1.r) == 0;
}

bool trianglesMeet3(const ITriangle &t1, const ITriangle &t2) {
    if (exactlyCoplanar(t1, t2)) {
        // One normal serves both triangles, so that the same axis is dropped for each.
        const IPoint n = normalOf(t1);
        return trianglesMeet2(project(n, t1.p, t1.q, t1.r), project(n, t2.p, t2.q, t2.r));
    }
    // Both roles are needed: when one triangle pierces the other's interior, it may be that only
    // its own edges meet the other's face.
    for (int which = 0; which < 2; ++which) {
        const ITriangle &edges = which == 0 ? t1 : t2;
        const ITriangle &face = which == 0 ? t2 : t1;
        const IPoint *corners[3] = {&edges.p, &edges.q, &edges.r};
        for (int e = 0; e < 3; ++e)
            if (segmentMeetsTriangle3(*corners[e], *corners[(e + 1) % 3], face)) return true;
    }
    return false;
}

// A zero normal covers both repeated corners and three corners on one line. The exact reference
// has no plane to work with in either case.
bool degenerate(const ITriangle &t) {
    const IPoint n = normalOf(t);
    return n[0] == 0 && n[1] == 0 && n[2] == 0;
}

Triangle toDouble(const ITriangle &t) {
    auto d = [](const IPoint &v) {
        return Point{static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2])};
    };
    return {d(t.p), d(t.q), d(t.r)};
}

// Runs one exact pair in every presentation against the reference verdict;
// reports the first presentation that disagrees.
void expectExactAgreement(const ITriangle &it1, const ITriangle &it2, int pairNumber, int &hits, int &misses) {
    // The verdict is worked out once, for the pair as given; swapping or reordering corners must
    // not change it. Hits and misses therefore count pairs, not presentations.
    const int expected = trianglesMeet3(it1, it2) ? 1 : 0;
    const int expectedCoplanar = exactlyCoplanar(it1, it2) ? 1 : kCoplanarUntouched;
    (expected ? hits : misses) += 1;
    bool reported = false;
    forEachPresentation(toDouble(it1), toDouble(it2), [&](const Presentation &p) {
        // Stands in for an early exit, so a bad pair gives one message and not up to 72.
        if (reported) return;
        const Outcome o = intersect(p.first, p.second);
        ::testing::AssertionResult agrees = ::testing::AssertionSuccess();
        if (o.result != expected || o.coplanar != expectedCoplanar) {
            agrees = ::testing::AssertionFailure() << "gave " << o.result << " (coplanar " << o.coplanar
                                                   << "), expected " << expected << " (coplanar " << expectedCoplanar
                                                   << ")";
        } else if (o.result == 1 && o.coplanar == kCoplanarUntouched) {
            // The verdict is compared exactly, but the end points may need rounding, so they are
            // checked within the tolerance.
            agrees = segmentOnBoth(o, p.first, p.second);
        }
        reported = !agrees;
        EXPECT_TRUE(agrees) << "pair " << pairNumber << describe(p);
    });
}

long long randomInt(std::uint64_t &state, int lo, int hi) {
    // Both ends are included: for -2 to 2 the remainder is taken by 5, giving 0 to 4, and lo
    // shifts that to -2 to 2.
    return lo + static_cast<long long>(nextRandom(state) % static_cast<std::uint64_t>(hi - lo + 1));
}

TEST(TriTriIntersectionTest, MatchesExactReferenceOnIntegerGridPairs) {
    std::uint64_t state = 20030101u;
    auto randomGridTriangle = [&] {
        ITriangle t{};
        for (IPoint *v : {&t.p, &t.q, &t.r})
            for (long long &x : *v) x = randomInt(state, -2, 2);
        return t;
    };
    int hits = 0, misses = 0;
    // Stops after the first pair that failed, because expectExactAgreement records failures
    // without ending the test.
    for (int n = 0; n < 4000 && !HasFailure(); ++n) {
        const ITriangle t1 = randomGridTriangle(), t2 = randomGridTriangle();
        // Both triangles need a plane for the exact reference; a zero-area one is covered by the
        // needle among the named cases.
        if (degenerate(t1) || degenerate(t2)) continue;
        expectExactAgreement(t1, t2, n, hits, misses);
    }
    EXPECT_GT(hits, 500);
    EXPECT_GT(misses, 500);
}

// Pairs drawn on one integer plane, laid into space along planes that face
// x, y and z (and the plain xy plane), so the coplanar branch and each of its
// projections meet many touching configurations.
TEST(TriTriIntersectionTest, MatchesExactReferenceOnCoplanarGridPairs) {
    std::uint64_t state = 19700101u;
    using Embedding = IPoint (*)(long long, long long);
    // The first lays the plane flat in xy. The normals of the others are multiples of (2, -1, -1),
    // (1, -2, 1) and (-1, -1, 2), largest along x, y and z in turn. The mappings are linear and
    // one-to-one, so a triangle has an area in space exactly when it has one in the plane.
    const Embedding embeddings[] = {
        [](long long a, long long b) { return IPoint{a, b, 0}; },
        [](long long a, long long b) { return IPoint{a + b, 2 * a, 2 * b}; },
        [](long long a, long long b) { return IPoint{2 * a, a + b, 2 * b}; },
        [](long long a, long long b) { return IPoint{2 * a, 2 * b, a + b}; },
    };
    int hits = 0, misses = 0;
    for (int n = 0; n < 4000 && !HasFailure(); ++n) {
        // Chosen by the pair number, so the four planes take turns even when degenerate pairs are
        // skipped.
        const Embedding embed = embeddings[n % 4];
        auto randomPlaneTriangle = [&] {
            ITriangle t{};
            for (IPoint *v : {&t.p, &t.q, &t.r}) *v = embed(randomInt(state, -3, 3), randomInt(state, -3, 3));
            return t;
        };
        const ITriangle t1 = randomPlaneTriangle(), t2 = randomPlaneTriangle();
        if (degenerate(t1) || degenerate(t2)) continue;
        expectExactAgreement(t1, t2, n, hits, misses);
    }
    EXPECT_GT(hits, 500);
    EXPECT_GT(misses, 500);
}

// ------------------------------------------------------------- 2D overlap

TEST(TriTri2DTest, OverlapInEitherWinding) {
    using P2 = std::array<double, 2>;
    struct Case {
        const char *name;
        P2 p1, q1, r1, p2, q2, r2;
        int expected;
    };
    // In "apart by a hair" the corner (1, 1e-12) has x + y = 1 + 1e-12, just past the first
    // triangle's slanted edge x + y = 1, so even so small a gap has to count as a miss.
    const Case cases[] = {
        {"overlapping", {0, 0}, {2, 0}, {0, 2}, {1, -1}, {1, 3}, {-1, 1}, 1},
        {"one inside the other", {0, 0}, {4, 0}, {0, 4}, {1, 1}, {2, 1}, {1, 2}, 1},
        {"star of David", {0, 0}, {6, 0}, {3, 6}, {0, 4}, {6, 4}, {3, -2}, 1},
        {"touching at a vertex", {0, 0}, {1, 0}, {0, 1}, {1, 0}, {2, 0}, {2, -1}, 1},
        {"vertex on an edge", {0, 0}, {2, 0}, {0, 2}, {1, 1}, {3, 1}, {3, 3}, 1},
        {"sharing an edge", {0, 0}, {1, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}, 1},
        {"collinear edges overlapping", {0, 0}, {2, 0}, {0, 1}, {1, 0}, {3, 0}, {2, -1}, 1},
        {"apart, bounding boxes overlapping", {0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0.2}, {0.2, 2}, 0},
        {"apart by a hair", {0, 0}, {1, 0}, {0, 1}, {1, 1e-12}, {2, 1e-12}, {2, -1}, 0},
        {"far apart", {0, 0}, {1, 0}, {0, 1}, {10, 10}, {11, 10}, {10, 11}, 0},
    };
    for (const Case &c : cases) {
        // Both windings of each triangle.
        EXPECT_EQ(tri_tri_overlap_test_2d(c.p1.data(), c.q1.data(), c.r1.data(), c.p2.data(), c.q2.data(), c.r2.data()),
                  c.expected)
            << c.name;
        EXPECT_EQ(tri_tri_overlap_test_2d(c.p1.data(), c.r1.data(), c.q1.data(), c.p2.data(), c.q2.data(), c.r2.data()),
                  c.expected)
            << c.name << ", first reversed";
        EXPECT_EQ(tri_tri_overlap_test_2d(c.p1.data(), c.q1.data(), c.r1.data(), c.p2.data(), c.r2.data(), c.q2.data()),
                  c.expected)
            << c.name << ", second reversed";
        // Exchanges the two triangles and reverses both, so the answer may depend neither on the
        // order of the arguments nor on the windings agreeing.
        EXPECT_EQ(tri_tri_overlap_test_2d(c.p2.data(), c.r2.data(), c.q2.data(), c.p1.data(), c.r1.data(), c.q1.data()),
                  c.expected)
            << c.name << ", swapped and reversed";
    }
}

}  // namespace
