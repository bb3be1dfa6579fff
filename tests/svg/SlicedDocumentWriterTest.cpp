// The text written a slice at a time: the same bytes as the one-shot writer, and a
// drawing changed between slices is written as it is after the change.
#include "svg/CSVGDocument.h"
#include "svg/DocumentWriter.h"
#include "svg/SlicedDocumentWriter.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The smallest slices there are: one look at the clock per call.
QByteArray writeInSlices(CSVGDocument &doc, int *calls = nullptr)
{
    SlicedDocumentWriter writer(doc);
    int n = 1;
    while (!writer.writeFor(0))
        ++n;
    if (calls)
        *calls = n;
    EXPECT_EQ(writer.restarts(), 0);
    return writer.takeUtf8();
}

// Characters of two, three and four bytes at every depth, and groups inside groups,
// over many of the writer's pieces.
QString longDrawing()
{
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">");
    for (int i = 0; i < 1500; ++i) {
        svg += QStringLiteral("<g id=\"g%1\"><g><path id=\"p%1\" d=\"M0 0 L%1 1 C1 2 3 4 5 6 Z\" fill=\"#fff\"/>"
                              "</g><text>\u00e4 %1 \u4e2d \U0001F600</text></g>")
                   .arg(i);
    }
    return svg + QStringLiteral("</svg>");
}

QStringList fixtureFiles()
{
    QStringList files;
    for (const char *folder : {"/tests/svg/fixtures", "/tests/fuzz/corpus/svg"}) {
        const QDir dir(QStringLiteral(DRAVO_SOURCE_DIR) + QString::fromLatin1(folder));
        for (const QString &name : dir.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    return files;
}

} // namespace

TEST(SlicedDocumentWriter, GivesTheOneShotWritersBytesForEveryFixture)
{
    const QStringList files = fixtureFiles();
    ASSERT_GE(files.size(), 10);
    for (const QString &path : files) {
        CSVGDocument doc;
        doc.openFile(path);
        // Sliced first: the root's namespaces and positions are set by the slices themselves.
        const QByteArray sliced = writeInSlices(doc);
        EXPECT_TRUE(sliced == DocumentWriter(doc).utf8()) << path.toStdString();
    }
}

TEST(SlicedDocumentWriter, ALongDrawingIsWrittenOverManySlicesToTheSameBytes)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(longDrawing(), false));
    doc.setModified(true);
    const quint64 revision = doc.contentRevision();
    int calls = 0;
    const QByteArray sliced = writeInSlices(doc, &calls);
    EXPECT_GT(calls, 50);
    const QByteArray whole = DocumentWriter(doc).utf8();
    ASSERT_GT(whole.size(), 4 * 32768);
    EXPECT_TRUE(sliced == whole);
    // Writing is no change: the modified flag and the revision stay.
    EXPECT_TRUE(doc.isModified());
    EXPECT_EQ(doc.contentRevision(), revision);
    CSVGDocument empty;
    EXPECT_TRUE(writeInSlices(empty) == DocumentWriter(empty).utf8());
}

TEST(SlicedDocumentWriter, ADrawingChangedBetweenSlicesIsWrittenAsChanged)
{
    struct Edit
    {
        const char *what;
        std::function<void(CSVGDocument &)> apply;
    };
    auto element = [](CSVGDocument &doc, const char *id) { return doc.getElementById(QString::fromLatin1(id)); };
    const std::vector<Edit> edits = {
        {"an attribute of a path already written",
         [&](CSVGDocument &doc) { element(doc, "p3")->setAttribute(QStringLiteral("fill"), QStringLiteral("#f00"), true); }},
        {"an attribute of a path still to come",
         [&](CSVGDocument &doc) { element(doc, "p1400")->setAttribute(QStringLiteral("d"), QStringLiteral("M1 1L2 2"), true); }},
        // The group the walk is inside, or near it, goes with its children.
        {"groups deleted", [&](CSVGDocument &doc) {
             for (int i = 0; i < 1500; i += 2)
                 doc.rootElement()->deleteChild(element(doc, QStringLiteral("g%1").arg(i).toLatin1().constData()));
         }},
        {"a shape added", [&](CSVGDocument &doc) {
             CSVGElement *rect = doc.createElement(QStringLiteral("rect"));
             rect->setAttribute(QStringLiteral("width"), QStringLiteral("5"), true);
             element(doc, "g1")->appendChild(rect, true);
         }},
        {"a text changed", [&](CSVGDocument &doc) { element(doc, "p7")->setText(QStringLiteral("x"), true); }},
        {"the positions changed", [&](CSVGDocument &doc) { doc.setCustomPositions(QJsonArray{1, 2}); }},
        {"the drawing replaced", [&](CSVGDocument &doc) {
             doc.loadFromText(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><circle r=\"2\"/></svg>"), false);
         }},
    };
    for (const Edit &edit : edits) {
        CSVGDocument doc;
        ASSERT_TRUE(doc.loadFromText(longDrawing(), false));
        SlicedDocumentWriter writer(doc);
        // Past the names and a good way into the text.
        for (int i = 0; i < 150; ++i)
            ASSERT_FALSE(writer.writeFor(0)) << edit.what;
        edit.apply(doc);
        while (!writer.writeFor(0)) {
        }
        EXPECT_EQ(writer.restarts(), 1) << edit.what;
        EXPECT_EQ(writer.revision(), doc.contentRevision()) << edit.what;
        EXPECT_TRUE(writer.takeUtf8() == DocumentWriter(doc).utf8()) << edit.what;
    }
}

TEST(SlicedDocumentWriter, OnlyChangesMoveTheRevision)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(longDrawing(), false));
    quint64 revision = doc.contentRevision();
    // Writing, selecting and reading the drawing change nothing it says.
    DocumentWriter(doc).utf8();
    doc.toSvgText();
    doc.selectElement(doc.getElementById(QStringLiteral("p2")), Qt::red);
    doc.clearSelection();
    EXPECT_EQ(doc.contentRevision(), revision);
    doc.getElementById(QStringLiteral("p2"))->setAttribute(QStringLiteral("fill"), QStringLiteral("none"), false);
    EXPECT_GT(doc.contentRevision(), revision);
    revision = doc.contentRevision();
    doc.rootElement()->deleteChild(doc.getElementById(QStringLiteral("g5")));
    EXPECT_GT(doc.contentRevision(), revision);
}
