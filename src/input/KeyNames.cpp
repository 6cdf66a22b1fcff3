/*
 * Translates between SDL key symbols and their names using only tables and ranges fixed here.
 * keyNamed and nameOf draw on the same three sources (single characters, the named table and the
 * numbered international keys), so a name that nameOf gives is read back by keyNamed as the same
 * key. readableNameOf starts from nameOf's result and only changes its wording for the screen, so
 * its text is not meant to be read back.
 */
#include "input/KeyNames.h"

#include <SDL_keysym.h>

#include <algorithm>
#include <cctype>

namespace {

// Keys named by the one character they type (upper-case letters are no keys
// of their own in SDL 1.2).
constexpr std::string_view kCharacterKeys = "!\"#$&'()*+,-./0123456789:;<=>?@[\\]^_`abcdefghijklmnopqrstuvwxyz";

struct NamedKey {
    int32_t key;
    const char* name;
};

// Searched in both directions. The names must be lower case, because keyNamed lowers its input
// before comparing and an entry with a capital would never match.
constexpr NamedKey kNamedKeys[] = {
    {SDLK_BACKSPACE, "backspace"}, {SDLK_TAB, "tab"}, {SDLK_CLEAR, "clear"}, {SDLK_RETURN, "return"},
    {SDLK_PAUSE, "pause"}, {SDLK_ESCAPE, "escape"}, {SDLK_SPACE, "space"}, {SDLK_DELETE, "delete"},
    {SDLK_KP0, "[0]"}, {SDLK_KP1, "[1]"}, {SDLK_KP2, "[2]"}, {SDLK_KP3, "[3]"}, {SDLK_KP4, "[4]"},
    {SDLK_KP5, "[5]"}, {SDLK_KP6, "[6]"}, {SDLK_KP7, "[7]"}, {SDLK_KP8, "[8]"}, {SDLK_KP9, "[9]"},
    {SDLK_KP_PERIOD, "[.]"}, {SDLK_KP_DIVIDE, "[/]"}, {SDLK_KP_MULTIPLY, "[*]"}, {SDLK_KP_MINUS, "[-]"},
    {SDLK_KP_PLUS, "[+]"}, {SDLK_KP_ENTER, "enter"}, {SDLK_KP_EQUALS, "equals"},
    {SDLK_UP, "up"}, {SDLK_DOWN, "down"}, {SDLK_RIGHT, "right"}, {SDLK_LEFT, "left"},
    {SDLK_INSERT, "insert"}, {SDLK_HOME, "home"}, {SDLK_END, "end"}, {SDLK_PAGEUP, "page up"},
    {SDLK_PAGEDOWN, "page down"},
    {SDLK_F1, "f1"}, {SDLK_F2, "f2"}, {SDLK_F3, "f3"}, {SDLK_F4, "f4"}, {SDLK_F5, "f5"}, {SDLK_F6, "f6"},
    {SDLK_F7, "f7"}, {SDLK_F8, "f8"}, {SDLK_F9, "f9"}, {SDLK_F10, "f10"}, {SDLK_F11, "f11"},
    {SDLK_F12, "f12"}, {SDLK_F13, "f13"}, {SDLK_F14, "f14"}, {SDLK_F15, "f15"},
    {SDLK_NUMLOCK, "numlock"}, {SDLK_CAPSLOCK, "caps lock"}, {SDLK_SCROLLOCK, "scroll lock"},
    {SDLK_RSHIFT, "right shift"}, {SDLK_LSHIFT, "left shift"}, {SDLK_RCTRL, "right ctrl"},
    {SDLK_LCTRL, "left ctrl"}, {SDLK_RALT, "right alt"}, {SDLK_LALT, "left alt"},
    {SDLK_RMETA, "right meta"}, {SDLK_LMETA, "left meta"}, {SDLK_LSUPER, "left super"},
    {SDLK_RSUPER, "right super"}, {SDLK_MODE, "alt gr"}, {SDLK_COMPOSE, "compose"}, {SDLK_HELP, "help"},
    {SDLK_PRINT, "print screen"}, {SDLK_SYSREQ, "sys req"}, {SDLK_BREAK, "break"}, {SDLK_MENU, "menu"},
    {SDLK_POWER, "power"}, {SDLK_EURO, "euro"}, {SDLK_UNDO, "undo"},
};

// Keys whose stored name says too little, or says it the way a program would.
constexpr NamedKey kReadableNames[] = {
    {SDLK_UP, "Up arrow"}, {SDLK_DOWN, "Down arrow"}, {SDLK_LEFT, "Left arrow"}, {SDLK_RIGHT, "Right arrow"},
    {SDLK_KP_ENTER, "keypad Enter"}, {SDLK_KP_EQUALS, "keypad ="}, {SDLK_NUMLOCK, "Num Lock"},
    {SDLK_MODE, "AltGr"}, {SDLK_SYSREQ, "SysRq"},
};
// The keypad's keys are stored as "[8]", shown as "keypad 8".
constexpr char kKeypadOpen = '[';
constexpr const char* kKeypadWord = "keypad ";
// This and the keypad word skip capitalised, so they appear on screen exactly as spelt here.
constexpr const char* kInternationalWords = "international key ";

// The international keys are "world 0" to "world 95".
constexpr std::string_view kWorldPrefix = "world ";
// Both ends belong to the range, hence the + 1: 0 to 95 makes 96 keys.
constexpr int32_t kWorldKeyCount = SDLK_WORLD_95 - SDLK_WORLD_0 + 1;

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a non-ASCII byte in a signed char would be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// Each word's first letter in capitals: "page up" is shown "Page Up".
std::string capitalised(std::string text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i == 0 || text[i - 1] == ' ')
            text[i] = char(std::toupper(static_cast<unsigned char>(text[i])));
    return text;
}

}  // namespace

std::optional<int32_t> KeyNames::keyNamed(std::string_view name)
{
    const std::string lower = lowerCase(name);
    // SDL 1.2 gives these keys their ASCII code as symbol, so the character itself is the answer:
    // "W" is lowered to "w" and returns 119.
    if (lower.size() == 1 && kCharacterKeys.find(lower[0]) != std::string_view::npos)
        return int32_t(static_cast<unsigned char>(lower[0]));
    for (const NamedKey& named : kNamedKeys)
        if (lower == named.name)
            return named.key;
    // Whole names are built and compared, so only the exact spelling matches: "world 5" is found
    // at n = 5, while "world 05" and "world 96" find nothing.
    for (int32_t n = 0; n < kWorldKeyCount; ++n)
        if (lower == std::string(kWorldPrefix) + std::to_string(n))
            return SDLK_WORLD_0 + n;
    return std::nullopt;
}

std::string KeyNames::nameOf(int32_t key)
{
    constexpr int32_t kPastAscii = 128;
    // The range is checked before the cast to char, which drops the higher bits: without it symbol
    // 353 (256 + 97) would be taken for "a".
    if (key > 0 && key < kPastAscii && kCharacterKeys.find(char(key)) != std::string_view::npos)
        return std::string(1, char(key));
    if (key >= SDLK_WORLD_0 && key <= SDLK_WORLD_95)
        return std::string(kWorldPrefix) + std::to_string(key - SDLK_WORLD_0);
    for (const NamedKey& named : kNamedKeys)
        if (key == named.key)
            return named.name;
    return {};
}

std::string KeyNames::readableNameOf(int32_t key)
{
    // Looked up first because these keys have stored names too; SDLK_MODE would otherwise come out
    // as "Alt Gr".
    for (const NamedKey& named : kReadableNames)
        if (key == named.key)
            return named.name;
    const std::string name = nameOf(key);
    if (key >= SDLK_WORLD_0 && key <= SDLK_WORLD_95)
        return kInternationalWords + std::to_string(key - SDLK_WORLD_0);
    // Character keys have one-letter names, so three characters starting with the bracket can only
    // be a keypad key: "[8]" yields the "8" at position 1. The size test also keeps front() from
    // being called on the empty name of an unknown key.
    if (name.size() == 3 && name.front() == kKeypadOpen)
        return kKeypadWord + name.substr(1, 1);
    // Character keys end here as well, "w" becoming "W", and an empty name stays empty.
    return capitalised(name);
}
