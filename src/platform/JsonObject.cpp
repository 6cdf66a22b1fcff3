/*
 * Collects members in an ordered JSON value and writes them out with a layout of its own. The
 * typed methods all go through add(), which returns the object so that calls can be chained.
 * text() walks the value recursively from depth 0: layout() sends objects to objectText() and
 * arrays to arrayText(), which call it back for their members, and leaves scalars to the library
 * through scalarText().
 */
#include "platform/JsonObject.h"

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kIndentSpaces = 2;
// nlohmann writes a whole double below 10^15 as "20.0"; the report has always
// written it as "20", which reads back as the same number.
constexpr const char* kWholeDoubleSuffix = ".0";

// The library's own text of a scalar, on one line. Bytes that are no UTF-8
// become U+FFFD instead of an exception: a report is never refused for a name.
std::string scalarText(const Json& value)
{
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    const std::string suffix = kWholeDoubleSuffix;
    // Only floating-point values are shortened, so 20.0 becomes "20" while a string ending in ".0"
    // keeps it.
    if (value.is_number_float() && text.size() > suffix.size() &&
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        text.resize(text.size() - suffix.size());
    return text;
}

std::string indent(int depth)
{
    return std::string(std::size_t(depth * kIndentSpaces), ' ');
}

// Declared ahead because objects and arrays call it for the values they hold.
std::string layout(const Json& value, int depth);

std::string objectText(const Json& object, int depth)
{
    if (object.empty())
        return "{}";
    std::string text = "{\n";
    std::size_t written = 0;
    for (const auto& [key, member] : object.items()) {
        text += indent(depth + 1) + jsonQuoted(key) + ": " + layout(member, depth + 1);
        // Counting the members written leaves the comma off after the last one.
        text += ++written < object.size() ? ",\n" : "\n";
    }
    return text + indent(depth) + "}";
}

// The depth is passed on unchanged because an array stays on its line: an object inside it indents
// from that line's level.
std::string arrayText(const Json& array, int depth)
{
    std::string text = "[";
    for (std::size_t i = 0; i < array.size(); ++i)
        text += (i ? ", " : "") + layout(array[i], depth);
    return text + "]";
}

std::string layout(const Json& value, int depth)
{
    if (value.is_object())
        return objectText(value, depth);
    if (value.is_array())
        return arrayText(value, depth);
    return scalarText(value);
}

}  // namespace

std::string jsonQuoted(const std::string& text)
{
    return scalarText(Json(text));
}

JsonObject& JsonObject::add(const std::string& key, Json value)
{
    // A new key goes to the end; one already present keeps its place and takes the new value.
    value_[key] = std::move(value);
    return *this;
}

JsonObject& JsonObject::addNumber(const std::string& key, double value)
{
    return add(key, std::isfinite(value) ? Json(value) : Json(nullptr));
}

JsonObject& JsonObject::addInteger(const std::string& key, int64_t value)
{
    return add(key, value);
}

JsonObject& JsonObject::addBool(const std::string& key, bool value)
{
    return add(key, value);
}

JsonObject& JsonObject::addString(const std::string& key, const std::string& value)
{
    return add(key, value);
}

JsonObject& JsonObject::addNull(const std::string& key)
{
    return add(key, nullptr);
}

JsonObject& JsonObject::addObject(const std::string& key, const JsonObject& value)
{
    // The nested members are copied, so later additions to `value` do not show up here.
    return add(key, value.value_);
}

JsonObject& JsonObject::addNumbers(const std::string& key, const std::vector<double>& values)
{
    Json array = Json::array();
    for (const double value : values)
        array.push_back(std::isfinite(value) ? Json(value) : Json(nullptr));
    return add(key, std::move(array));
}

std::string JsonObject::text() const
{
    return layout(value_, 0);
}
