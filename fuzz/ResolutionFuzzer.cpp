// The resolution resource's text: any bytes give a window size, and each
// value the text does not set (or sets to 0) falls back on its own to the
// desktop's.
#include "FuzzExpect.h"

#include "platform/Resolution.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// Two desktops with no value in common, so a fallback shows which one it took.
constexpr Resolution kDesktop{1920, 1080};
constexpr Resolution kOtherDesktop{640, 480};

// Either the text set the value (the same under both desktops) or it fell
// back to each desktop's own.
bool setOrFellBack(int32_t value, int32_t otherValue, int32_t desktop, int32_t otherDesktop)
{
    return value == otherValue || (value == desktop && otherValue == otherDesktop);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::optional<std::string> text(std::in_place, reinterpret_cast<const char*>(data), size);
    const Resolution window = resolutionFromText(text, kDesktop);
    const Resolution other = resolutionFromText(text, kOtherDesktop);
    fuzzExpect(window.width != 0 && window.height != 0, "a 0 falls back to the desktop's size");
    fuzzExpect(setOrFellBack(window.width, other.width, kDesktop.width, kOtherDesktop.width),
               "the width is the text's or the desktop's");
    fuzzExpect(setOrFellBack(window.height, other.height, kDesktop.height, kOtherDesktop.height),
               "the height is the text's or the desktop's");
    if (text->find('x') == std::string::npos)
        fuzzExpect(window.height == kDesktop.height, "without a separator the height is the desktop's");
    return 0;
}
