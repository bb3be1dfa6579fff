#include "app/ShapePainter.h"
#include "ShapeTestSupport.h"
#include "svg/EditSession.h"
#include "tests/support/SessionDocument.h"

#include <QImage>
#include <QPainter>

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

// Paints one shape as the canvas does (interactive) into a white image, with the
// session of its drawing.
QImage paintOnCanvas(CSVGElementShape *shape, bool selected, bool interactive = true)
{
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ShapePainter(static_cast<SessionDocument *>(shape->ownerDocument())->session()).paint(&painter, shape, CSVGMatrix(), selected, false, interactive, false);
    painter.end();
    return image;
}

// A closed square path: no end markers, so only node markers sit on its corners.
CSVGElementShape *addSquare(CSVGDocument &doc)
{
    return addShape(doc, QStringLiteral("path"), {{"d", "M20 20 L100 20 L100 100 L20 100 Z"}});
}

// A pixel just outside the outline's corner, inside a 6-pixel marker centred on it.
QColor nearCorner(const QImage &image, int x, int y)
{
    return image.pixelColor(x - 2, y - 2);
}

} // namespace

TEST(EditMarkers, NodeEditorShowsTheHighlightNodesOfTheSelectedPath)
{
    SessionDocument doc;
    CSVGElementShape *path = addSquare(doc);
    doc.selectElement(path, QColor(0, 255, 0));
    doc.setTool(27);

    const QImage shown = paintOnCanvas(path, true);
    for (const QPoint corner : {QPoint(20, 20), QPoint(100, 20), QPoint(100, 100), QPoint(20, 100)})
        EXPECT_EQ(nearCorner(shown, corner.x(), corner.y()), kBlue) << corner.x() << "," << corner.y();
    // Nothing between the nodes: markers sit on the node positions only.
    EXPECT_EQ(shown.pixelColor(60, 17), QColor(Qt::white));

    // Not selected, or printed: no markers.
    EXPECT_EQ(nearCorner(paintOnCanvas(path, false), 20, 20), QColor(Qt::white));
    EXPECT_EQ(nearCorner(paintOnCanvas(path, true, false), 20, 20), QColor(Qt::white));

    // A picked node is red; the others stay blue.
    doc.selection().highlights().pickNodesInRect(CSVGRect(95, 15, 10, 10));
    const QImage picked = paintOnCanvas(path, true);
    EXPECT_EQ(nearCorner(picked, 100, 20), kRed);
    EXPECT_EQ(nearCorner(picked, 20, 20), kBlue);
}

TEST(EditMarkers, ControlNodesOfTheActiveCubicAreGreenDiamonds)
{
    SessionDocument doc;
    // Closed, so that no end markers cover the nodes; segment 1 is the cubic.
    CSVGElementShape *path =
        addShape(doc, QStringLiteral("path"), {{"d", "M40 40 C60 20 80 60 100 100 L40 100 Z"}});
    doc.selectElement(path, QColor(0, 255, 0));
    doc.selection().highlights().updateHighlight(path, 1);
    doc.setTool(27);

    const QImage image = paintOnCanvas(path, true);
    // Second control point (80, 60) and its reflection through the end point (120, 140).
    EXPECT_EQ(image.pixelColor(80, 60), kGreen);
    EXPECT_EQ(image.pixelColor(120, 140), kGreen);
    // A diamond leaves the corners of its 6-pixel square empty.
    EXPECT_EQ(image.pixelColor(117, 137), QColor(Qt::white));
    EXPECT_EQ(nearCorner(image, 40, 100), kBlue);
}

TEST(EditMarkers, OtherVertexToolsMarkThePolygonAndToolTwentyEightNothing)
{
    SessionDocument doc;
    CSVGElementShape *path = addSquare(doc);
    doc.selectElement(path, QColor(0, 255, 0));

    doc.setTool(22);
    const QImage vertices = paintOnCanvas(path, true);
    // The first point gets the larger square of 10.
    EXPECT_EQ(vertices.pixelColor(16, 16), kBlue);
    EXPECT_EQ(nearCorner(vertices, 100, 100), kBlue);

    doc.setTool(28);
    EXPECT_EQ(nearCorner(paintOnCanvas(path, true), 100, 100), QColor(Qt::white));
}

TEST(EditMarkers, FrameToolDrawsTheFrameLinesOfTheShapesOwnHighlight)
{
    SessionDocument doc;
    CSVGElementShape *circle = addShape(doc, QStringLiteral("circle"), {{"cx", "100"}, {"cy", "100"}, {"r", "40"}});
    doc.selectElement(circle, QColor(0, 255, 0));

    doc.setTool(10);
    const QImage framed = paintOnCanvas(circle, true);
    // Blue squares at the ends of the box frame's lines, the line itself in the painter's pen.
    EXPECT_EQ(nearCorner(framed, 60, 60), kBlue);
    EXPECT_EQ(nearCorner(framed, 140, 140), kBlue);
    EXPECT_EQ(framed.pixelColor(70, 60), QColor(Qt::black));
    EXPECT_EQ(framed.pixelColor(140, 75), QColor(Qt::black));

    // Only tool 10 shows them.
    doc.setTool(0);
    const QImage plain = paintOnCanvas(circle, true);
    EXPECT_EQ(nearCorner(plain, 60, 60), QColor(Qt::white));
    EXPECT_EQ(plain.pixelColor(70, 60), QColor(Qt::white));
}

TEST(EditMarkers, SetToolSignalsOnlyAChange)
{
    SessionDocument doc;
    int changes = 0;
    QObject::connect(&doc, &CSVGDocument::toolChanged, [&changes] { ++changes; });
    doc.setTool(27);
    doc.setTool(27);
    doc.setTool(0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(doc.currentTool(), 0);
}
