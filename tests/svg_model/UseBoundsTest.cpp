// Bounds that painting can trust: a group's bounds take in children of no width or
// height (straight lines), a "use" takes in its target's own transform, and the
// instances of a "use" that lie outside the painted area are left unpainted without
// a pixel of the picture changing.
#include "ModelTestSupport.h"

#include "svg/CSVGElementUse.h"
#include "app/ShapePainter.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

// Wraps the body in a page of 200 x 200 units, which matches an image of 200 x 200 pixels one to
// one. The xlink namespace is declared for the references in the bodies.
QString useBoundsDrawing(const QString &body)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"200\" height=\"200\">") +
           body + QStringLiteral("</svg>");
}

// The drawing's top-level shapes painted as a thumbnail paints them, under a view transform.
QImage useBoundsPaint(CSVGDocument &doc, const QSize &size, const QTransform &view)
{
    // Has to come before the first shape is painted.
    doc.prepareForPainting();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. Clearing them to transparent lets the ink be found by
    // alpha alone.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setTransform(view);
    for (CSVGElement *child : doc.rootElement()->children()) {
        if (child->isShape())
            ShapePainter().paint(&painter, child->toShape(), CSVGMatrix(), false, false, false, false);
    }
    // The painter must let go of the image before it is returned.
    painter.end();
    return image;
}

// Smallest rectangle around the pixels that are not fully transparent. Uniting with a null
// rectangle gives the other one, so the first pixel starts the box, and an image without ink gives
// a null rectangle.
QRect useBoundsInk(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

} // namespace

TEST(UseBounds, BoundsEncloseWhatIsDrawn)
{
    struct Case {
        const char *name;
        const char *body; // the element "e" is the only one drawn
        bool drawn;
        double x, y, w, h; // its bounds in its own coordinates, worked out by hand
    };
    // The target's transform applies first, then the offset of the use. The moved target lands at
    // 40 + 5, 30 + 7 = 45,37. The scaled line lies at 10 * 2 + 3 = 23, with the offset itself
    // unscaled, and runs from y = 10 to 60. Rotating by 90 degrees takes 10,0 to 0,10 and 60,0 to
    // 0,60, so with the offset of 100 the box is 100,10 with height 50. Empty children must not
    // pull a group's box to the origin.
    const Case cases[] = {
        {"a group holding a vertical line", "<g id=\"e\"><line x1=\"30\" y1=\"20\" x2=\"30\" y2=\"80\"/></g>", true, 30,
         20, 0, 60},
        {"a group of a rectangle and a horizontal line",
         "<g id=\"e\"><rect x=\"10\" y=\"10\" width=\"5\" height=\"5\"/><line x1=\"40\" y1=\"90\" x2=\"120\" y2=\"90\"/></g>",
         true, 10, 10, 110, 80},
        {"a vertical line in a moved group in a group",
         "<g id=\"e\"><g transform=\"translate(20,5)\"><line x1=\"10\" y1=\"0\" x2=\"10\" y2=\"50\"/></g></g>", true, 30, 5,
         0, 50},
        {"an empty group and an empty path beside a rectangle",
         "<g id=\"e\"><g/><path d=\"\"/><rect x=\"50\" y=\"60\" width=\"10\" height=\"10\"/></g>", true, 50, 60, 10, 10},
        {"a use of a moved target",
         "<defs><rect id=\"t\" transform=\"translate(40,30)\" width=\"10\" height=\"20\"/></defs>"
         "<use id=\"e\" xlink:href=\"#t\" x=\"5\" y=\"7\"/>",
         true, 45, 37, 10, 20},
        {"a use of a scaled vertical line",
         "<defs><line id=\"t\" transform=\"scale(2)\" x1=\"10\" y1=\"5\" x2=\"10\" y2=\"30\"/></defs>"
         "<use id=\"e\" xlink:href=\"#t\" x=\"3\"/>",
         true, 23, 10, 0, 50},
        {"a use of a moved group holding a vertical line",
         "<defs><g id=\"t\" transform=\"translate(10,0)\"><line x1=\"20\" y1=\"10\" x2=\"20\" y2=\"70\"/></g></defs>"
         "<use id=\"e\" xlink:href=\"#t\" y=\"5\"/>",
         true, 30, 15, 0, 60},
        {"a group holding a use of a rotated horizontal line",
         "<defs><line id=\"t\" transform=\"rotate(90)\" x1=\"10\" y1=\"0\" x2=\"60\" y2=\"0\"/></defs>"
         "<g id=\"e\"><use xlink:href=\"#t\" x=\"100\"/></g>",
         true, 100, 10, 0, 50},
        {"a use of nothing", "<use id=\"e\" xlink:href=\"#missing\" x=\"5\"/>", false, 0, 0, 0, 0},
        {"a use of an empty group", "<defs><g id=\"t\"/></defs><use id=\"e\" xlink:href=\"#t\"/>", false, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CSVGDocument doc;
        ASSERT_TRUE(doc.loadFromText(useBoundsDrawing(QString::fromUtf8(c.body)), false));
        CSVGElement *element = doc.getElementById(QStringLiteral("e"));
        ASSERT_TRUE(element && element->toShape());
        CSVGElementShape *shape = element->toShape();
        // The view is the identity and no element "e" has a transform of its own, so pixels and
        // bounds share one coordinate system.
        const QImage image = useBoundsPaint(doc, QSize(200, 200), QTransform());
        const QRect ink = useBoundsInk(image);
        // Zero width or height still counts as having bounds; only an element that draws nothing
        // has none.
        EXPECT_EQ(shape->hasBounds(), c.drawn);
        if (!c.drawn) {
            EXPECT_TRUE(ink.isNull()) << ink.x() << " " << ink.y() << " " << ink.width() << " " << ink.height();
            continue;
        }
        const CSVGRect b = shape->localBounds();
        EXPECT_NEAR(b.x, c.x, 1e-5);
        EXPECT_NEAR(b.y, c.y, 1e-5);
        EXPECT_NEAR(b.width, c.w, 1e-5);
        EXPECT_NEAR(b.height, c.h, 1e-5);
        // The painted pixels lie on the bounds: a hairline lights the pixel at or just
        // before each edge.
        ASSERT_FALSE(ink.isNull());
        EXPECT_LE(std::fabs(ink.left() - c.x), 1.0) << ink.left();
        EXPECT_LE(std::fabs(ink.top() - c.y), 1.0) << ink.top();
        // QRect gives the last pixel inside, not the edge after it: a rectangle from 50 to 60
        // fills pixels 50 to 59, which is 1 short of the bound and just within the tolerance.
        EXPECT_LE(std::fabs(ink.right() - (c.x + c.w)), 1.0) << ink.right();
        EXPECT_LE(std::fabs(ink.bottom() - (c.y + c.h)), 1.0) << ink.bottom();
    }
}

// Paints both forms of each drawing and requires equal images, while a counter shows that uses
// were really skipped. Equal pixels alone would also pass if nothing were left out, and the
// counter alone would not notice a visible use being dropped.
TEST(UseBounds, InstancesOutsideThePaintedAreaAreLeftOutWithTheSamePixels)
{
    // Each drawing with references, and the same shapes written out one by one.
    struct Case {
        const char *name;
        QString withUses;
        QString writtenOut;
        bool someLeftOut;
    };
    QString rowUses = QStringLiteral("<defs><line id=\"t\" transform=\"translate(2,0)\" x1=\"0\" y1=\"30\" x2=\"0\" "
                                     "y2=\"60\"/></defs>");
    QString rowLines;
    // The target is moved by 2, so use k stands at 10k + 2. The first view covers x from 10 to 110
    // and shows k = 1 to 10; k = 0 at 2 and k = 11 at 112 fall outside.
    for (int k = 0; k < 40; ++k) {
        rowUses += QStringLiteral("<use xlink:href=\"#t\" x=\"%1\"/>").arg(10 * k);
        rowLines += QStringLiteral("<line x1=\"%1\" y1=\"30\" x2=\"%1\" y2=\"60\"/>").arg(10 * k + 2);
    }
    // Lines on the painted area's edges, and just beyond them, through a moved group.
    const QString edgeUses = QStringLiteral(
        "<defs><g id=\"h\" transform=\"translate(0,25)\"><line x1=\"30\" y1=\"0\" x2=\"70\" y2=\"0\"/></g></defs>"
        "<use xlink:href=\"#h\" y=\"0\"/><use xlink:href=\"#h\" y=\"74.5\"/><use xlink:href=\"#h\" y=\"-25\"/>"
        "<use xlink:href=\"#h\" y=\"-26\"/><use xlink:href=\"#h\" y=\"76\"/><use xlink:href=\"#h\" y=\"-30\"/>"
        "<use xlink:href=\"#h\" y=\"80\"/>");
    // Each y is the offset of the use plus the group's 25: 74.5 gives 99.5 and -25 gives 0, both
    // on the edge of the first view, while -26 gives -1 and 76 gives 101, just outside it.
    const QString edgeLines = QStringLiteral(
        "<line x1=\"30\" y1=\"25\" x2=\"70\" y2=\"25\"/><line x1=\"30\" y1=\"99.5\" x2=\"70\" y2=\"99.5\"/>"
        "<line x1=\"30\" y1=\"0\" x2=\"70\" y2=\"0\"/><line x1=\"30\" y1=\"-1\" x2=\"70\" y2=\"-1\"/>"
        "<line x1=\"30\" y1=\"101\" x2=\"70\" y2=\"101\"/><line x1=\"30\" y1=\"-5\" x2=\"70\" y2=\"-5\"/>"
        "<line x1=\"30\" y1=\"105\" x2=\"70\" y2=\"105\"/>");
    // A chain: each group shows the one before it moved by 7.
    QString chainUses = QStringLiteral("<g id=\"c0\"><rect y=\"20\" width=\"4\" height=\"4\"/></g>");
    QString chainRects = QStringLiteral("<rect y=\"20\" width=\"4\" height=\"4\"/>");
    // Group k shows the square at x = 7k through k nested uses, so its bounds are right only if
    // every offset along the chain is added up. The square of k = 16 starts at 112, beyond the
    // first view, and the last one at 413.
    for (int k = 1; k < 60; ++k) {
        chainUses += QStringLiteral("<g id=\"c%1\"><use xlink:href=\"#c%2\" x=\"7\"/></g>").arg(k).arg(k - 1);
        chainRects += QStringLiteral("<rect x=\"%1\" y=\"20\" width=\"4\" height=\"4\"/>").arg(7 * k);
    }
    const Case cases[] = {
        {"a row of moved vertical lines", useBoundsDrawing(rowUses), useBoundsDrawing(rowLines), true},
        {"lines on and beyond the edges", useBoundsDrawing(edgeUses), useBoundsDrawing(edgeLines), true},
        {"a chain of references", useBoundsDrawing(chainUses), useBoundsDrawing(chainRects), true},
        {"references to nothing beside a line",
         useBoundsDrawing(QStringLiteral("<defs><g id=\"t\"><g/></g></defs><use xlink:href=\"#t\" x=\"20\"/>"
                                         "<use xlink:href=\"#missing\"/><line x1=\"20\" y1=\"10\" x2=\"20\" y2=\"50\"/>")),
         useBoundsDrawing(QStringLiteral("<line x1=\"20\" y1=\"10\" x2=\"20\" y2=\"50\"/>")), true},
    };
    // The view shows document x 10..110 and y 0..100 on 100 x 100 pixels, then the same
    // at twice the scale.
    const QTransform views[] = {QTransform::fromTranslate(-10, 0), QTransform(2, 0, 0, 2, -40, -20)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The second view maps x to 2x - 40 and y to 2y - 20, so it shows document x from 20 to 70
        // and y from 10 to 60. Culling therefore has to follow the scale as well as the shift.
        for (const QTransform &view : views) {
            CSVGDocument uses, lines;
            ASSERT_TRUE(uses.loadFromText(c.withUses, false));
            ASSERT_TRUE(lines.loadFromText(c.writtenOut, false));
            // The counter is shared by all painters and keeps growing, so only the difference
            // across this one painting counts.
            const quint64 before = ShapePainter::usesCulled();
            const QImage shown = useBoundsPaint(uses, QSize(100, 100), view);
            const quint64 culled = ShapePainter::usesCulled() - before;
            const QImage expected = useBoundsPaint(lines, QSize(100, 100), view);
            // Two blank images would be equal too, so the expected picture must contain some ink.
            EXPECT_FALSE(useBoundsInk(expected).isNull());
            EXPECT_EQ(shown, expected);
            if (c.someLeftOut) {
                // In the last drawing the only uses are the empty and the missing one, so these
                // must count as left out although they lie in no particular place.
                EXPECT_GT(culled, 0u);
            }
        }
    }
}
