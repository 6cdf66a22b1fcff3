/*
 * Checks how a scene node moves, turns, faces a point and passes calls on to its children, by
 * reading back its state and the journal that recording nodes share. Each test builds its own
 * nodes and links them by plain pointers, so no test depends on another. Angles are in degrees,
 * with pitch, yaw and roll in x, y and z, and speeds are added once per tick. Expected values
 * worked out by hand are compared within a tolerance, while the comparisons with Body demand
 * identical bits.
 */
#include "engine/SceneNode.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Needed because the sines and cosines of angles such as 90 degrees don't come out as exact zeros
// and ones in floating point.
constexpr float kTolerance = 1e-4f;

void expectNear(Vector3D actual, Vector3D expected, const std::string& what = "")
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

// Records each hook call as "<name>:<hook>" in a shared journal.
class RecordingNode : public SceneNode {
public:
    RecordingNode(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
    void updateNode() override
    {
        journal_.push_back(name_ + ":update");
        // Copies the position as it stands when the hook runs, which lets a test tell whether the
        // speeds are applied before or after the hook.
        seenPositions.push_back(position());
    }
    void reshapeNode(const ReshapeSize& size) override
    {
        journal_.push_back(name_ + ":reshape " + std::to_string(size[0]) + "x" + std::to_string(size[1]));
    }
    std::vector<Vector3D> seenPositions;

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

TEST(SceneNodeTest, StartsEnabledAtRestWithNoChildren)
{
    const SceneNode node;
    EXPECT_TRUE(node.enabled());
    expectNear(node.position(), {0, 0, 0});
    expectNear(node.rotation(), {0, 0, 0});
    expectNear(node.speed(), {0, 0, 0});
    expectNear(node.rotationalSpeed(), {0, 0, 0});
    EXPECT_EQ(node.relativeModeTarget(), nullptr);
    EXPECT_TRUE(node.children().empty());
}

// After 60 ticks the parent stands at 60 * 1 = 60 and has turned 60 * 2 = 120 degrees. The first
// child is at (0, 0, -60), not (60, 0, -60), because a child's position stays in its parent's
// frame.
TEST(SceneNodeTest, UpdateRunsTheHookThenTheSpeedsThenTheChildren)
{
    std::vector<std::string> journal;
    RecordingNode parent("parent", journal), first("first", journal), second("second", journal);
    parent.setChildren({&first, &second});
    parent.setSpeed({1, 0, 0});
    parent.setRotationalSpeed({0, 2, 0});
    first.setSpeed({0, 0, -1});

    for (int tick = 0; tick < 60; ++tick)
        parent.update();

    expectNear(parent.position(), {60, 0, 0}, "one second of ticks at 1 unit per tick");
    expectNear(parent.rotation(), {0, 120, 0});
    expectNear(first.position(), {0, 0, -60});
    expectNear(parent.seenPositions.front(), {0, 0, 0}, "the hook sees the position before the move");
    // The sixtieth hook call comes before the sixtieth move, so the last position it saw is 59.
    expectNear(parent.seenPositions.back(), {59, 0, 0});
    // A tick adds three entries, one for each node, so the first three cover exactly one tick.
    const std::vector<std::string> firstTick(journal.begin(), journal.begin() + 3);
    EXPECT_EQ(firstTick, (std::vector<std::string>{"parent:update", "first:update", "second:update"}));
}

// Unlike an update, a reshape isn't passed down the whole tree: the child runs its own hook but
// doesn't forward the size to the grandchild.
TEST(SceneNodeTest, ReshapeReachesOnlyTheDirectChildren)
{
    std::vector<std::string> journal;
    RecordingNode root("root", journal), child("child", journal), grandchild("grandchild", journal);
    root.addChild(&child);
    child.addChild(&grandchild);
    root.reshape({800, 600});
    EXPECT_EQ(journal, (std::vector<std::string>{"root:reshape 800x600", "child:reshape 800x600"}));
}

// A node placed at from and told to face point must end up with rotation.
struct LookAtCase {
    Vector3D from;
    Vector3D point;
    Vector3D rotation;
};

class FacingAPointTest : public ::testing::TestWithParam<LookAtCase> {};

TEST_P(FacingAPointTest, SetsPitchAndYawWithoutRoll)
{
    const LookAtCase& c = GetParam();
    SceneNode node;
    node.setPosition(c.from);
    // Starts from angles that are all nonzero, so a component left untouched would show. This
    // matters most for the roll and for the cases that expect zeros.
    node.setRotation({11, 22, 33});
    node.setRotationFromLookAt(c.point);
    expectNear(node.rotation(), c.rotation);
}

// Yaw 0 faces -Z and positive yaw turns towards -X, so a point on +X needs -90. A point as far up
// as it is ahead, (0, 10, -10), gives a pitch of 45. Where the point is directly above, directly
// below or at the node itself, the rotation must fall back to zeros instead of NaN.
INSTANTIATE_TEST_SUITE_P(
    SceneNode, FacingAPointTest,
    ::testing::Values(LookAtCase{{0, 0, 0}, {10, 0, 0}, {0, -90, 0}},
                      LookAtCase{{0, 0, 0}, {-10, 0, 0}, {0, 90, 0}},
                      LookAtCase{{0, 0, 0}, {0, 0, -10}, {0, 0, 0}},
                      LookAtCase{{0, 0, 0}, {0, 0, 10}, {0, 180, 0}},
                      LookAtCase{{0, 0, 0}, {0, 10, -10}, {45, 0, 0}},
                      LookAtCase{{0, 0, 0}, {0, -10, -10}, {-45, 0, 0}},
                      LookAtCase{{5, 5, 5}, {15, 5, 5}, {0, -90, 0}},   // relative to the node's position
                      LookAtCase{{0, 0, 0}, {0, 10, 0}, {0, 0, 0}},     // straight above: no angle is a number
                      LookAtCase{{0, 0, 0}, {0, -10, 0}, {0, 0, 0}},
                      LookAtCase{{3, 4, 5}, {3, 4, 5}, {0, 0, 0}}));    // its own position

TEST(SceneNodeTest, LookAtAndUpFollowTheRotation)
{
    SceneNode node;
    node.setRotationFromLookAt({10, 0, 0});
    expectNear(node.getLookAt(), {1, 0, 0});
    expectNear(node.getUp(), {0, 1, 0});

    node.setRotation({90, 0, 0});
    expectNear(node.getLookAt(), {0, 1, 0});
    // Pitching up by 90 degrees tips the up vector backwards, from +Y to +Z.
    expectNear(node.getUp(), {0, 0, 1});

    // The roll is applied last about the fixed Z axis, unlike the drawn axes.
    node.setRotation({0, 90, 90});
    // The yaw of 90 first turns the look-at from -Z to -X, then the roll of 90 about Z carries it
    // to -Y. A roll about the node's own forward axis would have left it at -X.
    expectNear(node.getLookAt(), {0, -1, 0});
}

TEST(SceneNodeTest, LookAtAddsTheTargetsAnglesAndMovingForwardFollowsIt)
{
    SceneNode target, node;
    target.setRotation({0, 45, 0});
    node.setRotation({0, 45, 0});
    node.setRelativeModeTarget(&target);
    // The two yaws of 45 add up to 90, which faces -X.
    expectNear(node.getLookAt(), {-1, 0, 0});

    node.setPosition({1, 2, 3});
    node.setPositionByMovingForward(2.5f);
    // The move uses the same combined direction: x goes from 1 to 1 - 2.5 = -1.5, and y and z stay
    // as they were.
    expectNear(node.position(), {-1.5f, 2, 3});
}

TEST(SceneNodeTest, DescriptionNamesTheTypeAddressAndChildren)
{
    SceneNode parent, child;
    parent.addChild(&child);
    const std::string text = parent.description();
    char address[32];
    // Eight digits are a minimum width, so a longer address is printed in full and not cut.
    std::snprintf(address, sizeof address, "0x%08llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&parent)));
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(text.rfind(std::string("<SceneNode ") + address + ">\n children:", 0), 0u) << text;
    EXPECT_NE(text.find(child.description().substr(0, 12)), std::string::npos) << text;
}

// A drawn node moves and faces as a Body does, bit for bit: the race's hash
// reads the exact bits, signed zeros included.
TEST(SceneNodeTest, ANodeWithoutATargetMovesAndFacesExactlyAsABody)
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
        // Both objects get the same input through the same base type. The cast gives the braced
        // list a single element type, without which the loop wouldn't compile.
        for (Body* placed : {&body, static_cast<Body*>(&node)}) {
            placed->setPosition(c.position);
            placed->setRotation(c.rotation);
            placed->setSpeed({0.5f, 0, -0.25f});
        }
        // Compared before the turn as well, because setRotationFromLookAt() replaces the case's
        // own angles, among them the negative zeros.
        expectSameBits(node.getLookAt(), body.getLookAt(), what + ": look-at before turning");
        expectSameBits(node.getUp(), body.getUp(), what + ": up before turning");
        body.setRotationFromLookAt(c.lookAt);
        node.setRotationFromLookAt(c.lookAt);
        expectSameBits(node.rotation(), body.rotation(), what + ": rotation");
        body.setPositionByMovingForward(1.75f);
        node.setPositionByMovingForward(1.75f);
        expectSameBits(node.position(), body.position(), what + ": moved forward");
        // A node without children or a hook of its own must do no more in update() than the body
        // does in integrate().
        body.integrate();
        node.update();
        expectSameBits(node.position(), body.position(), what + ": after a tick");
        // No rotational speed is set, yet adding zero can still change bits: -0.0 + 0.0 gives
        // +0.0. Both sides therefore have to do the same addition.
        expectSameBits(node.rotation(), body.rotation(), what + ": rotation after a tick");
    }
}

TEST(SceneNodeTest, ANodeWithATargetFacesByTheSumOfBothAngles)
{
    SceneNode target, node;
    target.setRotation({5, 45, -2});
    node.setRotation({10, 30, 1});
    node.setRelativeModeTarget(&target);
    // The sums are 5 + 10, 45 + 30 and -2 + 1. Small whole numbers add exactly in a float, so
    // comparing bits is fair here.
    const Vector3D sum = {15, 75, -1};
    expectSameBits(node.getLookAt(), Body::lookAtForAngles(sum), "look-at");
    expectSameBits(node.getUp(), Body::upForAngles(sum), "up");
}

}  // namespace
