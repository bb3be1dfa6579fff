/*
 * Inserts pictures, gradient fills and formatted text into fresh drawings and checks the
 * attributes written, the selection and the undo history. Most tests follow one pattern: serialize
 * the drawing, insert, look at the new elements, undo, and expect the same text again. The number
 * of history steps is checked as well, because a fill of several shapes must be a single step and
 * failed input must leave none.
 */
#include "EditTestSupport.h"

#include "edit/CSVGContentInsertion.h"

#include <QBuffer>
#include <QImage>

namespace {

// Makes a plain red PNG in memory and returns it as bare Base64, without the data URL prefix,
// which is the form insertImage is given here.
QString pngBase64(int width, int height, int dotsPerMetre)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The resolution has to be set before saving, since it is stored in the PNG and decides the
    // size the picture gets in the drawing.
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

// The picture's natural size in whole millimetres; under 1000 dots per
// metre counts as one dot per millimetre. Undo removes it.
TEST(ContentInsertion, ImageTakesItsNaturalSize)
{
    struct Case
    {
        int dotsPerMetre;
        const char *width, *height;
    };
    // The expected sizes follow from whole dots per millimetre with the fraction dropped: 3780 per
    // metre counts as 3, so 300 pixels become 100 mm; 2835 counts as 2 and gives 150. 500 would
    // come to 0 and is taken as 1, giving 300.
    const Case cases[] = {{3780, "100", "50"}, {2835, "150", "75"}, {500, "300", "150"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dotsPerMetre);
        CSVGDocument doc;
        newDrawing(doc);
        const QString before = doc.serialize();
        const QString data = pngBase64(300, 150, c.dotsPerMetre);
        CSVGContentInsertion::insertImage(&doc, data);
        ASSERT_EQ(doc.rootElement()->childCount(), 1);
        CSVGElement *image = doc.rootElement()->childAt(0);
        EXPECT_EQ(image->tagName(), "image");
        EXPECT_EQ(image->getAttribute("width"), c.width);
        EXPECT_EQ(image->getAttribute("height"), c.height);
        EXPECT_EQ(image->getAttribute("x"), "0");
        EXPECT_EQ(image->getAttribute("xlink:href"), "data:image/png;base64," + data);
        // The new picture must be the whole selection, not merely part of it.
        EXPECT_EQ(doc.selectedElements(), QList<CSVGElement *>{image});
        EXPECT_EQ(doc.history().size(), 1u);
        doc.history().undo();
        EXPECT_EQ(doc.serialize(), before);
    }
}

// Data that does not decode inserts nothing and records nothing.
TEST(ContentInsertion, UndecodableImageInsertsNothing)
{
    for (const QString &data : {QString(), QStringLiteral("bm90IGFuIGltYWdl"), QStringLiteral("%%%")}) {
        CSVGDocument doc;
        newDrawing(doc);
        CSVGContentInsertion::insertImage(&doc, data);
        EXPECT_EQ(doc.rootElement()->childCount(), 0);
        // The history is checked along with the drawing, since an empty step would make the user's
        // next undo appear to do nothing.
        EXPECT_EQ(doc.history().size(), 0u);
    }
}

// A gradient fills both selected shapes; one undo removes the gradient and
// restores both fills. A picked group member is filled alone.
TEST(ContentInsertion, FillIsOneUndoStep)
{
    // The gradient has no id of its own. The insertion must give it one, because the fills refer
    // to it as url(#id).
    const QString gradient = QStringLiteral(
        R"~(<linearGradient x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#ff0000"/>)~"
        R"~(<stop offset="1" stop-color="#0000ff"/></linearGradient>)~");
    CSVGDocument doc;
    newDrawing(doc);
    CSVGElement *a = addRect(doc, 0, 0, 10, 10);
    CSVGElement *b = addRect(doc, 20, 0, 10, 10);
    // One shape has a fill of its own and the other has none, so the undo must both bring back an
    // old value and remove an added one.
    a->setAttribute("fill", "#00ff00", true);
    // Ids are filled in before the snapshot is taken, so that an id first handed out during the
    // fill cannot make the text differ after the undo.
    doc.ensureIds();
    doc.selectElement(a, Qt::green);
    doc.selectElement(b, Qt::green);
    const QString before = doc.serialize();
    CSVGContentInsertion::setFillUrl(&doc, gradient);
    ASSERT_EQ(doc.rootElement()->childCount(), 3);
    // The gradient is added after the two rectangles, hence index 2.
    CSVGElement *server = doc.rootElement()->childAt(2);
    EXPECT_EQ(server->tagName(), "linearGradient");
    const QString url = "url(#" + server->getId() + ")";
    EXPECT_EQ(a->getAttribute("fill"), url);
    EXPECT_EQ(b->getAttribute("fill"), url);
    EXPECT_EQ(b->getAttribute("fill-opacity"), "1");
    EXPECT_EQ(doc.history().size(), 1u);
    doc.history().undo();
    EXPECT_EQ(doc.serialize(), before);

    CSVGDocument grouped;
    ASSERT_TRUE(grouped.loadFromText(R"~(<svg xmlns="http://www.w3.org/2000/svg"><g>)~"
                                     R"~(<rect width="5" height="5"/><rect x="9" width="5" height="5"/></g></svg>)~",
                                     false));
    CSVGElement *group = grouped.rootElement()->childAt(0);
    // The second member is selected itself, not its group. The fill must stay off both its sibling
    // and the group, from which the sibling would inherit it.
    grouped.selectElement(group->childAt(1), Qt::green);
    CSVGContentInsertion::setFillUrl(&grouped, gradient);
    EXPECT_TRUE(group->childAt(1)->getAttribute("fill").startsWith("url(#"));
    EXPECT_FALSE(group->childAt(0)->getAttribute("fill").startsWith("url(#"));
    EXPECT_FALSE(group->getAttribute("fill").startsWith("url(#"));
}

// Two top-level elements are imported without filling anything; text that
// does not parse changes nothing and records nothing.
TEST(ContentInsertion, FillNeedsOneParsedElement)
{
    CSVGDocument doc;
    newDrawing(doc);
    CSVGElement *a = addRect(doc, 0, 0, 10, 10);
    doc.selectElement(a, Qt::green);
    CSVGContentInsertion::setFillUrl(&doc, "<linearGradient/><radialGradient/>");
    // Three children are the rectangle and both gradients. With two candidates no fill is chosen,
    // yet the import still counts as one step.
    EXPECT_EQ(doc.rootElement()->childCount(), 3);
    EXPECT_FALSE(a->getAttribute("fill").startsWith("url("));
    EXPECT_EQ(doc.history().size(), 1u);

    const QString before = doc.serialize();
    CSVGContentInsertion::setFillUrl(&doc, "no markup");
    CSVGContentInsertion::setFillUrl(&doc, "");
    // A comment alone is well-formed markup but holds no element, so it must be treated like text
    // that does not parse. The one step in the history is still that of the import above.
    CSVGContentInsertion::setFillUrl(&doc, "<!-- -->");
    EXPECT_EQ(doc.serialize(), before);
    EXPECT_EQ(doc.history().size(), 1u);
}

// A bold, italic, underlined 12-point red text at (10, 20).
TEST(ContentInsertion, FormattedTextCarriesItsFormat)
{
    CSVGDocument doc;
    newDrawing(doc);
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setFontItalic(true);
    format.setFontUnderline(true);
    format.setFontPointSize(12);
    format.setFontFamily("DejaVu Sans");
    format.setForeground(QColor(255, 0, 0));
    const QString before = doc.serialize();
    // The canvas's selection frame follows the last announced selection.
    int announced = -1;
    // The count starts at -1, which no selection size can equal, so the check below fails if the
    // signal never comes. It is read while the signal is sent, so a signal sent before the
    // selection's last change would show as a different number.
    QObject::connect(&doc, &CSVGDocument::selectionChanged, [&] { announced = doc.selectedElements().size(); });
    CSVGElement *text = CSVGContentInsertion::insertFormattedText(&doc, "Ab", format, QPointF(10, 20));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(announced, doc.selectedElements().size());
    EXPECT_EQ(text->getAttribute("font-weight"), "bold");
    EXPECT_EQ(text->getAttribute("font-style"), "italic");
    EXPECT_EQ(text->getAttribute("text-decoration"), "underline");
    EXPECT_EQ(text->getAttribute("font-size"), "12");
    EXPECT_EQ(text->getAttribute("font-family"), "DejaVu Sans");
    EXPECT_EQ(text->getAttribute("fill"), "#ff0000");
    EXPECT_EQ(text->getAttribute("stroke-opacity"), "0");
    EXPECT_EQ(text->getAttributeNumber("x"), 10);
    EXPECT_EQ(text->getAttributeNumber("y"), 20);
    // Inserting text records two steps, unlike a picture or a fill, so it takes two undos to get
    // back to the starting text.
    EXPECT_EQ(doc.history().size(), 2u);
    doc.history().undo();
    doc.history().undo();
    EXPECT_EQ(doc.serialize(), before);

    QTextCharFormat plain;
    // Nothing but the size is set here. Weight, style and decoration must then be written out as
    // normal rather than left off, and the half point must survive.
    plain.setFontPointSize(9.5);
    CSVGElement *second = CSVGContentInsertion::insertFormattedText(&doc, "x", plain, QPointF(0, 0));
    EXPECT_EQ(second->getAttribute("font-weight"), "normal");
    EXPECT_EQ(second->getAttribute("font-style"), "normal");
    EXPECT_EQ(second->getAttribute("text-decoration"), "normal");
    EXPECT_EQ(second->getAttribute("font-size"), "9.5");
}
