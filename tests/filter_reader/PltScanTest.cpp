/*
 * Pins down how the plot scanner cuts numbers, parameter lists and label texts out of a buffer
 * given by a start and an end pointer. Literal inputs go straight into the PltScan functions, and
 * the value and character count that come back are compared with fixed results.
 */
#include "filter/reader/PltScan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Num {
    const char* text;
    int ok;
    double value;
    uint32_t length;
};

} // namespace

TEST(PltScan, ParseNumberTable)
{
    // "1.2.3" has the value 1.2 but the length 5: the whole run of digits and dots is consumed.
    // Exponents are not read, so "1e3" is 1 with length 1.
    const Num cases[] = {
        {"100,", 1, 100, 3},     {"-25.5;", 1, -25.5, 5}, {"1.2.3,4", 1, 1.2, 5},  {"1e3", 1, 1, 1},
        {"+5", 0, 0, 0},         {"-", 0, 0, 0},          {".5", 0, 0, 0},         {"0.1", 1, 0.1, 3},
        {"7.", 1, 7, 2},         {"-0", 1, -0.0, 2},      {"123456789012345678", 1, 123456789012345678.0, 18},
        {"3.14159265358979323846", 1, 3.14159265358979323846, 22},
    };
    for (const Num& c : cases) {
        double v = -99;
        uint32_t n = 0;
        const char* end = c.text + std::strlen(c.text);
        EXPECT_EQ(c.ok, PltScan::ParseNumber(c.text, end, &v, &n)) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(c.value, v) << c.text;
            EXPECT_EQ(c.length, n) << c.text;
        }
    }
}

TEST(PltScan, ParseNumberMatchesStrtod)
{
    const char* samples[] = {"0.3", "12.34", "99999.99999", "1016.25", "0.000001", "25400.123456789"};
    for (const char* s : samples) {
        double v;
        uint32_t n;
        ASSERT_EQ(1, PltScan::ParseNumber(s, s + std::strlen(s), &v, &n));
        // EXPECT_EQ wants the very same double as strtod; EXPECT_DOUBLE_EQ would let the last bits
        // differ.
        EXPECT_EQ(std::strtod(s, nullptr), v) << s;
    }
}

TEST(PltScan, LongNumberRunIsCutSafely)
{
    std::string digits(5000, '9');
    double v = 0;
    uint32_t n = 0;
    ASSERT_EQ(1, PltScan::ParseNumber(digits.data(), digits.data() + digits.size(), &v, &n));
    EXPECT_EQ(5000u, n); // the whole run is consumed
    EXPECT_NEAR(1e127, v, 1e113); // only the first 127 characters count
    std::string frac = "1." + std::string(3000, '5');
    ASSERT_EQ(1, PltScan::ParseNumber(frac.data(), frac.data() + frac.size(), &v, &n));
    EXPECT_NEAR(1.5555555, v, 1e-6);
}

TEST(PltScan, NumberAtEndOfBufferStops)
{
    const char text[] = {'1', '2'}; // no terminator
    double v;
    uint32_t n;
    ASSERT_EQ(1, PltScan::ParseNumber(text, text + 2, &v, &n));
    EXPECT_EQ(12, v);
    EXPECT_EQ(0, PltScan::ParseNumber(text, text, &v, &n));
}

TEST(PltScan, ParamTextLength)
{
    // The character that ends the text is not counted. In "1e3,5;" the e ends it after one
    // character, yet "a,b,c" runs to its end.
    auto len = [](const char* s) { return PltScan::ParamTextLength(s, s + std::strlen(s)); };
    EXPECT_EQ(7u, len("100,200;PD"));
    EXPECT_EQ(0u, len(";PD"));
    EXPECT_EQ(3u, len("1,2\r\n"));
    EXPECT_EQ(1u, len("1e3,5;"));
    EXPECT_EQ(5u, len("a,b,c"));
    EXPECT_EQ(4u, len("12,3"));
}

TEST(PltScan, LabelTextLength)
{
    // A semicolon ends a label even when term is 3. Otherwise the terminator, the limit or the
    // buffer's end does, whichever comes first.
    auto len = [](const char* s, uint32_t limit, char term) {
        return PltScan::LabelTextLength(s, s + std::strlen(s), limit, term);
    };
    EXPECT_EQ(3u, len("ABC\003rest", 1023, 3));
    EXPECT_EQ(2u, len("AB;C", 1023, 3));
    EXPECT_EQ(1u, len("A*BC", 1023, '*'));
    EXPECT_EQ(2u, len("ABCDEF", 2, 3));
    EXPECT_EQ(6u, len("ABCDEF", 1023, 3));
}
