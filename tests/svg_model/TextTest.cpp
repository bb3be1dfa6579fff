/*
 * Checks text elements from their content and font attributes through layout to bounds, outlines,
 * editing, saving and highlighting. A text element holds its content as child lines and tspans,
 * and the tests ask it for its bounds before they read a child's size, weight or position, so that
 * the layout has been done. Most expectations are relations between boxes instead of fixed glyph
 * sizes, which depend on the installed fonts. Changes made through the document act on the
 * selected text, or on the page when nothing is selected.
 */
#include "svg/CSVGElementText.h"
#include "svg/CSVGElementTextContent.h"
#include "svg/CSVGElementTspan.h"
#include "svg/ElementHighlightList.h"
#include "ModelTestSupport.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace {
// Adds a text anchored at 10,50. The family is named explicitly so that the tests do not depend on
// the document's default family, which need not be installed.
CSVGElementText *addText(CSVGDocument &doc, const QString &content, const char *family = "DejaVu Sans")
{
    auto *text = addElement<CSVGElementText>(doc, nullptr, QStringLiteral("text"),
                                             {{"x", "10"}, {"y", "50"}, {"font-family", family}});
    text->setText(content, true);
    return text;
}

bool familyInstalled(const QString &family)
{
    return QFontDatabase().families().contains(family, Qt::CaseInsensitive);
}
} // namespace

TEST(Text, NewTextCarriesTwelvePointsAndLaysOutAtFifteenPixels)
{
    CSVGDocument doc;
    CSVGElementText *text = addText(doc, QStringLiteral("Hello"));
    EXPECT_EQ(text->getAttribute(QStringLiteral("font-size")), QStringLiteral("12pt"));
    // Called for its effect, not its result: the line's pixel size is read only after the text has
    // been laid out.
    text->localBounds();
    auto *line = dynamic_cast<CSVGElementTextContent *>(text->childAt(0));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->pixelSize(), 15);
    // The sizes fit 1.25 pixels to a point: 12 * 1.25 = 15, and 11.5 * 1.25 = 14.375, which
    // becomes 14. Pixel sizes pass unchanged, and an empty size gives the fallback in the second
    // argument.
    EXPECT_EQ(CSVGElementTextContent::pixelSizeOf(QStringLiteral("11.5pt"), 0), 14);
    EXPECT_EQ(CSVGElementTextContent::pixelSizeOf(QStringLiteral("20px"), 0), 20);
    EXPECT_EQ(CSVGElementTextContent::pixelSizeOf(QString(), 7), 7);
    QString written;
    text->writeXml(written, 0, CSVGRect());
    // The test never set a font size, so this shows that the default one is written out as well.
    EXPECT_TRUE(written.contains(QStringLiteral("font-size"))) << written.toStdString();
}

TEST(Text, SetTextMakesOneLineWithBreaksAsBlanks)
{
    CSVGDocument doc;
    CSVGElementText *text = addText(doc, QStringLiteral("A\nB\tC\r"));
    ASSERT_EQ(text->childCount(), 1);
    EXPECT_EQ(text->childAt(0)->typeId(), CSVGElementType::TextContent);
    // The line feed and the tab each become one blank, while the carriage return at the end leaves
    // nothing behind.
    EXPECT_EQ(text->text(), QStringLiteral("A B C"));
}

TEST(Text, MiddleAnchorShiftsOutlineAndBoundsByHalfTheWidth)
{
    CSVGDocument doc;
    CSVGElementText *plain = addText(doc, QStringLiteral("Width"));
    CSVGElementText *middle = addText(doc, QStringLiteral("Width"));
    middle->setAttribute(QStringLiteral("text-anchor"), QStringLiteral("middle"), true);
    const CSVGRect a = plain->localBounds();
    const CSVGRect b = middle->localBounds();
    // Without a real width the shift by half of it would be close to zero, and the comparisons
    // below would pass even if the anchor were ignored.
    ASSERT_GT(a.width, 10);
    EXPECT_NEAR(b.x, a.x - a.width / 2, 1e-6);
    // The outline must move together with the bounds, or the text would be painted beside its own
    // box.
    EXPECT_NEAR(middle->path().boundingRect().left(), plain->path().boundingRect().left() - a.width / 2, 1e-6);
}

TEST(Text, OnlyLowerCaseBoldMakesBold)
{
    CSVGDocument doc;
    CSVGElementText *upper = addText(doc, QStringLiteral("x"));
    upper->setAttribute(QStringLiteral("font-weight"), QStringLiteral("Bold"), true);
    CSVGElementText *lower = addText(doc, QStringLiteral("x"));
    lower->setAttribute(QStringLiteral("font-weight"), QStringLiteral("bold"), true);
    upper->localBounds();
    lower->localBounds();
    // The weight is matched with its case, so Bold leaves the line at normal weight.
    EXPECT_FALSE(static_cast<CSVGElementTextContent *>(upper->childAt(0))->isBold());
    EXPECT_TRUE(static_cast<CSVGElementTextContent *>(lower->childAt(0))->isBold());
}

// A text without content still needs a box of some size, so that it can be hit. The limits are
// loose because the letter's shape depends on the font: the left edge lies within 5 of x = 10, and
// the box reaches the baseline at y = 50 to within 5.
TEST(Text, EmptyTextHasTheBoxOfOneLetterAtItsAnchor)
{
    CSVGDocument doc;
    auto *text = addElement<CSVGElementText>(doc, nullptr, QStringLiteral("text"),
                                             {{"x", "10"}, {"y", "50"}, {"font-family", "DejaVu Sans"}});
    const CSVGRect b = text->localBounds();
    EXPECT_GT(b.width, 0);
    EXPECT_GT(b.height, 5);
    EXPECT_NEAR(b.x, 10, 5);
    EXPECT_LE(b.y, 50);
    EXPECT_GE(b.y + b.height, 45);
    QString g, e;
    // The hit test hands back ids through its last two arguments; the second of them receives the
    // id of the text itself.
    EXPECT_TRUE(text->hitTestOutline(b.x + b.width / 2, static_cast<int>(b.y + b.height / 2), g, e));
    EXPECT_EQ(e, text->getId());
}

TEST(Text, LinesAfterTspansStartAfterTheirWidthAndConsecutiveLinesOverlap)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(svgText(QStringLiteral(
                                     "<text id=\"t\" x=\"0\" y=\"40\" font-family=\"DejaVu Sans\">"
                                     "<textcontent>ab</textcontent><textcontent>ab</textcontent>"
                                     "<tspan id=\"s\">wide span</tspan><textcontent>z</textcontent></text>")),
                                 false));
    auto *text = dynamic_cast<CSVGElementText *>(doc.getElementById(QStringLiteral("t")));
    ASSERT_TRUE(text);
    ASSERT_EQ(text->childCount(), 4);
    text->localBounds();
    const CSVGRect l0 = text->childAt(0)->toShape()->localBounds();
    const CSVGRect l1 = text->childAt(1)->toShape()->localBounds();
    // Two lines in a row share one origin, since a line does not advance the position for the
    // next; only the tspan does.
    EXPECT_EQ(l0.x, l1.x);
    EXPECT_EQ(l0.y, l1.y);
    const CSVGRect span = text->childAt(2)->toShape()->localBounds();
    const CSVGRect last = text->childAt(3)->toShape()->localBounds();
    // The factor 0.9 leaves room for side bearings, as glyph boxes need not begin or end exactly
    // at the advance width.
    EXPECT_GT(last.x, span.x + span.width * 0.9);
}

TEST(Text, DefaultFamilyFallsBackToAnInstalledFontWithCjkGlyphs)
{
    if (!familyInstalled(QStringLiteral("WenQuanYi Micro Hei")))
        GTEST_SKIP() << "fonts-wqy-microhei is not installed";
    CSVGDocument doc;
    // The fallback is exercised only if the default family is absent. On a machine that has it the
    // test fails here instead of passing without having tried anything.
    ASSERT_FALSE(familyInstalled(doc.defaultFontFamily()));
    auto *text = addElement<CSVGElementText>(doc, nullptr, QStringLiteral("text"), {{"x", "0"}, {"y", "40"}});
    text->setText(QString::fromUtf8("中文字"), true);
    const QRectF outline = text->path().boundingRect();
    // Three glyphs at 15 pixels should span about 45, so 20 is a low bar that still rules out an
    // empty outline.
    EXPECT_GT(outline.width(), 20);
    EXPECT_GT(outline.height(), 8);
    // The chosen face really has the glyphs: fontconfig's substitute, not boxes of a Latin font.
    const QFont font = CSVGElementTextContent::makeFont(doc.defaultFontFamily(), 15, false, false, false);
    EXPECT_TRUE(QFontMetrics(font).inFont(QString::fromUtf8("中").at(0)));
}

TEST(Text, SetTextElementTogglesFontSwitchesAndStoresDefaults)
{
    CSVGDocument doc;
    CSVGElementText *text = addText(doc, QStringLiteral("Hi"));
    text->setAttribute(QStringLiteral("font-weight"), QStringLiteral("bold"), true);
    doc.selectElement(text, QColor(Qt::green));
    // The text is already bold, so asking for bold again takes the attribute away. The fill
    // becomes the default for later texts, while the default fill for other shapes keeps its
    // white.
    doc.setTextElement({QStringLiteral("font-weight"), QStringLiteral("fill")},
                       {QStringLiteral("bold"), QStringLiteral("#00FF00")}, true);
    EXPECT_EQ(text->getAttribute(QStringLiteral("font-weight")), QString());
    EXPECT_EQ(doc.defaultTextFill(), QStringLiteral("#00FF00"));
    EXPECT_EQ(doc.defaultFill(), QStringLiteral("#FFFFFF"));

    const auto before = doc.history().size();
    // A name without a matching value changes nothing and must not leave an empty undo step.
    doc.setTextElement({QStringLiteral("fill")}, {}, false);
    EXPECT_EQ(doc.history().size(), before);
}

TEST(Text, PageSizeWithoutSelectionRecordsNoUndo)
{
    CSVGDocument doc;
    doc.rootElement()->setAttribute(QStringLiteral("height"), QStringLiteral("100"), true);
    // Taken after the height is set, so that the comparison at the end covers the width change
    // alone.
    const auto before = doc.history().size();
    doc.setTextElement({QStringLiteral("width")}, {QStringLiteral("200")}, true);
    // With nothing selected the width goes to the page. The view box takes 200 from this call and
    // 100 from the height set before.
    EXPECT_EQ(doc.rootElement()->getAttribute(QStringLiteral("viewBox")), QStringLiteral("0 0 200 100"));
    EXPECT_EQ(doc.canvasWidth(), 200);
    EXPECT_EQ(doc.canvasHeight(), 100);
    EXPECT_EQ(doc.history().size(), before);
}

TEST(Text, TextChangeThroughTheAttributeControlsIsUndoable)
{
    CSVGDocument doc;
    CSVGElementText *text = addText(doc, QStringLiteral("old"));
    doc.selectElement(text, QColor(Qt::green));
    // The name textcontent stands for the text's content here, and the change goes into the
    // history like that of an attribute.
    doc.setTextElement({QStringLiteral("textcontent")}, {QStringLiteral("new text")}, false);
    EXPECT_EQ(text->text(), QStringLiteral("new text"));
    doc.history().undo();
    EXPECT_EQ(text->text(), QStringLiteral("old"));
    doc.history().redo();
    EXPECT_EQ(text->text(), QStringLiteral("new text"));
}

TEST(Text, LinesSurviveWritingAndReadingBack)
{
    CSVGDocument doc;
    CSVGElementText *text = addText(doc, QStringLiteral("Round trip"));
    // A known id is the handle for finding the same text in the reopened document.
    text->setAttribute(QStringLiteral("id"), QStringLiteral("t1"), true);
    const QString saved = doc.toSvgText();
    CSVGDocument reopened;
    ASSERT_TRUE(reopened.loadFromText(saved, false));
    auto *back = dynamic_cast<CSVGElementText *>(reopened.getElementById(QStringLiteral("t1")));
    ASSERT_TRUE(back) << saved.toStdString();
    EXPECT_EQ(back->text(), QStringLiteral("Round trip"));
    EXPECT_NEAR(back->localBounds().width, text->localBounds().width, 1e-6);
}

TEST(Text, OutlandishFontSizesStayWithinRange)
{
    // Sizes are held within plus and minus 100000 with their sign kept, since 1e300 would not fit
    // into an integer.
    EXPECT_EQ(CSVGElementTextContent::pixelSizeOf(QStringLiteral("1e300px"), 3), 100000);
    EXPECT_EQ(CSVGElementTextContent::pixelSizeOf(QStringLiteral("-1e300pt"), 3), -100000);
    CSVGDocument doc;
    CSVGElementText *text = addText(doc, QStringLiteral("x"));
    text->setAttribute(QStringLiteral("font-size"), QStringLiteral("0px"), true);
    // Nothing is compared here: the layout only has to get through a font size of zero.
    text->localBounds();
}

TEST(Text, HighlightFramesTheBoundsTwice)
{
    CSVGDocument doc;
    CSVGElementText *text = addText(doc, QStringLiteral("Frame"));
    const CSVGRect b = text->localBounds();
    ElementHighlightList list;
    ElementHighlight *h = list.addHighlight(text, QColor(Qt::green));
    // Two frames of four lines each: 0 to 3 lie 5 units outside the bounds, 4 to 7 lie 6 units
    // outside. For bounds starting at x = 10 the frames start at 5 and 4. The second line of each
    // frame ends at the bottom right corner.
    ASSERT_EQ(h->frameLines().size(), 8);
    EXPECT_TRUE(h->nodes().isEmpty());
    EXPECT_EQ(h->frameLines()[0].first, CSVGPoint(b.x - 5, b.y - 5));
    EXPECT_EQ(h->frameLines()[1].second, CSVGPoint(b.x + b.width + 5, b.y + b.height + 5));
    EXPECT_EQ(h->frameLines()[4].first, CSVGPoint(b.x - 6, b.y - 6));
    EXPECT_EQ(h->frameLines()[5].second, CSVGPoint(b.x + b.width + 6, b.y + b.height + 6));
}

TEST(Text, VerticalWritingModePutsALineAfterATspanBelowIt)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(svgText(QStringLiteral(
                                     "<text id=\"t\" x=\"0\" y=\"40\" writing-mode=\"tb\" font-family=\"DejaVu Sans\">"
                                     "<tspan>top</tspan><textcontent>below</textcontent></text>")),
                                 false));
    auto *text = dynamic_cast<CSVGElementText *>(doc.getElementById(QStringLiteral("t")));
    ASSERT_TRUE(text);
    text->localBounds();
    const CSVGRect span = text->childAt(0)->toShape()->localBounds();
    const CSVGRect line = text->childAt(1)->toShape()->localBounds();
    // Downward writing advances in y, so the line starts below the middle of the tspan. The check
    // on x rules out that it was also pushed to the right, as in horizontal writing.
    EXPECT_GT(line.y, span.y + span.height * 0.5);
    EXPECT_LT(line.x, span.x + span.width * 0.5);
}
