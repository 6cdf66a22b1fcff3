/*
 * Parses "key = value" text line by line into a map that lookups read. Each line is trimmed first,
 * so an indented '#' still marks a comment. A missing resource file gives an empty dictionary, and
 * an unknown key gives nothing rather than an empty string.
 */
#include "platform/InfoDictionary.h"

#include "platform/ResourceDirectory.h"

#include <sstream>
#include <string_view>

namespace {
constexpr char kCommentMark = '#';
constexpr char kAssignment = '=';
// The carriage return is here so that lines ending in CR LF lose it.
constexpr const char* kBlanks = " \t\r";

std::string trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return std::string(text.substr(first, last - first + 1));
}
}  // namespace

InfoDictionary InfoDictionary::fromText(const std::string& text)
{
    InfoDictionary dictionary;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string content = trimmed(line);
        const std::size_t assignment = content.find(kAssignment);
        if (content.empty() || content.front() == kCommentMark || assignment == std::string::npos)
            continue;
        // The first '=' splits the line: "a = b = c" stores "b = c" under "a". A line without a
        // key is dropped, an empty value is kept, and a repeated key takes its last value.
        const std::string key = trimmed(std::string_view(content).substr(0, assignment));
        if (!key.empty())
            dictionary.values_[key] = trimmed(std::string_view(content).substr(assignment + 1));
    }
    return dictionary;
}

InfoDictionary InfoDictionary::fromResources()
{
    const auto text = ResourceDirectory::readText(ResourceDirectory::pathForResource(kResourceName, kResourceType));
    return text ? fromText(*text) : InfoDictionary();
}

std::optional<std::string> InfoDictionary::valueForKey(const std::string& key) const
{
    const auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}
