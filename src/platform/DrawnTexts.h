#pragma once

#include <optional>
#include <string>
#include <vector>

// Every text the game puts on screen passes here, in drawing order, just
// before it is drawn. Once a test starts counting, the texts are listed and
// one of them can be left out: the pixels that change are that text's, which
// is how the layout tests find each text in a picture whatever screen it is
// on. Until then nothing is counted and every text is drawn.
class DrawnTexts {
public:
    // Whether to draw the next text, `text`: false only for the one left out.
    static bool drawNext(const std::string& text);
    // Lists afresh from the next text on, leaving out the one numbered
    // `leftOut` (0 is the first); without it every text is drawn.
    static void restart(std::optional<int> leftOut = std::nullopt);
    // The texts listed since the last restart, left out or not.
    static const std::vector<std::string>& listed();
};
