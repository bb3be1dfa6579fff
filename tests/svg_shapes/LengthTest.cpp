/*
 * Checks the unit table, the text pattern built from the unit names, and the functions that read
 * and convert lengths. A length is read as number and unit, brought to pixels with its unit's
 * factor, and divided by the target's factor. Text that cannot be read or converted gives 0 or a
 * fallback chosen by the caller.
 */
#include "svg/context/CSVGContext.h"
#include "svg/context/CssLength.h"

#include <gtest/gtest.h>

TEST(Lengths, UnitFactorsArePinned)
{
    const std::pair<const char *, double> factors[] = {
        {"in", 96.0},          {"pt", 1.3333333333333333}, {"px", 1.0},
        {"mm", 3.779527559055118}, {"cm", 37.79527559055118}, {"m", 3779.527559055118},
        {"km", 3779527.559055118}, {"Q", 0.94488188976378},  {"pc", 16.0},
        {"yd", 3456.0},        {"ft", 1152.0},             {"", 1.0},
    };
    // Together with the loop this fixes the table completely: a unit added or dropped fails here,
    // a changed factor below.
    EXPECT_EQ(cssUnitFactors.size(), 12u);
    for (const auto &f : factors) {
        ASSERT_EQ(cssUnitFactors.count(f.first), 1u) << f.first;
        EXPECT_EQ(cssUnitFactors.at(f.first), f.second) << f.first;
        // One unit of each converts to its factor in pixels.
        EXPECT_DOUBLE_EQ(lengthToUnit(std::string("1") + f.first, "px"), f.second) << f.first;
    }
    // The stored factor lies slightly under the computed quotient, so replacing the literal with
    // the division would change results in the last digits.
    EXPECT_LT(cssUnitFactors.at("mm"), 96.0 / 25.4);
    // There are more names than factors. Units such as em or % are recognised in text but have no
    // fixed size in pixels.
    EXPECT_EQ(cssUnitNames.size(), 32u);
    EXPECT_EQ(cssUnitNames[11], "");
}

TEST(Lengths, Pattern)
{
    const std::string p = buildLengthPattern();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The empty name leaves an empty alternative between two bars, which lets a number stand
    // without a unit.
    EXPECT_EQ(p.rfind(R"(^\s*([-+]?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?)\s*(in|pt|px|mm|cm|m|km|Q|pc|yd|ft||%|em|)", 0), 0u);
    EXPECT_NE(p.find("|dpi|dpcm|dppx)\\s*$"), std::string::npos);
    EXPECT_EQ(joinUnitNames({}), "");
    EXPECT_EQ(joinUnitNames({"a", "", "b"}), "a||b");
}

TEST(Lengths, Conversions)
{
    struct Case
    {
        const char *text;
        const char *target;
        double expected;
    };
    // A bare number counts as pixels, so 12 becomes about 3.175 mm. One inch in points is 96 /
    // 1.3333, which is 72. The result is 0 for a unit in the wrong case, a point with no digit
    // after it, a relative unit on either side, and a number too large for a double.
    const Case cases[] = {
        {"210mm", "px", 210 * 3.779527559055118},
        {"12", "mm", 12 / 3.779527559055118},
        {" 10 mm ", "px", 10 * 3.779527559055118},
        {"10MM", "px", 0},
        {"10Q", "mm", 10 * 0.94488188976378 / 3.779527559055118},
        {"12.", "px", 0},
        {".5in", "px", 48},
        {"1e2px", "px", 100},
        {"+2in", "px", 192},
        {"-3mm", "mm", -3},
        {"10%", "px", 0},
        {"2em", "px", 0},
        {"1in", "pt", 72},
        {"1in", "mm", 25.4},
        {"96px", "in", 1},
        {"1pc", "pt", 12},
        {"1ft", "in", 12},
        {"1yd", "ft", 3},
        {"1in", "em", 0},
        {"abc", "px", 0},
        {"1e400px", "px", 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(lengthToUnit(c.text, c.target), c.expected, 1e-9) << c.text << " -> " << c.target;
}

TEST(Lengths, ParseLength)
{
    auto r = parseLength("5 cm", "px", std::nullopt);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->first, 5.0);
    EXPECT_EQ(r->second, "cm");
    r = parseLength("7", "px", std::nullopt);
    ASSERT_TRUE(r.has_value());
    // The default unit is not filled in when the text is readable but has none; it is used only
    // together with the default number, as below.
    EXPECT_EQ(r->second, "");
    EXPECT_FALSE(parseLength("x", "px", std::nullopt).has_value());
    r = parseLength("x", "mm", 3.0);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->first, 3.0);
    EXPECT_EQ(r->second, "mm");
}

TEST(Lengths, TextForTheUser)
{
    // The value comes in millimetres, and 25.4 of them make one inch.
    EXPECT_EQ(CSVGContext::lengthText(25.4, false, 1, 2), QStringLiteral("1.00 in"));
    // With the flag set the unit name is left out, but the space before it stays.
    EXPECT_EQ(CSVGContext::lengthText(12.5, true, 0, 3), QStringLiteral("12.500 "));
    EXPECT_EQ(CSVGContext::lengthText(12.5, false, 2, 2), QStringLiteral("12.50 mm"));
    EXPECT_EQ(CSVGContext::lengthText(-1.005, false, 0, 1), QStringLiteral("-1.0 mm"));
}
