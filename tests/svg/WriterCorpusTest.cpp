// The writer writes the root's text once; the steps as written read that text
// back into a copy and write the copy. Both must give the same characters, and
// the UTF-8 output the same bytes as the text encoded.
#include "svg/CSVGDocument.h"
#include "svg/DocumentWriter.h"
#include "QtPrinters.h"
#include "tests/support/TempSettings.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

const char *const kDrawings[] = {
    // Every path command, transforms, groups, use, styles and paint servers.
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200mm\" "
    "height=\"100mm\" viewBox=\"0 0 200 100\"><defs><linearGradient id=\"lg\"><stop offset=\"0\" "
    "stop-color=\"#f00\"/><stop offset=\"1\" stop-color=\"blue\"/></linearGradient><clipPath id=\"c\"><rect "
    "width=\"50\" height=\"50\"/></clipPath></defs><style type=\"text/css\"><![CDATA[ .a { fill: red; } ]]></style>"
    "<g id=\"g1\" transform=\"translate(10,20) rotate(30)\" style=\"stroke:#000;stroke-width:0.5\"><path id=\"p\" "
    "d=\"M0 0 L4.25 0.5 H7 V3 C5.5 1.25 6.75 3.5 6.5 5.125 S1 2 3 3 Q5.25 7.5 3 7.75 T1 1 A2.5 2.5 0 0 1 0.5 5.25 "
    "l0.25 2.5 h1 v1 c0.5 -0.75 1.25 -1 2 -0.5 s1 1.5 0.25 2 q-0.75 0.5 -1.5 -0.25 t1 1 a1 1 0 1 0 -0.5 -1.5 z "
    "m5 5 l1 1z\" fill=\"url(#lg)\" clip-path=\"url(#c)\"/><circle cx=\"5\" cy=\"5\" r=\"3\" class=\"a\"/>"
    "<ellipse cx=\"1\" cy=\"2\" rx=\"3\" ry=\"4\"/><line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/><polyline "
    "points=\"0,0 1,1 2,0\"/><polygon points=\"0 0 1 1 2 0\"/><rect x=\"1\" y=\"1\" width=\"3\" height=\"2\" "
    "rx=\"0.5\"/></g><use xlink:href=\"#g1\" x=\"50\"/><!-- a comment --><a href=\"x\"><rect width=\"1\" "
    "height=\"1\"/></a></svg>",
    // Text, entities and characters outside ASCII.
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><text x=\"1\" y=\"10\" "
    "font-size=\"12\">a &lt; b &amp; &quot;c&quot; \xc3\xa4\xe4\xb8\xad</text><text x=\"1\" y=\"30\"><tspan "
    "x=\"1\">one</tspan><tspan x=\"1\" dy=\"12\">two</tspan></text><g><title>T &amp; t</title><desc>d</desc>"
    "</g><path d=\"M1 1L2 2\" name=\"q&amp;&#65;&#x42;\"/></svg>",
    // Unknown elements and prefixed attributes, as editors write them.
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
    "xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" width=\"10mm\" height=\"10mm\" "
    "viewBox=\"0 0 10 10\"><sodipodi:namedview id=\"nv\" inkscape:zoom=\"2\"/><metadata><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></metadata><g inkscape:label=\"Layer 1\" "
    "inkscape:groupmode=\"layer\"><path d=\"m 1,1 2,0 0,2 z\" sodipodi:nodetypes=\"cccc\"/></g></svg>",
    // Inkscape text: preserved white space, tspans, mixed content.
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><text xml:space=\"preserve\" "
    "x=\"1\" y=\"10\"><tspan x=\"1\" y=\"10\">Label  two</tspan></text><text xml:space=\"preserve\">  lone "
    "</text><flowRoot><flowPara>Use <flowSpan>A</flowSpan> end.</flowPara></flowRoot></svg>",
};

// Both on one document: ids given to elements without one are drawn from a
// process-wide counter, so two loads of one file differ there.
void expectSameText(CSVGDocument &doc, const std::string &what)
{
    const QByteArray utf8 = DocumentWriter(doc).utf8();
    EXPECT_TRUE(utf8 == doc.toSvgText().toUtf8()) << what << ": UTF-8 output differs";
    const QString b = DocumentWriter(doc).textThroughCopy();
    const QString a = doc.serialize();
    if (a == b)
        return;
    int i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    ADD_FAILURE() << what << ": first difference at " << i << "\n  direct: "
                  << a.mid(std::max(0, i - 60), 160).toStdString() << "\n  copy:   "
                  << b.mid(std::max(0, i - 60), 160).toStdString();
}

// Takes writes until its room is used up, then refuses them, as a full disk does.
class RefusingDevice : public QIODevice
{
public:
    explicit RefusingDevice(qint64 room) : m_room(room) {}
    qint64 taken = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        if (taken + length > m_room)
            return -1;
        taken += length;
        return length;
    }

private:
    qint64 m_room;
};

} // namespace

TEST(WriterCorpus, DirectWriteEqualsWriteThroughCopy)
{
    int n = 0;
    for (const char *svg : kDrawings) {
        CSVGDocument doc;
        ASSERT_TRUE(doc.loadFromText(QString::fromUtf8(svg), false));
        expectSameText(doc, "drawing " + std::to_string(n++));
        // And after a save: what the program reads back in the next session.
        CSVGDocument again;
        again.loadFromText(doc.serialize(), false);
        expectSameText(again, "saved drawing " + std::to_string(n - 1));
    }
}

// Larger than the pieces in which the UTF-8 output is encoded, with characters
// of two, three and four bytes at every depth.
TEST(WriterCorpus, LongDrawingWritesTheSameBytes)
{
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">");
    for (int i = 0; i < 3000; ++i) {
        svg += QStringLiteral("<g id=\"g%1\"><path d=\"M0 0 L%1 1 C1 2 3 4 5 6 Z\" transform=\"translate(%1,2)\"/>"
                              "<text>\u00e4 %1 \u4e2d \U0001F600</text></g>")
                   .arg(i);
    }
    svg += QStringLiteral("</svg>");
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(svg, false));
    expectSameText(doc, "long drawing");

    // Written piece by piece to a device, as Save writes the file.
    const QByteArray whole = DocumentWriter(doc).utf8();
    ASSERT_GT(whole.size(), 4 * 65536);
    QByteArray streamed;
    QBuffer buffer(&streamed);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(DocumentWriter(doc).writeUtf8(buffer, true));
    QByteArray expected = whole;
    expected.insert(DocumentWriter::declaration().size(), '\n');
    EXPECT_TRUE(streamed == expected);

    // A device that takes only part: the write fails, and the drawing can still be written.
    RefusingDevice full(100000);
    full.open(QIODevice::WriteOnly);
    EXPECT_FALSE(DocumentWriter(doc).writeUtf8(full));
    EXPECT_LE(full.taken, 100000);
    EXPECT_TRUE(DocumentWriter(doc).utf8() == whole);
}

// Real files: every SVG under /usr/share, up to a few hundred.
TEST(WriterCorpus, InstalledFilesWriteTheSameEitherWay)
{
    QStringList files;
    for (const char *root : {"/usr/share/icons", "/usr/share/doc", "/usr/share/pixmaps", "/usr/share"}) {
        QDirIterator it(QString::fromLatin1(root), {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext() && files.size() < 400) {
            const QString f = it.next();
            if (!files.contains(f))
                files << f;
        }
    }
    if (files.isEmpty())
        GTEST_SKIP() << "no SVG file installed";
    for (const QString &path : files) {
        CSVGDocument doc;
        if (doc.openFile(path))
            expectSameText(doc, path.toStdString());
    }
}
