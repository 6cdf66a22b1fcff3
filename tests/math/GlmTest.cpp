/*
 * Checks the float vector and matrix functions against values worked out by hand. Small wrappers
 * turn the pointer-based calls into functions that return arrays, so tests can nest them. Matrices
 * are stored column by column and multiply column vectors from the left. Results made of small
 * integers are compared exactly, while those that pass through sine, cosine or a division mostly
 * get a tolerance.
 */
#include "math/glm.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

namespace {

using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;
using Mat4 = std::array<float, 16>;

constexpr double kPi = 3.14159265358979323846;
// Tolerance for results that went through sine, cosine or a division.
constexpr float kRoundingTolerance = 1e-5f;

Mat4 identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// The offsets sit in elements 12 to 14, the fourth column, as column-major storage requires.
Mat4 translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

Mat4 rotation(float xDegrees, float yDegrees, float zDegrees) {
    Mat4 m{};
    glmGenerateRotationMatrixFromAngles4fDeg(m.data(), xDegrees, yDegrees, zDegrees);
    return m;
}

// Returns m1 * m2, so when the product is applied to a vector, m2 acts first.
Mat4 product(const Mat4 &m1, const Mat4 &m2) {
    Mat4 result{};
    glmMultMatrix4f(result.data(), m1.data(), m2.data());
    return result;
}

Mat4 transpose(const Mat4 &m) {
    Mat4 t{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) t[4 * column + row] = m[4 * row + column];
    return t;
}

// The wrapped call takes the vector before the matrix, the reverse of this helper's parameters.
Vec4 transform(const Mat4 &m, const Vec4 &v) {
    Vec4 result{};
    glmMultVectorByMatrix4f(result.data(), v.data(), m.data());
    return result;
}

// A well-conditioned matrix with no symmetry, so that any index or order
// mix-up changes the result.
const Mat4 kGeneral = {2, 1, 0, 3, 1, 3, 1, 0, 0, -1, 4, 1, 5, 0, 2, 6};

// N is deduced from actual alone, which is why callers can pass expected as a plain braced list.
template <size_t N>
void expectNear(const std::array<float, N> &actual, const std::array<float, N> &expected,
                float tolerance = kRoundingTolerance) {
    for (size_t i = 0; i < N; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "index " << i;
}

// ---------------------------------------------------------------- conversions

TEST(GlmConversionTest, RadfOf180IsSinglePrecisionPi) { EXPECT_EQ(glmRadf(180.0f), static_cast<float>(kPi)); }

// Both conversions round, so these comparisons allow a few units in the last place instead of
// demanding equality.
TEST(GlmConversionTest, DegfUndoesRadf) {
    EXPECT_FLOAT_EQ(glmDegf(glmRadf(90.0f)), 90.0f);
    EXPECT_FLOAT_EQ(glmDegf(static_cast<float>(kPi)), 180.0f);
}

// -------------------------------------------------------------------- vectors

TEST(GlmVectorTest, CopyWritesFirstArgumentIntoSecond) {
    // The target is the second argument here, unlike the arithmetic functions below, which take
    // their result first.
    const Vec3 source = {1, 2, 3};
    Vec3 target = {4, 5, 6};
    glmCopyVector3f(source.data(), target.data());
    EXPECT_EQ(target, (Vec3{1, 2, 3}));
    EXPECT_EQ(source, (Vec3{1, 2, 3}));
}

// Add, subtract and make, each with a separate result and with the result
// aliasing either input; also pins the operand order of subtract and make.
TEST(GlmVectorTest, ArithmeticAllowsResultToAliasAnInput) {
    using Op = void (*)(float *, const float *, const float *);
    struct Case {
        const char *name;
        Op op;
        Vec3 expected;
    };
    const Vec3 v1 = {1, 2, 3};
    const Vec3 v2 = {10, 20, 40};
    // Subtract and make differ only in operand order: for x, 1 - 10 = -9 against 10 - 1 = 9.
    // Swapping the two functions would therefore flip every sign.
    const Case cases[] = {
        {"add", glmAddVector3f, {11, 22, 43}},
        {"subtract v1 - v2", glmSubtractVector3f, {-9, -18, -37}},
        {"make p2 - p1", glmMakeVector3f, {9, 18, 37}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 separate{};
        c.op(separate.data(), v1.data(), v2.data());
        EXPECT_EQ(separate, c.expected);

        // The result overwrites v1 while v2 stays separate; the block after it does the same with
        // v2. Callers may thus update a vector in place.
        Vec3 first = v1;
        c.op(first.data(), first.data(), v2.data());
        EXPECT_EQ(first, c.expected);

        Vec3 second = v2;
        c.op(second.data(), v1.data(), second.data());
        EXPECT_EQ(second, c.expected);
    }
}

TEST(GlmVectorTest, DotCrossAndScale) {
    const Vec3 a = {1, 2, 3};
    const Vec3 b = {4, -5, 6};
    // 1*4 + 2*(-5) + 3*6 = 12.
    EXPECT_EQ(glmDotProduct3f(a.data(), b.data()), 12.0f);

    const Vec3 xAxis = {1, 0, 0}, yAxis = {0, 1, 0};
    Vec3 cross{};
    glmCrossProduct3f(cross.data(), xAxis.data(), yAxis.data());
    EXPECT_EQ(cross, (Vec3{0, 0, 1}));  // right-handed
    glmCrossProduct3f(cross.data(), a.data(), b.data());
    // x is 2*6 - 3*(-5) = 27, y is 3*4 - 1*6 = 6 and z is 1*(-5) - 2*4 = -13.
    EXPECT_EQ(cross, (Vec3{27, 6, -13}));

    Vec3 scaled = b;
    // Scales in place. Halving is exact in binary floating point, so the result can be compared
    // with equality.
    glmMultVectorByScalar3f(scaled.data(), -0.5f);
    EXPECT_EQ(scaled, (Vec3{-2, 2.5f, -3}));
}

TEST(GlmVectorTest, LengthAndDistance) {
    const Vec3 v = {3, 0, -4};
    EXPECT_EQ(glmComputeVectorLength3f(v.data()), 5.0f);
    const Vec3 p1 = {1, 1, 1}, p2 = {-1, 2, 3};
    // The difference is (-2, 1, 2), whose squares add up to 9, so the root is exactly 3.
    EXPECT_EQ(glmComputeDistance3f(p1.data(), p2.data()), 3.0f);
    EXPECT_EQ(glmComputeDistance3f(p2.data(), p1.data()), 3.0f);
}

TEST(GlmVectorTest, NormalizeScalesToUnitAndReturnsFormerLength) {
    Vec3 v = {3, 0, 4};
    EXPECT_EQ(glmNormalizeVector3f(v.data()), 5.0f);
    // 0.6 and 0.8 have no exact float value. Neighbouring floats there are about 6e-8 apart, so
    // this tolerance lets the result be off by one step but not two.
    expectNear(v, {0.6f, 0.0f, 0.8f}, 1e-7f);
}

TEST(GlmVectorTest, NormalizeLeavesZeroVectorUnchanged) {
    Vec3 zero = {0, 0, 0};
    // Dividing by the zero length would fill the vector with NaN. The returned 0 is how a caller
    // can tell that nothing was normalised.
    EXPECT_EQ(glmNormalizeVector3f(zero.data()), 0.0f);
    EXPECT_EQ(zero, (Vec3{0, 0, 0}));
}

TEST(GlmVectorTest, AngleIsInDegreesBetweenZeroAnd180) {
    struct Case {
        Vec3 v1, v2;
        float degrees;
    };
    // Most vectors are not of unit length, so the angle is right only if both lengths are divided
    // out: (1,1,0) and (4,0,0) give 4 / (sqrt 2 * 4), which is 45 degrees.
    const Case cases[] = {
        {{0, 0, -1}, {1, 0, 0}, 90.0f},
        {{2, 0, 0}, {5, 0, 0}, 0.0f},
        {{1, 0, 0}, {-3, 0, 0}, 180.0f},
        {{1, 1, 0}, {4, 0, 0}, 45.0f},
        {{0, 1, 0}, {0, -1, 1}, 135.0f},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(glmComputeVectorAngle3fDeg(c.v1.data(), c.v2.data()), c.degrees, 1e-4f)
            << c.v1[0] << "," << c.v1[1] << "," << c.v1[2] << " vs " << c.v2[0] << "," << c.v2[1] << "," << c.v2[2];
    }
}

TEST(GlmVectorTest, AngleWithZeroVectorIsNaN) {
    const Vec3 zero = {0, 0, 0};
    const Vec3 x = {1, 0, 0};
    // A zero vector has no direction, and the answer is NaN, not 0. NaN is unequal even to itself,
    // so it needs isnan; callers that may pass a zero vector must check for it too.
    EXPECT_TRUE(std::isnan(glmComputeVectorAngle3fDeg(zero.data(), x.data())));
    EXPECT_TRUE(std::isnan(glmComputeVectorAngle3fDeg(x.data(), zero.data())));
}

TEST(GlmVectorTest, TriangleNormalFacesCounterClockwiseViewer) {
    struct Case {
        const char *name;
        Vec3 c1, c2, c3;
        Vec3 normal;
    };
    // In the off-origin case the edges from the first corner are (0,0,4) and (0,3,0). Their cross
    // product is (-12,0,0), which becomes (-1,0,0) at unit length.
    const Case cases[] = {
        {"counter-clockwise seen from +z", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"clockwise seen from +z", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"large, off origin", {5, 5, 5}, {5, 5, 9}, {5, 8, 5}, {-1, 0, 0}},
        {"collinear", {0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with values no case expects, so the collinear case passes only if zeros are
        // really written.
        Vec3 normal = {7, 7, 7};
        glmComputeTriangleNormalf(normal.data(), c.c1.data(), c.c2.data(), c.c3.data());
        EXPECT_EQ(normal, c.normal);
    }
}

// ------------------------------------------------------------------- matrices

TEST(GlmMatrixTest, VectorByMatrix4fReadsColumnMajor) {
    // Element (row r, column c) is stored at 4c + r, so row 0 is 1, 5, 9, 13.
    Mat4 m{};
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i + 1);
    // Row 0 gives 1*1 + 5*2 + 9*3 + 13*4 = 90. Reading the array row by row would give 1 + 4 + 9 +
    // 16 = 30 instead.
    EXPECT_EQ(transform(m, {1, 2, 3, 4}), (Vec4{90, 100, 110, 120}));
}

TEST(GlmMatrixTest, VectorByMatrix3fReadsColumnMajor) {
    // Element (row r, column c) is stored at 3c + r, so row 0 is 1, 4, 7.
    const std::array<float, 9> m = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Vec3 v = {1, 2, 3};
    Vec3 result{};
    glmMultVectorByMatrix3f(result.data(), v.data(), m.data());
    // The first element is 1*1 + 4*2 + 7*3 = 30; a row-by-row reading would give 14.
    EXPECT_EQ(result, (Vec3{30, 36, 42}));
}

TEST(GlmMatrixTest, IdentityIsNeutralOnBothSides) {
    EXPECT_EQ(product(kGeneral, identity()), kGeneral);
    EXPECT_EQ(product(identity(), kGeneral), kGeneral);
}

TEST(GlmMatrixTest, ProductAppliesRightOperandFirst) {
    const Mat4 t = translation(1, 2, 3);
    const Mat4 r = rotation(0, 90, 0);
    const Vec4 forward = {0, 0, -1, 1};
    // T*R: turn (0,0,-1) to (-1,0,0), then move by (1,2,3).
    expectNear(transform(product(t, r), forward), {0, 2, 3, 1});
    // R*T: move to (1,2,2) first, then turn it about +y to (2,2,-1).
    expectNear(transform(product(r, t), forward), {2, 2, -1, 1});
}

TEST(GlmMatrixTest, ProductMatchesHandComputedElements) {
    // Rows of kGeneral: (2,1,0,5) (1,3,-1,0) (0,1,4,2) (3,0,1,6).
    const Mat4 m2 = translation(1, -1, 2);
    // Only column 3 changes: kGeneral * (1,-1,2,1).
    Mat4 expected = kGeneral;
    // Each sum is one row of kGeneral times (1,-1,2,1), term by term; this one comes to 6.
    expected[12] = 2 - 1 + 0 + 5;
    expected[13] = 1 - 3 - 2 + 0;
    expected[14] = 0 - 1 + 8 + 2;
    expected[15] = 3 - 0 + 2 + 6;
    EXPECT_EQ(product(kGeneral, m2), expected);
}

// ------------------------------------------------------------------- rotation

TEST(GlmRotationTest, SingleAxisTurnsCounterClockwiseSeenFromAxis) {
    struct Case {
        const char *name;
        Vec3 degrees;
        Vec4 v, turned;
    };
    const Case cases[] = {
        {"yaw 90 turns forward to -x", {0, 90, 0}, {0, 0, -1, 1}, {-1, 0, 0, 1}},
        {"pitch 90 turns forward to +y", {90, 0, 0}, {0, 0, -1, 1}, {0, 1, 0, 1}},
        {"roll 90 turns +x to +y", {0, 0, 90}, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"yaw 180 turns forward to +z", {0, 180, 0}, {0, 0, -1, 1}, {0, 0, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(transform(rotation(c.degrees[0], c.degrees[1], c.degrees[2]), c.v), c.turned);
    }
}

TEST(GlmRotationTest, ThreeAnglesComposeAsZThenYThenX) {
    // Three different angles, one of them negative, so a changed order or sign shows in the
    // combined matrix.
    const float x = 30, y = -50, z = 70;
    const Mat4 combined = rotation(x, y, z);
    // The rightmost factor acts first, so a vector is turned about x, then y, then z.
    const Mat4 expected = product(rotation(0, 0, z), product(rotation(0, y, 0), rotation(x, 0, 0)));
    expectNear(combined, expected, 1e-6f);
    // These are the bottom row and the translation column. They must be exactly 0, since a pure
    // rotation moves nothing and leaves w alone.
    for (int index : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(combined[index], 0.0f) << "index " << index;
    EXPECT_EQ(combined[15], 1.0f);
}

// -------------------------------------------------------------------- inverse

TEST(GlmInverseTest, ZeroRowIsSingularAndLeavesOutputUntouched) {
    // Each row is cleared in turn, so detecting a singular matrix cannot depend on where the zero
    // row lies.
    for (int zeroRow = 0; zeroRow < 4; ++zeroRow) {
        SCOPED_TRACE(zeroRow);
        Mat4 m = kGeneral;
        for (int column = 0; column < 4; ++column) m[4 * column + zeroRow] = 0.0f;
        Mat4 output;
        // Fills the output with a known byte pattern, so that even a partial write before the
        // failure is noticed. The check below compares bytes, not float values.
        std::memset(output.data(), 0x5A, sizeof(output));
        const Mat4 before = output;
        EXPECT_EQ(glmGenerateInverseMatrix4f(output.data(), m.data()), 0);
        EXPECT_EQ(std::memcmp(output.data(), before.data(), sizeof(output)), 0);
    }
}

TEST(GlmInverseTest, InverseOfRotationIsItsTranspose) {
    const Mat4 r = rotation(30, -50, 70);
    Mat4 inverse{};
    // A return of 1 means success and 0 a singular matrix. ASSERT stops here on failure, as there
    // would be no inverse to compare.
    ASSERT_EQ(glmGenerateInverseMatrix4f(inverse.data(), r.data()), 1);
    expectNear(inverse, transpose(r), 1e-6f);
}

TEST(GlmInverseTest, InverseUndoesGeneralMatrixOnBothSides) {
    Mat4 inverse{};
    ASSERT_EQ(glmGenerateInverseMatrix4f(inverse.data(), kGeneral.data()), 1);
    // Multiplying back needs no hand-computed inverse, but it gives the identity only to within
    // rounding.
    expectNear(product(inverse, kGeneral), identity());
    expectNear(product(kGeneral, inverse), identity());
}

TEST(GlmInverseTest, InverseOfTranslationMovesBack) {
    Mat4 inverse{};
    const Mat4 t = translation(1, -2, 3);
    ASSERT_EQ(glmGenerateInverseMatrix4f(inverse.data(), t.data()), 1);
    // Exact comparison works with these whole numbers; a zero that comes out as -0 still compares
    // equal to 0.
    EXPECT_EQ(inverse, translation(-1, 2, -3));
}

}  // namespace
