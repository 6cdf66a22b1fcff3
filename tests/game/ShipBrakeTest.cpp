// The brake takes speed off along the motion and stops there: whatever the
// speed and however hard it brakes, the ship never ends up driving backwards.
#include "game/ShipBrake.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

float horizontalSpeed(Vector3D v)
{
    return std::hypot(v.x, v.z);
}

TEST(ShipBrakeTest, TakesItsDecelerationOffTheSpeedAndNeverReverses)
{
    struct Case {
        Vector3D velocity;
        float deceleration;
        float speed;  // afterwards
    };
    const Case cases[] = {
        {{2.0f, 0, 0}, ShipBrake::kDeceleration, 2.0f - ShipBrake::kDeceleration},
        {{0, 0, -1.0f}, 0.25f, 0.75f},
        {{0.6f, 0, 0.8f}, 0.5f, 0.5f},         // along a diagonal: the direction is kept
        {{0.03f, 0, 0}, ShipBrake::kDeceleration, 0.0f},  // less speed than the brake takes: at rest
        {{-0.3f, 0, 0.4f}, 0.5f, 0.0f},        // exactly used up
        {{-1.2f, 0, -0.5f}, 100.0f, 0.0f},     // far harder than the speed
        {{0, 0, 0}, ShipBrake::kDeceleration, 0.0f},      // standing stays standing
        {{1.0f, 0, 0}, 0.0f, 1.0f},            // no deceleration, no change
        {{1.0f, 0, 0}, -0.5f, 1.0f},           // a negative one never speeds the ship up
    };
    for (const Case& c : cases) {
        const Vector3D after = ShipBrake::slowed(c.velocity, c.deceleration);
        EXPECT_NEAR(horizontalSpeed(after), c.speed, 1e-6f) << c.velocity.x << ", " << c.velocity.z;
        const float along = after.x * c.velocity.x + after.z * c.velocity.z;
        EXPECT_GE(along, 0.0f) << "never against the motion";
        const float across = after.x * c.velocity.z - after.z * c.velocity.x;
        EXPECT_NEAR(across, 0.0f, 1e-6f) << "never sideways";
    }
}

TEST(ShipBrakeTest, HeldTickAfterTickItComesToRestAndStays)
{
    Vector3D velocity = {1.5f, 0, -1.2f};
    int ticks = 0;
    for (; ticks < 1000 && horizontalSpeed(velocity) > 0.0f; ++ticks)
        velocity = ShipBrake::slowed(velocity, ShipBrake::kDeceleration);
    EXPECT_EQ(ticks, int(std::ceil(std::hypot(1.5f, 1.2f) / ShipBrake::kDeceleration)));
    EXPECT_EQ(ShipBrake::slowed(velocity, ShipBrake::kDeceleration).x, 0.0f);
    EXPECT_EQ(ShipBrake::slowed(velocity, ShipBrake::kDeceleration).z, 0.0f);
}

}  // namespace
