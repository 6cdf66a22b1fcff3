/*
 * Turns the JSON settings document into a Settings value and back, and refuses a document it could
 * not read. Loading passes problemIn first, so the read functions take types, ranges and names as
 * checked; a new member therefore needs a check, a read and a write. Saving writes the settings
 * over the document already held, so members unknown here survive. An optional setting that is
 * unset has its member erased, which the next load reads as unset again.
 */
#include "profile/SettingsStore.h"

#include "input/KeyNames.h"


namespace {

using Json = nlohmann::ordered_json;
using Problem = std::optional<std::string>;

// Member names as they stand in the player's file. After a rename the old member would no longer
// be read, and saving would carry it along as an unknown one.
constexpr const char* kWindow = "window";
constexpr const char* kWidth = "width";
constexpr const char* kHeight = "height";
constexpr const char* kFullScreen = "full_screen";
constexpr const char* kVsync = "vsync";
constexpr const char* kGhost = "ghost";
constexpr const char* kDifficulty = "difficulty";
constexpr const char* kDrivingAssist = "driving_assist";
constexpr const char* kQuality = "quality";
constexpr const char* kQualityAutomatic = "quality_chosen_automatically";
constexpr const char* kQualityRenderer = "quality_renderer";
constexpr const char* kVolume = "effects_volume";
constexpr const char* kMusicVolume = "music_volume";
constexpr const char* kKeys = "keys";
constexpr const char* kGamepad = "gamepad";
constexpr const char* kThrottleButton = "throttle";
constexpr const char* kFireButton = "fire";
constexpr const char* kBrakeButton = "brake";
constexpr const char* kStartButton = "start";

// False also when `object` is not an object. Callers ask before using [], which on a const Json
// needs the key to exist.
bool has(const Json& object, const char* key)
{
    return object.is_object() && object.contains(key);
}

void readWindow(const Json& document, Settings& settings)
{
    if (!has(document, kWindow))
        return;
    const Json& window = document[kWindow];
    // Asking for the width is enough: windowProblem refuses a window that gives only one of the
    // two sides.
    if (has(window, kWidth))
        settings.windowSize = Resolution{window[kWidth].get<int32_t>(), window[kHeight].get<int32_t>()};
    if (has(window, kFullScreen))
        settings.fullScreen = window[kFullScreen].get<bool>();
}

void readKeys(const Json& document, Settings& settings)
{
    if (!has(document, kKeys))
        return;
    for (const KeyBindings::Action action : KeyBindings::kActions) {
        const char* name = KeyBindings::nameOf(action);
        // An action without a member keeps its default key. The fallback 0 is not reached for a
        // document that passed keysProblem, which refuses names keyNamed does not know.
        if (has(document[kKeys], name))
            settings.keys.bind(action, KeyNames::keyNamed(document[kKeys][name].get<std::string>()).value_or(0));
    }
}

void readButton(const Json& pad, const char* key, int32_t& button)
{
    if (has(pad, key))
        button = pad[key].get<int32_t>();
}

// The brake came after the other buttons: a file from before it that put one
// of them on the brake's default button keeps that button, and the pad does
// not brake.
void keepBrakeOffTheOthers(const Json& pad, Gamepad::Buttons& buttons)
{
    const bool taken =
        buttons.brake == buttons.throttle || buttons.brake == buttons.fire || buttons.brake == buttons.start;
    // Only a brake missing from the file is cleared. One the file itself puts on another action's
    // button stays as read, so that gamepadProblem can see the clash.
    if (!has(pad, kBrakeButton) && taken)
        buttons.brake = Gamepad::kNoButton;
}

void readGamepad(const Json& document, Settings& settings)
{
    if (!has(document, kGamepad))
        return;
    readButton(document[kGamepad], kThrottleButton, settings.gamepad.throttle);
    readButton(document[kGamepad], kFireButton, settings.gamepad.fire);
    readButton(document[kGamepad], kBrakeButton, settings.gamepad.brake);
    readButton(document[kGamepad], kStartButton, settings.gamepad.start);
    // Comes after all four reads, since the clash may be with a button the file sets or with one
    // left at its default.
    keepBrakeOffTheOthers(document[kGamepad], settings.gamepad);
}

Problem notAnObject(const Json& document, const char* key)
{
    if (has(document, key) && !document[key].is_object())
        return std::string(key) + " is not an object";
    return std::nullopt;
}

// `where` is the name for the message, separate from `key` because a nested member is reported
// with its path, as in window.full_screen.
Problem notABool(const Json& object, const char* key, const std::string& where)
{
    if (has(object, key) && !object[key].is_boolean())
        return where + " is not true or false";
    return std::nullopt;
}

Problem windowProblem(const Json& document)
{
    if (const Problem problem = notAnObject(document, kWindow))
        return problem;
    if (!has(document, kWindow))
        return std::nullopt;
    const Json& window = document[kWindow];
    // Both or neither: a width of 800 without a height is refused, while a window with neither
    // side passes and leaves windowSize unset.
    if (has(window, kWidth) != has(window, kHeight))
        return std::string("window gives only one of width and height");
    for (const char* side : {kWidth, kHeight})
        if (has(window, side) && !PlayerFile::isWholeNumberIn(window[side], 1, SettingsStore::kLargestWindowSide))
            return std::string("window.") + side + " is not a whole number from 1 to " +
                   std::to_string(SettingsStore::kLargestWindowSide);
    return notABool(window, kFullScreen, "window.full_screen");
}

Problem qualityProblem(const Json& document)
{
    if (!has(document, kQuality))
        return std::nullopt;
    const Json& quality = document[kQuality];
    // The type is tested first because get<std::string>() throws on a value that is not text.
    const bool known = quality.is_string() && renderQualityNamed(quality.get<std::string>());
    return known ? Problem() : Problem("quality is not \"high\", \"medium\" or \"low\"");
}

Problem difficultyProblem(const Json& document)
{
    if (!has(document, kDifficulty))
        return std::nullopt;
    const Json& difficulty = document[kDifficulty];
    const bool known = difficulty.is_string() && RaceSetup::difficultyFromWord(difficulty.get<std::string>());
    return known ? Problem() : Problem("difficulty is not \"easy\", \"normal\" or \"hard\"");
}

Problem drivingAssistProblem(const Json& document)
{
    if (!has(document, kDrivingAssist))
        return std::nullopt;
    const Json& assist = document[kDrivingAssist];
    const bool known = assist.is_string() && RaceSetup::assistFromWord(assist.get<std::string>());
    return known ? Problem() : Problem("driving_assist is not \"off\", \"brake\" or \"brake_and_steering\"");
}

// The two members are not checked against each other: a renderer without the automatic mark
// passes, and writeMeasuredQuality erases it when the quality is not automatic.
Problem measuredQualityProblem(const Json& document)
{
    if (has(document, kQualityRenderer) && !document[kQualityRenderer].is_string())
        return std::string(kQualityRenderer) + " is not a text";
    return notABool(document, kQualityAutomatic, kQualityAutomatic);
}

Problem volumeProblem(const Json& document)
{
    for (const char* key : {kVolume, kMusicVolume})
        if (has(document, key) && !PlayerFile::isWholeNumberIn(document[key], 0, SettingsStore::kLoudestVolume))
            return std::string(key) + " is not a whole number from 0 to " +
                   std::to_string(SettingsStore::kLoudestVolume);
    return std::nullopt;
}

// Each bound key must name a key that may drive, and no key may end up doing
// two things (a key bound to throttle that another action still has by default).
Problem keysProblem(const Json& document)
{
    if (const Problem problem = notAnObject(document, kKeys))
        return problem;
    if (!has(document, kKeys))
        return std::nullopt;
    // Starts from the default keys, so the clash test below sees the whole set the game would use,
    // not just the keys the file names.
    KeyBindings bindings;
    for (const KeyBindings::Action action : KeyBindings::kActions) {
        const char* name = KeyBindings::nameOf(action);
        if (!has(document[kKeys], name))
            continue;
        const Json& value = document[kKeys][name];
        const auto key = value.is_string() ? KeyNames::keyNamed(value.get<std::string>()) : std::nullopt;
        if (!key)
            return std::string("keys.") + name + " names no key";
        if (KeyBindings::isFixed(*key))
            return std::string("keys.") + name + " is a fixed key (Escape, F1-F8)";
        bindings.bind(action, *key);
    }
    // Runs once all bindings are made, so a key that moves from one action to another is judged by
    // the finished set and not refused halfway. Each key an action holds must lead back to that
    // action's own code; a key held by two actions has only one driving code to give.
    for (const KeyBindings::Action action : KeyBindings::kActions)
        for (const int32_t key : bindings.keysFor(action))
            if (bindings.drivingCode(key) != KeyBindings::codeFor(action))
                return "keys: \"" + KeyNames::nameOf(key) + "\" would do two things";
    return std::nullopt;
}

Problem gamepadProblem(const Json& document)
{
    if (const Problem problem = notAnObject(document, kGamepad))
        return problem;
    if (!has(document, kGamepad))
        return std::nullopt;
    const Json& pad = document[kGamepad];
    // Types and ranges come before readGamepad, whose get<int32_t>() would throw on a text value.
    for (const char* button : {kThrottleButton, kFireButton, kStartButton, kBrakeButton})
        if (has(pad, button) && !PlayerFile::isWholeNumberIn(pad[button], 0, Gamepad::kLastButton))
            return std::string("gamepad.") + button + " is not a button number from 0 to " +
                   std::to_string(Gamepad::kLastButton);
    // Reads the buttons as a load would, defaults and the brake rule included, so a button moved
    // onto another action's default is caught too.
    Settings read;
    readGamepad(document, read);
    const Gamepad::Buttons& buttons = read.gamepad;
    const bool brakeShared = buttons.brake != Gamepad::kNoButton &&
                             (buttons.brake == buttons.throttle || buttons.brake == buttons.fire ||
                              buttons.brake == buttons.start);
    if (buttons.throttle == buttons.fire || buttons.throttle == buttons.start || buttons.fire == buttons.start ||
        brakeShared)
        return std::string("gamepad: one button would do two things");
    return std::nullopt;
}

// Only an automatic choice keeps its mark and the renderer it was measured on.
void writeMeasuredQuality(const Settings& settings, Json& base)
{
    // The mark needs a quality to describe: with none set, mark and renderer are both erased even
    // if the flag is still true.
    const bool automatic = settings.quality && settings.qualityChosenAutomatically;
    if (automatic)
        base[kQualityAutomatic] = true;
    else
        base.erase(kQualityAutomatic);
    if (automatic && settings.qualityRenderer)
        base[kQualityRenderer] = *settings.qualityRenderer;
    else
        base.erase(kQualityRenderer);
}

template <typename Value>
void writeOptional(Json& object, const char* key, const std::optional<Value>& value)
{
    if (value)
        object[key] = *value;
    else
        object.erase(key);
}

void writeWindow(const Settings& settings, Json& document)
{
    // Starts from the section held so far, so that members not written here are kept.
    Json window = has(document, kWindow) ? document[kWindow] : Json::object();
    if (settings.windowSize) {
        window[kWidth] = settings.windowSize->width;
        window[kHeight] = settings.windowSize->height;
    } else {
        window.erase(kWidth);
        window.erase(kHeight);
    }
    writeOptional(window, kFullScreen, settings.fullScreen);
    // With no size, no full-screen choice and no other member left, the section is dropped instead
    // of being saved as an empty object.
    if (window.empty())
        document.erase(kWindow);
    else
        document[kWindow] = window;
}

void writeKeys(const Settings& settings, Json& document)
{
    Json keys = has(document, kKeys) ? document[kKeys] : Json::object();
    for (const KeyBindings::Action action : KeyBindings::kActions) {
        // An action without a bound key loses its member, so the next load gives it the default
        // key and an old name cannot linger and clash.
        if (const auto key = settings.keys.boundKey(action))
            keys[KeyBindings::nameOf(action)] = KeyNames::nameOf(*key);
        else
            keys.erase(KeyBindings::nameOf(action));
    }
    if (keys.empty())
        document.erase(kKeys);
    else
        document[kKeys] = keys;
}

void writeGamepad(const Settings& settings, Json& document)
{
    Json pad = has(document, kGamepad) ? document[kGamepad] : Json::object();
    // These three are written even at their defaults, so the section is never empty and needs no
    // test for that, unlike window and keys.
    pad[kThrottleButton] = settings.gamepad.throttle;
    pad[kFireButton] = settings.gamepad.fire;
    pad[kStartButton] = settings.gamepad.start;
    // No button is saved as a missing brake. While another action holds the brake's default
    // button, keepBrakeOffTheOthers turns that back into kNoButton at the next load.
    if (settings.gamepad.brake != Gamepad::kNoButton)
        pad[kBrakeButton] = settings.gamepad.brake;
    else
        pad.erase(kBrakeButton);
    document[kGamepad] = pad;
}

}  // namespace

SettingsStore::SettingsStore(const std::string& path) : file_(path, problemIn)
{
    if (auto document = file_.load()) {
        document_ = std::move(*document);
        settings_ = fromDocument(document_);
    }
}

std::optional<std::string> SettingsStore::problemIn(const nlohmann::ordered_json& document)
{
    if (!document.is_object())
        return std::string("it is not a JSON object");
    // The checks do not rely on one another; their order only decides which of several problems is
    // named.
    for (const auto& check : {windowProblem, qualityProblem, measuredQualityProblem, volumeProblem, keysProblem,
                              gamepadProblem, difficultyProblem, drivingAssistProblem})
        if (const Problem problem = check(document))
            return problem;
    if (const Problem problem = notABool(document, kVsync, kVsync))
        return problem;
    return notABool(document, kGhost, kGhost);
}

// Needs a document that problemIn accepts, as get() throws on a value of the wrong type. A missing
// member leaves its field as Settings starts it.
Settings SettingsStore::fromDocument(const nlohmann::ordered_json& document)
{
    Settings settings;
    readWindow(document, settings);
    if (has(document, kVsync))
        settings.vsync = document[kVsync].get<bool>();
    if (has(document, kGhost))
        settings.ghost = document[kGhost].get<bool>();
    if (has(document, kQuality))
        settings.quality = renderQualityNamed(document[kQuality].get<std::string>());
    if (has(document, kQualityAutomatic))
        settings.qualityChosenAutomatically = document[kQualityAutomatic].get<bool>();
    if (has(document, kQualityRenderer))
        settings.qualityRenderer = document[kQualityRenderer].get<std::string>();
    if (has(document, kVolume))
        settings.effectsVolume = document[kVolume].get<int32_t>();
    if (has(document, kMusicVolume))
        settings.musicVolume = document[kMusicVolume].get<int32_t>();
    if (has(document, kDifficulty))
        settings.difficulty = RaceSetup::difficultyFromWord(document[kDifficulty].get<std::string>());
    if (has(document, kDrivingAssist))
        settings.drivingAssist = RaceSetup::assistFromWord(document[kDrivingAssist].get<std::string>());
    readKeys(document, settings);
    readGamepad(document, settings);
    return settings;
}

nlohmann::ordered_json SettingsStore::toDocument(const Settings& settings, nlohmann::ordered_json base)
{
    // Erasing by key throws on a value that is not an object, so a null base, for one, is replaced
    // before the writers run.
    if (!base.is_object())
        base = Json::object();
    writeWindow(settings, base);
    writeOptional(base, kVsync, settings.vsync);
    writeOptional(base, kGhost, settings.ghost);
    if (settings.quality)
        base[kQuality] = renderQualityName(*settings.quality);
    else
        base.erase(kQuality);
    writeMeasuredQuality(settings, base);
    if (settings.effectsVolume)
        base[kVolume] = *settings.effectsVolume;
    else
        base.erase(kVolume);
    writeOptional(base, kMusicVolume, settings.musicVolume);
    if (settings.difficulty)
        base[kDifficulty] = RaceSetup::difficultyWord(*settings.difficulty);
    else
        base.erase(kDifficulty);
    if (settings.drivingAssist)
        base[kDrivingAssist] = RaceSetup::assistWord(*settings.drivingAssist);
    else
        base.erase(kDrivingAssist);
    writeKeys(settings, base);
    writeGamepad(settings, base);
    return base;
}

// Changes the settings in memory only; document and file follow at the next save().
void SettingsStore::change(const Settings& settings)
{
    settings_ = settings;
}

bool SettingsStore::save()
{
    // The document is replaced before the write, so it holds the current settings even when
    // file_.save() returns false.
    document_ = toDocument(settings_, document_);
    return file_.save(document_);
}
