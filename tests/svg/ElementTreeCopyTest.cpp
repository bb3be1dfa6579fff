// Copies of element trees between drawings in memory: the same drawing as writing the
// tree and reading the text back, without either; the copy and the source stay apart.
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/CSVGElementStyle.h"
#include "svg/CSVGStyleRule.h"
#include "svg/CSVGElementUse.h"
#include "svg/DocumentReader.h"
#include "svg/DocumentWriter.h"
#include "svg/ElementTreeCopy.h"
#include "svg/context/CSVGElementType.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace {

QString fixture(const char *name)
{
    QFile file(QStringLiteral(DRAVO_SOURCE_DIR "/tests/svg/fixtures/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "fixture missing: " << name;
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

QString pngPayload()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

QString wrapped(const QString &body, const QString &rootAttributes = QString())
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"400\" height=\"300\" viewBox=\"0 0 400 300\"%1>%2</svg>")
        .arg(rootAttributes, body);
}

struct Drawing {
    const char *name;
    QString text;
    // Changes made to the source after reading it: trees not straight from a reading.
    std::function<void(CSVGDocument &)> edit;
};

std::vector<Drawing> drawings()
{
    return {
        {"groups_and_transforms",
         wrapped("<g id=\"outer\" transform=\"translate(10,20) rotate(15)\"><rect x=\"1\" y=\"2\" width=\"30\" height=\"20\"/>"
                 "<g transform=\"scale(2)\"><circle cx=\"5\" cy=\"5\" r=\"4\"/><ellipse cx=\"40\" cy=\"9\" rx=\"6\" ry=\"3\"/>"
                 "</g></g><line x1=\"0\" y1=\"0\" x2=\"50\" y2=\"60\"/><polyline points=\"1,1 20,5 30,40\"/>"
                 "<polygon points=\"100,100 150,100 125,140\" transform=\"matrix(1 0 0 1 3 4)\"/>"
                 "<path d=\"M200 10 C 220 0 240 40 260 10 Q 280 -10 300 10 A 20 20 0 0 1 340 10 Z\"/>"),
         nullptr},
        {"use_references",
         wrapped("<defs><path id=\"star\" d=\"M0 0 L10 0 L5 8 Z\" fill=\"red\"/><g id=\"pair\"><use xlink:href=\"#star\"/>"
                 "<use xlink:href=\"#star\" x=\"20\"/></g></defs><use xlink:href=\"#star\" x=\"50\" y=\"60\"/>"
                 "<use xlink:href=\"#pair\" x=\"100\" y=\"100\" transform=\"rotate(30)\"/><use xlink:href=\"#missing\"/>"),
         nullptr},
        {"clip_paths",
         wrapped("<defs><clipPath id=\"window\"><rect x=\"10\" y=\"10\" width=\"50\" height=\"50\"/></clipPath></defs>"
                 "<g clip-path=\"url(#window)\"><circle cx=\"30\" cy=\"30\" r=\"40\"/></g>"
                 "<rect x=\"100\" y=\"0\" width=\"80\" height=\"80\" clip-path=\"url(#window)\"/>"),
         nullptr},
        {"gradients",
         wrapped("<defs><linearGradient id=\"lg\" x1=\"0\" x2=\"1\"><stop offset=\"0\" stop-color=\"#ff0000\"/>"
                 "<stop offset=\"1\" stop-color=\"#0000ff\" stop-opacity=\"0.5\"/></linearGradient>"
                 "<radialGradient id=\"rg\" xlink:href=\"#lg\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\" "
                 "gradientTransform=\"rotate(20)\"/></defs><rect width=\"50\" height=\"40\" fill=\"url(#lg)\"/>"
                 "<circle cx=\"100\" cy=\"50\" r=\"30\" style=\"fill:url(#rg);stroke:#000\"/>"),
         nullptr},
        {"style_sheet_and_classes", fixture("gradients-classes.svg"), nullptr},
        {"comments_cdata_doctype", fixture("comments-cdata.svg"), nullptr},
        {"text_runs_between_children", fixture("flowroot.svg"), nullptr},
        {"inkscape_text", fixture("inkscape-text.svg"), nullptr},
        {"text",
         wrapped("<text x=\"10\" y=\"40\" font-size=\"20\">Hello <tspan font-weight=\"bold\">bold</tspan> world &amp; "
                 "&lt;more&gt;</text><text xml:space=\"preserve\" x=\"10\" y=\"80\">  two  blanks <tspan> in </tspan></text>"
                 "<title>  A title</title>"),
         nullptr},
        {"image", wrapped(QStringLiteral("<image x=\"5\" y=\"6\" width=\"30\" height=\"20\" "
                                         "xlink:href=\"data:image/png;base64,%1\" transform=\"rotate(10)\"/>")
                              .arg(pngPayload())),
         nullptr},
        {"root_of_its_own", wrapped("<rect width=\"10\" height=\"10\"/>", " custom_attribute=\"kept\" inkscape:label=\"x\""),
         [](CSVGDocument &doc) {
             QJsonArray positions;
             positions.append(QJsonObject{{QStringLiteral("x"), 12.5}, {QStringLiteral("y"), 3}});
             doc.setCustomPositions(positions);
         }},
        {"root_with_a_view_box_only", fixture("viewbox-only.svg"), nullptr},
        {"nested_svg_without_a_size",
         wrapped("<svg x=\"10\" y=\"10\" viewBox=\"0 0 50 50\"><rect width=\"20\" height=\"20\"/></svg>"), nullptr},
        {"no_root_in_the_text", QStringLiteral("<g><rect width=\"5\" height=\"5\"/></g>"), nullptr},
        {"empty", QString(), nullptr},
        {"edited_after_reading",
         wrapped("<g id=\"g\"><rect id=\"r\" width=\"10\" height=\"10\" fill=\"#123456\"/></g><desc>d</desc>"),
         [](CSVGDocument &doc) {
             // Made without a reading: a generated id, an empty attribute, text with
             // leading blanks, a shape added by the program.
             CSVGElement *rect = doc.getElementById(QStringLiteral("r"));
             rect->setAttribute(QStringLiteral("fill"), QString(), true);
             rect->setAttribute(QStringLiteral("transform"), QStringLiteral("translate(3 4)"), true);
             for (CSVGElement *child : doc.rootElement()->children()) {
                 if (child->tagName() == QLatin1String("desc"))
                     child->setText(QStringLiteral("  \n leading blanks"), true);
             }
             CSVGElement *circle = doc.createElement(QStringLiteral("circle"));
             circle->setAttribute(QStringLiteral("cx"), QStringLiteral("50"), false);
             circle->setAttribute(QStringLiteral("r"), QStringLiteral("7"), false);
             doc.rootElement()->appendChild(circle, true);
             doc.addCutPolyline(QPolygonF({QPointF(0, 0), QPointF(20, 5), QPointF(40, 0)}));
         }},
    };
}

// The text road the copy stands for.
void readThroughText(CSVGDocument &source, CSVGDocument &target)
{
    target.loadFromText(DocumentWriter(source).text(), false);
}

std::vector<QRectF> topLevelBounds(CSVGDocument &doc)
{
    std::vector<QRectF> bounds;
    for (CSVGElement *child : doc.rootElement()->children()) {
        if (CSVGElementShape *shape = child->isShape() ? child->toShape() : nullptr)
            bounds.push_back(shape->bounds().toQRectF());
    }
    return bounds;
}

void expectOwnedBy(const CSVGElement *element, const CSVGDocument &doc)
{
    EXPECT_EQ(element->ownerDocument(), &doc) << element->tagName().toStdString();
    for (const CSVGElement *child : element->children())
        expectOwnedBy(child, doc);
}

} // namespace

// Each drawing of the table copied in memory gives the drawing the text road gives:
// the same text written, the same page, positions, bounds and style rules; every id
// of the copy leads to the copy's own element; the source is left as it was.
TEST(ElementTreeCopy, CopiesTheDrawingTheTextRoadReads)
{
    for (const Drawing &drawing : drawings()) {
        SCOPED_TRACE(drawing.name);
        CSVGDocument source;
        source.loadFromText(drawing.text, false);
        if (drawing.edit)
            drawing.edit(source);
        const bool sourceModified = source.isModified();

        // Copied first, so that writing the source cannot prepare its root for the copy.
        CSVGDocument copied;
        DocumentReader(copied).copyDrawing(source);
        const QString sourceAfterCopy = DocumentWriter(source).text();
        CSVGDocument read;
        readThroughText(source, read);

        const QString expected = DocumentWriter(read).text();
        EXPECT_EQ(DocumentWriter(copied).text(), expected);
        EXPECT_EQ(DocumentWriter(source).text(), sourceAfterCopy);
        EXPECT_EQ(source.isModified(), sourceModified);
        EXPECT_FALSE(copied.isModified());
        EXPECT_EQ(copied.canvasWidth(), read.canvasWidth());
        EXPECT_EQ(copied.canvasHeight(), read.canvasHeight());
        EXPECT_EQ(copied.customPositions(), read.customPositions());
        EXPECT_EQ(copied.readNotice(), read.readNotice());
        EXPECT_EQ(topLevelBounds(copied), topLevelBounds(read));
        EXPECT_EQ(copied.contentBounds(), read.contentBounds());
        EXPECT_EQ(copied.styleElements().size(), read.styleElements().size());
        for (const QString &id : read.ids().usedIds()) {
            const CSVGElement *inRead = read.getElementById(id);
            const CSVGElement *inCopy = copied.getElementById(id);
            // Markup kept as text is written without its generated id.
            if (!inRead || !expected.contains(QStringLiteral(" id=\"%1\"").arg(id)))
                continue;
            ASSERT_TRUE(inCopy) << id.toStdString();
            EXPECT_EQ(inCopy->ownerDocument(), &copied);
            EXPECT_EQ(inCopy->tagName(), inRead->tagName());
        }
        expectOwnedBy(&copied, copied);
    }
}

// The class rules of a style sheet are parsed in the copy, as a reading parses them.
TEST(ElementTreeCopy, StyleSheetsAreParsedInTheCopy)
{
    CSVGDocument source;
    ASSERT_TRUE(source.loadFromText(fixture("comments-cdata.svg"), false));
    ASSERT_TRUE(source.findStyleRule(QStringLiteral("blue")));
    CSVGDocument copied;
    DocumentReader(copied).copyDrawing(source);
    const CSVGStyleRule *rule = copied.findStyleRule(QStringLiteral("blue"));
    ASSERT_TRUE(rule);
    EXPECT_NE(rule, source.findStyleRule(QStringLiteral("blue")));
    ASSERT_EQ(copied.styleElements().size(), 1);
    EXPECT_EQ(copied.styleElements().first()->ownerDocument(), &copied);
}

// A "use" of the copy shows the copy's element, which outlives the source.
TEST(ElementTreeCopy, ReferencesLeadIntoTheCopyAndOutliveTheSource)
{
    auto source = std::make_unique<CSVGDocument>();
    source->loadFromText(wrapped("<defs><path id=\"p\" d=\"M0 0 L10 0 L10 10 Z\"/></defs>"
                                 "<use id=\"u\" xlink:href=\"#p\" x=\"40\" y=\"30\"/>"),
                         false);
    CSVGDocument copied;
    DocumentReader(copied).copyDrawing(*source);
    const QString before = DocumentWriter(copied).text();
    auto *use = dynamic_cast<CSVGElementUse *>(copied.getElementById(QStringLiteral("u")));
    ASSERT_TRUE(use);
    ASSERT_TRUE(use->target());
    EXPECT_EQ(use->target()->ownerDocument(), &copied);
    const QRectF shown = use->bounds().toQRectF();
    EXPECT_EQ(shown, QRectF(40, 30, 10, 10));

    // Changing or dropping the source leaves the copy as it was.
    source->getElementById(QStringLiteral("p"))->setAttribute(QStringLiteral("d"), QStringLiteral("M0 0 L99 99"), true);
    source.reset();
    EXPECT_EQ(DocumentWriter(copied).text(), before);
    use->markGeometryDirty();
    EXPECT_EQ(use->bounds().toQRectF(), shown);
}

// Changing the copy leaves the source as it was.
TEST(ElementTreeCopy, TheSourceStaysAsItIsWhenTheCopyChanges)
{
    CSVGDocument source;
    source.loadFromText(wrapped("<g id=\"g\"><rect id=\"r\" width=\"10\" height=\"10\"/></g>"), false);
    const QString before = DocumentWriter(source).text();
    CSVGDocument copied;
    DocumentReader(copied).copyDrawing(source);
    copied.getElementById(QStringLiteral("r"))->setAttribute(QStringLiteral("width"), QStringLiteral("99"), true);
    copied.rootElement()->deleteAllChildren();
    EXPECT_EQ(DocumentWriter(source).text(), before);
    EXPECT_EQ(source.getElementById(QStringLiteral("r"))->ownerDocument(), &source);
}

// A drawing read with an origin was moved once, as it was read; a copy of it stands
// where the drawing stands, where the text road moves it again.
TEST(ElementTreeCopy, ACopyIsNotMovedByTheOriginAgain)
{
    CSVGDocument source;
    source.loadFromText(wrapped("<rect width=\"20\" height=\"10\" x=\"50\" y=\"50\"/>", " originx=\"10\" originy=\"0\""), false);
    const std::vector<QRectF> placed = topLevelBounds(source);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_NEAR(placed.front().x(), 50 - 9.9, 1e-9);

    CSVGDocument copied;
    DocumentReader(copied).copyDrawing(source);
    EXPECT_EQ(topLevelBounds(copied), placed);

    CSVGDocument read;
    readThroughText(source, read);
    EXPECT_NEAR(topLevelBounds(read).front().x(), 50 - 2 * 9.9, 1e-9);
}

// A subtree copied into another drawing joins it: its ids in the target's table, its
// references resolved there, what the target held before untouched.
TEST(ElementTreeCopy, ASubtreeJoinsAnotherDrawing)
{
    CSVGDocument source;
    source.loadFromText(wrapped("<g id=\"kit\"><path id=\"leaf\" d=\"M0 0 L4 0 L4 4 Z\"/>"
                                "<use id=\"again\" xlink:href=\"#leaf\" x=\"10\"/></g>"),
                        false);
    CSVGDocument target;
    target.loadFromText(wrapped("<rect id=\"own\" width=\"5\" height=\"5\"/>"), false);
    CSVGElement *kit = ElementTreeCopy::copy(*source.getElementById(QStringLiteral("kit")), target, target.rootElement());
    ASSERT_TRUE(kit);
    EXPECT_EQ(target.getElementById(QStringLiteral("kit")), kit);
    EXPECT_EQ(kit->parent(), target.rootElement());
    ASSERT_EQ(kit->childCount(), 2);
    EXPECT_EQ(target.getElementById(QStringLiteral("leaf")), kit->childAt(0));
    auto *use = dynamic_cast<CSVGElementUse *>(target.getElementById(QStringLiteral("again")));
    ASSERT_TRUE(use);
    EXPECT_EQ(use->target(), kit->childAt(0)->toShape());
    EXPECT_TRUE(target.getElementById(QStringLiteral("own")));
    EXPECT_EQ(source.getElementById(QStringLiteral("leaf"))->ownerDocument(), &source);

    // The same subtree parsed below a root writes the same text.
    CSVGDocument parsed;
    parsed.newDocument();
    QString kitText;
    source.getElementById(QStringLiteral("kit"))->writeXml(kitText, 0, CSVGRect());
    parsed.parseXml(kitText, parsed.rootElement());
    ASSERT_EQ(parsed.rootElement()->childCount(), 1);
    QString copiedText, parsedText;
    kit->writeXml(copiedText, 0, CSVGRect());
    parsed.rootElement()->childAt(0)->writeXml(parsedText, 0, CSVGRect());
    EXPECT_EQ(copiedText, parsedText);
    EXPECT_EQ(copiedText, kitText);

    // A parent of another drawing takes nothing.
    CSVGDocument other;
    other.newDocument();
    EXPECT_EQ(ElementTreeCopy::copy(*kit, target, other.rootElement()), nullptr);
    EXPECT_EQ(ElementTreeCopy::copy(*kit, target, nullptr), nullptr);

    // Nor does the subtree itself: a copy below it would be copied on.
    const QString before = DocumentWriter(target).text();
    EXPECT_EQ(ElementTreeCopy::copy(*kit, target, kit), nullptr);
    EXPECT_EQ(ElementTreeCopy::copy(*target.rootElement(), target, kit->childAt(0)), nullptr);
    EXPECT_EQ(DocumentWriter(target).text(), before);
    // Beside itself it is an ordinary copy.
    CSVGElement *second = ElementTreeCopy::copy(*kit->childAt(0), target, kit);
    ASSERT_TRUE(second);
    EXPECT_EQ(kit->childCount(), 3);
    EXPECT_EQ(second->getAttribute(QStringLiteral("d")), kit->childAt(0)->getAttribute(QStringLiteral("d")));
}
