/*
 * Pins down the exact text an XML node writes: the start tag with its attributes in stored order,
 * then the text or a line break, then the children and the end tag. Each test builds a node by
 * hand and compares the whole string, so a changed quote or line break already fails.
 */
#include "svg/CSVGXmlNode.h"
#include "ModelTestSupport.h"

TEST(XmlNode, GradientWithStopIsWrittenWithoutIndentOrSelfClosing)
{
    CSVGXmlNode gradient(QStringLiteral("linearGradient"));
    gradient.setAttribute(QStringLiteral("id"), QStringLiteral("g1"));
    gradient.setAttribute(QStringLiteral("x1"), QStringLiteral("0"));
    CSVGXmlNode stop(QStringLiteral("stop"));
    stop.setAttribute(QStringLiteral("offset"), QStringLiteral("0.5"));
    gradient.children.append(stop);
    EXPECT_EQ(gradient.write(), QStringLiteral("<linearGradient id=\"g1\" x1=\"0\">\n<stop offset=\"0.5\">\n</stop>\n"
                                               "</linearGradient>\n"));
}

TEST(XmlNode, SettingAnAttributeAgainMovesItToTheEnd)
{
    CSVGXmlNode n(QStringLiteral("a"));
    n.setAttribute(QStringLiteral("x1"), QStringLiteral("1"));
    n.setAttribute(QStringLiteral("y1"), QStringLiteral("2"));
    n.setAttribute(QStringLiteral("x1"), QStringLiteral("3"));
    EXPECT_EQ(n.write(), QStringLiteral("<a y1=\"2\" x1=\"3\">\n</a>\n"));
}

TEST(XmlNode, BoxAttributesAreLeftOutAndEmptyValuesKept)
{
    CSVGXmlNode n(QStringLiteral("pattern"));
    for (const char *name : {"boxx", "boxy", "boxwidth", "boxheight"})
        n.setAttribute(QString::fromLatin1(name), QStringLiteral("5"));
    // A null string still counts as a set value and is written as id="", while the four box names
    // above never reach the text.
    n.setAttribute(QStringLiteral("id"), QString());
    EXPECT_EQ(n.write(), QStringLiteral("<pattern id=\"\">\n</pattern>\n"));
}

TEST(XmlNode, TextFollowsTheStartTagDirectly)
{
    CSVGXmlNode n(QStringLiteral("text"));
    n.text = QStringLiteral("Hi");
    EXPECT_EQ(n.write(), QStringLiteral("<text>Hi</text>\n"));
}
