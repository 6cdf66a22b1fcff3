// The rules' float functions give exactly the bits the races were recorded
// with: a C library, a compiler flag or a rewrite that rounds one input of
// a race otherwise would make every replay diverge, and fails here first,
// naming the function and the input.
#include "math/RuleMath.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum Function { kSin, kCos, kRoundedSin, kRoundedCos, kAcos, kLog10, kAtan2, kHypot };

const char* nameOf(Function function)
{
    static const char* const kNames[] = {"ruleSin",  "ruleCos",   "ruleRoundedSin", "ruleRoundedCos",
                                         "ruleAcos", "ruleLog10", "ruleAtan2",      "ruleHypot"};
    return kNames[function];
}

float fromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Atan2 takes (y, x) and hypot (x, y), as the rules call them; the others
// read the first argument alone.
float evaluate(Function function, float a, float b)
{
    switch (function) {
    case kSin:
        return ruleSin(a);
    case kCos:
        return ruleCos(a);
    case kRoundedSin:
        return ruleRoundedSin(a);
    case kRoundedCos:
        return ruleRoundedCos(a);
    case kAcos:
        return ruleAcos(a);
    case kLog10:
        return ruleLog10(a);
    case kAtan2:
        return ruleAtan2(a, b);
    case kHypot:
        return ruleHypot(a, b);
    }
    return NAN;
}

std::string described(Function function, float a, float b)
{
    char text[96];
    if (function == kAtan2 || function == kHypot)
        std::snprintf(text, sizeof text, "%s(%a, %a)", nameOf(function), double(a), double(b));
    else
        std::snprintf(text, sizeof text, "%s(%a)", nameOf(function), double(a));
    return text;
}

struct Fingerprint {
    Function function;
    uint32_t a;  // argument bits
    uint32_t b;  // the second argument's bits, or 0
    uint32_t result;
};

// Inputs the functions met in the whole races of tests/data/hashes, spread
// over the range each met, with the bits each gave. The marked rows are
// those where the double function rounded to float gives another float: the
// table tells the float functions from the double ones.
const Fingerprint kFingerprints[] = {
    {kSin, 0xbf85eb71, 0, 0xbf5d94b0},
    {kSin, 0xbe9a6636, 0, 0xbe9811da},  // double rounded: another float
    {kSin, 0xbdc6f871, 0, 0xbdc6a859},
    {kSin, 0xbb12a9ae, 0, 0xbb12a9a6},
    {kSin, 0x38777710, 0, 0x38777710},
    {kSin, 0x3c6aa0d4, 0, 0x3c6a9ec6},
    {kSin, 0x3e38d0ef, 0, 0x3e37d07c},
    {kSin, 0x404c69b9, 0, 0xbd565e82},
    {kCos, 0x3b8703aa, 0, 0x3f7fff72},
    {kCos, 0x3d33dc29, 0, 0x3f7fc0d4},
    {kCos, 0x3df10ffb, 0, 0x3f7e3a88},
    {kCos, 0x3e300100, 0, 0x3f7c3a56},
    {kCos, 0x3e8dfad5, 0, 0x3f763853},
    {kCos, 0x3f0fa7b4, 0, 0x3f58bd8c},
    {kRoundedSin, 0xc0490a32, 0, 0xb9b51444},
    {kRoundedSin, 0xbfff1168, 0, 0xbf698cb7},
    {kRoundedSin, 0xbe4308f6, 0, 0xbe41dba2},
    {kRoundedSin, 0xbd00ec85, 0, 0xbd00e712},
    {kRoundedSin, 0x3cc81ffc, 0, 0x3cc81ae4},
    {kRoundedSin, 0x3da1b1c4, 0, 0x3da186c6},
    {kRoundedSin, 0x3fee15b5, 0, 0x3f755dad},
    {kRoundedSin, 0x42e34fca, 0, 0x3f07a8a1},
    {kRoundedCos, 0xc0490a32, 0, 0xbf7fffff},
    {kRoundedCos, 0xbfff1168, 0, 0xbed1abf3},
    {kRoundedCos, 0xbe4308f6, 0, 0x3f7b5ee2},
    {kRoundedCos, 0xbd00ec85, 0, 0x3f7fdf8a},
    {kRoundedCos, 0x3cc81ffc, 0, 0x3f7fec72},
    {kRoundedCos, 0x3da1b1c4, 0, 0x3f7f33d9},
    {kRoundedCos, 0x3fee15b5, 0, 0xbe920901},
    {kRoundedCos, 0x42e34fca, 0, 0x3f5919c8},
    {kAcos, 0xbf6e7802, 0, 0x40313d3e},  // double rounded: another float
    {kAcos, 0xbf534255, 0, 0x4022a66a},
    {kAcos, 0xbf3f6422, 0, 0x401a93c8},  // double rounded: another float
    {kAcos, 0xbf3ce1a5, 0, 0x4019a3e6},  // double rounded: another float
    {kAcos, 0xbeee9fc0, 0, 0x40038f78},  // double rounded: another float
    {kAcos, 0xbeccff5d, 0, 0x3ffdca3b},
    {kAcos, 0x3f4914cf, 0, 0x3f2ad679},
    {kAcos, 0x3f7fd6b8, 0, 0x3d1163d0},
    {kLog10, 0x3e4ccccd, 0, 0xbf32efb3},
    {kLog10, 0x3eb94e4c, 0, 0xbee1fcac},  // double rounded: another float
    {kLog10, 0x3f055434, 0, 0xbe910ebe},
    {kLog10, 0x3f26599b, 0, 0xbe3fb5d8},  // double rounded: another float
    {kLog10, 0x3f61c0e2, 0, 0xbd5faa17},  // double rounded: another float
    {kLog10, 0x3f725fab, 0, 0xbcc298bb},  // double rounded: another float
    {kLog10, 0x3f89d8ba, 0, 0x3d03d586},  // double rounded: another float
    {kLog10, 0x3f8ac1c3, 0, 0x3d0f8ae3},
    {kLog10, 0x3fa6a769, 0, 0x3deab65c},  // double rounded: another float
    {kLog10, 0x3fa7558e, 0, 0x3dee55e1},
    {kLog10, 0x3fd69169, 0, 0x3e65bd52},  // double rounded: another float
    {kLog10, 0x3fd79102, 0, 0x3e67cdd8},
    {kLog10, 0x4002e570, 0, 0x3e9f1a42},
    {kLog10, 0x400ba418, 0, 0x3ead7b83},
    {kAtan2, 0xc1c7a655, 0x41670aae, 0xbf85eb71},
    {kAtan2, 0xc1033682, 0x41cc719e, 0xbe9efc9e},  // double rounded: another float
    {kAtan2, 0xc0388394, 0x41a914d2, 0xbe0ad380},
    {kAtan2, 0xbe25c700, 0x41843ad8, 0xbc20781f},  // double rounded: another float
    {kAtan2, 0x39810000, 0x42ad0bb1, 0x363ed6fd},
    {kAtan2, 0x3e9fa144, 0x41abb36c, 0x3c6dfc66},
    {kAtan2, 0x4004a514, 0x41da8d4e, 0x3d9b1372},  // double rounded: another float
    {kAtan2, 0x41e28602, 0x4141d359, 0x3f9550fb},
    {kHypot, 0xc20059c0, 0x40f4abb0, 0x4203f1b0},
    {kHypot, 0xc1b31380, 0x40c1f100, 0x41b9861c},
    {kHypot, 0xbff95e5e, 0x3f0c2902, 0x400183b0},
    {kHypot, 0xbf23f58c, 0x3ff6bc72, 0x4001ffd8},
    {kHypot, 0x3f0205a4, 0x3ffa1920, 0x4001346d},
    {kHypot, 0x3fce0060, 0xbf51f000, 0x3fe73416},
    {kHypot, 0x40edc280, 0xc1d01fe8, 0x41d8723c},
    {kHypot, 0x42404198, 0xc0b0ee00, 0x4241862c},
};

TEST(RuleMathTest, EachFunctionGivesTheBitsItGaveInTheRecordedRaces)
{
    for (const Fingerprint& f : kFingerprints) {
        const float a = fromBits(f.a), b = fromBits(f.b);
        const uint32_t now = bitsOf(evaluate(f.function, a, b));
        EXPECT_EQ(now, f.result) << described(f.function, a, b) << " = " << std::hexfloat << fromBits(now)
                                 << ", recorded " << fromBits(f.result);
    }
}

// What the callers count on at the edges: rounding can put a cosine just
// past ±1 and a zero vector gives 0/0, and the callers test for the NaN
// that acos then answers; lengths of zero are tested for exactly; the
// sign of a zero is part of the race's hash; and the lengths and angles
// stay finite where a naive formula would overflow or underflow.
TEST(RuleMathTest, EdgeInputsGiveWhatTheRulesTestFor)
{
    constexpr uint32_t kNaN = 0x7fc00000u;
    constexpr uint32_t kPi = 0x40490fdbu;
    struct Case {
        Function function;
        float a, b;
        uint32_t result;  // kNaN: any NaN
    };
    const Case cases[] = {
        {kAcos, fromBits(0xbf800001u), 0, kNaN},  // the level cosine of a race, just below −1
        {kAcos, fromBits(0x3f800001u), 0, kNaN},
        {kAcos, NAN, 0, kNaN},
        {kAcos, 1.0f, 0, 0x00000000u},
        {kAcos, -1.0f, 0, kPi},
        {kHypot, 0.0f, 0.0f, 0x00000000u},
        {kHypot, -0.0f, -0.0f, 0x00000000u},
        {kHypot, 1e30f, 1e30f, 0x718ecc90u},
        {kHypot, 1e-30f, 1e-30f, 0x0de57822u},
        {kAtan2, 0.0f, 0.0f, 0x00000000u},  // a racing line's two points at one place
        {kAtan2, 0.0f, -1.0f, kPi},
        {kAtan2, -0.0f, -1.0f, 0xc0490fdbu},
        {kAtan2, -0.0f, 1.0f, 0x80000000u},
        {kLog10, 1.0f, 0, 0x00000000u},
        {kLog10, 10.0f, 0, 0x3f800000u},
        {kLog10, 0.0f, 0, 0xff800000u},
        {kSin, -0.0f, 0, 0x80000000u},
        {kSin, 0.0f, 0, 0x00000000u},
        {kRoundedSin, -0.0f, 0, 0x80000000u},
        {kRoundedCos, 0.0f, 0, 0x3f800000u},
        {kCos, 0.0f, 0, 0x3f800000u},
    };
    for (const Case& c : cases) {
        const float now = evaluate(c.function, c.a, c.b);
        if (c.result == kNaN)
            EXPECT_TRUE(std::isnan(now)) << described(c.function, c.a, c.b) << " = " << now;
        else
            EXPECT_EQ(bitsOf(now), c.result) << described(c.function, c.a, c.b) << " = " << std::hexfloat << now;
    }
}

}  // namespace
