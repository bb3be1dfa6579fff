// The reader as a part of its own: its roads into the tree give the same drawing,
// markup read below a parent joins the drawing, a refused file leaves it as it was, and
// only a lone top-level group is selected to be taken apart.
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/DocumentReader.h"
#include "svg/DocumentWriter.h"
#include "svg/PaintChangeListener.h"
#include "svg/XmlWellFormedness.h"
#include "svg/context/CSVGMatrix.h"
#include "svg/context/SmallBlockPool.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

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
// The text opened as a file of plain bytes and read as text: both give the same
// written drawing.
void readBothWays(const QString &text, CSVGDocument &fromFile, CSVGDocument &fromText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeFile(dir, QStringLiteral("plain.svg"), text.toUtf8());
    ASSERT_TRUE(DocumentReader(fromFile).openFile(path));
    ASSERT_TRUE(DocumentReader(fromText).loadFromText(text, false));
    EXPECT_EQ(writtenWithoutGeneratedIds(fromFile), writtenWithoutGeneratedIds(fromText));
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

// Path data of a file of plain bytes, which goes into the paths as the bytes the model
// keeps, reads as the same text read through UTF-16: the written drawing, each path's
// "d" and its outline, for data long and short, with references, under other names and
// on elements other than paths.
TEST(DocumentReader, PathDataOfAPlainFileIsTheTextRead)
{
    const QString text = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\" viewBox=\"0 0 300 200\">"
        "<path id=\"long\" d=\"M10 10C20 0 30 0 40 10S60 20 70 10Q80 0 90 10L90 90Z\"/>"
        "<path id=\"short\" d=\"M0 0L5 5Z\"/>"
        "<path id=\"at23\" d=\"M1 1L2 2L3 3L4 4L5 5 6Z\"/>"
        "<path id=\"at24\" d=\"M1 1L2 2L3 3L4 4L5 5 66Z\"/>"
        "<path id=\"entity\" d=\"M0 0L10 0&#xA;L10 10L0 10L0 5L0 2Z\"/>"
        "<path id=\"numbers\" d=\"M1e1 2E1L-3.5e-1 +4.25 .5.5 1e+2-1e-2M123456789012345.5 1L1 1z\"/>"
        "<path id=\"upper\" D=\"M0 0L100 100L100 0L0 0L50 50Z\" d=\"M5 5L6 6L7 7L8 8L9 9Z\"/>"
        "<g id=\"group\" d=\"M0 0L100 100L100 0L0 0L50 50Z\"><path id=\"inner\" "
        "d=\"m5,5 l10,0 h5 v5 H2 V1 z m 3 3 l 1 1\"/></g>"
        "</svg>");
    CSVGDocument fromFile, fromText;
    ASSERT_NO_FATAL_FAILURE(readBothWays(text, fromFile, fromText));
    for (const char *id : {"long", "short", "at23", "at24", "entity", "numbers", "upper", "group", "inner"}) {
        SCOPED_TRACE(id);
        CSVGElement *a = fromFile.getElementById(QString::fromLatin1(id));
        CSVGElement *b = fromText.getElementById(QString::fromLatin1(id));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->getAttribute(QStringLiteral("d")), b->getAttribute(QStringLiteral("d")));
        if (a->typeId() != CSVGElementType::Path)
            continue;
        const QPainterPath &pa = a->toShape()->path(), &pb = b->toShape()->path();
        ASSERT_EQ(pa.elementCount(), pb.elementCount());
        EXPECT_GT(pa.elementCount(), 0);
        for (int i = 0; i < pa.elementCount(); ++i)
            EXPECT_TRUE(pa.elementAt(i) == pb.elementAt(i)) << i;
    }
}

// A path's transform in a file of plain bytes, which goes into the path as bytes, reads
// as the same text read through UTF-16: the written drawing, the attribute and the
// matrix it places the path with, for transforms long and short, with references,
// nested in groups and on elements other than paths.
TEST(DocumentReader, TransformsOfAPlainFileAreTheTextRead)
{
    const QString text = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\" viewBox=\"0 0 300 200\">"
        "<path id=\"long\" transform=\"translate(1990.875,990.000) rotate(123)\" d=\"M0 0L5 5Z\"/>"
        "<path id=\"short\" transform=\"scale(2)\" d=\"M0 0L5 5Z\"/>"
        "<path id=\"at24\" transform=\"translate(10,20) scale(3)\" d=\"M0 0L5 5Z\"/>"
        "<path id=\"spaced\" transform=\"  matrix(1 0.5 -0.5 1 7 8)   skewX(10) rotate(30 5 5)\" d=\"M0 0L5 5Z\"/>"
        "<path id=\"entity\" transform=\"translate(1,2)&#32;rotate(45)&#32;scale(1.5)\" d=\"M0 0L5 5Z\"/>"
        "<g id=\"group\" transform=\"translate(100,50) rotate(10) scale(0.5)\"><path id=\"inner\" "
        "transform=\"translate(3.25,4.5) skewY(15) rotate(-20)\" d=\"M0 0L5 5Z\"/></g>"
        "<rect id=\"rect\" transform=\"translate(40,30) rotate(90 10 10)\" width=\"5\" height=\"5\"/>"
        "</svg>");
    CSVGDocument fromFile, fromText;
    ASSERT_NO_FATAL_FAILURE(readBothWays(text, fromFile, fromText));
    for (const char *id : {"long", "short", "at24", "spaced", "entity", "group", "inner", "rect"}) {
        SCOPED_TRACE(id);
        CSVGElement *a = fromFile.getElementById(QString::fromLatin1(id));
        CSVGElement *b = fromText.getElementById(QString::fromLatin1(id));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->getAttribute(QStringLiteral("transform")), b->getAttribute(QStringLiteral("transform")));
        const CSVGMatrix ma = a->matrix(), mb = b->matrix();
        EXPECT_FALSE(ma.isIdentity());
        for (const auto &pair : {std::make_pair(ma.a, mb.a), std::make_pair(ma.b, mb.b), std::make_pair(ma.c, mb.c),
                                 std::make_pair(ma.d, mb.d), std::make_pair(ma.e, mb.e), std::make_pair(ma.f, mb.f)})
            EXPECT_EQ(pair.first, pair.second);
        // What the matrix is read from: the transform set anew as text gives the same.
        CSVGMatrix fromAttribute;
        fromAttribute.setFromTransformList(b->getAttribute(QStringLiteral("transform")));
        const CSVGMatrix own = a->transformMatrix();
        EXPECT_TRUE(own.a == fromAttribute.a && own.b == fromAttribute.b && own.c == fromAttribute.c &&
                    own.d == fromAttribute.d && own.e == fromAttribute.e && own.f == fromAttribute.f);
    }
    // The long transform reads as the translation and turn it says.
    const CSVGMatrix m = fromFile.getElementById(QStringLiteral("long"))->matrix();
    EXPECT_NEAR(m.e, 1990.875, 1e-9);
    EXPECT_NEAR(m.f, 990.0, 1e-9);
    EXPECT_NEAR(std::atan2(m.b, m.a) * 180 / M_PI, 123.0, 1e-4);
}

// The top-level shapes of a large drawing (their transforms read on several cores) are
// placed as one by one: each shape's matrix is its parent's times its own transform,
// in groups and beside elements that are no shapes too.
TEST(DocumentReader, ManyTopLevelShapesArePlacedByTheirTransforms)
{
    QString text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\" "
                                  "viewBox=\"0 0 300 200\">");
    for (int i = 0; i < 9000; ++i) {
        if (i % 1000 == 7)
            text += QStringLiteral("<g id=\"g%1\" transform=\"translate(%1,1) rotate(%1)\"><path id=\"in%1\" "
                                   "transform=\"scale(%2)\" d=\"M0 0L1 1Z\"/></g>").arg(i).arg(1 + i % 5);
        else if (i % 1000 == 11)
            text += QStringLiteral("<title>t%1</title>").arg(i);
        else
            text += QStringLiteral("<path id=\"p%1\" transform=\"translate(%1.125,%2) rotate(%3 1 2) scale(1.5)\" "
                                   "d=\"M0 0L5 5Z\"/>").arg(i).arg(i % 300).arg(i % 360);
    }
    text += QStringLiteral("</svg>");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CSVGDocument doc;
    ASSERT_TRUE(DocumentReader(doc).openFile(writeFile(dir, QStringLiteral("many.svg"), text.toUtf8())));
    int placed = 0;
    const auto expectPlaced = [&placed](CSVGElement *e) {
        CSVGMatrix expected = e->parent()->matrix();
        expected.multiply(e->transformMatrix());
        const CSVGMatrix m = e->matrix();
        EXPECT_TRUE(m.a == expected.a && m.b == expected.b && m.c == expected.c && m.d == expected.d &&
                    m.e == expected.e && m.f == expected.f) << e->getId().toStdString();
        ++placed;
    };
    for (CSVGElement *top : doc.rootElement()->children()) {
        if (!top->isShape())
            continue;
        expectPlaced(top);
        for (CSVGElement *child : top->children())
            expectPlaced(child);
    }
    // 8,982 paths, 9 groups and the path in each.
    EXPECT_EQ(placed, 8982 + 2 * 9);
    EXPECT_FALSE(doc.getElementById(QStringLiteral("p8999"))->matrix().isIdentity());
}

// A file large enough to be read in slices on several cores reads as its text does,
// whichever byte a slice begins at: plain and with characters past ASCII.
TEST(DocumentReader, ALargeFileReadInSlicesIsTheFileRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString &words : {QStringLiteral("plain"), QStringLiteral("Gr\u00fc\u00dfe")}) {
        SCOPED_TRACE(words.toStdString());
        QString text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\">");
        // Paths of lengths that do not repeat in step with any slice size.
        for (int i = 0; text.size() < (8 << 20) + 4096; ++i)
            text += QStringLiteral("<path id=\"p%1\" d=\"M%1 0L%2 5%3Z\"/>\n").arg(i).arg(i % 7).arg(QString(i % 13, QLatin1Char('0')));
        text += QStringLiteral("<text x=\"5\" y=\"150\">%1</text></svg>").arg(words);
        const QString path = writeFile(dir, QStringLiteral("large.svg"), text.toUtf8());
        CSVGDocument fromFile, fromText;
        ASSERT_TRUE(DocumentReader(fromFile).openFile(path)) << fromFile.lastError().toStdString();
        ASSERT_TRUE(DocumentReader(fromText).loadFromText(text, false));
        EXPECT_EQ(fromFile.rootElement()->childCount(), fromText.rootElement()->childCount());
        EXPECT_EQ(writtenWithoutGeneratedIds(fromFile), writtenWithoutGeneratedIds(fromText));
    }
}

namespace {

// A drawing of exactly size bytes in UTF-8 (words once, the rest paths and blanks),
// its lines ended as given.
QByteArray drawingOfSize(int size, const QString &words, const QByteArray &lineEnd)
{
    QByteArray bytes = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\">" + lineEnd;
    const QByteArray tail = QStringLiteral("<text x=\"5\" y=\"150\">%1</text></svg>").arg(words).toUtf8();
    for (int i = 0; bytes.size() + tail.size() + 200 < size; ++i)
        bytes += QStringLiteral("<path id=\"p%1\" d=\"M%1 0L%2 5%3Z\"/>").arg(i).arg(i % 7).arg(QString(i % 13, QLatin1Char('0'))).toUtf8() + lineEnd;
    bytes += QByteArray(size - bytes.size() - tail.size(), ' ');
    return bytes + tail;
}

} // namespace

// Files about the sizes where the reading changes its memory (the smallest read
// onto huge pages, whole huge pages and a byte either side) read as their text
// does: plain, with characters past ASCII, with lines ended by CR LF, and one
// not well-formed refused with what the check finds in its bytes.
TEST(DocumentReader, FilesAboutTheBufferSizesReadAsTheirText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int sizes[] = {(512 << 10) - 1, 512 << 10, (2 << 20) - 1, 2 << 20, (2 << 20) + 1, 4 << 20};
    const struct {
        const char *name;
        QString words;
        QByteArray lineEnd;
    } kinds[] = {
        {"plain", QStringLiteral("plain"), "\n"},
        {"past ASCII", QStringLiteral("Gr\u00fc\u00dfe"), "\n"},
        {"CR LF", QStringLiteral("plain"), "\r\n"},
    };
    struct : PaintChangeListener {
        void notePaintedShape(const CSVGElement *) override {}
        void notePaintEverything() override {}
        void forgetPaintedShape(const CSVGElement *) override {}
    } listener;
    for (int size : sizes) {
        for (const auto &kind : kinds) {
            SCOPED_TRACE(std::to_string(size) + " " + kind.name);
            const QByteArray bytes = drawingOfSize(size, kind.words, kind.lineEnd);
            ASSERT_EQ(bytes.size(), size);
            const QString path = writeFile(dir, QStringLiteral("sized.svg"), bytes);
            CSVGDocument fromFile, fromText, followed;
            ASSERT_TRUE(DocumentReader(fromFile).openFile(path)) << fromFile.lastError().toStdString();
            // Read as for a canvas too (its buffer whole huge pages, the outlines built behind).
            followed.setPaintChangeListener(&listener);
            ASSERT_TRUE(DocumentReader(followed).openFile(path)) << followed.lastError().toStdString();
            followed.setPaintChangeListener(nullptr);
            QByteArray unix = bytes;
            unix.replace("\r\n", "\n");
            ASSERT_TRUE(DocumentReader(fromText).loadFromText(QString::fromUtf8(unix), false));
            EXPECT_GT(fromFile.rootElement()->childCount(), 1000);
            EXPECT_EQ(fromFile.rootElement()->childCount(), fromText.rootElement()->childCount());
            EXPECT_EQ(writtenWithoutGeneratedIds(fromFile), writtenWithoutGeneratedIds(fromText));
            EXPECT_EQ(writtenWithoutGeneratedIds(followed), writtenWithoutGeneratedIds(fromText));
            // The reading as for a canvas switched the model's first chunks back; no canvas follows these: the model's first chunks were left on small pages.
            EXPECT_FALSE(SmallBlockPool::modelCollapsesFirstChunks());
        }
        SCOPED_TRACE(std::to_string(size) + " not well-formed");
        QByteArray bad = drawingOfSize(size, QStringLiteral("x"), "\n");
        bad.replace(bad.size() - 6, 6, "</sv>\n");
        const QString path = writeFile(dir, QStringLiteral("bad.svg"), bad);
        CSVGDocument doc;
        EXPECT_FALSE(DocumentReader(doc).openFile(path));
        const XmlWellFormedness::Problem problem = XmlWellFormedness::check(bad.constData(), bad.size(), 1024);
        ASSERT_TRUE(problem.found());
        EXPECT_EQ(doc.lastError(), problem.describe());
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

// Reading with a lone top-level group taken apart: one group is dissolved into its
// children; with none or several, nothing is selected on the way (selecting every
// group to count them had each one signal and be marked), and the drawing is as read.
TEST(DocumentReader, OnlyALoneGroupIsSelectedToBeTakenApart)
{
    struct Case {
        const char *body;
        int topLevel;     // top-level elements after reading
        int topGroups;    // of them "g"
        int historySteps; // the dissolving leaves one step
    };
    const Case cases[] = {
        {"<g><rect width=\"5\" height=\"5\"/><circle r=\"3\"/></g>", 2, 0, 1},
        {"<g><rect width=\"5\" height=\"5\"/></g><g><circle r=\"3\"/></g>", 2, 2, 0},
        {"<g/><g/><g/><rect width=\"5\" height=\"5\"/>", 4, 3, 0},
        {"<rect width=\"5\" height=\"5\"/>", 1, 0, 0},
    };
    for (const Case &c : cases) {
        CSVGDocument doc;
        QSignalSpy selectionChanges(&doc, &CSVGDocument::selectionChanged);
        ASSERT_TRUE(doc.loadFromText(
            QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\">%1</svg>").arg(QLatin1String(c.body)), true));
        const QVector<CSVGElement *> top = doc.rootElement()->children();
        int groups = 0;
        for (const CSVGElement *e : top)
            groups += e->tagName() == QLatin1String("g") ? 1 : 0;
        EXPECT_EQ(top.size(), c.topLevel) << c.body;
        EXPECT_EQ(groups, c.topGroups) << c.body;
        EXPECT_EQ(int(doc.history().size()), c.historySteps) << c.body;
        EXPECT_TRUE(doc.selectedElements().isEmpty()) << c.body;
        // Without a lone group only the closing clearing of the selection signals.
        if (c.historySteps == 0) {
            EXPECT_EQ(selectionChanges.count(), 1) << c.body;
        }
    }
}
