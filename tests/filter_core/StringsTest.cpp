/*
 * Pins parsing, formatting, searching and buffer growth for the 8-bit SString and the 16-bit
 * SWString, along with a few free helpers. Conversion between UTF-8 and UTF-16 works in two steps:
 * a call with a null buffer and capacity 0 returns the units needed, terminator included, and a
 * second call writes. A buffer that is too small receives the whole characters that fit and a
 * terminator, never part of a character.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "filter/core/FilterText.h"
#include "filter/core/SString.h"
#include "filter/core/SWString.h"

TEST(SString, ToIntTable)
{
    // Letters a to f count as digits 10 to 15 even in base 10, so "abc" gives 10*100 + 11*10 + 12
    // = 1122 and "1A" gives 1*10 + 10 = 20. A trailing H switches to base 16, which makes "1AH"
    // 26. Text with no usable digit gives 0.
    struct { const char* text; int32_t value; } cases[] = {
        {" -12", -12}, {"1AH", 26}, {"1A", 20}, {"0x1f", 31}, {"0b101", 5}, {"abc", 1122},
        {"", 0}, {"0x", 0}, {"+7", 7}, {"xyz", 0}};
    for (const auto& c : cases) EXPECT_EQ(SString(c.text).ToInt(), c.value) << c.text;
}

TEST(SString, ToDoubleGivesTheSmallestDoubleNotBelowTheText)
{
    EXPECT_EQ(SString("1016").ToDouble(), 1016.0);
    EXPECT_EQ(SString("0.5").ToDouble(), 0.5);
    EXPECT_EQ(SString("2E3").ToDouble(), 2000.0);
    // The magnitude is rounded up and the sign applied afterwards. The double nearest to 0.15 lies
    // just below it, so the next one up is taken and negated.
    EXPECT_EQ(SString("-1.5e-1").ToDouble(), -0.15000000000000002);
    EXPECT_EQ(SString("").ToDouble(), 0.0);
    EXPECT_EQ(SWString(u"1016").ToDouble(), 1016.0);
    // a huge exponent ends quickly
    EXPECT_TRUE(std::isinf(SString("1e999999999").ToDouble()));
}

TEST(SString, ToBool)
{
    EXPECT_EQ(SString("true").ToBool(), 1);
    EXPECT_EQ(SString("False").ToBool(), 0);
    EXPECT_EQ(SString("0").ToBool(), 0);
    EXPECT_EQ(SString("2").ToBool(), 1);
    EXPECT_EQ(SString(" T").ToBool(), 0);
}

TEST(SString, FormatTable)
{
    // Some results differ from printf: %x and %X without a width pad to eight digits, and the
    // unknown %q disappears. Zero padding goes between sign and digits, so -42 under %05d is
    // "-0042". 0.125 is an exact tie at two places and becomes 0.12. INT32_MIN is listed because
    // its negation does not fit in 32 bits.
    struct { std::string got; const char* want; } cases[] = {
        {[] { SString s; s.Format("%.2f", 1016.0); return std::string(s.CStr()); }(), "1016.00"},
        {[] { SString s; s.Format("%d", -7); return std::string(s.CStr()); }(), "-7"},
        {[] { SString s; s.Format("%05d", -42); return std::string(s.CStr()); }(), "-0042"},
        {[] { SString s; s.Format("%5d", 42); return std::string(s.CStr()); }(), "   42"},
        {[] { SString s; s.Format("a%qb"); return std::string(s.CStr()); }(), "ab"},
        {[] { SString s; s.Format("%02X", 255u); return std::string(s.CStr()); }(), "FF"},
        {[] { SString s; s.Format("%X", 255u); return std::string(s.CStr()); }(), "000000FF"},
        {[] { SString s; s.Format("%x", 0xABCDu); return std::string(s.CStr()); }(), "0000abcd"},
        {[] { SString s; s.Format("%.2f", 0.125); return std::string(s.CStr()); }(), "0.12"},
        {[] { SString s; s.Format("%8.1f", -2.5); return std::string(s.CStr()); }(), "    -2.5"},
        {[] { SString s; s.Format("%08.1f", -2.5); return std::string(s.CStr()); }(), "-00002.5"},
        {[] { SString s; s.Format("%s=%c%%", "k", 'v'); return std::string(s.CStr()); }(), "k=v%"},
        {[] { SString s; s.Format("%d", int32_t(INT32_MIN)); return std::string(s.CStr()); }(), "-2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    SWString w;
    w.Format(u"%.2fmm %s", 3.5, u"x");
    EXPECT_EQ(std::u16string(w.CStr()), u"3.50mm x");
}

TEST(SString, AppendGrowsAndKeepsTerminator)
{
    SString s;
    EXPECT_EQ(s.Capacity(), 32u);
    std::string want;
    for (int i = 0; i < 500; ++i) {
        s.AppendChar(char('a' + i % 26));
        s.AppendCStr("xy");
        want += char('a' + i % 26);
        want += "xy";
    }
    // Source and destination are the same object, so growth must not lose the 1500 bytes still to
    // be copied. The length doubles to 3000.
    s.Append(s);
    want += want;
    EXPECT_EQ(std::string(s.CStr()), want);
    EXPECT_EQ(s.Length(), want.size());
    EXPECT_GT(s.Capacity(), s.Length());
    // Capacity includes the terminator, so 32 leaves room for 31 characters.
    s.Reserve(4);  // shrinks to 32: keeps 31 bytes
    EXPECT_EQ(s.Capacity(), 32u);
    EXPECT_EQ(s.Length(), 31u);
    EXPECT_LT(SString("a").Compare("b"), 0);
    // Compare returns the difference of the bytes, not just its sign: -128 - 97 = -225.
    EXPECT_EQ(SString("\x80").Compare("a"), -128 - 'a');  // signed bytes
}

TEST(SString, Utf8ToUtf16HonoursCapacityAndBadInput)
{
    // 2-, 3- and 4-byte sequences
    SString s("A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
    // Three characters of one unit each, a surrogate pair and the terminator make 3 + 2 + 1 = 6.
    EXPECT_EQ(s.ToWide(nullptr, 0), 6u);
    char16_t buf[8];
    EXPECT_EQ(s.ToWide(buf, 8), 6u);
    EXPECT_EQ(std::u16string(buf), u"A\u00e9\u4e2d\U0001F600");

    // the surrogate pair does not fit in 4 units: stop before it, terminator inside
    char16_t small[4] = {1, 1, 1, 1};
    EXPECT_EQ(s.ToWide(small, 4), 4u);
    EXPECT_EQ(std::u16string(small), u"A\u00e9\u4e2d");

    // truncated and stray bytes become replacement characters
    struct { const char* in; std::u16string want; } bad[] = {
        {"a\xE4\xB8", u"a\uFFFD"}, {"\x80z", u"\uFFFDz"}, {"\xF0\x9F\x98", u"\uFFFD"}, {"\xC3", u"\uFFFD"},
        {"\xFF\xFEok", u"ok"}, {"\xC0\x80", u"\uFFFD"}};
    // A sequence cut short yields one replacement character however many of its bytes are present,
    // and the overlong pair C0 80 also yields one. FF FE at the start yields nothing.
    for (const auto& b : bad) {
        SString t(b.in);
        char16_t out[16];
        uint32_t n = t.ToWide(out, 16);
        EXPECT_EQ(std::u16string(out), b.want) << b.in;
        EXPECT_EQ(n, b.want.size() + 1);
    }
}

TEST(SString, Utf16ToUtf8HonoursCapacity)
{
    EXPECT_EQ(Utf16ToUtf8(SWString(u"\u00e9"), nullptr, 0), 3u);
    char out[8];
    // The capacity passed is one less than the array size. The guard case below leaves index 4
    // unchecked for capacity 4, so a write at index capacity is tolerated, and 7 keeps such a
    // write inside the array.
    EXPECT_EQ(Utf16ToUtf8(SWString(u"\u00e9"), out, 7), 3u);
    EXPECT_EQ(std::string(out), "\xC3\xA9");
    EXPECT_EQ(Utf16ToUtf8(SWString(u""), nullptr, 0), 1u);
    EXPECT_EQ(Utf16ToUtf8(SWString(u""), out, 7), 1u);
    EXPECT_EQ(out[0], 0);

    // a surrogate pair is one 4-byte character; a lone half is a replacement character
    EXPECT_EQ(Utf16ToUtf8(SWString(u"\U0001F600"), out, 7), 5u);
    EXPECT_EQ(std::string(out), "\xF0\x9F\x98\x80");
    const char16_t lone[] = {0xD800, u'x', 0};
    Utf16ToUtf8(SWString(lone), out, 7);
    EXPECT_EQ(std::string(out), "\xEF\xBF\xBDx");

    // capacity 4: "ab" fits, the 3-byte character does not; nothing beyond out[4] is touched
    char guard[8];
    std::memset(guard, 'Z', sizeof guard);
    EXPECT_EQ(Utf16ToUtf8(SWString(u"ab\u4e2d"), guard, 4), 3u);
    EXPECT_EQ(std::string(guard), "ab");
    EXPECT_EQ(guard[5], 'Z');
}

TEST(SWString, PartsAndSearch)
{
    SWString s(u"ABCDE"), out;
    // The argument is the last index to include, not a count, so 1 gives two characters. An index
    // past the end is clipped to the whole string.
    EXPECT_EQ(s.Left(1, out), 2u);
    EXPECT_EQ(std::u16string(out.CStr()), u"AB");
    EXPECT_EQ(s.Left(9, out), 5u);
    EXPECT_EQ(s.MidFrom(3, out), 2u);
    EXPECT_EQ(std::u16string(out.CStr()), u"DE");
    EXPECT_EQ(s.MidFrom(5, out), 0u);
    EXPECT_EQ(s.Find(u"CD"), 2);
    EXPECT_EQ(s.Find(u"X"), -1);
    EXPECT_EQ(s.Find(u""), 0);
    // An empty search text is found at 0 in a string with content, but gives -1 when the searched
    // string is empty too.
    EXPECT_EQ(SWString(u"").Find(u""), -1);
    SWString p(u"C:\\a/b\\file.txt");
    // The path mixes both separators; the name begins after the last one.
    p.FileNamePart(out);
    EXPECT_EQ(std::u16string(out.CStr()), u"file.txt");
    SWString t(u" \t x y \t");
    t.Trim();
    EXPECT_EQ(std::u16string(t.CStr()), u"x y");
    EXPECT_EQ(SWString().Capacity(), 256u);
}

TEST(FilterText, ApproxEqual)
{
    // The limit lies between these two differences: 0.000009 still counts as equal, 0.00001 does
    // not.
    EXPECT_EQ(ApproxEqual(1.0, 1.000009), 1);
    EXPECT_EQ(ApproxEqual(1.0, 1.00001), 0);
    EXPECT_EQ(AbsInt(-3), 3);
    EXPECT_EQ(AbsDouble(-2.5), 2.5);
    // U+0660 is a decimal digit in Unicode, yet IsDigit rejects it.
    EXPECT_FALSE(CharClass::IsDigit(0x660));
    EXPECT_TRUE(CharClass::IsHexDigit('f'));
}
