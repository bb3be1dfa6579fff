// The reader as a part of its own: its roads into the tree give the same drawing,
// markup read below a parent joins the drawing, and a refused file leaves it as it was.
#include "svg/CSVGDocument.h"
#include "svg/DocumentReader.h"
#include "svg/DocumentWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
const char *const kDrawing =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\" viewBox=\"0 0 300 200\">"
    "<g id=\"g1\"><rect id=\"r1\" x=\"10\" y=\"10\" width=\"50\" height=\"40\"/>"
    "<path d=\"M0 0 L100 0 L100 100 Z\"/></g><text x=\"5\" y=\"150\">%1</text></svg>";

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// The written drawing without the ids the reading generated (they are fresh each time).
QString writtenWithoutGeneratedIds(CSVGDocument &doc)
{
    QString text = DocumentWriter(doc).text();
    text.replace(QRegularExpression(QStringLiteral(" id=\"[a-z]+_[0-9]+\"")), QString());
    return text;
}
} // namespace

// A file of plain bytes is read in place, one with other characters through UTF-16, a
// text through loadFromText: each gives the same drawing, page and all.
TEST(DocumentReader, EveryRoadGivesTheSameDrawing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString &words : {QStringLiteral("plain"), QStringLiteral("Grüße")}) {
        const QString text = QString::fromLatin1(kDrawing).arg(words);
        const QString path = writeFile(dir, QStringLiteral("d.svg"), text.toUtf8());
        CSVGDocument fromFile, fromText, throughDocument;
        ASSERT_TRUE(DocumentReader(fromFile).openFile(path));
        ASSERT_TRUE(DocumentReader(fromText).loadFromText(text, false));
        ASSERT_TRUE(throughDocument.loadFromText(text, false));
        const QString expected = writtenWithoutGeneratedIds(fromText);
        EXPECT_TRUE(expected.contains(words));
        EXPECT_EQ(writtenWithoutGeneratedIds(fromFile), expected);
        EXPECT_EQ(writtenWithoutGeneratedIds(throughDocument), expected);
        EXPECT_EQ(fromFile.canvasWidth(), 300);
        EXPECT_EQ(fromFile.canvasHeight(), 200);
        EXPECT_TRUE(fromFile.getElementById(QStringLiteral("r1")));
        EXPECT_TRUE(fromFile.lastError().isEmpty());
    }
}

// Markup read below a parent joins the open drawing: its ids enter the document's
// table, and elements without one get fresh generated ids.
TEST(DocumentReader, MarkupBelowAParentJoinsTheDrawing)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(QString::fromLatin1(kDrawing).arg(QStringLiteral("x")), false));
    CSVGElement *group = doc.getElementById(QStringLiteral("g1"));
    ASSERT_TRUE(group);
    const int before = group->children().size();
    ASSERT_TRUE(DocumentReader(doc).parseXml(
        QStringLiteral("<circle id=\"c1\" r=\"5\"/><ellipse rx=\"3\" ry=\"4\"/>"), group));
    ASSERT_EQ(group->children().size(), before + 2);
    EXPECT_EQ(doc.getElementById(QStringLiteral("c1")), group->children().at(before));
    CSVGElement *ellipse = group->children().at(before + 1);
    EXPECT_TRUE(ellipse->getId().startsWith(QLatin1String("ellipse_")));
    EXPECT_EQ(doc.getElementById(ellipse->getId()), ellipse);
    EXPECT_TRUE(doc.getElementById(QStringLiteral("r1")));
}

// A file that cannot be read or is not well-formed leaves the open drawing as it was
// and says why; text nesting too deep leaves an empty drawing and says so.
TEST(DocumentReader, RefusedInputSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *name;
        QString path;
    } cases[] = {
        {"missing", dir.filePath(QStringLiteral("none.svg"))},
        {"not well-formed", writeFile(dir, QStringLiteral("bad.svg"), "<svg><rect></svg>")},
        {"no name", QString()},
    };
    for (const Case &c : cases) {
        CSVGDocument doc;
        ASSERT_TRUE(doc.loadFromText(QString::fromLatin1(kDrawing).arg(QStringLiteral("kept")), false));
        const QString before = DocumentWriter(doc).text();
        EXPECT_FALSE(DocumentReader(doc).openFile(c.path)) << c.name;
        EXPECT_FALSE(doc.lastError().isEmpty()) << c.name;
        EXPECT_EQ(DocumentWriter(doc).text(), before) << c.name;
    }
    QString deep;
    for (int i = 0; i < 1100; ++i)
        deep += QStringLiteral("<g>");
    CSVGDocument doc;
    EXPECT_FALSE(DocumentReader(doc).loadFromText(QStringLiteral("<svg>") + deep + QStringLiteral("</svg>"), false));
    EXPECT_TRUE(doc.lastError().contains(QLatin1String("1024")));
    ASSERT_TRUE(doc.rootElement());
    EXPECT_TRUE(doc.rootElement()->children().isEmpty());
}
