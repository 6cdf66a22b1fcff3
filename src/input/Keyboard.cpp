#include "input/Keyboard.h"

#include "platform/Fatal.h"
#include "platform/MessageSlot.h"
#include "platform/NormalQuit.h"
#include "platform/Preferences.h"

#include <SDL.h>

#include <algorithm>
#include <array>

std::vector<std::string> pressedKeys;

namespace {

uint64_t drivingKeyPressCount = 0;
DrivingKeyTicks keyTicks;

// Entries pressed since the last tick, which no tick has read yet.
std::vector<std::string> unreadPresses;
// Releases of unread presses, carried out once a tick has read them.
std::vector<std::string> releasesAfterTick;

bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

void eraseAll(std::vector<std::string>& texts, const std::string& text)
{
    texts.erase(std::remove(texts.begin(), texts.end(), text), texts.end());
}

KeyBindings bindings;
bool brakeDrives = false;

// Where the race has no brake, the down arrow is held as it always was and
// the brake's other keys and its button do what they always did: nothing,
// and no hand-over.
int32_t drivingKeyCode(int32_t key)
{
    const int32_t code = bindings.drivingCode(key);
    return code != kKeyCodeDown || brakeDrives || key == SDLK_DOWN ? code : 0;
}

void pressDrivingKey(const std::string& text)
{
    // Pressed again before the tick that reads a tap: the tap's entry stands
    // for the held key.
    if (contains(releasesAfterTick, text)) {
        eraseAll(releasesAfterTick, text);
        return;
    }
    pressedKeys.push_back(text);
    unreadPresses.push_back(text);
}

void releaseDrivingKey(const std::string& text)
{
    if (contains(unreadPresses, text)) {
        if (!contains(releasesAfterTick, text))
            releasesAfterTick.push_back(text);
        return;
    }
    // A release drops every equal entry, whichever key put it there.
    eraseAll(pressedKeys, text);
}

void updatePressedKeys(int32_t code, bool down)
{
    const std::string text = std::to_string(code);
    if (down)
        pressDrivingKey(text);
    else
        releaseDrivingKey(text);
}

void countKeyTick(const std::string& text, uint64_t& count)
{
    if (contains(pressedKeys, text))
        ++count;
}

// Flips a setting and posts "<label>: ON" or "<label>: OFF" for its new value.
void toggleAndAnnounce(bool& setting, const char* label)
{
    setting = !setting;
    postMessage(std::string(label) + (setting ? ": ON" : ": OFF"));
}

void cycleRenderingMode()
{
    static const std::array<const char*, kLastRenderingMode + 1> names = {
        "RenderingMode: VBO", "RenderingMode: Immeadiate", "RenderingMode: VertexArrays",
        "RenderingMode: DisplayLists"};
    globalPrefs.renderingMode += 1;
    if (globalPrefs.renderingMode > kLastRenderingMode)
        globalPrefs.renderingMode = 0;
    postMessage(names[globalPrefs.renderingMode]);
}

void toggleCulling()
{
    // The message names the culling itself, so it reads the opposite way.
    globalPrefs.disableVFC = !globalPrefs.disableVFC;
    postMessage(globalPrefs.disableVFC ? "VFC: OFF" : "VFC: ON");
}

void handleFunctionKeyPress(int32_t key)
{
    switch (key) {
    case SDLK_F1:
        toggleAndAnnounce(globalPrefs.enableMotionBlur, "MotionBlur");
        break;
    case SDLK_F2:
        globalPrefs.displayFPS = !globalPrefs.displayFPS;
        break;
    case SDLK_F3:
        toggleAndAnnounce(globalPrefs.doWireframe, "Wireframe");
        break;
    case SDLK_F4:
        toggleAndAnnounce(globalPrefs.displayNormals, "Displaying Normals");
        break;
    case SDLK_F5:
        toggleAndAnnounce(globalPrefs.displayOctree, "Displaying Octree");
        break;
    case SDLK_F6:
        cycleRenderingMode();
        break;
    case SDLK_F8:
        toggleCulling();
        break;
    default:
        break;
    }
}

}  // namespace

void handleKey(int32_t key, bool down)
{
    if (down && drivingKeyCode(key) != 0)
        ++drivingKeyPressCount;
    handleSyntheticKey(key, down);
}

void handleSyntheticKey(int32_t key, bool down)
{
    if (key == SDLK_ESCAPE)
        quitNormally();
    if (const int32_t code = drivingKeyCode(key)) {
        updatePressedKeys(code, down);
        return;
    }
    if (down)
        handleFunctionKeyPress(key);
}

void handleDrivingInput(int32_t code, bool down)
{
    if (code == kKeyCodeDown && !brakeDrives)
        return;
    if (down)
        ++drivingKeyPressCount;
    updatePressedKeys(code, down);
}

void letTheBrakeDrive(bool drive)
{
    brakeDrives = drive;
}

void useKeyBindings(const KeyBindings& newBindings)
{
    bindings = newBindings;
}

const KeyBindings& keyBindings()
{
    return bindings;
}

uint64_t drivingKeyPresses()
{
    return drivingKeyPressCount;
}

DrivingKeyTicks drivingKeyTicks()
{
    return keyTicks;
}

void keysReadByTick()
{
    countKeyTick(kKeyTextUp, keyTicks.up);
    countKeyTick(kKeyTextLeft, keyTicks.left);
    countKeyTick(kKeyTextRight, keyTicks.right);
    countKeyTick(kKeyTextSpace, keyTicks.space);
    unreadPresses.clear();
    for (const std::string& text : releasesAfterTick)
        eraseAll(pressedKeys, text);
    releasesAfterTick.clear();
}
