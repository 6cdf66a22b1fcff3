// The info dictionary's text: any bytes parse, and every key a line assigns
// is found again, with a value trimmed of blanks.
#include "FuzzExpect.h"

#include "platform/InfoDictionary.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kBlanks = " \t\r";

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The key a line assigns, read independently of the parser; empty for
// blank lines, comments and lines without '='.
std::string_view assignedKey(std::string_view line)
{
    const std::string_view content = trimmed(line);
    const std::size_t assignment = content.find('=');
    if (content.empty() || content.front() == '#' || assignment == std::string_view::npos)
        return {};
    return trimmed(content.substr(0, assignment));
}

// Every line's key must be found, with a value that has no surrounding blanks.
void checkLine(const InfoDictionary& dictionary, std::string_view line)
{
    const std::string_view key = assignedKey(line);
    if (key.empty())
        return;
    const auto value = dictionary.valueForKey(std::string(key));
    fuzzExpect(value.has_value(), "every assigned key is found");
    fuzzExpect(trimmed(*value) == *value, "values are trimmed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const InfoDictionary dictionary = InfoDictionary::fromText(text);
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        checkLine(dictionary, rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    fuzzExpect(!dictionary.valueForKey("").has_value(), "no empty key is stored");
    return 0;
}
