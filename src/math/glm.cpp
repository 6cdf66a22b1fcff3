#include "math/glm.h"

#include "math/RuleMath.h"

#include <cmath>

namespace {

constexpr int kMatrixOrder = 4;

// Element at row r, column c of a column-major 4 x 4 matrix.
float elementAt(const float *m, int row, int column) { return m[kMatrixOrder * column + row]; }

// Determinant of the 3 x 3 matrix left after striking out one row and one column.
float minorOf(const float *m, int skippedRow, int skippedColumn) {
    int rows[3];
    int columns[3];
    for (int i = 0, r = 0, c = 0; i < kMatrixOrder; ++i) {
        if (i != skippedRow) rows[r++] = i;
        if (i != skippedColumn) columns[c++] = i;
    }
    auto a = [&](int r, int c) { return elementAt(m, rows[r], columns[c]); };
    return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
           a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
           a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
}

float cofactorOf(const float *m, int row, int column) {
    const float minor = minorOf(m, row, column);
    return (row + column) % 2 == 0 ? minor : -minor;
}

// Sine and cosine of a single-precision angle, evaluated in double and
// rounded back so that every platform builds bit-identical rotations.
float sineOf(float radians) { return ruleRoundedSin(radians); }
float cosineOf(float radians) { return ruleRoundedCos(radians); }

}  // namespace

void glmMultMatrix4f(float *result, const float *m1, const float *m2) {
    for (int column = 0; column < kMatrixOrder; ++column) {
        for (int row = 0; row < kMatrixOrder; ++row) {
            float sum = 0.0f;
            for (int i = 0; i < kMatrixOrder; ++i) sum += elementAt(m1, row, i) * elementAt(m2, i, column);
            result[kMatrixOrder * column + row] = sum;
        }
    }
}

int glmGenerateInverseMatrix4f(float *inverse, const float *m) {
    float cofactors[kMatrixOrder * kMatrixOrder];
    for (int column = 0; column < kMatrixOrder; ++column) {
        for (int row = 0; row < kMatrixOrder; ++row) {
            cofactors[kMatrixOrder * column + row] = cofactorOf(m, row, column);
        }
    }
    // Laplace expansion along row 0 groups the 24 signed products of the full
    // expansion; each product holds one element of every row, so a matrix with
    // a zero row gets an exactly zero determinant and counts as singular.
    float determinant = 0.0f;
    for (int column = 0; column < kMatrixOrder; ++column) {
        determinant += elementAt(m, 0, column) * elementAt(cofactors, 0, column);
    }
    if (determinant == 0.0f) return 0;
    // The adjugate is the transposed cofactor matrix.
    for (int column = 0; column < kMatrixOrder; ++column) {
        for (int row = 0; row < kMatrixOrder; ++row) {
            inverse[kMatrixOrder * column + row] = elementAt(cofactors, column, row) / determinant;
        }
    }
    return 1;
}

void glmGenerateRotationMatrixFromAngles4fDeg(float *matrix, float xDegrees, float yDegrees, float zDegrees) {
    const float xRadians = glmRadf(xDegrees);
    const float yRadians = glmRadf(yDegrees);
    const float zRadians = glmRadf(zDegrees);
    const float sx = sineOf(xRadians), cx = cosineOf(xRadians);
    const float sy = sineOf(yRadians), cy = cosineOf(yRadians);
    const float sz = sineOf(zRadians), cz = cosineOf(zRadians);

    matrix[0] = cy * cz;
    matrix[1] = cy * sz;
    matrix[2] = -sy;
    matrix[3] = 0.0f;

    matrix[4] = sx * sy * cz - sz * cx;
    matrix[5] = sx * sy * sz + cx * cz;
    matrix[6] = sx * cy;
    matrix[7] = 0.0f;

    matrix[8] = cx * sy * cz + sx * sz;
    matrix[9] = cx * sy * sz - sx * cz;
    matrix[10] = cx * cy;
    matrix[11] = 0.0f;

    matrix[12] = 0.0f;
    matrix[13] = 0.0f;
    matrix[14] = 0.0f;
    matrix[15] = 1.0f;
}
