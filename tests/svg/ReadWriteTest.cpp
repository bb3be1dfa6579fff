#include "svg/context/CSVGContext.h"
#include "svg/DocumentWriter.h"
#include "svg/CActionAttr.h"
#include "svg/ElementTreeCopy.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "QtPrinters.h"
#include "tests/support/TempSettings.h"
#include "tests/support/XmlLint.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <memory>

namespace {
QString writeDoc(CSVGDocument &doc)
{
    return doc.toSvgText();
}

int countElements(CSVGElement *e)
{
    int n = 1;
    for (CSVGElement *c : e->children())
        n += countElements(c);
    return n;
}
} // namespace

struct RoundTripCase
{
    const char *name;
    const char *svg;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(RoundTrip, SecondWriteIsIdenticalAndValid)
{
    CSVGDocument first;
    first.loadFromText(QString::fromUtf8(GetParam().svg), false);
    const QString text1 = writeDoc(first);
    CSVGDocument second;
    second.loadFromText(text1, false);
    const QString text2 = writeDoc(second);
    EXPECT_EQ(text1, text2);
    // A third pass proves nothing grows with each save.
    CSVGDocument third;
    third.loadFromText(text2, false);
    EXPECT_EQ(writeDoc(third), text2);
}

TEST_P(RoundTrip, WrittenTextIsWellFormed)
{
    SKIP_WITHOUT_XMLLINT();
    CSVGDocument doc;
    doc.loadFromText(QString::fromUtf8(GetParam().svg), false);
    const QString text = writeDoc(doc);
    QString errors;
    EXPECT_TRUE(xmllintAccepts(text, &errors)) << errors.toStdString() << "\n" << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, RoundTrip,
    ::testing::Values(
        RoundTripCase{"special_chars",
                      "<svg width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\"><text x=\"1\" title=\"a &quot;q&quot; &amp; b &lt;c&gt;\">1 &lt; 2 &amp;&amp; 3 &gt; 2 \"ok\"</text></svg>"},
        RoundTripCase{"comments", "<?xml version=\"1.0\"?><!-- top --><svg><!-- inside -->\n<g><!-- deeper --><rect width=\"1\"/></g></svg>"},
        RoundTripCase{"cdata_style",
                      "<svg><defs><style type=\"text/css\"><![CDATA[.a{fill:red} .b > .c{stroke:blue}]]></style></defs><path class=\"a\" d=\"M0 0L1 1\"/></svg>"},
        RoundTripCase{"doctype", "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\"><svg><rect/></svg>"},
        RoundTripCase{"nested_groups", "<svg><g id=\"g1\"><g id=\"g2\"><g><rect x=\"1\"/><circle r=\"2\"/></g></g><path d=\"M0 0\"/></g></svg>"},
        RoundTripCase{"transforms",
                      "<svg><rect transform=\"matrix(1 0 0 1 5 6)\"/><rect transform=\"translate(10)\"/><rect transform=\"scale(2,3)\"/><rect transform=\"rotate(30 5 5)\"/><rect transform=\"skewX(10) skewY(20)\"/><rect transform=\"translate(1,2), scale(2)\"/></svg>"},
        RoundTripCase{"entities_numeric", "<svg><text>&#169; &#x4E2D; &unknown; &amp;lt;</text></svg>"},
        RoundTripCase{"prefixes",
                      "<svg xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"><sodipodi:namedview inkscape:zoom=\"1\"/><foo:bar foo:baz=\"1\"/><rect xml:space=\"preserve\"/></svg>"},
        RoundTripCase{"no_svg_root", "<g><rect width=\"3\"/></g>"},
        RoundTripCase{"single_quotes_and_text", "<svg><text x='1' y=\"2\">  hello <tspan>b</tspan> c  </text><title>T&amp;T</title></svg>"}),
    [](const ::testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

TEST(Reader, DecodesReferencesAndKeepsCdata)
{
    CSVGDocument doc;
    doc.loadFromText("<svg><text id=\"t\" title=\"a&amp;b &quot;c&quot;\">x &lt; y &#65;&#x42;</text>"
                     "<style id=\"s\"><![CDATA[.a{fill:red}]]></style></svg>",
                     false);
    CSVGElement *t = doc.getElementById("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getAttribute("title"), "a&b \"c\"");
    EXPECT_EQ(t->text(), "x < y AB");
    CSVGElement *s = doc.getElementById("s");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->childCount(), 1);
    EXPECT_EQ(s->childAt(0)->text(), "<![CDATA[.a{fill:red}]]>");
}

TEST(Reader, PageSizeAndStructure)
{
    CSVGDocument doc;
    doc.loadFromText("<svg width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\"/>", false);
    EXPECT_EQ(doc.canvasWidth(), 100);
    EXPECT_EQ(doc.canvasHeight(), 50);
    doc.loadFromText("<svg width=\"100%\" height=\"100%\" viewBox=\"0,0,210,297\"/>", false);
    EXPECT_EQ(doc.canvasWidth(), 210);
    EXPECT_EQ(doc.canvasHeight(), 297);
    doc.loadFromText("<svg width=\"100%\" height=\"100%\" viewBox=\"0 0  300 400\"/>", false);
    EXPECT_EQ(doc.canvasWidth(), 210);

    doc.loadFromText("<svg><g id=\"g\"><rect id=\"r\"></g><circle id=\"c\"/></svg>", false);
    ASSERT_NE(doc.getElementById("c"), nullptr);
    EXPECT_EQ(doc.getElementById("c")->parent(), doc.getElementById("g"));
    EXPECT_EQ(doc.getElementById("r")->parent(), doc.getElementById("g"));

    doc.loadFromText("<svg><path id=\"path_41\"/><g id=\"g_7\"/></svg>", false);
    doc.rootElement()->appendChild(doc.createElement("rect"), false);
    doc.ensureIds();
    EXPECT_NE(doc.getElementById("path_41"), nullptr);
}

TEST(Reader, MalformedInputNeverCrashes)
{
    const char *inputs[] = {"", "<", "<svg", "<svg a=", "<svg a=\"1", "<!--", "<![CDATA[", "<!DOCTYPE", "</svg></svg></g>",
                            "<svg><g></svg></g><rect/>", "text only", "<svg>&#xFFFFFFFF;&#0;&#xD800;&</svg>", "<?xml", "<>"};
    for (const char *in : inputs) {
        CSVGDocument doc;
        EXPECT_TRUE(doc.loadFromText(QString::fromUtf8(in), false));
        ASSERT_NE(doc.rootElement(), nullptr) << in;
        EXPECT_FALSE(doc.toSvgText().isEmpty());
    }
}

// A lenient reading can take an "=", a quote or a blank into a name; such an element or
// attribute is left out and counted in the reading's notice, its children kept in its
// parent's place, and the written text is XML that reads back to itself.
struct NotANameCase
{
    const char *name;
    const char *svg;
    int leftOut;
    const char *kept; // id of a shape that stays, and the parent id it stays in ("" for the root)
    const char *keptParent;
};

class NamesThatAreNotXmlNames : public ::testing::TestWithParam<NotANameCase>
{
};

TEST_P(NamesThatAreNotXmlNames, AreLeftOutAndTheWrittenTextIsXml)
{
    SKIP_WITHOUT_XMLLINT();
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(QString::fromUtf8(GetParam().svg), false));
    EXPECT_TRUE(doc.readNotice().startsWith(QString::number(GetParam().leftOut) + " element or attribute names"))
        << doc.readNotice().toStdString();
    CSVGElement *kept = doc.getElementById(GetParam().kept);
    ASSERT_NE(kept, nullptr);
    const QString parentId = QString::fromUtf8(GetParam().keptParent);
    EXPECT_EQ(kept->parent(), parentId.isEmpty() ? doc.rootElement() : doc.getElementById(parentId));
    EXPECT_EQ(kept->getAttribute("width"), "3");

    const QString text = writeDoc(doc);
    QString errors;
    EXPECT_TRUE(xmllintAccepts(text, &errors)) << errors.toStdString() << "\n" << text.toStdString();
    QXmlStreamReader xml(text);
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << "\n" << text.toStdString();
    CSVGDocument back;
    ASSERT_TRUE(back.loadFromText(text, false));
    EXPECT_EQ(writeDoc(back), text);
    EXPECT_TRUE(back.readNotice().isEmpty()) << back.readNotice().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, NamesThatAreNotXmlNames,
    ::testing::Values(
        // The name runs to the "/" of the address: imagemlns="http:
        NotANameCase{"address_in_tag", "<svg><imagemlns=\"http://a.b/c\" width=\"2\"/><rect id=\"r\" width=\"3\"/></svg>", 1,
                     "r", ""},
        NotANameCase{"blank_in_attribute", "<svg><rect id=\"r\" a b=\"1\" width=\"3\"/></svg>", 1, "r", ""},
        NotANameCase{"opened_element_keeps_children_in_place",
                     "<svg><g id=\"g\"><a\"b><rect id=\"r\" width=\"3\"/></a\"b><circle id=\"c\"/></g>"
                     "<path id=\"p\"/></svg>",
                     1, "r", "g"},
        NotANameCase{"two_colons", "<svg><a:b:c x=\"1\"/><rect id=\"r\" p:q:r=\"1\" width=\"3\"/></svg>", 2, "r", ""},
        NotANameCase{"leading_digit_or_colon", "<svg><1x/><rect id=\"r\" 2y=\"1\" :z=\"1\" width=\"3\"/></svg>", 3, "r", ""},
        NotANameCase{"declaration_keyword", "<svg><desc>a <!\xC2\xAD[CDATA[x]]> b</desc><!a\"b c><rect id=\"r\" width=\"3\"/></svg>",
                     2, "r", ""},
        NotANameCase{"markup_characters", "<svg><rect id=\"r\" a<b=\"1\" c&d=\"2\" width=\"3\"/></svg>", 2, "r", ""}),
    [](const ::testing::TestParamInfo<NotANameCase> &info) { return std::string(info.param.name); });

// A name left out takes no id of the attribute vocabulary, which lasts as long as the
// process: a file of made-up names would otherwise use its ids up for good.
TEST(NamesThatAreNotXmlNames, TakeNoVocabularyId)
{
    CSVGContext &ctx = CSVGContext::instance();
    const QString fresh = QStringLiteral("q%1").arg(QDateTime::currentMSecsSinceEpoch());
    const QString text = QStringLiteral("<svg><rect id=\"r\" %1<a=\"1\" %1:b:c=\"2\" 9%1=\"3\" %1&d=\"4\" width=\"3\"/></svg>")
                             .arg(fresh);
    const int before = ctx.attributeCount();
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(text, false));
    EXPECT_TRUE(doc.readNotice().startsWith(QStringLiteral("4 element or attribute names"))) << doc.readNotice().toStdString();
    EXPECT_EQ(ctx.attributeCount(), before);
    // A made-up name that is an XML name is kept, by its element.
    ASSERT_TRUE(doc.loadFromText(QStringLiteral("<svg><rect %1=\"1\"/></svg>").arg(fresh), false));
    EXPECT_EQ(ctx.attributeCount(), before);
    EXPECT_TRUE(writeDoc(doc).contains(QStringLiteral("%1=\"1\"").arg(fresh)));
}

namespace {
// The attributes whose names start with prefix of each element of a written drawing,
// "name=value" in the written order, by the element's id.
QMap<QString, QStringList> attributesStartingWith(const QString &written, const QString &prefix)
{
    QMap<QString, QStringList> out;
    QXmlStreamReader xml(written);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        QStringList list;
        for (const QXmlStreamAttribute &a : xml.attributes()) {
            if (a.qualifiedName().startsWith(prefix))
                list << a.qualifiedName() + QLatin1Char('=') + a.value();
        }
        if (!list.isEmpty())
            out.insert(xml.attributes().value(QStringLiteral("id")).toString(), list);
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The drawing made of the expected attributes, each element a rect of its id.
QString drawingOf(const QMap<QString, QStringList> &attributes)
{
    QString text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\">");
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        text += QStringLiteral("<rect id=\"%1\" width=\"1\" height=\"1\"").arg(it.key());
        for (const QString &pair : it.value()) {
            const int eq = pair.indexOf(QLatin1Char('='));
            text += QStringLiteral(" %1=\"%2\"").arg(pair.left(eq), pair.mid(eq + 1));
        }
        text += QStringLiteral("/>");
    }
    return text + QStringLiteral("</svg>");
}
} // namespace

// A file may bring more made-up attribute names than 16-bit ids could number. Each is
// kept by its element and written back in its place; a copy, a clone and undo keep it;
// none takes a process-wide id, so the next drawing keeps its own as well, and closing
// the drawings gives their memory back.
TEST(MadeUpAttributeNames, StayWithTheirDrawingHoweverMany)
{
    CSVGContext &ctx = CSVGContext::instance();
    const QString p = QStringLiteral("q%1_").arg(QDateTime::currentMSecsSinceEpoch());
    // 71,000 distinct names on 710 elements, and one name that every element holds.
    QMap<QString, QStringList> expected;
    for (int e = 0; e < 710; ++e) {
        QStringList &list = expected[QStringLiteral("r%1").arg(e, 3, 10, QLatin1Char('0'))];
        for (int k = 0; k < 100; ++k)
            list << QStringLiteral("%1%2_%3=%2.%3").arg(p).arg(e).arg(k);
        list << QStringLiteral("%1all=%2").arg(p).arg(e);
    }
    QMap<QString, QStringList> own;
    own[QStringLiteral("s")] = QStringList{QStringLiteral("z%1a=1").arg(p), QStringLiteral("z%1b=2").arg(p)};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("names.svg"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(drawingOf(expected).toUtf8());
    }
    {
        // What the first drawing of a process sets up for good.
        const QString warmPath = dir.filePath(QStringLiteral("warm.svg"));
        QFile f(warmPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(drawingOf({{QStringLiteral("w"), {QStringLiteral("w%1=1").arg(p)}}}).toUtf8());
        f.close();
        CSVGDocument warm;
        ASSERT_TRUE(warm.openFile(warmPath));
        writeDoc(warm);
    }
    const int names = ctx.attributeCount();
    const std::size_t heap = heapInUse();
    {
        auto first = std::make_unique<CSVGDocument>();
        ASSERT_TRUE(first->openFile(path)) << first->lastError().toStdString();
        EXPECT_EQ(first->getElementById(QStringLiteral("r705"))->getAttribute(p + QStringLiteral("705_99")),
                  QStringLiteral("705.99"));
        EXPECT_EQ(attributesStartingWith(writeDoc(*first), p), expected);

        CSVGDocument second;
        ASSERT_TRUE(second.loadFromText(drawingOf(own), false));
        EXPECT_EQ(attributesStartingWith(writeDoc(second), QStringLiteral("z") + p), own);

        // A clone, a copy into the other drawing and a paste there carry them.
        CSVGElement *r = first->getElementById(QStringLiteral("r007"));
        CSVGElement *clone = r->clone(true);
        clone->setAttribute(QStringLiteral("id"), QStringLiteral("clone"), false);
        first->rootElement()->appendChild(clone, false);
        CSVGElement *copy = ElementTreeCopy::copy(*r, second, second.rootElement());
        ASSERT_NE(copy, nullptr);
        copy->setAttribute(QStringLiteral("id"), QStringLiteral("copy"), false);
        first->selectElement(r, Qt::green);
        second.importAtPosition(first->selectionToSvgText(), CSVGPoint(50, 50));
        ASSERT_EQ(second.selectedElements().size(), 1);
        second.selectedElements().first()->setAttribute(QStringLiteral("id"), QStringLiteral("pasted"), false);
        for (const char *id : {"clone", "copy", "pasted"})
            expected[QLatin1String(id)] = expected[QStringLiteral("r007")];
        // Undo takes a changed value back.
        const QString name = p + QStringLiteral("7_50");
        auto *change = new CActionAttr(first.get(), r, name);
        first->history().push(change);
        r->setAttribute(name, QStringLiteral("changed"), true);
        change->recordNewState();
        first->history().undo();
        EXPECT_EQ(r->getAttribute(name), QStringLiteral("7.50"));

        QMap<QString, QStringList> inFirst = expected;
        inFirst.remove(QStringLiteral("copy"));
        inFirst.remove(QStringLiteral("pasted"));
        EXPECT_EQ(attributesStartingWith(writeDoc(*first), p), inFirst);
        first.reset();
        QMap<QString, QStringList> inSecond;
        for (const char *id : {"copy", "pasted"})
            inSecond[QLatin1String(id)] = expected[QStringLiteral("r007")];
        const QString written = writeDoc(second);
        EXPECT_EQ(attributesStartingWith(written, p), inSecond);
        EXPECT_EQ(attributesStartingWith(written, QStringLiteral("z") + p), own);
    }
    EXPECT_EQ(ctx.attributeCount(), names);
    // The vocabulary kept each name's text and table entry for good, over 4 MB here.
    const long long kept = static_cast<long long>(heapInUse()) - static_cast<long long>(heap);
    RecordProperty("heap_bytes_kept", static_cast<int>(kept));
    EXPECT_LT(kept, 512 * 1024);
}

// Made-up property names in a "style" or a class rule take no vocabulary id either when
// styles are computed, written or rewritten; what they leave is the written text.
TEST(MadeUpStyleNames, TakeNoVocabularyIdAndStayInTheWrittenStyle)
{
    CSVGContext &ctx = CSVGContext::instance();
    const QString p = QStringLiteral("q%1").arg(QDateTime::currentMSecsSinceEpoch());
    QString many;
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("%1-m%2:%2;").arg(p).arg(i);
    const QString text =
        QStringLiteral("<svg><style>.c{fill:#00ff00;%1-r:1}</style>"
                       "<g id=\"g\" style=\"stroke:#0000ff;%1-g:3\">"
                       "<rect id=\"a\" class=\"c\" width=\"3\" height=\"3\" style=\"%1-1:1;opacity:0.5;%1-2:2\"/>"
                       "<rect id=\"b\" width=\"2\" height=\"2\" style=\"fill:#ff0000;%1-3:x;%1-3:y\"/>"
                       "<rect id=\"c\" width=\"2\" height=\"2\" style=\"%2\"/></g></svg>")
            .arg(p, many);
    {
        // Writing enters names of its own once.
        CSVGDocument warm;
        ASSERT_TRUE(warm.loadFromText(QStringLiteral("<svg><rect style=\"fill:red\"/></svg>"), false));
        writeDoc(warm);
    }
    const int before = ctx.attributeCount();
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(text, false));
    struct Expected
    {
        const char *id, *fill, *stroke, *opacity;
    };
    for (const Expected &e : {Expected{"g", "#000000", "#0000ff", ""}, Expected{"a", "#00ff00", "#0000ff", "0.5"},
                              Expected{"b", "#ff0000", "#0000ff", ""}, Expected{"c", "#000000", "#0000ff", ""}}) {
        CSVGElementShape *shape = doc.getElementById(QLatin1String(e.id))->toShape();
        ASSERT_NE(shape, nullptr) << e.id;
        EXPECT_EQ(shape->styleValue(QStringLiteral("fill")), QLatin1String(e.fill)) << e.id;
        EXPECT_EQ(shape->styleValue(QStringLiteral("stroke")), QLatin1String(e.stroke)) << e.id;
        EXPECT_EQ(shape->styleValue(QStringLiteral("opacity")), QLatin1String(e.opacity)) << e.id;
        EXPECT_TRUE(shape->styleValue(p + QStringLiteral("-g")).isEmpty()) << e.id;
        EXPECT_TRUE(shape->getAttribute(p + QStringLiteral("-1")).isEmpty()) << e.id;
    }
    const QString written = writeDoc(doc);
    EXPECT_TRUE(written.contains(QStringLiteral("style=\"%1-1:1;opacity:0.5;%1-2:2\"").arg(p))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("style=\"%1\"").arg(many)));

    // Setting a property the style declares rewrites the style: the made-up ones stay,
    // once each with their last value, after the known ones.
    CSVGElement *b = doc.getElementById(QStringLiteral("b"));
    b->setAttribute(QStringLiteral("fill"), QStringLiteral("#123456"), true);
    EXPECT_EQ(b->getAttribute(QStringLiteral("style")), QStringLiteral("fill:#123456;%1-3:y;").arg(p));
    EXPECT_EQ(b->toShape()->styleValue(QStringLiteral("fill")), QStringLiteral("#123456"));
    EXPECT_TRUE(writeDoc(doc).contains(QStringLiteral("style=\"fill:#123456;%1-3:y;\"").arg(p)));

    // Taking the group apart moves its style into plain values.
    doc.selectElement(doc.getElementById(QStringLiteral("g")), QColor(Qt::green));
    doc.ungroupSelection();
    EXPECT_EQ(doc.getElementById(QStringLiteral("g")), nullptr);
    EXPECT_EQ(doc.getElementById(QStringLiteral("c"))->toShape()->styleValue(QStringLiteral("stroke")),
              QStringLiteral("#0000ff"));
    writeDoc(doc);
    EXPECT_EQ(ctx.attributeCount(), before);
}

// A text is made with a font size; an empty one read, which is not written, left the
// drawing read back with that size where the first reading had none.
TEST(Reader, AnEmptyValueKeepsWhatTheElementIsMadeWith)
{
    for (const char *text : {"<svg><text x=\"1\" y=\"10\" font-size=\"\">Ab</text></svg>",
                             "<svg><text x=\"1\" y=\"10\" font-size=\"4svg>",
                             "<svg><text font-size=\"20\" font-size=\"\"/></svg>"}) {
        CSVGDocument doc;
        ASSERT_TRUE(doc.loadFromText(QString::fromLatin1(text), false)) << text;
        doc.ensureIds();
        const CSVGElement *t = doc.rootElement()->children().value(0);
        ASSERT_NE(t, nullptr) << text;
        EXPECT_FALSE(t->getAttribute(QStringLiteral("font-size")).isEmpty()) << text;
        const QString written = writeDoc(doc);
        CSVGDocument again;
        ASSERT_TRUE(again.loadFromText(written, false));
        EXPECT_EQ(writeDoc(again), written) << text;
    }
}

namespace {
int depthBelow(const CSVGElement *e)
{
    int deepest = 0;
    for (const CSVGElement *c : e->children())
        deepest = std::max(deepest, depthBelow(c) + 1);
    return deepest;
}
} // namespace

// An end tag with nothing open ends nothing. It took the drawing's own parent off the
// reader's stack, after which every element went inside the one before: a drawing
// nested beyond the reader's limit, whose written text the reader then refused.
TEST(Reader, EndTagsWithNothingOpenEndNothing)
{
    QString text = QStringLiteral("<svg><rect id=\"r\" width=\"1\" height=\"1\"/></svg>");
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("</g><g><rect width=\"1\" height=\"1\"/></g>");
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(text, false));
    EXPECT_LE(depthBelow(&doc), 3);
    doc.ensureIds();
    const QString written = writeDoc(doc);
    CSVGDocument again;
    ASSERT_TRUE(again.loadFromText(written, false)) << again.lastError().toStdString();
    EXPECT_EQ(writeDoc(again), written);
}

// Blanks before the "=" belong to no name: the attribute is read as XML reads it.
TEST(Reader, BlanksBeforeTheEqualsSignAreNoPartOfTheName)
{
    CSVGDocument doc;
    doc.loadFromText("<svg><rect id=\"r\" width =\"3\" height\n\t= '4'/></svg>", false);
    CSVGElement *r = doc.getElementById("r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getAttribute("width"), "3");
    EXPECT_EQ(r->getAttribute("height"), "4");
    EXPECT_TRUE(doc.readNotice().isEmpty()) << doc.readNotice().toStdString();
}

TEST(Writer, FrameAndModifiedFlag)
{
    CSVGDocument doc;
    doc.loadFromText("<svg><g><path d=\"M0 0\"/></g></svg>", false);
    EXPECT_FALSE(doc.isModified());
    const QString text = doc.toSvgText();
    EXPECT_FALSE(doc.isModified());
    EXPECT_TRUE(text.startsWith(DocumentWriter::declaration() + "<svg "));
    EXPECT_EQ(text.count("custom_positions=\""), 1);
    EXPECT_TRUE(text.contains("> <g id=\"")) << text.toStdString();
    EXPECT_TRUE(text.contains(">  <path d=\"M0 0\" id=\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n </g>\n</svg>\n")) << text.toStdString();
    doc.rootElement()->setAttribute("fill", "red", true);
    doc.toSvgText();
    EXPECT_TRUE(doc.isModified());

    CSVGDocument empty;
    const QString e = empty.serialize();
    EXPECT_TRUE(e.endsWith("/>\n"));
    EXPECT_TRUE(e.contains("custom_positions=\""));
}

TEST(Writer, CustomPositionsSurvive)
{
    CSVGDocument doc;
    doc.setCustomPositions(QJsonArray{QJsonObject{{"id", "7"}, {"color", "rgb(1,2,3)"}, {"name", "Hood"}}});
    const QString text = doc.toSvgText();
    CSVGDocument back;
    back.loadFromText(text, false);
    ASSERT_EQ(back.customPositions().size(), 1);
    EXPECT_EQ(back.customPositions().at(0).toObject().value("name").toString(), "Hood");
}

TEST(Reader, OpenFileReadsFirst)
{
    CSVGDocument doc;
    doc.loadFromText("<svg><rect id=\"keep\"/></svg>", false);
    EXPECT_FALSE(doc.openFile(""));
    EXPECT_FALSE(doc.openFile("/nonexistent/folder/file.svg"));
    EXPECT_FALSE(doc.lastError().isEmpty());
    EXPECT_NE(doc.getElementById("keep"), nullptr);

    QTemporaryDir dir;
    const QString path = dir.filePath("d.svg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<svg>\r\n<rect id=\"fromfile\"/>\r\n</svg>");
    f.close();
    EXPECT_TRUE(doc.openFile(path));
    EXPECT_EQ(doc.getElementById("keep"), nullptr);
    EXPECT_NE(doc.getElementById("fromfile"), nullptr);
}

// A file read only in part opens nothing: the open drawing stays.
TEST(Reader, FilesNotReadWholeAreRefused)
{
    QTemporaryDir dir;
    // Sparse: it takes no room, and is larger than one buffer can hold.
    const QString huge = dir.filePath("huge.svg");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<svg><rect id=\"fromfile\"/>");
        ASSERT_TRUE(f.resize(qint64(1) << 31));
    }
    // A file that claims more bytes than a read gives, as one cut short under the reader.
    const QString shortRead = QStringLiteral("/sys/devices/system/cpu/online");
    for (const QString &path : {huge, shortRead}) {
        SCOPED_TRACE(path.toStdString());
        if (path == shortRead) {
            QFile probe(path);
            if (!probe.open(QIODevice::ReadOnly) || probe.size() <= probe.readAll().size()) {
                ADD_FAILURE() << "no file here reads shorter than its size";
                continue;
            }
        }
        CSVGDocument doc;
        doc.loadFromText("<svg><rect id=\"keep\"/></svg>", false);
        EXPECT_FALSE(doc.openFile(path));
        EXPECT_FALSE(doc.lastError().isEmpty());
        EXPECT_NE(doc.getElementById("keep"), nullptr);
    }
}

// Nesting deeper than the program keeps is refused with a reason, from text and
// from a file alike; a drawing at the limit opens whole.
TEST(Reader, NestingBeyondTheLimitIsRefused)
{
    const auto nested = [](int depth) {
        return QStringLiteral("<svg>") + QStringLiteral("<g>").repeated(depth)
               + QStringLiteral("<rect id=\"deep\" width=\"1\" height=\"1\"/>")
               + QStringLiteral("</g>").repeated(depth) + QStringLiteral("</svg>");
    };
    CSVGDocument atLimit;
    EXPECT_TRUE(atLimit.loadFromText(nested(1023), false));
    EXPECT_NE(atLimit.getElementById("deep"), nullptr);
    EXPECT_FALSE(atLimit.toSvgText().isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath("deep.svg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Unclosed, as a damaged file would be: the parse stops before the end.
    f.write(nested(50000).left(50000 * 3 + 5).toUtf8());
    f.close();
    CSVGDocument fromFile;
    EXPECT_FALSE(fromFile.openFile(path));
    EXPECT_TRUE(fromFile.lastError().contains("1024 levels")) << fromFile.lastError().toStdString();

    CSVGDocument fromText;
    EXPECT_FALSE(fromText.loadFromText(nested(1024), false));
    EXPECT_TRUE(fromText.lastError().contains("1024 levels"));
    EXPECT_EQ(fromText.getElementById("deep"), nullptr);
    ASSERT_NE(fromText.rootElement(), nullptr);
    EXPECT_TRUE(fromText.rootElement()->children().isEmpty());
}

// Elements read without an id get one of the form tag_N; ids of the file,
// also of that form, keep their elements, and no id names two elements.
TEST(Reader, GeneratedAndFileIdsStayDistinct)
{
    CSVGDocument doc;
    doc.loadFromText("<svg><path/></svg>", false);
    const QString probeId = doc.rootElement()->childAt(0)->getId();
    ASSERT_TRUE(probeId.startsWith("path_"));
    // Numbers count on from there: the next root takes one, the first path the
    // one after; the second path is offered the next and the file gives it to the third.
    const qulonglong next = probeId.mid(5).toULongLong() + 2;
    const QString text = QStringLiteral("<svg><path/><path id=\"own\"/><path id=\"path_%1\"/><rect/><path id=\"\"/></svg>")
                             .arg(next + 1);
    doc.loadFromText(text, false);
    const QVector<CSVGElement *> shapes = doc.rootElement()->children();
    ASSERT_EQ(shapes.size(), 5);
    EXPECT_EQ(shapes[0]->getId(), QStringLiteral("path_%1").arg(next));
    EXPECT_EQ(shapes[1]->getId(), "own");
    EXPECT_EQ(shapes[2]->getId(), QStringLiteral("path_%1").arg(next + 1));
    EXPECT_TRUE(shapes[4]->getId().isEmpty());
    QSet<QString> ids;
    for (CSVGElement *e : shapes) {
        if (!e->getId().isEmpty()) {
            EXPECT_EQ(doc.getElementById(e->getId()), e) << e->getId().toStdString();
            ids.insert(e->getId());
        }
    }
    EXPECT_EQ(ids.size(), 4);
    // An id generated and then replaced by the file's stays used.
    EXPECT_GE(doc.ids().usedIds().size(), 6);
    doc.ensureIds();
    EXPECT_FALSE(shapes[4]->getId().isEmpty());
    EXPECT_FALSE(ids.contains(shapes[4]->getId()));
    EXPECT_EQ(doc.getElementById(shapes[4]->getId()), shapes[4]);
}

TEST(Reader, RealWorldIconKeepsEveryElement)
{
    QStringList candidates;
    for (const char *root : {"/usr/share/icons", "/usr/share/pixmaps", "/usr/share/doc"}) {
        QDirIterator it(root, {"*.svg"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext() && candidates.size() < 5)
            candidates << it.next();
    }
    if (candidates.isEmpty())
        GTEST_SKIP() << "no SVG file installed";
    for (const QString &path : candidates) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(f.readAll());
        const int startTags = source.count(QRegularExpression("<[A-Za-z]"));
        CSVGDocument doc;
        ASSERT_TRUE(doc.openFile(path)) << path.toStdString();
        // every start tag became an element (the root counts once; nodes beside it are not in the count)
        EXPECT_EQ(countElements(doc.rootElement()), startTags) << path.toStdString();
        const QString text = doc.toSvgText();
        CSVGDocument again;
        again.loadFromText(text, false);
        EXPECT_EQ(countElements(again.rootElement()), startTags) << path.toStdString();
        if (haveXmllint()) {
            QString errors;
            EXPECT_TRUE(xmllintAccepts(text, &errors)) << path.toStdString() << errors.toStdString();
        }
    }
    SKIP_WITHOUT_XMLLINT() << "; element counts checked, well-formedness not";
}

TEST(Reader, FileOfPlainBytesReadsLikeText)
{
    // 7-bit files are parsed from their bytes; the result must match reading the same text.
    const char *cases[] = {
        "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY a \"b\">]>\n<svg width=\"10mm\"><!-- c -->"
        "<path d=\"M0 0 L5 5 Z\" name='q&amp;&#65;&bogus;&#x42;'/><text xml:space=\"preserve\"> a &lt; b </text>"
        "<style><![CDATA[.a{fill:red}]]></style></svg>",
        "  <svg><g><rect/></g><![CDATA[x]]><?pi x?></svg>\n<!-- after -->\n",
        "<svg><g id='a'><circle r = \"2\"/></g ><use xlink:href=\"#a\" x=\"3\"/></svg>",
    };
    // Files that are not well-formed are refused (WellFormednessTest); text is read leniently.
    QTemporaryDir dir;
    for (const char *markup : cases) {
        const QString path = dir.filePath("plain.svg");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(markup);
        f.close();
        CSVGDocument fromFile;
        ASSERT_TRUE(fromFile.openFile(path)) << fromFile.lastError().toStdString();
        CSVGDocument fromText;
        fromText.loadFromText(QString::fromLatin1(markup), false);
        // Generated ids count on across documents; everything else must agree.
        const QRegularExpression id(" id=\"[a-z]+_\\d+\"");
        EXPECT_EQ(fromFile.toSvgText().remove(id), fromText.toSvgText().remove(id)) << markup;
        EXPECT_EQ(countElements(fromFile.rootElement()), countElements(fromText.rootElement())) << markup;
    }
}

TEST(Reader, ViewBoxOnlyRootIsWrittenWithoutPageSize)
{
    CSVGDocument doc;
    doc.loadFromText("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 120 80\">"
                     "<svg id=\"inner\" x=\"5\" viewBox=\"0 0 5 5\"/><rect width=\"10\" height=\"10\"/></svg>",
                     false);
    // Inside the program the canvas still serves as the page.
    EXPECT_EQ(doc.canvasWidth(), 120);
    EXPECT_EQ(doc.canvasHeight(), 80);
    EXPECT_DOUBLE_EQ(doc.documentWidth(), 120.0);
    EXPECT_DOUBLE_EQ(doc.documentHeight(), 80.0);

    const QString text = doc.toSvgText();
    const QRegularExpression svgTags("<svg[^>]*>");
    auto tags = svgTags.globalMatch(text);
    int count = 0;
    while (tags.hasNext()) {
        const QString tag = tags.next().captured(0);
        EXPECT_FALSE(tag.contains(" width=") || tag.contains(" height=")) << tag.toStdString();
        ++count;
    }
    EXPECT_EQ(count, 2);
    CSVGDocument again;
    again.loadFromText(text, false);
    EXPECT_EQ(again.serialize(), doc.serialize());

    // Setting one side of the page takes the other from the canvas.
    doc.setTextElement({"width"}, {"300"}, false);
    EXPECT_EQ(doc.rootElement()->getAttribute("viewBox"), "0 0 300 80");
    EXPECT_EQ(doc.canvasWidth(), 300);
    EXPECT_EQ(doc.canvasHeight(), 80);

    // A drawing made in the program, and a file that gives its size, keep theirs.
    CSVGDocument fresh;
    EXPECT_TRUE(fresh.toSvgText().contains(" height=\"1520mm\"")) << fresh.toSvgText().toStdString();
    CSVGDocument sized;
    sized.loadFromText("<svg width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\"/>", false);
    EXPECT_TRUE(sized.toSvgText().contains(" width=\"100mm\""));
}

namespace {
CSVGElement *onlyChildOfType(CSVGElement *e, quint16 type)
{
    for (CSVGElement *c : e->children()) {
        if (c->typeId() == type)
            return c;
    }
    return nullptr;
}
} // namespace

struct TextCase
{
    const char *name;
    const char *body;
    const char *id;       // element whose text is looked at
    const char *expected; // CSVGElementText::text() of a text element, else the joined runs
};

class TextSurvivesSaving : public ::testing::TestWithParam<TextCase>
{
};

// Runs of an element in order: its own text, then every text node and line among its children.
QString joinedRuns(CSVGElement *e)
{
    if (e->typeId() == CSVGElementType::Text)
        return e->text();
    QString out = e->text();
    for (CSVGElement *c : e->children()) {
        if (c->typeId() == CSVGElementType::TextNode)
            out += c->text();
        else if (c->typeId() != CSVGElementType::Comment)
            out += joinedRuns(c);
    }
    return out;
}

TEST_P(TextSurvivesSaving, CharactersAndOrderStayAndTheSecondSaveIsTheFirst)
{
    const TextCase &c = GetParam();
    CSVGDocument doc;
    doc.loadFromText(QString::fromUtf8("<svg viewBox=\"0 0 100 100\">") + QString::fromUtf8(c.body) + "</svg>", false);
    ASSERT_NE(doc.getElementById(c.id), nullptr);
    EXPECT_EQ(joinedRuns(doc.getElementById(c.id)), QString::fromUtf8(c.expected));
    const QString first = doc.toSvgText();
    // Saving the same drawing again, and saving what was read back, change nothing.
    EXPECT_EQ(doc.toSvgText(), first);
    CSVGDocument back;
    back.loadFromText(first, false);
    ASSERT_NE(back.getElementById(c.id), nullptr) << first.toStdString();
    EXPECT_EQ(joinedRuns(back.getElementById(c.id)), QString::fromUtf8(c.expected)) << first.toStdString();
    const QString second = back.toSvgText();
    EXPECT_EQ(second, first);
    CSVGDocument third;
    third.loadFromText(second, false);
    EXPECT_EQ(third.toSvgText(), first);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextSurvivesSaving,
    ::testing::Values(
        TextCase{"preserved_label", "<text id=\"t\" xml:space=\"preserve\" x=\"1\" y=\"9\">Hood  left</text>", "t",
                 "Hood  left"},
        TextCase{"inkscape_lines",
                 "<text id=\"t\" xml:space=\"preserve\"><tspan sodipodi:role=\"line\" x=\"1\" y=\"9\">Line one</tspan>"
                 "<tspan sodipodi:role=\"line\" x=\"1\" y=\"19\"> two </tspan></text>",
                 "t", "Line one two "},
        TextCase{"preserved_mixed", "<text id=\"t\" xml:space=\"preserve\"> a <tspan> b </tspan> c </text>", "t",
                 " a  b  c "},
        TextCase{"mixed_runs", "<text id=\"t\">  a  <tspan>b</tspan>  c  </text>", "t", "a  b  c  "},
        TextCase{"pretty_printed", "<text id=\"t\">\n  <tspan>A</tspan>\n  <tspan>B</tspan>\n</text>", "t", "AB"},
        TextCase{"flow_para", "<flowRoot><flowPara id=\"p\">Use <flowSpan>A</flowSpan> end.</flowPara></flowRoot>", "p",
                 "Use A end."},
        TextCase{"flow_para_runs",
                 "<flowRoot>\n  <flowPara id=\"p\">x <flowSpan>1</flowSpan> y <!-- c --> z <flowSpan>2</flowSpan></flowPara>\n"
                 "</flowRoot>",
                 "p", "x 1 y  z 2"},
        TextCase{"escaped_runs", "<desc id=\"d\">1 &lt; 2 <b>&amp;</b> 3 &gt; 2</desc>", "d", "1 < 2 & 3 > 2"}),
    [](const ::testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

TEST(Writer, NoLayoutWhiteSpaceInsideText)
{
    CSVGDocument doc;
    doc.loadFromText("<svg><g id=\"g\"><text id=\"t\" xml:space=\"preserve\"><tspan id=\"s\">Hi</tspan></text>"
                     "<flowPara id=\"p\">Use <flowSpan id=\"f\">A</flowSpan> end.</flowPara></g></svg>",
                     false);
    const QString text = doc.serialize();
    // A preserved text keeps its one line: the writer's line feeds stay outside it.
    CSVGElement *span = doc.getElementById("s");
    ASSERT_NE(span, nullptr);
    ASSERT_EQ(span->childCount(), 1);
    const QString lineId = span->childAt(0)->getId();
    EXPECT_TRUE(text.contains("><tspan id=\"s\"><textcontent id=\"" + lineId + "\">Hi</textcontent></tspan></text>\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("<flowPara id=\"p\">Use <flowSpan id=\"f\">A</flowSpan> end.</flowPara>\n"))
        << text.toStdString();
    // The elements around them keep the layout of one element per line.
    EXPECT_TRUE(text.contains("\n </g>\n</svg>\n")) << text.toStdString();
    // Reading it back keeps the line element, so a later save does not renumber it.
    CSVGDocument back;
    back.loadFromText(text, false);
    ASSERT_NE(back.getElementById(lineId), nullptr) << text.toStdString();
    EXPECT_EQ(back.getElementById(lineId)->text(), "Hi");
    EXPECT_NE(onlyChildOfType(back.getElementById("p"), CSVGElementType::TextNode), nullptr);
}

