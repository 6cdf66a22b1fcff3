// The run report's JSON writer: string escaping, numbers JSON cannot hold,
// nesting with its indentation, and number text that reads back exactly.
#include "platform/JsonObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

struct EscapeCase {
    std::string raw;
    std::string quoted;
};

TEST(JsonObjectTest, QuotesStringsEscapingWhatJsonForbids)
{
    // The control-character rows give their length or count, because a NUL in a plain literal
    // would end the string early and leave an empty raw value.
    const EscapeCase cases[] = {
        {"", "\"\""},
        {"plain text", "\"plain text\""},
        {"say \"go\"", "\"say \\\"go\\\"\""},
        {"C:\\race", "\"C:\\\\race\""},
        {"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {std::string(1, '\0'), "\"\\u0000\""},
        {"caf\xc3\xa9 \x7f", "\"caf\xc3\xa9 \x7f\""},  // UTF-8 and DEL pass through
        {"/", "\"/\""},
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(jsonQuoted(c.raw), c.quoted) << "raw: " << c.raw;
}

TEST(JsonObjectTest, KeysAreEscapedLikeValues)
{
    JsonObject json;
    json.addString("a\"b", "c\\d");
    EXPECT_EQ(json.text(), "{\n  \"a\\\"b\": \"c\\\\d\"\n}");
}

TEST(JsonObjectTest, NumbersJsonCannotHoldBecomeNull)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    JsonObject json;
    json.addNumber("nan", std::nan(""));
    json.addNumber("plus", kInfinity);
    json.addNumber("minus", -kInfinity);
    // Inside a list a null holds the place of the number, so the later elements keep their
    // positions.
    json.addNumbers("list", {1.0, std::nan(""), -kInfinity});
    EXPECT_EQ(json.text(), "{\n  \"nan\": null,\n  \"plus\": null,\n  \"minus\": null,\n  \"list\": [1, null, null]\n}");
}

TEST(JsonObjectTest, NestsObjectsIndentingTwoSpacesPerLevelInInsertionOrder)
{
    JsonObject deepest;
    deepest.addBool("done", true);
    JsonObject inner;
    inner.addInteger("x", -3).addObject("deeper", deepest).addBool("y", false);
    JsonObject outer;
    outer.addString("name", "run").addObject("inner", inner).addObject("empty", JsonObject{});
    outer.addNumbers("list", {1, 2.5}).addNumbers("none", {}).addNull("missing");
    inner.addInteger("added later", 1);  // the outer object holds a copy
    EXPECT_EQ(outer.text(),
              "{\n"
              "  \"name\": \"run\",\n"
              "  \"inner\": {\n"
              "    \"x\": -3,\n"
              "    \"deeper\": {\n"
              "      \"done\": true\n"
              "    },\n"
              "    \"y\": false\n"
              "  },\n"
              "  \"empty\": {},\n"
              "  \"list\": [1, 2.5],\n"
              "  \"none\": [],\n"
              "  \"missing\": null\n"
              "}");
    EXPECT_EQ(JsonObject{}.text(), "{}");
    EXPECT_TRUE(JsonObject{}.empty());
    EXPECT_FALSE(outer.empty());
}

TEST(JsonObjectTest, IntegersAreWrittenWhole)
{
    JsonObject json;
    // These limits need 63 bits and a double holds 53. Passed through a double, the largest value
    // would come out as 9223372036854775808.
    json.addInteger("big", std::numeric_limits<int64_t>::max()).addInteger("low", std::numeric_limits<int64_t>::min());
    EXPECT_EQ(json.text(), "{\n  \"big\": 9223372036854775807,\n  \"low\": -9223372036854775808\n}");
}

// Takes what stands between the brackets: 2.5 is written as "n": [2.5] and gives "2.5". This
// relies on the key holding no bracket of its own.
std::string numberText(double value)
{
    JsonObject json;
    json.addNumbers("n", {value});
    const std::string text = json.text();
    const std::size_t open = text.find('['), close = text.find(']');
    return text.substr(open + 1, close - open - 1);
}

struct NumberCase {
    double value;
    std::string text;
};

TEST(JsonObjectTest, WritesTheShortestNumberTextThatReadsBackTheSame)
{
    // Shortest must not mean rounded: 0.1 + 0.2 is a different double from 0.3, so it needs all 17
    // digits. The float 16.666666f, once widened, likewise shows the digits of its double value.
    // Small numbers stay plain at 0.0001 and take an exponent at 1.5e-07.
    const NumberCase cases[] = {
        {0, "0"},
        {20, "20"},  // not the one-digit "2e+01"
        {1200, "1200"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {-12.75, "-12.75"},
        {0.0001, "0.0001"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {123456789012.0, "123456789012"},
        {1e21, "1e+21"},
        {1.5e-7, "1.5e-07"},
        {double(16.666666f), "16.66666603088379"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(numberText(c.value), c.text);
}

TEST(JsonObjectTest, EveryNumberTextReadsBackAsTheSameDouble)
{
    // The ends of the range come first: the largest double cut to 16 digits rounds up to
    // 1.797693134862316e+308, which reads back as infinity.
    std::vector<double> values = {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::max()};
    // The fixed seed repeats the same values on every run, so a failure can be reproduced.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    // Scaling by a random power of ten spreads the values over some sixty orders of magnitude,
    // where a plain uniform draw would give almost only large ones.
    for (int i = 0; i < 2000; ++i)
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    for (const double value : values) {
        const std::string text = numberText(value);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
}

}  // namespace
