/*
 * Checks conversion between code page bytes and UTF-16 in both directions, through string results
 * and through caller buffers. Input that cannot be converted is replaced rather than refused:
 * U+FFFD on the way to UTF-16, a question mark on the way back. The default ANSI code page is
 * static state shared by all tests in the process, so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include "filter/platform/CodePage.h"

using namespace drawfilter::platform;

namespace {
// "中文字体" in CP936.
const std::string kGbk = "\xD6\xD0\xCE\xC4\xD7\xD6\xCC\xE5";
}

TEST(CodePage, DefaultsToCp936WhateverTheLocale)
{
    EXPECT_EQ(CodePage::ansiCodePage(), "CP936");
    EXPECT_TRUE(CodePage().valid());
}

TEST(CodePage, ChineseRoundTripInCp936)
{
    CodePage cp("CP936");
    const std::u16string wide = cp.toUtf16("AB" + kGbk + "1");
    EXPECT_EQ(wide, u"AB\u4E2D\u6587\u5B57\u4F531");
    EXPECT_EQ(cp.fromUtf16(wide), "AB" + kGbk + "1");
}

TEST(CodePage, BadBytesBecomeReplacementCharacters)
{
    CodePage cp("CP936");
    // 0xFF is no lead byte; a lead byte at the very end lacks its trail byte.
    EXPECT_EQ(cp.toUtf16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(cp.toUtf16("x\xD6"), u"x\uFFFD");
    EXPECT_EQ(cp.toUtf16("\xD6\xD0\xD6"), u"\u4E2D\uFFFD");
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks)
{
    CodePage cp("CP936");
    EXPECT_EQ(cp.fromUtf16(u"a\u0E01b"), "a?b");           // Thai is not in CP936
    // The literal is split because the hex escape would otherwise take the b as one more digit.
    EXPECT_EQ(cp.fromUtf16(u"a\xD800" u"b"), "a?b");       // lone surrogate
    EXPECT_EQ(cp.fromUtf16(u"\uFF1F"), "\xA3\xBF");        // full-width question mark
}

TEST(CodePage, BufferVariantsRespectCapacityAndWholeCharacters)
{
    CodePage cp("CP936");
    char16_t wide[4] = {1, 1, 1, 1};
    // kGbk holds four characters, but one of the four slots goes to the terminator, so three are
    // converted.
    EXPECT_EQ(cp.toUtf16(kGbk, wide, 4), 3u);
    EXPECT_EQ(wide[2], u'\u5B57');
    EXPECT_EQ(wide[3], 0);
    EXPECT_EQ(cp.toUtf16(kGbk, wide, 0), 0u);
    EXPECT_EQ(cp.toUtf16(kGbk, nullptr, 10), 0u);

    char narrow[4] = {1, 1, 1, 1};
    // Two two-byte characters need 4 bytes plus the terminator: only one fits.
    EXPECT_EQ(cp.fromUtf16(u"\u4E2D\u6587", narrow, 4), 2u);
    EXPECT_EQ(std::string(narrow), "\xD6\xD0");
    EXPECT_EQ(cp.fromUtf16(u"\u4E2D", narrow, 3), 2u);
    // One two-byte character plus the terminator needs 3 bytes. With 2, no half character is
    // written, only the terminator.
    EXPECT_EQ(cp.fromUtf16(u"\u4E2D", narrow, 2), 0u);
    EXPECT_EQ(narrow[0], 0);
}

TEST(CodePage, UnknownCodePageConvertsNothing)
{
    CodePage cp("NO-SUCH-CODEPAGE");
    EXPECT_FALSE(cp.valid());
    EXPECT_TRUE(cp.toUtf16("abc").empty());
    EXPECT_TRUE(cp.fromUtf16(u"abc").empty());
}

TEST(CodePage, ConfiguredAnsiCodePageIsUsed)
{
    CodePage::setAnsiCodePage("CP1252");
    EXPECT_EQ(CodePage().toUtf16("\x80"), u"\u20AC");
    // Without this reset, a later test that relies on the CP936 default would see CP1252.
    CodePage::setAnsiCodePage("CP936");
    EXPECT_EQ(CodePage().name(), "CP936");
}
