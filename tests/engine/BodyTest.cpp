// A body's motion, bit for bit: the race's hash reads the exact bits, signed
// zeros included (a drawn node's against a body's: SceneNodeTest).
#include "engine/Body.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Runs one integrate step per case and compares position, rotation and speed bit for bit, because
// an ordinary float comparison treats -0 and +0 as equal and would miss a changed sign.
TEST(BodyTest, IntegratingAddsBothSpeedsAndAZeroSpeedStillTurnsMinusZeroIntoZero)
{
    struct Case {
        const char* what;
        Vector3D position, speed, rotation, rotationalSpeed;
        Vector3D expectedPosition, expectedRotation;
    };
    // The moving values are exact in binary, so 1 + 0.5 gives exactly 1.5. In IEEE addition -0 +
    // +0 is +0 while -0 + -0 stays -0, so skipping the addition for a zero speed would change the
    // bits.
    const Case cases[] = {
        {"moving and turning", {1, 2, 3}, {0.5f, -1, 0.25f}, {10, 20, 30}, {1, -2, 0.5f}, {1.5f, 1, 3.25f},
         {11, 18, 30.5f}},
        {"a bank of -0 at rest becomes +0", {0, 0, 0}, {0, 0, 0}, {0, 0, -0.0f}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"a position of -0 at rest becomes +0", {-0.0f, 5, -0.0f}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 5, 0},
         {0, 0, 0}},
        {"a speed of -0 keeps -0 at -0", {-0.0f, 0, 0}, {-0.0f, 0, 0}, {0, 0, 0}, {0, 0, 0}, {-0.0f, 0, 0},
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Body body;
        body.setPosition(c.position);
        body.setSpeed(c.speed);
        body.setRotation(c.rotation);
        body.setRotationalSpeed(c.rotationalSpeed);
        body.integrate();
        expectSameBits(body.position(), c.expectedPosition, c.what);
        expectSameBits(body.rotation(), c.expectedRotation, c.what);
        // Integrating reads the speed and must leave it as it was, including a -0.
        expectSameBits(body.speed(), c.speed, c.what);
    }
}

}  // namespace
