#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

// A JSON object built member by member, in insertion order, and written as
// indented text. Enough for the run report: numbers, integers, booleans,
// strings, nested objects and arrays of numbers. The values are held and
// escaped by nlohmann::json; only the layout is the report's own.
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
    bool empty() const { return value_.empty(); }
    // The object as JSON text, two spaces per nesting level and arrays on one
    // line, ending without a line break. A key added twice holds its last value.
    std::string text() const;
    // The members as a JSON value, for reading them back.
    const nlohmann::ordered_json& value() const { return value_; }

private:
    JsonObject& add(const std::string& key, nlohmann::ordered_json value);

    nlohmann::ordered_json value_ = nlohmann::ordered_json::object();
};

// `text` as a quoted JSON string.
std::string jsonQuoted(const std::string& text);
