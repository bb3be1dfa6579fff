/*
 * Loads one small drawing with two gradients and a pattern, then checks what their elements read
 * from the attributes. The steps share one document and run in order: fields as read, a stop
 * edited twice, then the text written back out.
 */
#include "svg/CSVGElementLinearGradient.h"
#include "svg/CSVGElementPattern.h"
#include "svg/CSVGElementRadialGradient.h"
#include "svg/CSVGElementStop.h"
#include "ModelTestSupport.h"

TEST(PaintServers, FieldsAndAttributesFromTheirTexts)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(
        svgText(QStringLiteral("<defs><linearGradient id=\"lg\" x1=\"10%\" x2=\"1\" gradientUnits=\"userSpaceOnUse\">"
                               "<stop offset=\"0\" stop-color=\"#FF0000\"/></linearGradient>"
                               "<radialGradient id=\"rg\" r=\"50%\" cx=\"2em\"/>"
                               "<pattern id=\"p\" width=\"5mm\" height=\"2\" patternContentUnits=\"objectBoundingBox\">"
                               "<rect width=\"1\" height=\"1\"/></pattern></defs>")),
        false));
    auto *lg = dynamic_cast<CSVGElementLinearGradient *>(doc.getElementById(QStringLiteral("lg")));
    ASSERT_TRUE(lg);
    // The percentage is read as a fraction, 10% as 0.1, while the attribute still gives the text
    // it came from; the check on the written text at the end relies on that.
    EXPECT_DOUBLE_EQ(lg->x1(), 0.1);
    EXPECT_EQ(lg->getAttribute(QStringLiteral("x1")), QStringLiteral("10%"));
    EXPECT_DOUBLE_EQ(lg->x2(), 1.0);
    EXPECT_EQ(lg->gradientUnits(), QStringLiteral("userSpaceOnUse"));
    EXPECT_FALSE(lg->isRendered());

    auto *rg = dynamic_cast<CSVGElementRadialGradient *>(doc.getElementById(QStringLiteral("rg")));
    ASSERT_TRUE(rg);
    // These fields are texts, not numbers as in the linear gradient, so the units come back with
    // them.
    EXPECT_EQ(rg->r(), QStringLiteral("50%"));
    EXPECT_EQ(rg->cx(), QStringLiteral("2em"));

    auto *stop = dynamic_cast<CSVGElementStop *>(lg->childAt(0));
    ASSERT_TRUE(stop);
    EXPECT_FALSE(stop->isRendered());
    stop->setAttribute(QStringLiteral("offset"), QStringLiteral("0.3"), true);
    // The second write has to replace the first.
    stop->setAttribute(QStringLiteral("offset"), QStringLiteral("0.7"), true);
    EXPECT_EQ(stop->getAttribute(QStringLiteral("offset")), QStringLiteral("0.7"));
    EXPECT_EQ(stop->getAttribute(QStringLiteral("stop-color")).toUpper(), QStringLiteral("#FF0000"));

    CSVGElement *pe = doc.getElementById(QStringLiteral("p"));
    auto *pattern = dynamic_cast<CSVGElementPattern *>(pe);
    ASSERT_TRUE(pattern);
    // A millimetre counts as one unit, so 5mm reads as 5.
    EXPECT_DOUBLE_EQ(pattern->width(), 5.0);
    EXPECT_EQ(pattern->patternContentUnits(), QStringLiteral("objectBoundingBox"));
    ASSERT_EQ(pattern->childCount(), 1);
    // An ordinary rect, not rendered because it lies in a pattern.
    EXPECT_FALSE(pattern->childAt(0)->isRendered());

    const QString written = doc.toSvgText();
    EXPECT_TRUE(written.contains(QStringLiteral("x1=\"10%\""))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("r=\"50%\"")));
}
