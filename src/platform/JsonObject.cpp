#include "platform/JsonObject.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kIndentSpaces = 2;
// Enough significant digits that a double reads back as the same value.
constexpr int kNumberDigits = 17;

std::string numberText(double value)
{
    if (!std::isfinite(value))
        return "null";
    // The shortest text that reads back as the same double. Fewest digits is
    // not always shortest: %g writes 20 with one digit as "2e+01", so every
    // precision is tried and the shortest text kept (17 digits always reads back).
    std::string shortest;
    for (int digits = 1; digits <= kNumberDigits; ++digits) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value && (shortest.empty() || std::strlen(text) < shortest.size()))
            shortest = text;
    }
    return shortest;
}

std::string indent(int depth)
{
    return std::string(std::size_t(depth * kIndentSpaces), ' ');
}

}  // namespace

std::string jsonQuoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                quoted += escape;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

JsonObject& JsonObject::add(const std::string& key, std::string valueText)
{
    members_.push_back(Member{key, std::move(valueText), {}});
    return *this;
}

JsonObject& JsonObject::addNumber(const std::string& key, double value)
{
    return add(key, numberText(value));
}

JsonObject& JsonObject::addInteger(const std::string& key, int64_t value)
{
    return add(key, std::to_string(value));
}

JsonObject& JsonObject::addBool(const std::string& key, bool value)
{
    return add(key, value ? "true" : "false");
}

JsonObject& JsonObject::addString(const std::string& key, const std::string& value)
{
    return add(key, jsonQuoted(value));
}

JsonObject& JsonObject::addNull(const std::string& key)
{
    return add(key, "null");
}

JsonObject& JsonObject::addObject(const std::string& key, const JsonObject& value)
{
    members_.push_back(Member{key, {}, {value}});
    return *this;
}

JsonObject& JsonObject::addNumbers(const std::string& key, const std::vector<double>& values)
{
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? ", " : "") + numberText(values[i]);
    return add(key, text + "]");
}

std::string JsonObject::text() const
{
    return textAtDepth(0);
}

std::string JsonObject::textAtDepth(int depth) const
{
    if (members_.empty())
        return "{}";
    std::string text = "{\n";
    for (std::size_t i = 0; i < members_.size(); ++i) {
        const Member& member = members_[i];
        text += indent(depth + 1) + jsonQuoted(member.key) + ": ";
        text += member.nested.empty() ? member.valueText : member.nested.front().textAtDepth(depth + 1);
        text += i + 1 < members_.size() ? ",\n" : "\n";
    }
    return text + indent(depth) + "}";
}
