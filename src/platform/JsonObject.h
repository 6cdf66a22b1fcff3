#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A JSON object built member by member, in insertion order, and written as
// indented text. Enough for the run report: numbers, integers, booleans,
// strings, nested objects and arrays of numbers.
class JsonObject {
public:
    // Adds a number; NaN and infinities, which JSON cannot hold, become null.
    JsonObject& addNumber(const std::string& key, double value);
    // Adds a whole number.
    JsonObject& addInteger(const std::string& key, int64_t value);
    // Adds true or false.
    JsonObject& addBool(const std::string& key, bool value);
    // Adds a string, escaped as JSON asks.
    JsonObject& addString(const std::string& key, const std::string& value);
    // Adds null.
    JsonObject& addNull(const std::string& key);
    // Adds a nested object.
    JsonObject& addObject(const std::string& key, const JsonObject& value);
    // Adds an array of numbers.
    JsonObject& addNumbers(const std::string& key, const std::vector<double>& values);
    // Whether no member was added.
    bool empty() const { return members_.empty(); }
    // The object as JSON text, two spaces per nesting level, ending without a line break.
    std::string text() const;

private:
    std::string textAtDepth(int depth) const;
    JsonObject& add(const std::string& key, std::string valueText);

    // Each member's key and its value already written as JSON text; a nested
    // object keeps its own members so that it can be indented at any depth.
    struct Member {
        std::string key;
        std::string valueText;
        std::vector<JsonObject> nested;  // one element for an object member
    };
    std::vector<Member> members_;
};

// `text` as a quoted JSON string.
std::string jsonQuoted(const std::string& text);
