/*
 * Checks the text a document writes for a selection, for a clip rectangle and for a plot, and what
 * comes of pasting such text into a drawing. Drawings are read from text, shapes are selected or
 * clipped, and the result is judged by counting tags, by comparing bounds or by comparing pixels.
 * The pixel test runs the external program rsvg-convert and is skipped where that program is not
 * found; the others need only the document classes.
 */
#include "../svg_model/ModelTestSupport.h"
#include "svg/DocumentWriter.h"

#include "svg/CSVGElementUse.h"
#include "svg/PlotOutput.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// Gives an empty string when the program is not on the PATH, which the rendering test takes as its
// cue to skip.
QString rsvgConvert()
{
    return QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
}

// Writes the text to a file in dir, has rsvg-convert make a PNG beside it and reads that back. A
// failure on the way gives a null image, so callers check isNull before they compare pixels. The
// name keeps several renderings in one directory apart.
QImage renderWithRsvg(const QString &svg, QTemporaryDir &dir, const QString &name)
{
    const QString in = dir.filePath(name + QStringLiteral(".svg"));
    const QString out = dir.filePath(name + QStringLiteral(".png"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly))
        return QImage();
    f.write(svg.toUtf8());
    // Closing flushes the buffered bytes, so the whole drawing is on disk before the other process
    // opens it.
    f.close();
    QProcess p;
    p.start(rsvgConvert(), {QStringLiteral("-o"), out, in});
    // waitForFinished also gives false when the program could not be started or is still running
    // after 30 seconds.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QImage();
    return QImage(out).convertToFormat(QImage::Format_ARGB32);
}

// Counts the pixels in which some channel differs by more than 8, so slight differences in
// blending are let through: 200 against 208 counts as equal, 200 against 209 does not. Pictures of
// different size give one more than the pixel count of a, a number that no comparison of equal
// sizes can reach.
int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 8 || qAbs(qGreen(p) - qGreen(q)) > 8 || qAbs(qBlue(p) - qBlue(q)) > 8 ||
                qAbs(qAlpha(p) - qAlpha(q)) > 8)
                ++n;
        }
    }
    return n;
}

// A gradient-filled rectangle whose gradient takes its stops from another one, a circle
// painted by a class rule whose own fill is a gradient, a clipped square with a pattern,
// and an ellipse with its own gradient that is not copied.
const char *const kDrawing =
    "<defs>"
    "<linearGradient id=\"stops\"><stop offset=\"0\" stop-color=\"#ff0000\"/>"
    "<stop offset=\"1\" stop-color=\"#0000ff\"/></linearGradient>"
    "<linearGradient id=\"redblue\" xlink:href=\"#stops\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"/>"
    "<radialGradient id=\"glow\"><stop offset=\"0\" stop-color=\"#ffff00\"/>"
    "<stop offset=\"1\" stop-color=\"#00ff00\"/></radialGradient>"
    "<linearGradient id=\"other\"><stop offset=\"0\" stop-color=\"#00ffff\"/></linearGradient>"
    "<pattern id=\"dots\" width=\"10\" height=\"10\" patternUnits=\"userSpaceOnUse\">"
    "<rect width=\"5\" height=\"5\" fill=\"#ff00ff\"/></pattern>"
    "<clipPath id=\"half\"><rect x=\"120\" y=\"120\" width=\"30\" height=\"60\"/></clipPath>"
    "</defs>"
    "<style type=\"text/css\">.lit{fill:url(#glow)}\n.dim{fill:#333333}</style>"
    "<rect x=\"10\" y=\"10\" width=\"80\" height=\"60\" fill=\"url(#redblue)\"/>"
    "<circle class=\"lit\" cx=\"150\" cy=\"50\" r=\"35\"/>"
    "<rect x=\"120\" y=\"120\" width=\"60\" height=\"60\" fill=\"url(#dots)\" clip-path=\"url(#half)\"/>"
    "<ellipse cx=\"50\" cy=\"150\" rx=\"30\" ry=\"20\" fill=\"url(#other)\"/>";

// Gives a document that was not read from text a page of 200 by 200 with a matching viewBox, so
// that one unit of the drawing is one pixel in the rendering and the sample points below can be
// read off the coordinates in kDrawing.
void setPage(CSVGDocument &doc)
{
    CSVGElement *root = doc.rootElement();
    root->setAttribute("width", "200", true);
    root->setAttribute("height", "200", true);
    root->setAttribute("viewBox", "0 0 200 200", true);
}
} // namespace

TEST(Fragment, CopyAndPasteIntoAnEmptyDrawingRendersLikeTheSelection)
{
    if (rsvgConvert().isEmpty())
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    QTemporaryDir dir;

    // What the selection looks like: the drawing without the shape that is not copied.
    CSVGDocument reference;
    ASSERT_TRUE(reference.loadFromText(svgText(kDrawing), false));
    for (CSVGElement *e : reference.rootElement()->children()) {
        if (e->tagName() == "ellipse")
            reference.rootElement()->deleteChild(e);
    }
    const QImage expected = renderWithRsvg(reference.toSvgText(), dir, "reference");
    ASSERT_FALSE(expected.isNull());

    CSVGDocument source;
    ASSERT_TRUE(source.loadFromText(svgText(kDrawing), false));
    for (CSVGElement *e : source.rootElement()->children()) {
        // The ellipse is the one shape left out, and it alone uses the gradient "other", so that
        // id must not turn up in the fragment.
        if (e->isShape() && e->tagName() != "ellipse")
            source.selectElement(e, Qt::green);
    }
    // The writer has to follow references over more than one step. The rectangle names only
    // redblue, which in turn needs stops; the circle names no paint at all and reaches glow
    // through the rule for its class.
    const QString fragment = source.selectionToSvgText();
    EXPECT_FALSE(fragment.contains("other")) << fragment.toStdString();
    EXPECT_FALSE(fragment.contains(".dim")) << fragment.toStdString();
    EXPECT_EQ(fragment.count("id=\"stops\""), 1) << fragment.toStdString();

    CSVGDocument pasted;
    setPage(pasted);
    pasted.insertSvgFragment(fragment);
    const QString pastedText = pasted.toSvgText();
    const QImage actual = renderWithRsvg(pastedText, dir, "pasted");
    ASSERT_FALSE(actual.isNull());
    // Up to 20 pixels may differ, out of the 40000 in a picture of 200 by 200.
    EXPECT_LE(differingPixels(expected, actual), 20) << pastedText.toStdString();

    // The paint really came along: red to blue across the rectangle, the glow in the circle,
    // the pattern only in the clipped half.
    EXPECT_GT(qRed(actual.pixel(12, 40)), 200);
    // The rectangle runs from x 10 to 90, so the pixels at 12 and 88 lie about 3 and 98 percent
    // along the gradient, close to pure red and pure blue.
    EXPECT_GT(qBlue(actual.pixel(88, 40)), 200);
    // The radial gradient starts with #ffff00 in its middle, so both red and green must be high at
    // the centre of the circle.
    EXPECT_GT(qRed(actual.pixel(150, 50)), 200);
    EXPECT_GT(qGreen(actual.pixel(150, 50)), 200);
    // The square spans x 120 to 180 but the clip ends at 150, so x 170 must stay fully
    // transparent.
    EXPECT_EQ(qAlpha(actual.pixel(170, 150)), 0);
}

TEST(Fragment, DependenciesComeBeforeTheElementAndTearLinesStayOut)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(
        svgText("<defs><linearGradient id=\"lg\"><stop offset=\"0\"/></linearGradient></defs>"
                "<style>.k{stroke:#ff0000}</style>"
                "<g id=\"grp\"><rect id=\"r1\" width=\"5\" height=\"5\" fill=\"url(#lg)\"/>"
                "<rect id=\"r2\" class=\"k\" width=\"5\" height=\"5\" fill=\"url(#lg)\"/></g>"
                "<path id=\"tear\" d=\"M0 0 L10 0\" tear_line=\"true\"/>"),
        false));
    // No shape is passed over here, the path marked tear_line included, so it is not this loop
    // that keeps it out of the text.
    for (CSVGElement *e : doc.rootElement()->children()) {
        if (e->isShape())
            doc.selectElement(e, Qt::green);
    }
    const QString text = doc.selectionToSvgText();
    // Both rectangles are filled with lg, yet it may be written once only. The leading space makes
    // the search match the id attribute itself and not the end of a longer name.
    EXPECT_EQ(text.count(" id=\"lg\""), 1);
    EXPECT_LT(text.indexOf(" id=\"lg\""), text.indexOf("<g"));
    EXPECT_LT(text.indexOf("<style type=\"text/css\">\n.k{stroke:#ff0000}\n</style>\n"), text.indexOf("<g"));
    EXPECT_FALSE(text.contains("tear")) << text.toStdString();
    // Asked again for the same text, the writer adds nothing it already holds.
    QString again = text;
    doc.writeElementDependencies(doc.getElementById("grp"), again);
    EXPECT_EQ(again, text);
    EXPECT_FALSE(text.startsWith("<?xml"));
    // With nothing selected the result is an empty string, not a wrapper without content.
    CSVGDocument empty;
    EXPECT_TRUE(empty.selectionToSvgText().isEmpty());
}

TEST(Fragment, ReferencedShapesComeAlongOnlyAsDefinitions)
{
    // One use of a defined star, one of a shape that is drawn on its own too, and
    // shapes without ids that are not copied.
    CSVGDocument source;
    ASSERT_TRUE(source.loadFromText(
        svgText("<defs><path id=\"star\" d=\"M0 0 L10 0 L10 10 Z\"/></defs>"
                "<rect id=\"box\" x=\"100\" y=\"10\" width=\"10\" height=\"10\"/>"
                "<use xlink:href=\"#star\" x=\"50\" y=\"50\"/>"
                "<use xlink:href=\"#box\" x=\"0\" y=\"50\"/>"
                "<circle cx=\"5\" cy=\"5\" r=\"2\"/><g><line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/></g>"),
        false));
    // Elements made by edits may have no id yet.
    for (CSVGElement *e : source.collectElements()) {
        // The ids are emptied after reading, so the check further down can tell whether copying
        // handed out new ones.
        if (e->tagName() == "circle" || e->tagName() == "g" || e->tagName() == "line")
            e->setAttribute("id", QString(), false);
    }
    QList<CSVGRect> copiedBounds;
    for (CSVGElement *e : source.rootElement()->children()) {
        if (e->tagName() == "use") {
            // Matrices are brought up to date before the bounds are read, and the pasted elements
            // get the same call below, so both lists are measured alike.
            e->updateMatrix(nullptr, true);
            copiedBounds << e->toShape()->bounds();
            source.selectElement(e, Qt::green);
        }
    }
    const QString fragment = source.selectionToSvgText();
    // Copying gives the drawing's id-less elements no ids.
    QStringList idless;
    // The list must match exactly: the two use elements, which have no id in the drawing's text,
    // must hold one by now, while circle, g and line must still have none.
    for (CSVGElement *e : source.collectElements()) {
        if (e->getId().isEmpty())
            idless << e->tagName();
    }
    EXPECT_EQ(idless, (QStringList{"circle", "g", "line"}));

    // The same fragment goes into an empty drawing and then back into its source, where the ids
    // star and box are already taken.
    for (bool sameDrawing : {false, true}) {
        SCOPED_TRACE(sameDrawing);
        CSVGDocument blank;
        setPage(blank);
        CSVGDocument &target = sameDrawing ? source : blank;
        // Counted before pasting, so that the loop below looks only at the children added behind
        // the old ones.
        const int before = target.rootElement()->children().size();
        target.insertSvgFragment(fragment);
        QList<CSVGRect> pastedBounds;
        QStringList pastedShapes;
        const QVector<CSVGElement *> children = target.rootElement()->children();
        for (int i = before; i < children.size(); ++i) {
            CSVGElement *e = children.at(i);
            // Definitions and other elements that are not shapes are passed over. A path or rect
            // getting past this point would mean that star or box had been pasted as a drawn
            // shape.
            if (!e->isShape())
                continue;
            pastedShapes << e->tagName();
            ASSERT_EQ(e->tagName(), "use") << fragment.toStdString();
            // A null target would mean that the pasted reference no longer finds its shape.
            ASSERT_NE(static_cast<CSVGElementUse *>(e)->target(), nullptr);
            e->updateMatrix(nullptr, true);
            pastedBounds << e->toShape()->bounds();
        }
        // Two pieces pasted, drawn where they were copied from.
        EXPECT_EQ(pastedShapes, (QStringList{"use", "use"})) << fragment.toStdString();
        ASSERT_EQ(pastedBounds.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(pastedBounds[i].x, copiedBounds[i].x, 1e-6);
            EXPECT_NEAR(pastedBounds[i].y, copiedBounds[i].y, 1e-6);
            EXPECT_NEAR(pastedBounds[i].width, copiedBounds[i].width, 1e-6);
        }
    }
}

// The answer of isReferencedId is asked for after a write each time, since writing is what
// refreshes it: lg is unreferenced at first and referenced once the fill names it and the drawing
// is written again.
TEST(Fragment, WritingRefreshesTheReferencedIds)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(svgText("<defs><linearGradient id=\"lg\"/></defs><rect id=\"r\" width=\"5\" height=\"5\"/>"),
                                 false));
    doc.serialize();
    EXPECT_FALSE(doc.isReferencedId("lg"));
    doc.getElementById("r")->setAttribute("fill", "url(#lg)", true);
    doc.serialize();
    EXPECT_TRUE(doc.isReferencedId("lg"));
}

TEST(ClippedWriting, OnlyShapesWhollyInsideTheClipAreWritten)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(
        svgText("<defs><linearGradient id=\"lg\"/></defs>"
                "<rect id=\"inside\" x=\"10\" y=\"10\" width=\"20\" height=\"20\"/>"
                "<rect id=\"edge\" x=\"0\" y=\"0\" width=\"100\" height=\"50\"/>"
                "<rect id=\"crossing\" x=\"90\" y=\"10\" width=\"20\" height=\"20\"/>"),
        false));
    // Shapes are chosen by where they lie, so their matrices are worked out before the clipped
    // write.
    for (CSVGElement *e : doc.rootElement()->children())
        e->updateMatrix(nullptr, false);
    QString text;
    // The clip spans x 0 to 100 and y 0 to 50. The shape "edge" fills it exactly and still counts
    // as inside; "crossing" reaches from x 90 to 110 and is left out whole, not cut.
    doc.rootElement()->writeXml(text, 0, CSVGRect(0, 0, 100, 50));
    EXPECT_TRUE(text.contains("id=\"inside\""));
    EXPECT_TRUE(text.contains("id=\"edge\""));
    EXPECT_FALSE(text.contains("crossing"));
    EXPECT_FALSE(text.contains("linearGradient"));
}

TEST(SvgTextArguments, ClipFramesAndEndLineReachThePlotOutput)
{
    CSVGDocument doc;
    doc.setPageRect(QRectF(0, 0, 2000, 500));
    addElement(doc, nullptr, "rect", {{"x", "10"}, {"y", "10"}, {"width", "100"}, {"height", "100"}});
    addElement(doc, nullptr, "rect", {{"x", "1000"}, {"y", "10"}, {"width", "200"}, {"height", "100"}});
    // This rectangle runs from x 1900 to 2100 and so passes the right border of the page at 2000.
    // The clipped writes leave it out, and the plot entry refuses the drawing because of it.
    auto *crossing = addElement(doc, nullptr, "rect", {{"x", "1900"}, {"y", "10"}, {"width", "200"}, {"height", "100"}});
    const CSVGRect page(0, 0, 2000, 500);

    const QString whole = doc.toSvgText();
    EXPECT_EQ(whole.count("<rect"), 3);
    // With a default rectangle as the clip, the arguments for frames and the end line change
    // nothing.
    EXPECT_EQ(doc.toSvgText(CSVGRect(), 1000, 0, 0, 1, true), whole);

    const QString plotted = doc.toSvgText(page);
    EXPECT_TRUE(plotted.startsWith(DocumentWriter::declaration() + "<svg"));
    EXPECT_EQ(plotted.count("<rect"), 2);
    EXPECT_EQ(plotted.count("<path"), 0);

    // The last argument turns on the end line, which shows as two paths in a text that had none.
    const QString withEnd = doc.toSvgText(page, -1, 0, -1, -1, true);
    EXPECT_EQ(withEnd.count("<path"), 2);

    // Content reaching past one frame width is cut into polylines of the kept frames.
    const QString framed = doc.toSvgText(page, 1000, 10, 0, 1, false);
    // Even the first rectangle, at x 10 to 110 well within the first 1000 units, is written as
    // polylines here, so no rect remains.
    EXPECT_EQ(framed.count("<rect"), 0);
    EXPECT_GT(framed.count("<polyline"), 0);
    // A frame of 5000 is wider than the content, so nothing is cut and one group holds the two
    // rectangles as they are.
    const QString oneFrame = doc.toSvgText(page, 5000, 10, 0, 0, false);
    EXPECT_EQ(oneFrame.count("<g"), 1);
    EXPECT_EQ(oneFrame.count("<rect"), 2);

    // The plot entry adds only the refusal of pieces crossing the page border.
    EXPECT_TRUE(PlotOutput::exportSvgText(&doc, -1, 0, -1, -1, false).isEmpty());
    // With the crossing rectangle gone nothing is left to refuse, and the plot entry must give the
    // same text as the document clipped to its page.
    doc.rootElement()->deleteChild(crossing);
    // The end paths are made anew each time and take fresh ids.
    const QRegularExpression freshIds(QStringLiteral(" id=\"path_\\d+\""));
    EXPECT_EQ(PlotOutput::exportSvgText(&doc, -1, 0, -1, -1, true).remove(freshIds),
              doc.toSvgText(page, -1, 0, -1, -1, true).remove(freshIds));
}
