// Files that are not well-formed XML (cut short, garbage, a zero byte inside, no svg
// root, empty, UTF-16 that does not decode) are refused with where reading stopped, and
// the open drawing stays as it was.
#include "svg/CSVGDocument.h"
#include "svg/XmlWellFormedness.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// 101 elements: the svg root and 100 rectangles on 4 lines each.
QByteArray wholeDrawing()
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                      "width=\"100\" height=\"100\">\n";
    for (int i = 0; i < 100; ++i)
        text += "<rect id=\"r" + QByteArray::number(i) + "\"\n x=\"" + QByteArray::number(i) +
                "\"\n width=\"1\"\n height=\"1\"/>\n";
    return text + "</svg>\n";
}

// Puts a byte order mark in front, then writes each UTF-16 code unit as two bytes: "<" (0x003C)
// becomes 3C 00 when little is set and 00 3C otherwise.
QByteArray utf16(const QByteArray &utf8, bool little)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray out = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(little ? lo : hi).append(little ? hi : lo);
    }
    return out;
}

// Counts the element and everything below it by recursion; a null element counts as 0, so a
// document without a root needs no check by the caller.
int countElements(CSVGElement *e)
{
    int n = e ? 1 : 0;
    if (e)
        for (CSVGElement *c : e->children())
            n += countElements(c);
    return n;
}

} // namespace

// Each case is written to disk and opened over a drawing that is already loaded, so one pass
// checks both the error message and that the failed open changed nothing.
TEST(WellFormedness, BrokenFilesAreRefusedWithWhereReadingStopped)
{
    const QByteArray whole = wholeDrawing();
    QByteArray random(1 << 20, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator generator(58);
    for (char &c : random)
        c = char(generator.bounded(256));
    QByteArray withZero = whole;
    withZero[whole.indexOf("<rect id=\"r50\"") + 3] = '\0';
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *what; // the fault named
        int line, column;
    };
    const int half = whole.indexOf("<rect id=\"r50\"");
    const Case cases[] = {
        {"cut mid-tag", whole.left(half + 8), "ends inside the tag <rect>", 203, 9},
        {"cut mid-attribute", whole.left(whole.indexOf("x=\"50\"") + 4), "ends inside an attribute value of the tag <rect>", 204, 6},
        {"half a file", whole.left(half), "ends inside the element <svg> opened at line 2", 203, 1},
        {"a zero byte", withZero, "a zero byte", 203, 4},
        {"random bytes", random, "", 0, 0},
        {"empty", QByteArray(), "the file is empty", 1, 1},
        {"blanks only", QByteArray(" \n\t\n"), "the file is empty", 3, 1},
        {"no svg root", QByteArray("<?xml version=\"1.0\"?>\n<html><rect/></html>"), "first element is <html>, not <svg>", 2, 1},
        {"text only", QByteArray("just words"), "text outside the svg element", 1, 1},
        {"end tag of another element", QByteArray("<svg>\n<g>\n<rect/></svg>"), "the end tag </svg> does not close the element <g> opened at line 2", 3, 8},
        {"two roots", QByteArray("<svg/><svg/>"), "a second element", 1, 7},
        {"comment left open", QByteArray("<svg><!-- x </svg>"), "a comment left open", 1, 6},
        {"unquoted value", QByteArray("<svg width=10/>"), "without quotes", 1, 6},
        // A value is read to its closing quote; a "<" before that quote is where reading stops.
        {"a < inside a value", QByteArray("<svg><rect x=\"1<2\"/></svg>"), "a \"<\" inside an attribute value of the tag <rect>", 1, 16},
        {"a value whose quote never comes before the next tag", QByteArray("<svg>\n<rect x='1\"/></svg>"), "a \"<\" inside an attribute value of the tag <rect>", 2, 14},
        {"a value of the other quote left open", QByteArray("<svg><rect x='1\">"), "ends inside an attribute value of the tag <rect>", 1, 18},
        {"utf-16 with a lone surrogate", QByteArray("\xFF\xFE<\0s\0v\0g\0/\0>\0\x00\xD8", 16), "lone surrogate", 1, 7},
        {"utf-16 without a byte order mark", utf16(whole, true).mid(2), "a zero byte", 1, 2},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("broken.svg"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closing flushes the buffered bytes, so openFile sees the whole case; Truncate above
        // drops what the previous case left under the same name.
        f.close();
        CSVGDocument doc;
        ASSERT_TRUE(doc.loadFromText(QStringLiteral("<svg><rect id=\"keep\" width=\"5\" height=\"5\"/></svg>"), false));
        // Set by hand so that the last check of the loop can tell a refused open that leaves the
        // flag alone from one that clears it.
        doc.setModified(true);
        const QString before = doc.toSvgText();
        EXPECT_FALSE(doc.openFile(path));
        const std::string error = doc.lastError().toStdString();
        EXPECT_TRUE(doc.lastError().startsWith(QStringLiteral("The file is no well-formed drawing: "))) << error;
        EXPECT_TRUE(doc.lastError().contains(QString::fromUtf8(c.what))) << error;
        if (c.line > 0) {
            EXPECT_TRUE(doc.lastError().endsWith(QStringLiteral("(line %1, column %2).").arg(c.line).arg(c.column))) << error;
        }
        // The open drawing as it was, still modified.
        EXPECT_EQ(doc.toSvgText(), before);
        EXPECT_NE(doc.getElementById(QStringLiteral("keep")), nullptr);
        EXPECT_TRUE(doc.isModified());
    }
}

// The counterpart to the refusals: the same drawing must open as plain UTF-8, as UTF-8 with a byte
// order mark, and as UTF-16 in both byte orders.
TEST(WellFormedness, WholeFilesOpenInEveryEncodingTheyMayCome)
{
    const QByteArray whole = wholeDrawing();
    const QByteArray cases[] = {whole, "\xEF\xBB\xBF" + whole, utf16(whole, true), utf16(whole, false)};
    QTemporaryDir dir;
    for (const QByteArray &bytes : cases) {
        const QString path = dir.filePath(QStringLiteral("whole.svg"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        CSVGDocument doc;
        ASSERT_TRUE(doc.openFile(path)) << doc.lastError().toStdString();
        // The root and 100 rectangles, with nothing lost or added in decoding. Finding r99, the
        // last rectangle, shows that reading got to the end.
        EXPECT_EQ(countElements(doc.rootElement()), 101);
        EXPECT_NE(doc.getElementById(QStringLiteral("r99")), nullptr);
    }
}

// The check counts the elements it saw and those of them with an id, for the reader to
// size its tables: tags inside comments, sections and values are none, nor are
// attributes that only start with "id".
TEST(WellFormedness, CountsTheElementsAndThoseWithAnId)
{
    struct Case {
        const char *text;
        int elements, withId;
    };
    // In the third case svg, g and two rectangles make 4 elements, of which g and the first
    // rectangle have an id. The name must match exactly, so "ID" and "xml:id" do not count, and an
    // element that gives id twice still counts once.
    const Case cases[] = {
        {"<svg/>", 1, 0},
        {"<svg id=\"s\"></svg>", 1, 1},
        {"<svg><g id='g'><rect id=\"a\" x=\"1\"/><rect x=\"2\"/></g></svg>", 4, 2},
        {"<svg><!-- <rect id=\"c\"/> --><![CDATA[<rect id=\"d\"/>]]><rect title=\"&lt;rect id=&quot;f&quot;/&gt;\" id=\"e\"/></svg>", 2, 1},
        {"<svg><rect idx=\"1\" xml:id=\"x\" ID=\"y\" data-id=\"z\"/></svg>", 2, 0},
        {"<svg><rect id=\"a\" id=\"b\"/></svg>", 2, 1},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE svg>\n<svg>\n<path\n id=\"p\"\n d=\"M0 0\"/>\n</svg>\n", 2, 1},
    };
    for (const Case &c : cases) {
        // A new tally for each case, so that no count carries over from the one before.
        XmlWellFormedness::Tally tally;
        const QByteArray text(c.text);
        EXPECT_FALSE(XmlWellFormedness::check(text.constData(), text.size(), 64, &tally).found()) << c.text;
        EXPECT_EQ(tally.elements, c.elements) << c.text;
        EXPECT_EQ(tally.withId, c.withId) << c.text;
    }
    // The same count on a long text: the root has no id, so 101 elements give 100 with one.
    XmlWellFormedness::Tally tally;
    const QByteArray whole = wholeDrawing();
    ASSERT_FALSE(XmlWellFormedness::check(whole.constData(), whole.size(), 64, &tally).found());
    EXPECT_EQ(tally.elements, 101);
    EXPECT_EQ(tally.withId, 100);
}
