/*
 * Feeds SDL key codes to the keyboard handler and checks what it leaves in shared globals: the
 * list of held driving keys, the preferences and the message slot. A press adds the key's code
 * text to the list. A release takes it out at once if a tick has already read it, and otherwise
 * only after the next tick. Calls to keysReadByTick stand in for those ticks, so their place
 * between presses and releases decides what each test sees. Because the state is global, it has to
 * be reset around each test.
 */
#include "input/Keyboard.h"

#include "platform/MessageSlot.h"
#include "platform/Preferences.h"
#include "platform/WallClock.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives each fixture test empty key state, default preferences, an empty message slot and a clock
// it controls. Key bindings and the brake switch are not reset here, so a test that changes them
// must restore them itself.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        globalPrefs = prefs{};
        pressedKeys.clear();
        keysReadByTick();  // no tap of an earlier test is still waiting for its tick
        // The slot starts with a time in the distant past and no text, so a message posted by a
        // test can be told from the initial state.
        tmpMsg = std::make_unique<MessageSlot>(MessageSlot{WallClock::distantPast(), ""});
        // The lambda reads the fixture's own now through this, so it must not outlive the fixture;
        // TearDown replaces it with an empty function.
        WallClock::useSimulatedTime([this] { return now; });
    }
    void TearDown() override
    {
        WallClock::useSimulatedTime({});
        tmpMsg.reset();
        globalPrefs = prefs{};
        pressedKeys.clear();
        keysReadByTick();
    }

    // Presses and releases `key`; returns the message posted, if any.
    std::string pressAndRelease(int32_t key)
    {
        // Moves the clock first, so each press has its own time and a message still stamped with
        // an earlier press would be noticed.
        now += 1.0;
        // Without this, a key that posts nothing would seem to repeat the previous key's message.
        // The slot must exist when this helper is called.
        tmpMsg->text.clear();
        handleKey(key, true);
        handleKey(key, false);
        return tmpMsg->text;
    }

    // The simulated time in seconds. It moves only in pressAndRelease, so it still equals the time
    // of the press when that call returns.
    double now = 100.0;
};

using Keys = std::vector<std::string>;

TEST_F(KeyboardTest, DrivingKeysAreHeldAsTheirCodeTexts)
{
    handleKey(SDLK_UP, true);
    handleKey(SDLK_LEFT, true);
    handleKey(SDLK_SPACE, true);
    handleKey(SDLK_DOWN, true);
    handleKey(SDLK_KP6, true);
    handleKey(SDLK_KP4, true);
    // Entries stand in press order and duplicates are kept: keypad 4 adds a second 63234 beside
    // the left arrow's, while keypad 6 gives the text of the right arrow.
    EXPECT_EQ(pressedKeys, (Keys{"63232", "63234", "32", "63233", "63235", "63234"}));
    // Marks the entries as read. Without this tick the release below would be put off, and both
    // left entries would still be in the list.
    keysReadByTick();
    handleKey(SDLK_LEFT, false);  // removes both left entries
    EXPECT_EQ(pressedKeys, (Keys{"63232", "32", "63233", "63235"}));
}

TEST_F(KeyboardTest, ReleasingEitherOfTwoUpKeysRemovesBoth)
{
    handleKey(SDLK_UP, true);
    handleKey(SDLK_KP8, true);
    EXPECT_EQ(pressedKeys, (Keys{"63232", "63232"}));
    keysReadByTick();
    handleKey(SDLK_KP8, false);
    EXPECT_TRUE(pressedKeys.empty());
}

// Key events between two ticks, as one event pump delivers them: a key
// released before any tick read it stays held for exactly the next tick.
TEST_F(KeyboardTest, ATapBetweenTwoTicksIsHeldForTheNextTick)
{
    enum Event { kTick, kUpDown, kUpUp, kKp8Down, kKp8Up };
    // Each case is a history, a burst of events without a tick, and the list expected before and
    // after the following tick. In the keypad 8 case the up arrow was already read, but the unread
    // second entry delays the release, so two entries remain for one tick and then both go.
    const struct {
        const char* name;
        std::vector<Event> before;  // events, with ticks, before the pump under test
        std::vector<Event> pump;    // the pump: events with no tick between them
        Keys whileTicking;          // what the next tick reads
        Keys afterTick;             // what the tick after it reads
    } cases[] = {
        {"tap", {}, {kUpDown, kUpUp}, {"63232"}, {}},
        {"held over a tick, then released", {kUpDown, kTick}, {kUpUp}, {}, {}},
        {"pressed and held", {}, {kUpDown}, {"63232"}, {"63232"}},
        {"tapped, then pressed again", {}, {kUpDown, kUpUp, kUpDown}, {"63232"}, {"63232"}},
        {"two taps in one pump", {}, {kUpDown, kUpUp, kUpDown, kUpUp}, {"63232"}, {}},
        {"tap of keypad 8 beside a held up arrow: both go, as any release does", {kUpDown, kTick},
         {kKp8Down, kKp8Up}, {"63232", "63232"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pressedKeys.clear();
        // Drops any release still waiting from the previous case, which clearing the list alone
        // would not do.
        keysReadByTick();
        auto play = [](const std::vector<Event>& events) {
            for (Event event : events) {
                switch (event) {
                case kTick: keysReadByTick(); break;
                case kUpDown: handleKey(SDLK_UP, true); break;
                case kUpUp: handleKey(SDLK_UP, false); break;
                case kKp8Down: handleKey(SDLK_KP8, true); break;
                case kKp8Up: handleKey(SDLK_KP8, false); break;
                }
            }
        };
        play(c.before);
        play(c.pump);
        // Compared before the tick call, because that call removes the entries whose release was
        // waiting for it.
        EXPECT_EQ(pressedKeys, c.whileTicking);
        keysReadByTick();
        EXPECT_EQ(pressedKeys, c.afterTick);
    }
}

TEST_F(KeyboardTest, EachTickCountsTheDrivingKeysItRead)
{
    // The counters run on across tests in the same process, so only differences are compared.
    const DrivingKeyTicks before = drivingKeyTicks();
    handleKey(SDLK_SPACE, true);
    handleKey(SDLK_SPACE, false);
    handleKey(SDLK_LEFT, true);
    handleKey(SDLK_UP, true);
    handleKey(SDLK_KP8, true);
    // The first tick reads space, left and two up entries, and then lets the tapped space go. The
    // second reads left and up, and the third only up, which gives 1, 2 and 3.
    keysReadByTick();
    keysReadByTick();
    handleKey(SDLK_LEFT, false);
    keysReadByTick();
    const DrivingKeyTicks after = drivingKeyTicks();
    EXPECT_EQ(after.space - before.space, 1u) << "a tap is read once";
    EXPECT_EQ(after.left - before.left, 2u);
    EXPECT_EQ(after.up - before.up, 3u) << "two entries of one key count one tick";
    EXPECT_EQ(after.right - before.right, 0u);
}

TEST_F(KeyboardTest, OnlyDrivingKeyPressesAreCounted)
{
    const uint64_t before = drivingKeyPresses();
    handleKey(SDLK_F1, true);
    handleKey(SDLK_a, true);
    handleKey(SDLK_LEFT, false);
    EXPECT_EQ(drivingKeyPresses(), before);
    handleKey(SDLK_SPACE, true);
    handleKey(SDLK_KP6, true);
    EXPECT_EQ(drivingKeyPresses(), before + 2);
    handleSyntheticKey(SDLK_UP, true);
    EXPECT_EQ(drivingKeyPresses(), before + 2) << "the program's own presses are not the keyboard's";
    EXPECT_EQ(pressedKeys.back(), "63232") << "but they drive all the same";
}

// The brake has two keys as the throttle has: either holds it, and letting
// go of either lets go of both; bound elsewhere, neither brakes any more.
// Outside a race with a driving assist only the down arrow is held, as it
// always was; keypad 2 and the pad's brake are no driving keys there.
TEST_F(KeyboardTest, TheDownArrowAndKeypad2HoldTheBrakeUntilItIsBoundElsewhere)
{
    const uint64_t pressesBefore = drivingKeyPresses();
    handleKey(SDLK_KP2, true);
    handleDrivingInput(kKeyCodeDown, true);
    EXPECT_TRUE(pressedKeys.empty()) << "no brake without an assist";
    EXPECT_EQ(drivingKeyPresses(), pressesBefore) << "nor a hand-over";
    handleKey(SDLK_KP2, false);
    handleDrivingInput(kKeyCodeDown, false);
    handleKey(SDLK_DOWN, true);
    EXPECT_EQ(pressedKeys, Keys{kKeyTextDown}) << "the down arrow as always";
    keysReadByTick();
    handleKey(SDLK_DOWN, false);

    // With the brake enabled, the down arrow and keypad 2 both add the same text, so one release
    // clears the two entries.
    letTheBrakeDrive(true);
    handleKey(SDLK_DOWN, true);
    handleKey(SDLK_KP2, true);
    EXPECT_EQ(pressedKeys, (Keys{kKeyTextDown, kKeyTextDown}));
    keysReadByTick();
    handleKey(SDLK_KP2, false);
    EXPECT_TRUE(pressedKeys.empty());

    KeyBindings bindings;
    // Binding one key to the brake replaces both default keys, not just one of them.
    bindings.bind(KeyBindings::Action::kBrake, SDLK_s);
    useKeyBindings(bindings);
    for (const int32_t key : {SDLK_DOWN, SDLK_KP2})
        handleKey(key, true);
    EXPECT_TRUE(pressedKeys.empty()) << "the defaults it replaced";
    handleKey(SDLK_s, true);
    EXPECT_EQ(pressedKeys, Keys{kKeyTextDown});
    keysReadByTick();
    handleKey(SDLK_s, false);
    // Bindings and brake switch outlive the fixture, so both go back to their defaults here;
    // otherwise later tests would find keypad 2 or S braking.
    useKeyBindings(KeyBindings{});
    letTheBrakeDrive(false);
}

TEST_F(KeyboardTest, KeysThatDoNotDriveAreNotHeld)
{
    // Keypad 2 belongs in this list only while the brake switch is off, which is its state unless
    // a test turns it on.
    for (int32_t key : {SDLK_KP2, SDLK_a, SDLK_F7, SDLK_RETURN})
        handleKey(key, true);
    handleKey(SDLK_RIGHT, false);  // held since before the start: nothing to remove
    EXPECT_TRUE(pressedKeys.empty());
    EXPECT_EQ(globalPrefs.renderingMode, 0);
    EXPECT_EQ(tmpMsg->text, "");
}

TEST_F(KeyboardTest, FunctionKeysFlipSettingsAndAnnounceTheNewState)
{
    struct Case {
        int32_t key;
        // A pointer to member lets one loop check a different flag for each key.
        bool prefs::*setting;
        const char* firstMessage;
        const char* secondMessage;
    };
    // F2 posts no text in either direction. F8 sets a flag that disables something, so its first
    // press, which makes the flag true, announces OFF.
    const Case cases[] = {
        {SDLK_F1, &prefs::enableMotionBlur, "MotionBlur: ON", "MotionBlur: OFF"},
        {SDLK_F2, &prefs::displayFPS, "", ""},
        {SDLK_F3, &prefs::doWireframe, "Wireframe: ON", "Wireframe: OFF"},
        {SDLK_F4, &prefs::displayNormals, "Displaying Normals: ON", "Displaying Normals: OFF"},
        {SDLK_F5, &prefs::displayOctree, "Displaying Octree: ON", "Displaying Octree: OFF"},
        {SDLK_F8, &prefs::disableVFC, "VFC: OFF", "VFC: ON"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pressAndRelease(c.key), c.firstMessage);
        EXPECT_TRUE(globalPrefs.*c.setting) << c.firstMessage;
        if (*c.firstMessage != '\0') {
            EXPECT_EQ(tmpMsg->postedAt.seconds, now) << "posted at the press";
        }
        EXPECT_EQ(pressAndRelease(c.key), c.secondMessage);
        EXPECT_FALSE(globalPrefs.*c.setting) << c.secondMessage;
    }
}

TEST_F(KeyboardTest, F6CyclesTheRenderingModes)
{
    // Starting from mode 0, the first press already announces the next mode; the fourth wraps
    // round to 0, whose name is VBO.
    const char* expected[] = {"RenderingMode: Immeadiate", "RenderingMode: VertexArrays",
                              "RenderingMode: DisplayLists", "RenderingMode: VBO"};
    for (const char* message : expected)
        EXPECT_EQ(pressAndRelease(SDLK_F6), message);
    EXPECT_EQ(globalPrefs.renderingMode, 0);
}

TEST_F(KeyboardTest, ReleasingAFunctionKeyChangesNothing)
{
    handleKey(SDLK_F3, false);
    handleKey(SDLK_F6, false);
    EXPECT_FALSE(globalPrefs.doWireframe);
    EXPECT_EQ(globalPrefs.renderingMode, 0);
    EXPECT_EQ(tmpMsg->text, "");
}

TEST_F(KeyboardTest, TogglesWorkBeforeTheMessageSlotExists)
{
    // With no slot there is nowhere to post, yet the setting must still flip and no slot may be
    // created.
    tmpMsg.reset();
    handleKey(SDLK_F3, true);
    EXPECT_TRUE(globalPrefs.doWireframe);
    EXPECT_EQ(tmpMsg, nullptr);
}

TEST(KeyboardDeathTest, EscapeQuitsNormallyWithStatusOne)
{
    // The key press ends the process, so googletest runs it in a child process and matches the
    // pattern against what that child wrote to stderr.
    EXPECT_EXIT(handleKey(SDLK_ESCAPE, true), ::testing::ExitedWithCode(1), "^shutting down normally$");
}

}  // namespace
