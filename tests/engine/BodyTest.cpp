// A body's motion and facing, and a drawn node's, bit for bit: the race's
// hash reads the exact bits, signed zeros included.
#include "engine/Body.h"
#include "engine/SceneNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void expectSameBits(Vector3D actual, Vector3D expected, const std::string& what)
{
    EXPECT_EQ(bitsOf(actual.x), bitsOf(expected.x)) << what << " x";
    EXPECT_EQ(bitsOf(actual.y), bitsOf(expected.y)) << what << " y";
    EXPECT_EQ(bitsOf(actual.z), bitsOf(expected.z)) << what << " z";
}

TEST(BodyTest, IntegratingAddsBothSpeedsAndAZeroSpeedStillTurnsMinusZeroIntoZero)
{
    struct Case {
        const char* what;
        Vector3D position, speed, rotation, rotationalSpeed;
        Vector3D expectedPosition, expectedRotation;
    };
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
        expectSameBits(body.speed(), c.speed, c.what);
    }
}

TEST(BodyTest, ANodeWithoutATargetMovesAndFacesExactlyAsABody)
{
    struct Case {
        Vector3D position;
        Vector3D rotation;
        Vector3D lookAt;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}},
        {{1.25f, -3.5f, 7}, {12.5f, -33.25f, 4}, {-4, 9, 11}},
        {{-250.125f, 12, 1033.75f}, {-0.0f, 179.9f, -0.0f}, {-251, 12.5f, 1040}},
        {{3, 4, 5}, {1, 2, 3}, {3, 4, 5}},  // its own position: no angle is a number
        {{0, 0, 0}, {0, 0, 0}, {0, -10, 0}},
    };
    for (const Case& c : cases) {
        const std::string what = "facing " + std::to_string(c.lookAt.x) + ", " + std::to_string(c.lookAt.y) + ", " +
                                 std::to_string(c.lookAt.z);
        Body body;
        SceneNode node;
        for (Body* placed : {&body, static_cast<Body*>(&node)}) {
            placed->setPosition(c.position);
            placed->setRotation(c.rotation);
            placed->setSpeed({0.5f, 0, -0.25f});
        }
        expectSameBits(node.getLookAt(), body.getLookAt(), what + ": look-at before turning");
        expectSameBits(node.getUp(), body.getUp(), what + ": up before turning");
        body.setRotationFromLookAt(c.lookAt);
        node.setRotationFromLookAt(c.lookAt);
        expectSameBits(node.rotation(), body.rotation(), what + ": rotation");
        body.setPositionByMovingForward(1.75f);
        node.setPositionByMovingForward(1.75f);
        expectSameBits(node.position(), body.position(), what + ": moved forward");
        body.integrate();
        node.update();
        expectSameBits(node.position(), body.position(), what + ": after a tick");
        expectSameBits(node.rotation(), body.rotation(), what + ": rotation after a tick");
    }
}

TEST(BodyTest, ANodeWithATargetFacesByTheSumOfBothAngles)
{
    SceneNode target, node;
    target.setRotation({5, 45, -2});
    node.setRotation({10, 30, 1});
    node.setRelativeModeTarget(&target);
    const Vector3D sum = {15, 75, -1};
    expectSameBits(node.getLookAt(), Body::lookAtForAngles(sum), "look-at");
    expectSameBits(node.getUp(), Body::upForAngles(sum), "up");
}

}  // namespace
