// Numbers as the project file writes and reads them: "%f"-style text (digits truncated)
// and SString::ToDouble.
#include <gtest/gtest.h>

#include <cfenv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "filter/core/SString.h"
#include "filter/core/SWString.h"
#include "filter/platform/FilterAngles.h"

namespace {
// Formats one number through SString, so the tests see the digits the project writer would put
// down. The format must hold exactly one conversion for a double.
std::string Text(const char* format, double v)
{
    SString s;
    s.Format(format, v);
    return s.CStr();
}
} // namespace

TEST(NumberText, TextsReadAsTheSmallestDoubleNotBelowThem)
{
    struct Case { const char* text; double want; };
    // Where the exact value falls between two doubles, the wanted one is the neighbour further
    // from zero. Above 2^53 doubles lie 2 apart, so 9007199254740993, which is 2^53 + 1, must give
    // 2^53 + 2. The sign comes on after the rounding: "-1.5e-1" becomes -0.15000000000000002, the
    // larger magnitude.
    const std::vector<Case> cases = {
        {"9007199254740992", 0x1p53},
        {"9007199254740993", 0x1p53 + 2},
        {"9007199254740992.000001", 0x1p53 + 2},
        {"22139122388651732.000000", 22139122388651732.0}, // digit by digit gave ...728
        {"123456789012345678901234567890", 0x1.8ee90ff6c373fp+96},
        {"0.003", 0.003},                                  // the nearest doubles lie above
        {"0.1", 0.1},
        {"0.5", 0.5},
        {"0.57", 0x1.23d70a3d70a3ep-1},                    // the nearest lies below
        {"-1.5e-1", -0.15000000000000002},
        {"2E3", 2000.0},
        {"", 0.0},
        {"  +12.5x", 12.5},
        {"-18446744073709551615", -0x1p64},
        {"00000000000000000000000000000000000012", 12.0},
        {"179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368", 0x1.fffffffffffffp1023},
        {"179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497791", HUGE_VAL},                 // anything above the largest: infinite
        {"1e999999999", HUGE_VAL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SString(c.text).ToDouble(), c.want) << c.text;
    // The wide string follows the same rule: the text is 2^53 + 3, halfway between two doubles,
    // and goes up to 2^53 + 4.
    EXPECT_EQ(SWString(u"9007199254740995").ToDouble(), 0x1p53 + 4);
    // Long runs of digits end quickly and keep their sense.
    EXPECT_EQ(SString(("1" + std::string(1000000, '0')).c_str()).ToDouble(), HUGE_VAL);
    // A value too small for a double must not become zero, since zero lies below the text; it
    // becomes the smallest denormal, 2^-1074.
    EXPECT_EQ(SString(("0." + std::string(1000000, '0') + "1").c_str()).ToDouble(), 0x1p-1074);
    // One nonzero digit a million places down still counts: the result is the next double after
    // 1.0.
    EXPECT_EQ(SString(("1." + std::string(1000000, '0') + "1").c_str()).ToDouble(), 1.0 + 0x1p-52);
}

TEST(NumberText, ReadingAgreesWithTheCLibraryRoundingUpwards)
{
    // Random texts against the C library's correctly rounded reading towards +infinity.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale may overwrite the string that old points to, so the name is copied before
    // the locale changes.
    const std::string keep = old ? old : "C";
    std::setlocale(LC_NUMERIC, "C");
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int k = 0; k < 50000; ++k) {
        std::string t = random() % 2 ? std::string(1, char('1' + random() % 9)) : "0";
        // Every tenth text may get up to 329 further digits, enough to pass the largest double,
        // which has 309; the others stay below 20.
        const size_t n = random() % (k % 10 == 0 ? 330 : 20);
        // A text that starts with "0" gets no more digits before the point, so there are no
        // leading zeros.
        for (size_t i = 0; i < n && t != "0"; ++i)
            t.push_back(char('0' + random() % 10));
        if (random() % 2) {
            t.push_back('.');
            for (size_t i = random() % 12; i > 0; --i)
                t.push_back(char('0' + random() % 10));
        }
        // Exponents run from -350 to 349 and so reach past both ends of the double range.
        if (random() % 5 == 0)
            t += "e" + std::to_string(int(random() % 700) - 350);
        std::fesetround(FE_UPWARD);
        const double want = std::strtod(t.c_str(), nullptr);
        std::fesetround(FE_TONEAREST);
        ASSERT_EQ(SString(t.c_str()).ToDouble(), want) << t;
    }
    std::setlocale(LC_NUMERIC, keep.c_str());
}

TEST(NumberText, WrittenNumbersReadBackToTheSameText)
{
    // Whatever value is written, reading its text and writing again gives the same text:
    // a saved file saves again unchanged.
    std::vector<double> values = {0.0, 0.003, 0.1, 0.57, 1.0 / 3, kPi / 4, 2.25 * kPi,
                                  123.456, 2500.0, 1e15 + 0.5, 0x1p53 + 2, 22139122388651732.0, 1e22, 1.2345e300,
                                  -0.29, -768.93};
    std::mt19937_64 random(11);
    // The factor lies from 1 to below 2 and the exponent from -20 to 179, so the values run from
    // about a millionth to far beyond 2^53.
    for (int k = 0; k < 2000; ++k)
        values.push_back(std::ldexp(double(random() % 1000000) / 1000000.0 + 1.0, int(random() % 200) - 20));
    for (const char* format : {"%.2f", "%.3f", "%.4f", "%.6f", "%f"})
        for (double v : values) {
            // The text is compared, not the value. With "%.2f" the double 0.57 is written as
            // "0.56"; that reads as a double not below 0.56, and cutting its digits gives "0.56"
            // again.
            const std::string once = Text(format, v);
            EXPECT_EQ(Text(format, SString(once.c_str()).ToDouble()), once) << format << " " << v;
        }
}

TEST(NumberText, ATextNeverReadsBelowItself)
{
    // The nearest double to "0.57" lies below it and would be written back as "0.56".
    EXPECT_GE(SString("0.57").ToDouble(), 0.57);
    EXPECT_EQ(Text("%.2f", SString("0.57").ToDouble()), "0.57");
    EXPECT_EQ(Text("%.2f", 0.57), "0.56");
    // A negative text is the mirror image of the positive one, so cutting digits towards zero
    // gives back "-0.57" as well.
    EXPECT_EQ(SString("-0.57").ToDouble(), -SString("0.57").ToDouble());
}
