#pragma once

#include <map>
#include <optional>
#include <string>

// The application's info dictionary: "key = value" lines of the resource
// Info.txt, with '#' starting a comment line. Blank lines and lines without
// '=' are skipped; keys and values are trimmed of surrounding blanks.
class InfoDictionary {
public:
    // Name and type of the dictionary's file in the resource directory.
    static constexpr const char* kResourceName = "Info";
    static constexpr const char* kResourceType = "txt";

    // Parses a dictionary from its text.
    static InfoDictionary fromText(const std::string& text);
    // Reads Info.txt from the resource directory; empty when it is missing.
    static InfoDictionary fromResources();

    // The value stored for `key`, or nothing.
    std::optional<std::string> valueForKey(const std::string& key) const;

private:
    std::map<std::string, std::string> values_;
};
