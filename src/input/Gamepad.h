#pragma once

#include <cstdint>
#include <functional>

union SDL_Event;
struct _SDL_Joystick;  // SDL 1.2's SDL_Joystick

// The first joystick SDL 1.2 finds, driving through the same codes as the
// keyboard: the stick's horizontal axis or the d-pad (hat) steers, one button
// throttles and one fires, and every press counts as the player's for the
// autopilot's hand-over; one more button brakes as the Down arrow does.
// While menus are on screen it works them instead: the
// stick and the d-pad move as the arrow keys, one move per push, button 0 is
// Return and button 1 Escape, and nothing drives. Without a joystick, or once
// it is unplugged, nothing comes from it and the keyboard drives alone;
// neither is reported.
class Gamepad {
public:
    // The buttons, by SDL's number for them (0 to 255), that drive.
    struct Buttons {
        int32_t throttle = 0;  // held: throttle
        int32_t fire = 1;      // fires the held power-up
        int32_t start = 7;     // Start (a common pad's eighth button): the pause hook
        int32_t brake = 6;     // held: brake (Back on a common pad, which no menu uses); kNoButton for none
    };
    // A driving action no button does.
    static constexpr int32_t kNoButton = -1;
    // The highest button number SDL 1.2 can report.
    static constexpr int32_t kLastButton = 255;
    // The stick steers once pushed this far from the centre (of 32767): far
    // enough that a worn stick resting off-centre does not.
    static constexpr int32_t kStickDeadZone = 8000;
    // On a menu the stick moves once pushed this far (of 32767), and moves
    // again only after coming back inside kStickDeadZone: a stick trembling
    // about one point makes one move, not many.
    static constexpr int32_t kMenuPush = 16000;
    // The buttons that work the menus, whatever the driving buttons are.
    static constexpr int32_t kMenuReturnButton = 0;
    static constexpr int32_t kMenuEscapeButton = 1;

    // A pad read with the default buttons; nothing is opened yet.
    Gamepad();
    // A pad read with `buttons`; nothing is opened yet.
    explicit Gamepad(Buttons buttons);
    // Closes the joystick if one was opened.
    ~Gamepad();
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;

    // Starts SDL's joystick support and opens the first joystick, quietly
    // nothing when there is none; SDL must be started.
    void open();
    // Turns one event of the first joystick into driving input; false for
    // any other event.
    bool handleEvent(const SDL_Event& event);
    // What Start does; nothing until the menu mode sets it (to pause).
    void setStartAction(std::function<void()> action);
    // Menus on screen while `shown` says so; each pad move or menu button
    // there is handed to `press` as the SDL key it stands for.
    void setMenus(std::function<bool()> shown, std::function<void(int32_t key)> press);
    // The buttons read from now on (the options screen remaps them).
    void setButtons(Buttons buttons) { buttons_ = buttons; }
    // The buttons read now.
    const Buttons& buttons() const { return buttons_; }

private:
    // Which way a stick axis or the d-pad leans on one line: -1, 0 or +1.
    struct MenuLean {
        int32_t stick = 0;
        int32_t hat = 0;
    };

    bool menusShown() const;
    void axis(uint8_t number, int32_t value);
    void hat(uint8_t value);
    void steer(bool& source, bool held);
    void button(int32_t number, bool down);
    void menuButton(int32_t number, bool down);
    void drivingButton(int32_t number, bool down);
    void lean(int32_t& current, int32_t now, int32_t negativeKey, int32_t positiveKey);
    static int32_t stickLean(int32_t before, int32_t value);

    Buttons buttons_;
    _SDL_Joystick* joystick_ = nullptr;  // the opened joystick, if any
    std::function<void()> startAction_;
    std::function<bool()> menusShown_;
    std::function<void(int32_t)> menuPress_;
    MenuLean across_;  // left -1, right +1
    MenuLean along_;   // up -1, down +1
    bool stickLeft_ = false;
    bool stickRight_ = false;
    bool hatLeft_ = false;
    bool hatRight_ = false;
    bool leftHeld_ = false;
    bool rightHeld_ = false;
};
