/*
 * Checks the colour reader and writers of CSVGContext. Text goes through parse() and is compared
 * with a number built by packed(), so both sides use the same byte order. The keyword table is
 * compared with Qt's, the text forms with fixed cases, and the writers are finally read back
 * through the parser.
 */
#include "svg/context/CSVGContext.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

// Red sits in the lowest byte, then green, then blue, with a full alpha on top: packed(255, 0, 16)
// is 0xFF1000FF. Qt's own QRgb has red and blue the other way round, so the two cannot be mixed.
quint32 packed(int r, int g, int b)
{
    return static_cast<quint32>(r) | (static_cast<quint32>(g) << 8) | (static_cast<quint32>(b) << 16) | 0xFF000000u;
}

quint32 parse(const char *text)
{
    return static_cast<quint32>(CSVGContext::instance().parseColor(QString::fromUtf8(text)));
}

} // namespace

// Qt carries its own table of the SVG colour keywords: an outside oracle for ours.
TEST(Colors, EveryKeywordMatchesTheSvgTable)
{
    const auto &keywords = CSVGContext::instance().colorKeywords();
    EXPECT_EQ(keywords.size(), 147);
    int checked = 0;
    for (const QString &name : QColor::colorNames()) {
        // Qt lists this name among its colours, but the keyword table does not hold it, and the
        // lookup below would stop the test.
        if (name == QLatin1String("transparent"))
            continue;
        ASSERT_TRUE(keywords.contains(name)) << name.toStdString();
        const QColor expected(name);
        EXPECT_EQ(parse(name.toUtf8().constData()), packed(expected.red(), expected.green(), expected.blue()))
            << name.toStdString();
        ++checked;
    }
    // Makes sure the loop really ran over 147 names. As the table has just as many entries, it can
    // hold no keyword that Qt lacks.
    EXPECT_EQ(checked, 147);
    EXPECT_EQ(keywords.value(QStringLiteral("aliceblue")), QStringLiteral("rgb(240,248,255)"));
    EXPECT_EQ(keywords.value(QStringLiteral("red")), QStringLiteral("rgb(255,0,0)"));
}

TEST(Colors, TextForms)
{
    struct Case
    {
        const char *text;
        quint32 value;
    };
    // Two different blacks matter here. Plain 0, without alpha, comes from exactly "none" and from
    // rgb text with broken brackets; unknown words give opaque black. Keywords are case-sensitive,
    // the rgb prefix is not. Channels keep their low 8 bits: 256 becomes 0, 300 becomes 44 and -1
    // becomes 255.
    const Case cases[] = {
        {"red", packed(255, 0, 0)},
        {"rgb(255,0,0)", packed(255, 0, 0)},
        {"RGB( 255 , 0 , 0 )", packed(255, 0, 0)},
        {"#f00", packed(255, 0, 0)},
        {"#ff0000", packed(255, 0, 0)},
        {"#F80", packed(0xFF, 0x88, 0x00)},
        {"#1a2B3c", packed(0x1A, 0x2B, 0x3C)},
        {"rgb(16,32,48)", packed(16, 32, 48)},
        {"rgb(1,,2,,,3)", packed(1, 2, 3)},
        {"grey", packed(128, 128, 128)},
        {"gray", packed(128, 128, 128)},
        {"none", 0},
        {"None", packed(0, 0, 0)},
        {"nonesuch", packed(0, 0, 0)},
        {"Red", packed(0, 0, 0)},
        {"transparent", packed(0, 0, 0)},
        {"currentColor", packed(0, 0, 0)},
        {" red", packed(0, 0, 0)},
        {"", packed(0, 0, 0)},
        {"url(#g1)", packed(0, 0, 0)},
        {"rgb(255,0,0", 0},
        {"rgb)1,2,3(", 0},
        {"rgb()", packed(0, 0, 0)},
        {"rgba(10,20,30,0.5)", packed(10, 20, 30)},
        {"rgb(256,300,-1)", packed(0, 44, 255)},
        {"rgb(100%,0,0)", packed(1, 0, 0)},
        {"#12", packed(0, 0, 0x12)},
        {"#zz", packed(0, 0, 0)},
        // Longer hex numbers keep their low 32 bits, of which the low 24 are used.
        {"#123456789", packed(0x45, 0x67, 0x89)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parse(c.text), c.value) << c.text;
}

TEST(Colors, Kinds)
{
    EXPECT_EQ(CSVGContext::colorKind(QString()), 0);
    EXPECT_EQ(CSVGContext::colorKind(QStringLiteral("none")), 0);
    // The kind goes by how the text begins, so this word counts as none here, although the parser
    // reads it as opaque black.
    EXPECT_EQ(CSVGContext::colorKind(QStringLiteral("nonesuch")), 0);
    EXPECT_EQ(CSVGContext::colorKind(QStringLiteral("url")), 4);
    // A full paint reference shares kind 3 with plain keywords; only the bare word gets 4.
    EXPECT_EQ(CSVGContext::colorKind(QStringLiteral("url(#a)")), 3);
    EXPECT_EQ(CSVGContext::colorKind(QStringLiteral("#fff")), 1);
    EXPECT_EQ(CSVGContext::colorKind(QStringLiteral("RGB(1,2,3)")), 2);
    EXPECT_EQ(CSVGContext::colorKind(QStringLiteral("red")), 3);
}

TEST(Colors, Writers)
{
    EXPECT_EQ(CSVGContext::rgbToHex(packed(255, 0, 16)), QStringLiteral("#FF0010"));
    EXPECT_EQ(CSVGContext::rgbToHex(packed(16, 0, 255)), QStringLiteral("#1000FF"));
    EXPECT_EQ(CSVGContext::rgbToHex(packed(0, 0, 0)), QStringLiteral("#000000"));
    // The alpha of 7 is not written.
    EXPECT_EQ(CSVGContext::colorToHex(QColor(16, 0, 255, 7)), QStringLiteral("#1000FF"));
    // The alpha byte is masked away first, yet the resulting colour must be opaque.
    const QColor c = CSVGContext::rgbToQColor(packed(1, 2, 3) & 0x00FFFFFFu);
    EXPECT_EQ(c, QColor(1, 2, 3, 255));
    EXPECT_EQ(CSVGContext::instance().parseColorToQColor(QStringLiteral("none")), QColor(0, 0, 0, 255));
    EXPECT_EQ(CSVGContext::instance().parseColorToQColor(QStringLiteral("teal")), QColor(0, 128, 128));
    // Written text reads back to the same colour.
    const quint32 v = packed(0xAB, 0x0C, 0xEF);
    // The green value 0x0C needs its leading zero in the text; without it the digits would shift
    // and read back as another colour.
    EXPECT_EQ(static_cast<quint32>(CSVGContext::instance().parseColor(CSVGContext::rgbToHex(v))), v);
}
