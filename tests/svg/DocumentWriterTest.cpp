// The writer over a drawing's tree: every output form gives the same bytes, the root
// gets the namespaces its names need, and writing leaves the unsaved-edits flag alone.
#include "svg/CSVGDocument.h"
#include "svg/DocumentWriter.h"
#include "svg/SlicedDocumentWriter.h"
#include "QtPrinters.h"

#include <QBuffer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Wide enough that the device output is handed over in several pieces.
QString largeDrawing()
{
    QString text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">");
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("<rect id=\"r%1\" x=\"%1\" y=\"2\" width=\"3\" height=\"4\"/>").arg(i);
    return text + QStringLiteral("</svg>");
}

TEST(DocumentWriter, EveryOutputFormGivesTheSameBytes)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(largeDrawing(), false));
    const QString text = DocumentWriter(doc).text();
    ASSERT_GT(text.size(), 3 * 32768);
    EXPECT_EQ(DocumentWriter(doc).textThroughCopy(), text);
    EXPECT_EQ(doc.serialize(), text);
    EXPECT_EQ(doc.toSvgText(), DocumentWriter::declaration() + text);
    EXPECT_TRUE(DocumentWriter(doc).utf8() == (DocumentWriter::declaration() + text).toUtf8());

    QByteArray streamed;
    QBuffer buffer(&streamed);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    EXPECT_TRUE(DocumentWriter(doc).writeUtf8(buffer, true));
    EXPECT_TRUE(streamed == (DocumentWriter::declaration() + QLatin1Char('\n') + text).toUtf8());
    EXPECT_TRUE(DocumentWriter(doc).utf8(true) == streamed);
}

// Runs of elements without children, long and short, around groups that hold such runs
// themselves, with text, characters past ASCII and prefixed names: the bytes streamed
// piece by piece are the text written in one piece.
QString drawingOfRuns()
{
    QString text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"x\" width=\"100\" "
                                  "height=\"100\">");
    int n = 0;
    const auto run = [&](int count) {
        for (int i = 0; i < count; ++i, ++n) {
            if (n % 97 == 0)
                text += QStringLiteral("<title>T\u00e4 &amp; %1</title>").arg(n);
            else if (n % 89 == 0)
                text += QStringLiteral("<!-- comment %1 -->").arg(n);
            else
                text += QStringLiteral("<path id=\"p%1\" inkscape:label=\"\u4e2d%1\" transform=\"translate(%1,2) "
                                       "rotate(%1)\" d=\"M0 0L%1 5C1 2 3 4 5 6Z\"/>")
                            .arg(n);
        }
    };
    for (int count : {511, 1, 512, 3, 513, 2 * 2048 * 8 + 17}) {
        run(count);
        text += QStringLiteral("<g id=\"g%1\">").arg(count);
        run(count % 700);
        text += QStringLiteral("<text x=\"1\" y=\"2\">words %1</text></g>").arg(count);
    }
    run(600);
    return text + QStringLiteral("</svg>");
}

TEST(DocumentWriter, StreamedPiecesGiveTheBytesOfOnePiece)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(drawingOfRuns(), false));
    const QByteArray whole = (DocumentWriter::declaration() + QLatin1Char('\n') + DocumentWriter(doc).text()).toUtf8();
    QByteArray streamed;
    QBuffer buffer(&streamed);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    EXPECT_TRUE(DocumentWriter(doc).writeUtf8(buffer, true));
    EXPECT_EQ(streamed.size(), whole.size());
    EXPECT_TRUE(streamed == whole);
    EXPECT_TRUE(streamed.contains("id=\"p30000\""));
}

// A device that takes only so many bytes: the save says it failed, and what was taken
// is the text's start.
class ShortDevice : public QIODevice
{
public:
    explicit ShortDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray taken;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 n = std::min(size, m_room - qint64(taken.size()));
        taken.append(data, int(n));
        return n;
    }

private:
    qint64 m_room;
};

TEST(DocumentWriter, ARefusedWriteFailsTheSave)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(drawingOfRuns(), false));
    const QByteArray whole = DocumentWriter(doc).utf8(true);
    for (qint64 room : {qint64(10), qint64(40000), qint64(whole.size() / 2), qint64(whole.size() - 1)}) {
        SCOPED_TRACE(room);
        ShortDevice device(room);
        EXPECT_FALSE(DocumentWriter(doc).writeUtf8(device, true));
        EXPECT_TRUE(whole.startsWith(device.taken));
    }
    ShortDevice roomy(whole.size());
    EXPECT_TRUE(DocumentWriter(doc).writeUtf8(roomy, true));
    EXPECT_TRUE(roomy.taken == whole);
}

TEST(DocumentWriter, RootDeclaresTheNamespacesItsNamesUse)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText("<svg xmlns:dc=\"urn:kept\"><g inkscape:label=\"L\" dc:title=\"t\" "
                                 "shop:mark=\"1\"/></svg>",
                                 false));
    DocumentWriter::writeRootNamespaces(doc.rootElement());
    const CSVGElement *root = doc.rootElement();
    EXPECT_EQ(root->getAttribute("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(root->getAttribute("xmlns:xlink"), "http://www.w3.org/1999/xlink");
    EXPECT_EQ(root->getAttribute("version"), "1.1");
    EXPECT_EQ(root->getAttribute("xmlns:inkscape"), "http://www.inkscape.org/namespaces/inkscape");
    EXPECT_EQ(root->getAttribute("xmlns:dc"), "urn:kept");
    EXPECT_EQ(root->getAttribute("xmlns:shop"), "http://www.brivanto.com/dravo/ns");
}

struct ModifiedCase {
    const char *name;
    void (*write)(CSVGDocument &);
};

TEST(DocumentWriter, WritingLeavesTheUnsavedEditsFlag)
{
    const ModifiedCase cases[] = {
        {"text", [](CSVGDocument &d) { DocumentWriter(d).text(); }},
        {"textThroughCopy", [](CSVGDocument &d) { DocumentWriter(d).textThroughCopy(); }},
        {"utf8", [](CSVGDocument &d) { DocumentWriter(d).utf8(true); }},
        {"writeUtf8",
         [](CSVGDocument &d) {
             QByteArray bytes;
             QBuffer buffer(&bytes);
             buffer.open(QIODevice::WriteOnly);
             DocumentWriter(d).writeUtf8(buffer);
         }},
    };
    for (const ModifiedCase &c : cases) {
        for (bool modified : {false, true}) {
            CSVGDocument doc;
            ASSERT_TRUE(doc.loadFromText("<svg shop:mark=\"1\"><rect width=\"1\" height=\"2\"/></svg>", false));
            doc.setModified(modified);
            c.write(doc);
            EXPECT_EQ(doc.isModified(), modified) << c.name;
            // Ids are entered again once the tree is written.
            EXPECT_TRUE(doc.ids().isRegistrationOn()) << c.name;
        }
    }
}

} // namespace

// The root's written attributes follow from the drawing: setting them for a write
// leaves the shapes as they were, or every write would have the whole drawing
// entered in the shape index and repainted again.
TEST(DocumentWriter, WritingLeavesTheShapesClean)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(largeDrawing(), false));
    doc.shapeIndex().refresh();
    CSVGElement *root = doc.rootElement();
    CSVGElement *rect = doc.getElementById(QStringLiteral("r7"));
    ASSERT_FALSE(root->isDirty());
    ASSERT_FALSE(rect->isDirty());
    DocumentWriter(doc).utf8();
    doc.toSvgText();
    SlicedDocumentWriter sliced(doc);
    while (!sliced.writeFor(0)) {
    }
    EXPECT_FALSE(root->isDirty());
    EXPECT_FALSE(rect->isDirty());
    EXPECT_FALSE(doc.isModified());
}
