/*
 * Paints shape elements into in-memory images and judges the result by the colour of chosen
 * pixels. The first four tests share Canvas, which couples a white image with a painter that has a
 * blue brush; the two outline tests set up their own images because they need a scaled painter and
 * a different paint flag. Shapes come from addShape, belong to a CSVGDocument local to the test
 * and go to ShapePainter. Painting has to be finished before pixels are read.
 */
#include "app/ShapePainter.h"
#include "svg/CSVGElementImage.h"
#include "svg/context/CSVGContext.h"
#include "QStringPrinter.h"
#include "ShapeTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

// A clip region for the tests: a shape of type clipPath whose outline is a rectangle.
class TestClipPath : public CSVGElementShape
{
public:
    TestClipPath(CSVGDocument *doc, const QRectF &r) : CSVGElementShape(doc, QStringLiteral("clipPath"), 21), m_rect(r) {}
    void buildPath() override
    {
        // A clean outline is left as it is; the rebuild runs just when the geometry is marked
        // dirty.
        if (!isGeometryDirty())
            return;
        // addRect appends to the path, so without this reset a second build would stack another
        // copy of the rectangle on the first.
        painterPath() = QPainterPath();
        painterPath().addRect(m_rect);
        finishBuildPath();
    }

private:
    QRectF m_rect;
};

// Encodes a 4 by 4 picture of one colour as PNG in memory and wraps it as a data URI, so the image
// test needs no file on disk.
QString pngDataUri(const QColor &colour)
{
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

class Canvas
{
public:
    Canvas() : image(200, 200, QImage::Format_ARGB32)
    {
        // A new QImage has undefined pixels, so the white background that isWhite() relies on must
        // be set here.
        image.fill(Qt::white);
        painter.begin(&image);
        painter.setBrush(QColor(0, 0, 255));
    }
    ~Canvas()
    {
        if (painter.isActive())
            painter.end();
    }
    // Paints with an identity matrix and four flags off. The outline tests call ShapePainter
    // themselves because they turn on the third flag.
    void paint(CSVGElementShape *shape) { ShapePainter().paint(&painter, shape, CSVGMatrix(), false, false, false, false); }
    // Ends the painter on the first read so that the image is complete. Nothing begins it again,
    // so a paint() after the first at() would have no active painter to draw with.
    QColor at(int x, int y)
    {
        if (painter.isActive())
            painter.end();
        return image.pixelColor(x, y);
    }
    // Declared before the painter that draws into it, so that it is also destroyed after it.
    QImage image;
    QPainter painter;
};

// The margin of 15 levels lets a faint antialiased fringe still count as white, while the blue
// brush fails at once because its red is 0.
bool isWhite(const QColor &c)
{
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

} // namespace

TEST(Painting, EachShapeCoversItsPixels)
{
    CSVGDocument doc;
    Canvas canvas;
    const QString png = pngDataUri(QColor(255, 0, 0));
    canvas.paint(addShape(doc, QStringLiteral("rect"), {{"x", "10"}, {"y", "10"}, {"width", "30"}, {"height", "20"}}));
    canvas.paint(addShape(doc, QStringLiteral("circle"), {{"cx", "75"}, {"cy", "25"}, {"r", "15"}}));
    canvas.paint(addShape(doc, QStringLiteral("ellipse"), {{"cx", "130"}, {"cy", "25"}, {"rx", "20"}, {"ry", "10"}}));
    canvas.paint(addShape(doc, QStringLiteral("line"), {{"x1", "10"}, {"y1", "60"}, {"x2", "90"}, {"y2", "60"}}));
    canvas.paint(addShape(doc, QStringLiteral("polyline"), {{"points", "10,80 50,80 50,120"}}));
    canvas.paint(addShape(doc, QStringLiteral("polygon"), {{"points", "110 80 150 80 150 120 110 120"}}));
    canvas.paint(addShape(doc, QStringLiteral("path"), {{"d", "M10 140 h30 v30 h-30 z"}, {"transform", "translate(5,0)"}}));
    auto *img = addShape(doc, QStringLiteral("image"),
                         {{"x", "60"}, {"y", "140"}, {"width", "40"}, {"height", "40"}, {"xlink:href", ""}});
    // The picture is set once the element exists, so the painted result depends on the element
    // taking up a later change to its attribute.
    img->setAttribute(QStringLiteral("xlink:href"), png, true);
    canvas.paint(img);

    struct Probe
    {
        int x, y;
        bool covered;
        const char *what;
    };
    // Points are chosen close to the edges so that a wrong size shows. The circle ends at x = 90
    // and is probed at 88; the rect spans 10 to 40 and is probed at 7 and 43, clear of its
    // outline. The path is moved 5 to the right and so starts at x = 15: pixel 13 would be covered
    // if its transform were ignored.
    const Probe probes[] = {
        {25, 20, true, "rect inside"},       {7, 20, false, "rect left"},      {43, 20, false, "rect right"},
        {75, 25, true, "circle centre"},     {75, 5, false, "circle above"},   {88, 25, true, "circle near edge"},
        {130, 25, true, "ellipse centre"},   {130, 12, false, "ellipse above"}, {147, 25, true, "ellipse near edge"},
        {50, 60, true, "line"},              {50, 63, false, "line below"},    {95, 60, false, "line past end"},
        {48, 90, true, "polyline fill"},     {30, 60 + 40, false, "polyline outside"},
        {50, 100, true, "polyline vertical"}, {130, 100, true, "polygon inside"}, {155, 100, false, "polygon right"},
        {30, 155, true, "path inside"},      {13, 155, false, "path before translation"},
        {80, 160, true, "image inside"},     {57, 160, false, "image left"},   {80, 183, false, "image below"},
    };
    for (const Probe &p : probes) {
        const QColor c = canvas.at(p.x, p.y);
        EXPECT_EQ(!isWhite(c), p.covered) << p.what << " at " << p.x << "," << p.y;
    }
    // Being covered is not enough for the image: the pixel must be the red of the PNG, which a
    // plain fill with the canvas's blue brush would not give.
    const QColor picture = canvas.at(80, 160);
    EXPECT_GT(picture.red(), 200);
    EXPECT_LT(picture.blue(), 60);
}

TEST(Painting, ClippedElementLeavesThePainterAsItFoundIt)
{
    CSVGDocument doc;
    auto *clip = new TestClipPath(&doc, QRectF(0, 0, 10, 40));
    // The id has to match the url(#c1) reference of the clipped rect below.
    clip->setAttribute(QStringLiteral("id"), QStringLiteral("c1"), false);
    doc.rootElement()->addChild(clip, true, false);

    // The clip keeps the left half of the rect; the rect sits 50 units to the right.
    auto *clipped = addShape(doc, QStringLiteral("rect"),
                             {{"width", "20"}, {"height", "40"}, {"transform", "translate(50,10)"}, {"clip-path", "url(#c1)"}});
    auto *next = addShape(doc, QStringLiteral("rect"), {{"x", "120"}, {"y", "10"}, {"width", "20"}, {"height", "40"}});
    auto *withColour = addShape(doc, QStringLiteral("rect"),
                                {{"x", "10"}, {"y", "100"}, {"width", "20"}, {"height", "20"}, {"position_id", "7"}});

    Canvas canvas;
    // Taken before the first paint, so the checks after it compare against the untouched painter
    // rather than an assumed identity.
    const QTransform before = canvas.painter.worldTransform();
    canvas.paint(clipped);
    EXPECT_EQ(canvas.painter.worldTransform(), before);
    EXPECT_FALSE(canvas.painter.hasClipping());
    EXPECT_DOUBLE_EQ(canvas.painter.opacity(), 1.0);
    canvas.paint(next);
    canvas.paint(withColour); // without a document switch: position colours are off
    doc.rootElement(); // keep the document alive until painting ends

    // The rect covers x 50 to 70 and its clip, moved along with it, 50 to 60. So 55 is painted and
    // 65 is cut off. Were the translation applied twice, the visible part would start at x = 100
    // and cover the pixel at 105.
    EXPECT_FALSE(isWhite(canvas.at(55, 30))) << "clipped rect inside its clip";
    EXPECT_TRUE(isWhite(canvas.at(65, 30))) << "clipped rect outside its clip";
    EXPECT_TRUE(isWhite(canvas.at(105, 30))) << "clipped rect mapped twice";
    // The second rect spans x 120 to 140. A clip or translation left over from the first would
    // remove it or shift it away from these two points.
    EXPECT_FALSE(isWhite(canvas.at(130, 30))) << "next rect painted whole";
    EXPECT_FALSE(isWhite(canvas.at(138, 12))) << "next rect corner";
}

TEST(Painting, HiddenElementsPaintNothing)
{
    CSVGDocument doc;
    Canvas canvas;
    canvas.paint(addShape(doc, QStringLiteral("rect"),
                          {{"width", "50"}, {"height", "50"}, {"visibility", "hidden"}}));
    canvas.paint(addShape(doc, QStringLiteral("rect"), {{"x", "60"}, {"width", "50"}, {"height", "50"}, {"display", "none"}}));
    // Both points lie well inside the rects, which would cover x 0 to 50 and 60 to 110 if they
    // were painted.
    EXPECT_TRUE(isWhite(canvas.at(25, 25)));
    EXPECT_TRUE(isWhite(canvas.at(85, 25)));
}

TEST(Painting, RootPaintsItsChildren)
{
    CSVGDocument doc;
    addShape(doc, QStringLiteral("rect"), {{"x", "10"}, {"y", "10"}, {"width", "100"}, {"height", "100"}});
    addShape(doc, QStringLiteral("circle"), {{"cx", "150"}, {"cy", "150"}, {"r", "10"}});
    Canvas canvas;
    canvas.paint(doc.rootElement()->toShape());
    EXPECT_FALSE(isWhite(canvas.at(50, 50)));
    EXPECT_FALSE(isWhite(canvas.at(150, 150)));
    // This point lies between the two children: the rect ends at 110 and the circle starts at 140.
    // It would be covered if the root filled the box around them.
    EXPECT_TRUE(isWhite(canvas.at(130, 130)));
}

// The canvas's outline, a pen some pixels wide at any zoom, covers the pixels that
// the curves' own stroke with that pen covers, at several zooms and a turned shape.
TEST(Painting, WideOutlineOfCurvesCoversTheCurvesOwnStroke)
{
    CSVGDocument doc;
    const int lineWidth = CSVGContext::instance().value(QStringLiteral("LineWidth")).toInt();
    // With a width of one pixel or less, the comparison could not tell a wide outline from a
    // hairline.
    ASSERT_GT(lineWidth, 1) << "the default outline is wider than a pixel";
    auto *star = addShape(doc, QStringLiteral("path"),
                          {{"d", "M30 10 C45 10 40 25 55 30 C40 35 45 50 30 50 C15 50 20 35 5 30 C20 25 15 10 30 10 Z"},
                           {"fill", "none"},
                           {"transform", "rotate(20 30 30)"}});
    for (const double zoom : {0.5, 1.0, 3.0}) {
        QImage ours(200, 200, QImage::Format_ARGB32), theirs(200, 200, QImage::Format_ARGB32);
        ours.fill(Qt::white);
        theirs.fill(Qt::white);
        {
            // The inner block destroys the painter, which ends painting before the pixels are
            // compared.
            QPainter painter(&ours);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.scale(zoom, zoom);
            ShapePainter().paint(&painter, star, CSVGMatrix(), false, false, true, false);
        }
        {
            QPainter painter(&theirs);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.scale(zoom, zoom);
            // The painter's scale multiplies the pen width, so dividing by the zoom keeps the line
            // at lineWidth pixels: at zoom 3, a third of the width is drawn three times as large.
            painter.setPen(QPen(Qt::black, lineWidth / zoom));
            // Spells out rotate(20 30 30) by hand. QTransform applies the last call to a point
            // first, so the point moves to the origin, turns, and moves back.
            painter.drawPath(QTransform().translate(30, 30).rotate(20).translate(-30, -30).map(star->path()));
        }
        int dark = 0, apart = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const int a = qGray(ours.pixel(x, y)), b = qGray(theirs.pixel(x, y));
                dark += b < 128;
                // A pixel counts as different just when one picture is clearly dark and the other
                // clearly light; the grey band between 96 and 200 absorbs differences in
                // antialiasing.
                apart += (a < 96 && b > 200) || (b < 96 && a > 200);
            }
        // Guards against two blank pictures, which would agree perfectly and pass the next check.
        EXPECT_GT(dark, 20 * zoom * lineWidth) << "zoom " << zoom;
        EXPECT_LE(apart, dark / 50) << "zoom " << zoom << ": " << apart << " of " << dark << " pixels apart";
    }
}

// On the canvas an open outline shows a red square at each end, where its ends lie
// after the shape's own transform and the zoom; a closed one shows none.
TEST(Painting, OpenOutlineMarksItsEndsWhereTheyAreDrawn)
{
    CSVGDocument doc;
    auto *open = addShape(doc, QStringLiteral("path"),
                          {{"d", "M20 20 L60 20 L60 60"}, {"fill", "none"}, {"transform", "translate(10 5)"}});
    auto *closed = addShape(doc, QStringLiteral("path"),
                            {{"d", "M10 70 L40 70 L40 90 Z"}, {"fill", "none"}, {"transform", "translate(5 0)"}});
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(2, 2);
        ShapePainter().paint(&painter, open, CSVGMatrix(), false, false, true, false);
        ShapePainter().paint(&painter, closed, CSVGMatrix(), false, false, true, false);
    }
    // Counts pure red pixels in a 7 by 7 window, 49 in total. The window fits inside an 8 by 8
    // marker centred on the point, and the limit of 40 leaves some leeway for rounding.
    auto redAround = [&image](int cx, int cy) {
        int red = 0;
        for (int y = cy - 3; y <= cy + 3; ++y)
            for (int x = cx - 3; x <= cx + 3; ++x)
                red += image.pixel(x, y) == qRgb(255, 0, 0);
        return red;
    };
    // (20,20) and (60,60), moved by (10,5), at twice the size.
    EXPECT_GE(redAround(60, 50), 40) << "the start";
    EXPECT_GE(redAround(140, 130), 40) << "the end";
    // The start (20,20) doubled without the translation would be (40,40).
    EXPECT_EQ(redAround(40, 40), 0) << "where the start lies before its transform";
    // (10,70) moved by (5,0) and doubled gives (30,140).
    EXPECT_EQ(redAround(30, 140), 0) << "a closed outline's first point";
    int redPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            redPixels += image.pixel(x, y) == qRgb(255, 0, 0);
    // Two markers of 8 by 8 pixels make 128. The exact total over the whole image rules out a
    // marker anywhere else, including on the closed shape.
    EXPECT_EQ(redPixels, 2 * 8 * 8);
}
