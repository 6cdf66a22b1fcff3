/*
 * Keeps one process-wide list, which restart() empties and drawNext() extends once counting is on.
 */
#include "platform/DrawnTexts.h"

namespace {

bool counting = false;
std::vector<std::string> listedTexts;
std::optional<int> textLeftOut;

}  // namespace

bool DrawnTexts::drawNext(const std::string& text)
{
    if (!counting)
        return true;
    const int index = int(listedTexts.size());
    listedTexts.push_back(text);
    // An empty textLeftOut compares unequal to every index, so each text is drawn.
    return index != textLeftOut;
}

void DrawnTexts::restart(std::optional<int> leftOut)
{
    counting = true;
    listedTexts.clear();
    textLeftOut = leftOut;
}

const std::vector<std::string>& DrawnTexts::listed()
{
    return listedTexts;
}
