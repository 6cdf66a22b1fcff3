/*
 * Reads a window size from text, taking each missing or zero value from the desktop's size.
 */
#include "platform/Resolution.h"

#include "platform/LeadingInteger.h"

#include <string_view>

namespace {
constexpr char kSizeSeparator = 'x';

// The index-th piece of `text` split at the separator; empty when missing.
std::string_view piece(std::string_view text, int index)
{
    // For "1280x1024", index 1 drops "1280x" and gives "1024"; "1280" alone has no separator, so
    // the piece for the height is empty.
    for (int i = 0; i < index; ++i) {
        const std::size_t separator = text.find(kSizeSeparator);
        if (separator == std::string_view::npos)
            return {};
        text.remove_prefix(separator + 1);
    }
    return text.substr(0, text.find(kSizeSeparator));
}
}  // namespace

Resolution resolutionFromText(const std::optional<std::string>& text, Resolution desktop)
{
    const std::string_view whole = text ? std::string_view(*text) : std::string_view();
    const int32_t w = leadingInteger(piece(whole, 0));
    const int32_t h = leadingInteger(piece(whole, 1));
    return Resolution{w != 0 ? w : desktop.width, h != 0 ? h : desktop.height};
}
