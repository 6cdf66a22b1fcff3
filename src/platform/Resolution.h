#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The window size chosen at start-up, in pixels.
struct Resolution {
    int32_t width;   // pixels across
    int32_t height;  // pixels down
};

// Window size from the text of the resolution resource ("1280x1024\n"): the
// text is split at each lower-case 'x' and the first two pieces read like
// atoi. A missing text, a missing piece or a 0 falls back, each value on its
// own, to the desktop's size.
Resolution resolutionFromText(const std::optional<std::string>& text, Resolution desktop);
