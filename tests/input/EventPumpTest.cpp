// Input as SDL delivers it: key and joystick events pushed into SDL's own
// queue and handed on by the event pump. A bound key drives and the key it
// replaced no longer does; the gamepad's stick, d-pad and buttons steer,
// throttle and fire, and count as the player's for the autopilot's hand-over;
// on a menu they move and choose as the arrows, Return and Escape, and drive
// nothing.
#include "input/EventPump.h"
#include "input/Gamepad.h"
#include "input/Keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Keys = std::vector<std::string>;
using Action = KeyBindings::Action;

// Queues events with the push helpers, then has pumpAndTick() hand them on and return the driving
// keys held in that tick. The held keys, the bindings and the count of presses live outside the
// fixture, so keys and bindings are reset around each test, and the count is compared with its
// value at the start of a test, not with 0. The gamepad remembers its stick, d-pad and buttons
// from one pump to the next, so the order of steps within a test matters.
class EventPumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL's event queue runs with its video; the dummy driver needs no display.
        ASSERT_EQ(::setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        clearKeys();
    }
    void TearDown() override
    {
        clearKeys();
        // The bindings outlive the fixture, so the default ones are put back for the next test.
        useKeyBindings(KeyBindings{});
        SDL_Quit();
        ::unsetenv("SDL_VIDEODRIVER");
    }
    static void clearKeys()
    {
        // Goes with the same end-of-tick call as in pumpAndTick(), so that a test starts as if a
        // tick had just read its keys.
        pressedKeys.clear();
        keysReadByTick();
    }

    static void pushKey(SDLKey key, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = key;
        // 0 means the event was queued. A failure leaves only this helper: the test goes on,
        // already marked as failed.
        ASSERT_EQ(SDL_PushEvent(&event), 0);
    }
    static void pushAxis(Uint8 axis, Sint16 value, Uint8 joystick = 0)
    {
        SDL_Event event{};
        event.type = SDL_JOYAXISMOTION;
        // The joystick's number, 0 unless a test plays a second one.
        event.jaxis.which = joystick;
        event.jaxis.axis = axis;
        event.jaxis.value = value;
        ASSERT_EQ(SDL_PushEvent(&event), 0);
    }
    static void pushHat(Uint8 value)
    {
        SDL_Event event{};
        event.type = SDL_JOYHATMOTION;
        event.jhat.value = value;
        ASSERT_EQ(SDL_PushEvent(&event), 0);
    }
    static void pushButton(Uint8 button, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        event.jbutton.button = button;
        ASSERT_EQ(SDL_PushEvent(&event), 0);
    }
    // The pump and one update tick after it, as the main loop runs them.
    Keys pumpAndTick()
    {
        pump_.pump();
        // Copied before the tick is closed below, so the result is what the tick had to read.
        const Keys held = pressedKeys;
        keysReadByTick();
        return held;
    }

    Gamepad gamepad_;
    // Declared after gamepad_, since members are built in that order and the pump is given the
    // gamepad.
    EventPump pump_{gamepad_};
};

TEST_F(EventPumpTest, ABoundKeyDrivesAndTheKeysItReplacedNoLongerDo)
{
    KeyBindings bindings;
    bindings.bind(Action::kThrottle, SDLK_w);
    bindings.bind(Action::kFire, SDLK_LCTRL);
    useKeyBindings(bindings);

    const uint64_t pressesBefore = drivingKeyPresses();
    pushKey(SDLK_w, true);
    pushKey(SDLK_LCTRL, true);
    // A bound key is held under the text of the action's usual key, in the order pressed: w reads
    // as Up and left Ctrl as Space.
    EXPECT_EQ(pumpAndTick(), (Keys{kKeyTextUp, kKeyTextSpace}));
    EXPECT_EQ(drivingKeyPresses(), pressesBefore + 2) << "the player's own presses";
    pushKey(SDLK_w, false);
    pushKey(SDLK_LCTRL, false);
    EXPECT_EQ(pumpAndTick(), Keys{});

    // Binding the throttle to w replaces both of its usual keys, the up arrow and keypad 8.
    for (const SDLKey replaced : {SDLK_UP, SDLK_KP8, SDLK_SPACE}) {
        pushKey(replaced, true);
        EXPECT_EQ(pumpAndTick(), Keys{}) << "key " << replaced << " was replaced";
        pushKey(replaced, false);
        // Pumps the release as well, so that nothing of this key is left when the next one is
        // tried.
        pumpAndTick();
    }
    EXPECT_EQ(drivingKeyPresses(), pressesBefore + 2);

    pushKey(SDLK_LEFT, true);
    pushKey(SDLK_DOWN, true);
    EXPECT_EQ(pumpAndTick(), (Keys{kKeyTextLeft, std::to_string(kKeyCodeDown)})) << "unbound actions keep theirs";
}

TEST_F(EventPumpTest, WithoutBindingsTheKeyboardDrivesAsItAlwaysHas)
{
    for (const SDLKey key : {SDLK_UP, SDLK_KP8, SDLK_LEFT, SDLK_KP4, SDLK_RIGHT, SDLK_KP6, SDLK_SPACE})
        pushKey(key, true);
    // This key has no action by default and adds nothing. The seven before it each add an entry,
    // so the two keys of one action give the same text twice.
    pushKey(SDLK_w, true);
    EXPECT_EQ(pumpAndTick(), (Keys{kKeyTextUp, kKeyTextUp, kKeyTextLeft, kKeyTextLeft, kKeyTextRight,
                                   kKeyTextRight, kKeyTextSpace}));
}

TEST_F(EventPumpTest, TheStickAndTheDPadSteerBeyondTheDeadZone)
{
    const uint64_t pressesBefore = drivingKeyPresses();
    // Exactly at the limit still counts as rest; the stick has to go beyond it to steer.
    pushAxis(0, -Gamepad::kStickDeadZone);
    EXPECT_EQ(pumpAndTick(), Keys{}) << "resting inside the dead zone";
    pushAxis(0, -20000);
    EXPECT_EQ(pumpAndTick(), Keys{kKeyTextLeft});
    pushAxis(1, 32767);
    EXPECT_EQ(pumpAndTick(), Keys{kKeyTextLeft}) << "the vertical axis does not steer";
    pushAxis(0, 32767);
    // One event has to let go of left and press right, as no event at the centre comes between
    // them.
    EXPECT_EQ(pumpAndTick(), Keys{kKeyTextRight}) << "across the centre in one event";
    pushAxis(0, 0);
    EXPECT_EQ(pumpAndTick(), Keys{});
    // One press for the lean to the left and one for the lean to the right. Coming back to the
    // centre and the vertical axis count for nothing.
    EXPECT_EQ(drivingKeyPresses(), pressesBefore + 2);

    // A diagonal steers by its left part only; its upward part does not throttle.
    pushHat(SDL_HAT_LEFTUP);
    EXPECT_EQ(pumpAndTick(), Keys{kKeyTextLeft});
    pushAxis(0, -30000);
    // The stick leans left before the d-pad lets go in the same pump. A direction is held as long
    // as either of the two holds it.
    pushHat(SDL_HAT_CENTERED);
    EXPECT_EQ(pumpAndTick(), Keys{kKeyTextLeft}) << "the stick still leans left";
    pushAxis(0, 0);
    pushHat(SDL_HAT_RIGHT);
    EXPECT_EQ(pumpAndTick(), Keys{kKeyTextRight});
    pushHat(SDL_HAT_CENTERED);
    EXPECT_EQ(pumpAndTick(), Keys{});

    pushAxis(0, -30000, 1);
    EXPECT_EQ(pumpAndTick(), Keys{}) << "a second joystick does not drive";
}

TEST_F(EventPumpTest, ButtonsThrottleAndFireAndStartCallsItsHook)
{
    int starts = 0;
    gamepad_.setStartAction([&starts] { ++starts; });
    const uint64_t pressesBefore = drivingKeyPresses();
    pushButton(0, true);
    pushButton(1, true);
    EXPECT_EQ(pumpAndTick(), (Keys{kKeyTextUp, kKeyTextSpace}));
    pushButton(1, false);
    EXPECT_EQ(pumpAndTick(), Keys{kKeyTextUp});
    pushButton(0, false);
    pushButton(7, true);
    pushButton(7, false);
    // A button with no use in the default layout, to show that it neither drives nor counts.
    pushButton(4, true);
    EXPECT_EQ(pumpAndTick(), Keys{});
    // Pressed and released within one pump, yet called once, not once for each event.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(drivingKeyPresses(), pressesBefore + 2) << "Start and unused buttons do not take the ship over";
}

TEST_F(EventPumpTest, RemappedButtonsDriveAndTheDefaultOnesNoLonger)
{
    Gamepad::Buttons buttons;
    buttons.throttle = 5;
    buttons.fire = 2;
    Gamepad remapped(buttons);
    EventPump pump(remapped);
    // The default buttons 0 and 1 are pushed as well: if they still drove, Up and Space would be
    // held twice.
    for (const Uint8 button : {0, 1, 5, 2})
        pushButton(button, true);
    pump.pump();
    // No button was let go, so these keys stay held until TearDown() clears them.
    EXPECT_EQ(pressedKeys, (Keys{kKeyTextUp, kKeyTextSpace}));
}

// The brake's button holds the down arrow's code as the keyboard's brake does,
// on whatever button it is put, and a pad set to have none does not brake.
TEST_F(EventPumpTest, TheBrakeButtonHoldsTheBrakeWhereverItIs)
{
    struct Case {
        const char* what;
        bool brakeDrives;  // the race has a driving assist
        int32_t brake;     // the brake's button
        Uint8 pressed;     // the button pressed and released
        bool brakes;
    };
    const Case cases[] = {
        {"the default, button 6", true, Gamepad::Buttons{}.brake, 6, true},
        {"moved to button 3", true, 3, 3, true},
        {"moved away from 6", true, 3, 6, false},
        {"no brake button", true, Gamepad::kNoButton, 6, false},
        {"button 6 in a race without an assist", false, Gamepad::Buttons{}.brake, 6, false},
    };
    for (const Case& c : cases) {
        letTheBrakeDrive(c.brakeDrives);
        Gamepad::Buttons buttons;
        buttons.brake = c.brake;
        // The same gamepad serves every case. Each case lets its button go before the next layout
        // is set, so no press carries over.
        gamepad_.setButtons(buttons);
        const uint64_t pressesBefore = drivingKeyPresses();
        pushButton(c.pressed, true);
        EXPECT_EQ(pumpAndTick(), c.brakes ? Keys{kKeyTextDown} : Keys{}) << c.what;
        // The count rises only where the button brakes: with the brake on 3, pressing 6 gives
        // neither a key nor a press.
        EXPECT_EQ(drivingKeyPresses(), pressesBefore + (c.brakes ? 1 : 0)) << c.what << ": a press of the player's";
        pushButton(c.pressed, false);
        EXPECT_EQ(pumpAndTick(), Keys{}) << c.what << ": let go";
    }
    // This setting is kept outside the fixture and TearDown() does not reset it, so the test does.
    letTheBrakeDrive(false);
}

TEST_F(EventPumpTest, OnAMenuThePadMovesOncePerPushAndItsButtonsAreReturnAndEscape)
{
    bool menuShown = true;
    std::vector<int32_t> menuKeys;
    int starts = 0;
    gamepad_.setMenus([&menuShown] { return menuShown; }, [&menuKeys](int32_t key) { menuKeys.push_back(key); });
    gamepad_.setStartAction([&starts] { ++starts; });
    // Start put on a button that works the menus.
    const auto startOn = [this](int32_t button) {
        // Starts from the default layout each time, so a second call keeps nothing of the first.
        Gamepad::Buttons buttons;
        buttons.start = button;
        gamepad_.setButtons(buttons);
    };
    struct Step {
        const char* what;
        // Only queues the events; they take effect when the loop below pumps.
        std::function<void()> push;
        bool menuShown;
        std::vector<int32_t> menuKeys;
        Keys driving;
        int starts = 0;  // calls of the Start hook
    };
    // The steps share one gamepad and build on each other: the second pushes on from the lean of
    // 12000 that the first one left.
    const Step steps[] = {
        {"a lean that steers is not yet a menu push", [] { pushAxis(0, 12000); }, true, {}, {}},
        {"pushed right", [] { pushAxis(0, 20000); }, true, {SDLK_RIGHT}, {}},
        {"trembling short of the centre moves no more",
         [] {
             // Easing back to 12000 does not make the stick ready for another move. The next step
             // goes to 0 first and does move.
             pushAxis(0, 12000);
             pushAxis(0, 20000);
         },
         true, {}, {}},
        {"back to the centre and pushed again", [] { pushAxis(0, 0); pushAxis(0, 32767); }, true, {SDLK_RIGHT}, {}},
        {"across the centre in one event", [] { pushAxis(0, -32768); }, true, {SDLK_LEFT}, {}},
        {"the vertical axis: up and down",
         [] {
             // The step before left the stick fully to the left, so it is centred before the
             // vertical axis is tried.
             pushAxis(0, 0);
             pushAxis(1, -20000);
             // Each push needs its own return to the centre.
             pushAxis(1, 0);
             pushAxis(1, 20000);
         },
         true, {SDLK_UP, SDLK_DOWN}, {}},
        {"the d-pad, one move per new direction", [] { pushAxis(1, 0); pushHat(SDL_HAT_UP); pushHat(SDL_HAT_RIGHTUP); },
         true, {SDLK_UP, SDLK_RIGHT}, {}},
        {"the d-pad let go and pressed down", [] { pushHat(SDL_HAT_CENTERED); pushHat(SDL_HAT_DOWN); }, true,
         {SDLK_DOWN}, {}},
        {"button 0 is Return, button 1 Escape, on the press only",
         [] {
             pushHat(SDL_HAT_CENTERED);
             for (const Uint8 button : {0, 1}) {
                 pushButton(button, true);
                 pushButton(button, false);
             }
         },
         true, {SDLK_RETURN, SDLK_ESCAPE}, {}},
        {"in the race the same pad drives", [] { pushAxis(0, -30000); pushButton(0, true); }, false, {},
         {kKeyTextLeft, kKeyTextUp}},
        {"a menu coming up lets go of what the race held, and a lean held from the race is no push",
         [] { pushAxis(0, -31000); pushButton(0, false); }, true, {}, {}},
        {"Start put on button 1 resumes the race there instead of being Escape",
         [&startOn] {
             startOn(Gamepad::kMenuEscapeButton);
             pushButton(Gamepad::kMenuEscapeButton, true);
             pushButton(Gamepad::kMenuEscapeButton, false);
         },
         true, {}, {}, 1},
        {"Start put on button 0 resumes the race there instead of being Return",
         [&startOn] {
             startOn(Gamepad::kMenuReturnButton);
             pushButton(Gamepad::kMenuReturnButton, true);
             pushButton(Gamepad::kMenuReturnButton, false);
         },
         true, {}, {}, 1},
    };
    const uint64_t pressesBefore = drivingKeyPresses();
    for (const Step& step : steps) {
        // Set before the pump, because the same events become menu keys or driving keys depending
        // on it.
        menuShown = step.menuShown;
        // Cleared so that each step is judged on its own calls. The count of driving presses runs
        // on over all the steps.
        menuKeys.clear();
        starts = 0;
        step.push();
        EXPECT_EQ(pumpAndTick(), step.driving) << step.what;
        // Checked after pumpAndTick(), since the pump is what calls the menu and Start hooks.
        EXPECT_EQ(menuKeys, step.menuKeys) << step.what;
        EXPECT_EQ(starts, step.starts) << step.what;
    }
    EXPECT_EQ(drivingKeyPresses(), pressesBefore + 2) << "only the race's stick and throttle count as driving";
}

}  // namespace
