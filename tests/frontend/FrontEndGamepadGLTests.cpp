// The front end worked from a gamepad alone, its events pushed into SDL's
// queue and handed on by the event pump as the program wires them: on every
// menu the stick and the d-pad move as the arrows and buttons 0 and 1 are
// Return and Escape; in the race the same pad drives, and Start pauses and
// resumes.
#include "frontend/FrontEnd.h"

#include "engine/EngineGlobals.h"
#include "frontend/FrontEndMenu.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "input/EventPump.h"
#include "input/Gamepad.h"
#include "input/Keyboard.h"
#include "support/FrontEndWorldTest.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Screen = FrontEndMenu::Screen;
using Keys = std::vector<std::string>;

// The stick's axes as the tests push them: a positive value on axis 0 is right and on axis 1 down,
// a negative one left or up.
constexpr Uint8 kStickAcross = 0;
constexpr Uint8 kStickAlong = 1;
// The largest Sint16. Negated it is -32767, which still fits, so one constant serves both
// directions.
constexpr Sint16 kFullLean = 32767;
constexpr Uint8 kStartButton = 7;

// Tests queue SDL joystick events and pump them. The pump and the pad then reach the front end
// through the callbacks set here, so no test calls a key handler itself.
class FrontEndGamepadGLTest : public FrontEndWorldTest {
protected:
    void SetUp() override
    {
        FrontEndWorldTest::SetUp();
        // The callbacks below look up frontEnd_ when they run, so the front end must exist before
        // the first event is pumped.
        made(false, [] {}).start();
        // As the program's front end wires its pad and keys.
        pump_.setKeyFilter([this](int32_t key, bool down) { return frontEnd_->handleKey(key, down); });
        gamepad_.setStartAction([this] { frontEnd_->pauseOrResume(); });
        // The first callback tells the pad whether a menu is up, the second takes the key it sends
        // there.
        gamepad_.setMenus([this] { return frontEnd_->gamepadOnTheMenus(); },
                          [this](int32_t key) { frontEnd_->gamepadKey(key); });
        // Events left in the queue before the test would otherwise be pumped along with its first
        // push.
        SDL_Event stale;
        while (SDL_PollEvent(&stale)) {
        }
    }

    // The stick pushed all the way one way on `axis` and let back, as one push.
    void pushStick(Uint8 axis, int direction)
    {
        // Lean and return are both queued before the one pump, so a call must move a menu by a
        // single line.
        push(axisEvent(axis, Sint16(direction * kFullLean)));
        push(axisEvent(axis, 0));
        pump_.pump();
    }
    void pushHat(Uint8 value)
    {
        SDL_Event event{};
        event.type = SDL_JOYHATMOTION;
        event.jhat.value = value;
        push(event);
        // The same event is sent again centred, or the d-pad would stay held into the next push.
        event.jhat.value = SDL_HAT_CENTERED;
        push(event);
        pump_.pump();
    }
    void pressButton(Uint8 button)
    {
        push(buttonEvent(button, true));
        push(buttonEvent(button, false));
        pump_.pump();
    }
    // The driving keys a tick would read after these events.
    Keys drivenBy(const std::vector<SDL_Event>& events)
    {
        for (const SDL_Event& event : events)
            push(event);
        pump_.pump();
        return pressedKeys;
    }
    const FrontEndMenu& menu() const { return frontEnd_->menu(); }

    static SDL_Event axisEvent(Uint8 axis, Sint16 value)
    {
        SDL_Event event{};
        event.type = SDL_JOYAXISMOTION;
        event.jaxis.axis = axis;
        event.jaxis.value = value;
        return event;
    }
    static SDL_Event buttonEvent(Uint8 button, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        event.jbutton.button = button;
        return event;
    }
    // By value, so a caller may change and resend its own event. A failed ASSERT leaves only this
    // function, and the caller goes on to pump.
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 0); }

    // gamepad_ belongs to the base class, so it is built before the pump and outlives it.
    EventPump pump_{gamepad_};
};

TEST_F(FrontEndGamepadGLTest, TheStickTheDPadAndTwoButtonsWorkTheMenusToARace)
{
    ASSERT_EQ(menu().screen(), Screen::kTitle);
    pushStick(kStickAlong, 1);
    EXPECT_EQ(menu().selectedItem(), 1) << "the stick pushed down moves one line, however long it was held";
    pushHat(SDL_HAT_UP);
    EXPECT_EQ(menu().selectedItem(), 0) << "the d-pad up";
    pressButton(0);
    ASSERT_EQ(menu().screen(), Screen::kTrackChoice) << "button 0 is Return";
    pressButton(1);
    ASSERT_EQ(menu().screen(), Screen::kTitle) << "button 1 is Escape";
    // Two lines down from "Race", item 0, is item 2, the options.
    pushHat(SDL_HAT_DOWN);
    pushHat(SDL_HAT_DOWN);
    pressButton(0);
    ASSERT_EQ(menu().screen(), Screen::kOptions);
    pushStick(kStickAlong, 1);
    EXPECT_EQ(menu().selectedItem(), 1);
    pressButton(1);
    ASSERT_EQ(menu().screen(), Screen::kTitle);
    // Two pushes up take back the two d-pad steps, so button 0 opens the track choice again.
    pushStick(kStickAlong, -1);
    pushStick(kStickAlong, -1);
    pressButton(0);

    // From track 0: right to 1, right to 2, left to 1, with stick and d-pad moving the same
    // choice.
    pushStick(kStickAcross, 1);
    pushHat(SDL_HAT_RIGHT);
    pushHat(SDL_HAT_LEFT);
    EXPECT_EQ(menu().track(), 1);
    pressButton(0);
    ASSERT_EQ(menu().screen(), Screen::kShipChoice);
    pushStick(kStickAcross, -1);
    EXPECT_EQ(menu().ship(), FrontEndMenu::kShips - 1) << "the stick left, round from the first ship";
    EXPECT_EQ(pressedKeys, Keys{}) << "no push on a menu drives the attract race's ship";
    pressButton(0);
    ASSERT_EQ(menu().screen(), Screen::kRacing);
    EXPECT_EQ(trackNum, 1);
    EXPECT_EQ(shipNum, FrontEndMenu::kShips - 1);
}

TEST_F(FrontEndGamepadGLTest, InTheRaceThePadDrivesAndStartPausesAndResumes)
{
    for (int step = 0; step < 3; ++step)
        pressButton(0);
    ASSERT_EQ(menu().screen(), Screen::kRacing);
    // Both stay held on purpose, for the pause below to let go. The keys are compared in order,
    // steering first as its event came first.
    EXPECT_EQ(drivenBy({axisEvent(kStickAcross, -kFullLean), buttonEvent(0, true)}),
              (Keys{kKeyTextLeft, kKeyTextUp}))
        << "the stick steers and button 0 throttles, as before";
    EXPECT_EQ(menu().screen(), Screen::kRacing) << "button 0 is no Return while racing";
    tick();

    pressButton(kStartButton);
    ASSERT_EQ(menu().screen(), Screen::kPaused);
    tick();
    EXPECT_EQ(drivenBy({axisEvent(kStickAcross, -kFullLean), buttonEvent(0, false)}), Keys{})
        << "what the race held is let go on the pause menu, and the held stick does not steer there";
    // The other axis is still at full left from the race, and this push must count all the same.
    pushStick(kStickAlong, 1);
    EXPECT_EQ(menu().selectedItem(), 1) << "the pause menu is worked like the others";
    // Item 1 is selected, yet Start resumes without choosing that line.
    pressButton(kStartButton);
    EXPECT_EQ(menu().screen(), Screen::kRacing) << "Start resumes";

    pressButton(kStartButton);
    ASSERT_EQ(menu().screen(), Screen::kPaused);
    pressButton(1);
    EXPECT_EQ(menu().screen(), Screen::kRacing) << "button 1 is Escape on the pause menu: back to the race";
}

}  // namespace
