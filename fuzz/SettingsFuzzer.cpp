// settings.json as the game reads it: any bytes are either refused with a
// reason or give settings within their ranges, and the settings written back
// over what was read (unknown members kept) read back the same.
#include "FuzzExpect.h"

#include "engine/RenderQuality.h"
#include "input/KeyNames.h"
#include "profile/PlayerFile.h"
#include "profile/SettingsStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

// The members the game reads; any other is the player's or a newer game's.
constexpr const char* kKnownMembers[] = {"window", "vsync", "quality", "quality_chosen_automatically",
                                         "quality_renderer", "effects_volume", "keys", "gamepad", "difficulty",
                                         "driving_assist"};

// Settings held as optionals are checked only when present, since an unset one is a valid result
// of reading a file that leaves it out.
void expectInRange(const Settings& settings)
{
    if (settings.windowSize)
        fuzzExpect(settings.windowSize->width >= 1 && settings.windowSize->width <= SettingsStore::kLargestWindowSide &&
                       settings.windowSize->height >= 1 &&
                       settings.windowSize->height <= SettingsStore::kLargestWindowSide,
                   "a window size is 1 to 16384 each way");
    if (settings.effectsVolume)
        fuzzExpect(*settings.effectsVolume >= 0 && *settings.effectsVolume <= SettingsStore::kLoudestVolume,
                   "the volume is 0 to 10");
    // Turns the quality into its name and back. A value outside the named ones would not return as
    // itself, so this catches it without listing the qualities here.
    fuzzExpect(!settings.quality || renderQualityNamed(renderQualityName(*settings.quality)) == settings.quality,
               "the quality is unset, high, medium or low");
    const Gamepad::Buttons& pad = settings.gamepad;
    // All three pairs are compared because inequality does not carry over: throttle and start
    // could be the same button while both differ from fire.
    fuzzExpect(pad.throttle != pad.fire && pad.fire != pad.start && pad.throttle != pad.start,
               "each gamepad button does one thing");
    // The brake may be left without a button, an exception the three buttons above do not have.
    // When it has one, it must differ from each of them.
    fuzzExpect(pad.brake == Gamepad::kNoButton ||
                   (pad.brake != pad.throttle && pad.brake != pad.fire && pad.brake != pad.start),
               "the brake's button does nothing else");
    fuzzExpect(!settings.drivingAssist || *settings.drivingAssist <= RaceSetup::kLastAssist,
               "the driving assist is unset, off, brake or brake and steering");
    for (const KeyBindings::Action action : KeyBindings::kActions) {
        for (const int32_t key : settings.keys.keysFor(action)) {
            fuzzExpect(!KeyBindings::isFixed(key), "no fixed key is bound");
            // Looks the binding up in the opposite direction, from key to code. The lookup gives
            // one code per key, so a key listed under two actions with different codes would fail
            // for one of them.
            fuzzExpect(settings.keys.drivingCode(key) == KeyBindings::codeFor(action), "each key does one thing");
            // If two keys shared a name, looking that name up could give back just one of them,
            // and the other would fail here.
            fuzzExpect(KeyNames::keyNamed(KeyNames::nameOf(key)) == key, "a bound key's name names it again");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const auto document = PlayerFile::parse(text, SettingsStore::problemIn, problem);
    if (!document) {
        fuzzExpect(!problem.empty(), "a refused file has a reason");
        return 0;
    }
    const Settings settings = SettingsStore::fromDocument(*document);
    expectInRange(settings);
    // Takes the document that was read as well as the settings, so that members the game does not
    // know can be carried over into the result.
    const Json written = SettingsStore::toDocument(settings, *document);
    // This check and the next form a chain: the renderer needs the automatic mark, and the mark
    // needs a quality. A file with the renderer alone would break the first link.
    fuzzExpect(!written.contains("quality_renderer") || written.contains("quality_chosen_automatically"),
               "a renderer is written only beside a measured quality");
    fuzzExpect(!written.contains("quality_chosen_automatically") || written.contains("quality"),
               "only a quality is marked as measured");
    // Compared with the member as read, not with the parsed setting, so replacing the player's
    // value with a default would show up here.
    fuzzExpect(!document->contains("difficulty") || written["difficulty"] == (*document)["difficulty"],
               "a difficulty is written back as it was read");
    fuzzExpect(!document->contains("driving_assist") || written["driving_assist"] == (*document)["driving_assist"],
               "a driving assist is written back as it was read");
    std::string again;
    const auto reread = PlayerFile::parse(written.dump(2), SettingsStore::problemIn, again);
    fuzzExpect(reread.has_value(), "what the game writes it reads again");
    // Writing what was just written must change nothing. Whole documents are compared, so this
    // covers the unknown members along with the settings.
    fuzzExpect(SettingsStore::toDocument(SettingsStore::fromDocument(*reread), *reread) == written,
               "the settings read back the same");
    // The names in the table are compared with the key as text. The contains test comes before the
    // lookup because [] on a constant object needs the key to exist.
    for (const auto& [key, member] : document->items())
        if (std::find(std::begin(kKnownMembers), std::end(kKnownMembers), key) == std::end(kKnownMembers))
            fuzzExpect(written.contains(key) && written[key] == member, "an unknown member is kept as it was");
    return 0;
}
