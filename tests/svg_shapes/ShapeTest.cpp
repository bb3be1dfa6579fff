/*
 * Checks how a drawing's elements turn attributes into styles, outlines, bounds, hit tests and
 * pictures. Except where a test builds its own tree, addShape creates the element, sets its
 * attributes, puts it under the document's root and updates its matrix, and the test then
 * questions the finished element. Tests share no documents, but within one test a document gathers
 * several shapes, and a later check may rest on marks, flags or files left by an earlier one. A
 * picture is asked for only after path() has run on its element.
 */
#include "svg/context/CSVGContext.h"
#include "svg/CSVGElementImage.h"
#include "svg/CSVGElementPolyline.h"
#include "svg/CSVGElementSVG.h"
#include "QStringPrinter.h"
#include "ShapeTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Goes through styleValue, so the checks see the resolved value with defaults and inheritance, not
// the raw text that getAttribute returns.
QString style(CSVGElementShape *s, const char *name)
{
    return s->styleValue(QString::fromUtf8(name));
}

QByteArray pngBytes()
{
    // Three by two pixels, so that swapped sides would fail the size check on the decoded picture.
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(Qt::green);
    QByteArray bytes;
    // The buffer writes into bytes through a pointer, so bytes must be declared first and outlive
    // it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(Styles, DeclarationsDefaultsAndInheritance)
{
    CSVGElementStyleable::PropertyMap map;
    // The map is keyed by property number: 0 answers for fill and 16 for stroke. Of two
    // declarations of one property the last stays, so fill ends as blue. Blanks before a name and
    // after the colon are dropped, and the doubled semicolon at the end does not disturb either
    // entry.
    CSVGElementStyleable::parseStyleDeclarations(map, QStringLiteral("fill:red;fill:blue; stroke: green;;"));
    EXPECT_EQ(map.value(0), QStringLiteral("blue"));
    EXPECT_EQ(map.value(16), QStringLiteral("green"));
    CSVGElementStyleable::PropertyMap spaced;
    // A blank before the colon spoils the name: it is not taken for fill, and key 0 stays unset.
    CSVGElementStyleable::parseStyleDeclarations(spaced, QStringLiteral("fill :red"));
    EXPECT_FALSE(spaced.contains(0));

    CSVGDocument doc;
    auto *plain = addShape(doc, QStringLiteral("rect"), {});
    EXPECT_EQ(style(plain, "fill"), QStringLiteral("#000000"));
    EXPECT_EQ(style(plain, "fill-opacity"), QStringLiteral("1"));
    // Without a paint the fill opacity is reported as 0, though no opacity was set.
    auto *none = addShape(doc, QStringLiteral("rect"), {{"fill", "none"}});
    EXPECT_EQ(style(none, "fill-opacity"), QStringLiteral("0"));
    // The width passes into the opacity here: a stroke 0.5 wide answers 0.500000, with six
    // decimals, whereas the 0.4 given as opacity below comes back as written.
    auto *thin = addShape(doc, QStringLiteral("rect"), {{"stroke", "#000"}, {"stroke-width", "0.5"}});
    EXPECT_EQ(style(thin, "stroke-opacity"), QStringLiteral("0.500000"));
    auto *faded = addShape(doc, QStringLiteral("rect"), {{"opacity", "0.4"}, {"fill", "red"}});
    EXPECT_EQ(style(faded, "fill-opacity"), QStringLiteral("0.4"));
    // The fill inside the style attribute wins over the separate fill attribute.
    auto *declared = addShape(doc, QStringLiteral("rect"), {{"fill", "red"}, {"style", "fill:#00ff00"}});
    EXPECT_EQ(style(declared, "fill"), QStringLiteral("#00ff00"));

    // Inheritance from a styled parent: hidden passes down whatever the child says.
    auto *parent = addShape(doc, QStringLiteral("rect"), {{"visibility", "hidden"}, {"stroke", "blue"}});
    // Built by hand because addShape would hang the circle under the root instead of the rect. It
    // has no stroke of its own, so blue can only come from the parent.
    CSVGElement *child = doc.createElement(QStringLiteral("circle"));
    child->setAttribute(QStringLiteral("visibility"), QStringLiteral("visible"), true);
    parent->addChild(child, true, false);
    EXPECT_EQ(style(child->toShape(), "visibility"), QStringLiteral("hidden"));
    EXPECT_EQ(style(child->toShape(), "stroke"), QStringLiteral("blue"));
}

TEST(Styles, SettingAPropertyRewritesAConflictingStyleDeclaration)
{
    CSVGDocument doc;
    auto *r = addShape(doc, QStringLiteral("rect"), {{"style", "stroke:blue;fill:green"}});
    // Asks for the style once before the change, so that the fill check below would also catch an
    // answer left over from green.
    r->computedStyle();
    r->setAttribute(QStringLiteral("fill"), QStringLiteral("#ff0000"), true);
    // Only the conflicting part changes: green becomes #ff0000 and stroke:blue survives. The text
    // is written anew with fill first and a closing semicolon, which follows the property numbers
    // 0 and 16 rather than the old text.
    EXPECT_EQ(r->getAttribute(QStringLiteral("style")), QStringLiteral("fill:#ff0000;stroke:blue;"));
    EXPECT_EQ(style(r, "fill"), QStringLiteral("#ff0000"));
    // An attribute that was never set reads as empty, yet attributeNames still lists it, and just
    // once.
    EXPECT_TRUE(r->getAttribute(QStringLiteral("visibility")).isEmpty());
    const auto names = r->attributeNames();
    EXPECT_EQ(names.count(QStringLiteral("visibility")), 1u);
    EXPECT_EQ(names.count(QStringLiteral("transform")), 1u);
}

TEST(BasicShapes, HitTests)
{
    CSVGDocument doc;
    QString g, id;
    auto *rect = addShape(doc, QStringLiteral("rect"),
                          {{"x", "0"}, {"y", "0"}, {"width", "10"}, {"height", "10"}, {"stroke-width", "2"}});
    // The edge is at x = 10 and half of the stroke would end at 11, so a hit at 11.5 shows that
    // the reach is more than half the width; 12.5 lies beyond it.
    EXPECT_TRUE(rect->hitTestOutline(11.5, 5, g, id));
    EXPECT_EQ(id, rect->getId());
    EXPECT_FALSE(rect->hitTestOutline(12.5, 5, g, id));
    // Without a stroke width there is no extra reach: the edge itself still counts, a tenth past
    // it does not.
    auto *bare = addShape(doc, QStringLiteral("rect"), {{"width", "10"}, {"height", "10"}});
    EXPECT_TRUE(bare->hitTestOutline(10.0, 5, g, id));
    EXPECT_FALSE(bare->hitTestOutline(10.1, 5, g, id));

    // Coordinates left out count as 0, so this runs from (0, 0) to (10, 0). The reach differs by
    // direction: 2 to the side of the line hits, 2 past its end misses.
    auto *line = addShape(doc, QStringLiteral("line"), {{"x2", "10"}, {"stroke-width", "1"}});
    EXPECT_TRUE(line->hitTestOutline(5, 2, g, id));
    EXPECT_FALSE(line->hitTestOutline(5, 4, g, id));
    EXPECT_FALSE(line->hitTestOutline(12, 0, g, id));

    // No radius leaves a single point, which is hit only at its exact centre.
    auto *dot = addShape(doc, QStringLiteral("circle"), {{"cx", "5"}, {"cy", "5"}});
    EXPECT_TRUE(dot->hitTestOutline(5, 5, g, id));
    EXPECT_FALSE(dot->hitTestOutline(5.001, 5, g, id));
    // The second point is 6 from the centre, inside rx but outside ry, so using one radius for
    // both axes would fail here.
    auto *ellipse = addShape(doc, QStringLiteral("ellipse"), {{"cx", "0"}, {"cy", "0"}, {"rx", "20"}, {"ry", "5"}});
    EXPECT_TRUE(ellipse->hitTestOutline(19, 0, g, id));
    EXPECT_FALSE(ellipse->hitTestOutline(0, 6, g, id));

    // With fill none only the drawn segments count. (50, 2) is near the first one, while (60, 30)
    // lies inside the triangle that closing the line would make and still misses.
    auto *open = addShape(doc, QStringLiteral("polyline"), {{"points", "0,0 100,0 100,100"}, {"fill", "none"}});
    EXPECT_TRUE(open->hitTestOutline(50, 2, g, id));
    EXPECT_FALSE(open->hitTestOutline(60, 30, g, id));
    // The default fill makes the inside count although the line is not closed. In return the slack
    // is gone: 2 outside the edge is a miss.
    auto *filled = addShape(doc, QStringLiteral("polyline"), {{"points", "0,0 100,0 100,100"}});
    EXPECT_TRUE(filled->hitTestOutline(60, 30, g, id));
    EXPECT_FALSE(filled->hitTestOutline(50, -2, g, id));
}

TEST(BasicShapes, PointsAndRoundedCorners)
{
    // Commas, blanks or both may separate numbers, and a leading plus or an exponent is read as
    // part of the number, so 2e0 is 2.
    const QString forms[] = {QStringLiteral("1,2 3,4"), QStringLiteral("1 2 3 4"), QStringLiteral("1, 2, 3, 4"),
                             QStringLiteral("+1,2e0 3,+4")};
    for (const QString &f : forms) {
        const auto pts = CSVGElementPolyline::parsePoints(f);
        ASSERT_EQ(pts.size(), 2) << f.toStdString();
        EXPECT_EQ(pts[0], CSVGPoint(1, 2));
        EXPECT_EQ(pts[1], CSVGPoint(3, 4));
    }
    // Numbers are taken in pairs, and a last one without a partner is dropped: three numbers give
    // one point, a single number gives none.
    EXPECT_EQ(CSVGElementPolyline::parsePoints(QStringLiteral("1,2,3")).size(), 1);
    EXPECT_TRUE(CSVGElementPolyline::parsePoints(QStringLiteral("5")).isEmpty());
    // Whole numbers are written without decimals, others with six.
    EXPECT_EQ(CSVGElementPolyline::pointsText({CSVGPoint(10, 20), CSVGPoint(30.5, 40)}),
              QStringLiteral("10 20 30.500000 40"));

    CSVGDocument doc;
    // Two points give just a move and a line. From three points on a closing line is added: move,
    // two lines and the way back to the start make 4 elements.
    auto *two = addShape(doc, QStringLiteral("polygon"), {{"points", "0 0 10 10"}});
    EXPECT_EQ(two->path().elementCount(), 2);
    auto *three = addShape(doc, QStringLiteral("polygon"), {{"points", "0 0 10 0 10 10"}});
    EXPECT_EQ(three->path().elementCount(), 4);
    // Five elements are a move and four straight sides. Only rx and ry together bring in corner
    // curves, which raise the count.
    auto *rx = addShape(doc, QStringLiteral("rect"), {{"width", "20"}, {"height", "20"}, {"rx", "5"}});
    EXPECT_EQ(rx->path().elementCount(), 5) << "square corners with rx alone";
    auto *rxy = addShape(doc, QStringLiteral("rect"), {{"width", "20"}, {"height", "20"}, {"rx", "5"}, {"ry", "3"}});
    EXPECT_GT(rxy->path().elementCount(), 5);
}

TEST(ShapeBase, BoundsHandlesPolygonsAndOffsets)
{
    CSVGDocument doc;
    // Bounds are taken after the transform: a square of side 10 turned by 45 degrees spans its
    // diagonal, 10 times the root of 2, or 14.142.
    auto *r = addShape(doc, QStringLiteral("rect"), {{"width", "10"}, {"height", "10"}, {"transform", "rotate(45)"}});
    EXPECT_NEAR(r->bounds().width, 14.142, 0.001);
    EXPECT_NEAR(r->bounds().height, 14.142, 0.001);

    auto *box = addShape(doc, QStringLiteral("rect"), {{"width", "100"}, {"height", "50"}});
    // Handle numbers start above 100000, and -1 means that no handle is near. The points tried are
    // next to the top left corner, 30 above the middle of the top edge, on the middle of the
    // bottom edge and in the centre of the box.
    EXPECT_EQ(box->handleIndexAt(1, 1, CSVGMatrix()), 100001);
    EXPECT_EQ(box->handleIndexAt(50, -30, CSVGMatrix()), 100009);
    EXPECT_EQ(box->handleIndexAt(50, 50, CSVGMatrix()), 100006);
    EXPECT_EQ(box->handleIndexAt(50, 25, CSVGMatrix()), -1);

    // Both rectangles have an area of 100, and the second has the longer outline, 50 against 40.
    // The first one is returned, so neither length nor coming last decides.
    QPainterPath two;
    two.addRect(0, 0, 10, 10);
    two.addRect(20, 0, 20, 5);
    EXPECT_EQ(CSVGElementShape::largestPolygon(two).boundingRect(), QRectF(0, 0, 10, 10));

    auto *square = addShape(doc, QStringLiteral("rect"), {{"width", "10"}, {"height", "10"}});
    // Growing by 1 adds 1 on both sides, so 10 becomes 12. The ring repeats its first point at the
    // end, which callers that count corners must allow for.
    const auto grown = square->offsetOutline(1, 0.01, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ASSERT_EQ(grown.size(), 1);
    EXPECT_EQ(grown[0].first(), grown[0].last());
    EXPECT_NEAR(grown[0].boundingRect().width(), 12, 0.01);
    EXPECT_NEAR(grown[0].boundingRect().height(), 12, 0.01);
    auto *empty = addShape(doc, QStringLiteral("path"), {{"d", ""}});
    EXPECT_TRUE(empty->offsetOutline(1, 0.01, ClipperLib::jtRound, ClipperLib::etClosedPolygon).isEmpty());

    // The root is not picked by a rectangle, however large; otherwise a selection frame would also
    // take the whole drawing.
    EXPECT_FALSE(doc.rootElement()->toShape()->intersectsRect(CSVGRect(-1000, -1000, 1e6, 1e6)));
    // A polyline is found by its points, not by its segments: the first rectangle holds the end at
    // (100, 0), the second crosses the middle of the line without holding a point and misses.
    auto *poly = addShape(doc, QStringLiteral("polyline"), {{"points", "0 0 100 0"}});
    EXPECT_TRUE(poly->intersectsRect(CSVGRect(90, -5, 20, 10)));
    EXPECT_FALSE(poly->intersectsRect(CSVGRect(40, -5, 20, 10)));

    // The frame reaches from -1 to 2 and so covers only the corner (0, 0). Marking it a second
    // time must not add it again.
    square->markVerticesInRect(CSVGRect(-1, -1, 3, 3));
    square->markVerticesInRect(CSVGRect(-1, -1, 3, 3));
    EXPECT_EQ(square->markedVertices().size(), 1);
    EXPECT_FALSE(square->markedArea().isEmpty());
    // Marks refer to positions in the outline, so they are dropped together with the cache; kept,
    // they could point at corners that no longer exist.
    square->invalidateCache();
    EXPECT_TRUE(square->markedVertices().isEmpty());
    EXPECT_TRUE(square->markedArea().isEmpty());

    // Marks index the outline polygon: closing point dropped on closed outlines only.
    bool closed = false;
    EXPECT_EQ(square->outlinePolygon(&closed).size(), 4);
    EXPECT_TRUE(closed);
    // The frame now covers the start corner, where the closing point would also lie. Four marks,
    // not five, show that this corner is counted once.
    square->markVerticesInRect(CSVGRect(-1, -1, 12, 12));
    EXPECT_EQ(square->markedVertices().size(), 4);
    auto *open = addShape(doc, QStringLiteral("polyline"), {{"points", "0 0 10 0 10 10"}});
    // The flag still holds true from the square, so the call has to write false itself.
    EXPECT_EQ(open->outlinePolygon(&closed).size(), 3);
    EXPECT_FALSE(closed);
}

TEST(ShapeBase, ResizeKeepsAxesWithoutExtent)
{
    CSVGDocument doc;
    auto *r = addShape(doc, QStringLiteral("rect"), {{"x", "10"}, {"y", "10"}, {"width", "20"}, {"height", "10"}});
    // Resizing works about the centre: x ran from 10 to 30, so the middle stays at 20 while the
    // width doubles.
    r->resizeTo(40, 30);
    EXPECT_NEAR(r->bounds().width, 40, 1e-6);
    EXPECT_NEAR(r->bounds().height, 30, 1e-6);
    EXPECT_NEAR(r->bounds().x + r->bounds().width / 2, 20, 1e-6);

    // The line has no height, so a scale factor of 40 / 0 must not reach the transform. The flat
    // axis keeps its extent of 0, and only the width follows the request.
    auto *flat = addShape(doc, QStringLiteral("line"), {{"x1", "0"}, {"y1", "5"}, {"x2", "10"}, {"y2", "5"}});
    flat->resizeTo(30, 40);
    const QString t = flat->getAttribute(QStringLiteral("transform"));
    EXPECT_FALSE(t.contains(QStringLiteral("nan")) || t.contains(QStringLiteral("inf"))) << t.toStdString();
    EXPECT_NEAR(flat->bounds().width, 30, 1e-6);
    EXPECT_NEAR(flat->bounds().height, 0, 1e-6);
}

TEST(Root, DefaultsAndAttributes)
{
    CSVGDocument doc;
    auto *root = dynamic_cast<CSVGElementSVG *>(doc.rootElement());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getAttribute(QStringLiteral("width")), QStringLiteral("15000mm"));
    EXPECT_EQ(root->getAttribute(QStringLiteral("height")), QStringLiteral("1520mm"));
    // The number is the attribute without its unit, and with no viewBox set the view box takes the
    // same size.
    EXPECT_EQ(root->width(), 15000.0);
    EXPECT_EQ(root->viewBoxWidth(), 15000.0);
    EXPECT_EQ(root->viewBoxHeight(), 1520.0);
    root->setAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 100 50"), false);
    EXPECT_EQ(root->viewBoxWidth(), 100.0);
    // The comma form is kept as text but does not touch the numbers, so the width is still the 100
    // set before.
    root->setAttribute(QStringLiteral("viewBox"), QStringLiteral("0,0,7,7"), false);
    EXPECT_EQ(root->viewBoxWidth(), 100.0);
    EXPECT_EQ(root->viewBoxText(), QStringLiteral("0,0,7,7"));
    root->setAttribute(QStringLiteral("fill"), QStringLiteral("red"), true);
    EXPECT_EQ(root->styleValue(QStringLiteral("fill")), QStringLiteral("red"));
}

TEST(Image, EmbeddedPicturesAndReferences)
{
    CSVGDocument doc;
    const QString b64 = QString::fromLatin1(pngBytes().toBase64());
    // The reference is set separately because its text is built at run time, while addShape takes
    // plain literals. The data is a PNG labelled as JPEG and must still decode, so the label does
    // not decide the format.
    auto *png = addShape<CSVGElementImage>(doc, QStringLiteral("image"),
                                           {{"width", "10mm"}, {"height", "5"}, {"stroke-width", "2"}});
    png->setAttribute(QStringLiteral("xlink:href"), QStringLiteral("data:image/jpeg;base64,") + b64, true);
    png->path();
    EXPECT_EQ(png->picture().size(), QSize(3, 2));
    EXPECT_EQ(png->width(), 10.0);
    QString g, id;
    // The stroke width widens the target as it does for a rect: 1.5 past the right edge hits, 2.5
    // misses.
    EXPECT_TRUE(png->hitTestOutline(11.5, 6, g, id));
    EXPECT_FALSE(png->hitTestOutline(12.5, 6, g, id));

    // Data without the base64 mark gives a null picture instead of an error, and so does a text
    // that cannot be decoded.
    auto *noBase64 = addShape<CSVGElementImage>(doc, QStringLiteral("image"), {{"xlink:href", "data:image/png,abc"}});
    noBase64->path();
    EXPECT_TRUE(noBase64->picture().isNull());
    EXPECT_TRUE(CSVGElementImage::imageFromHref(QStringLiteral("!!not base64")).isNull());
}

TEST(Image, FileReferencesOnlyForLocalDrawings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("images")));
    QFile f(dir.path() + QStringLiteral("/images/a.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pngBytes());
    // Closed before any image loads it, so that the bytes are on disk and not still in the write
    // buffer.
    f.close();

    CSVGDocument local;
    // Only the folder of this path matters: drawing.svg is never written, but images/a.png is
    // looked up beside it.
    local.setFilePath(dir.path() + QStringLiteral("/drawing.svg"));
    auto *relative = addShape<CSVGElementImage>(local, QStringLiteral("image"), {{"xlink:href", "images/a.png"}});
    relative->path();
    EXPECT_FALSE(relative->picture().isNull()) << "relative reference under the base folder";
    auto *absolute = addShape<CSVGElementImage>(local, QStringLiteral("image"), {});
    absolute->setAttribute(QStringLiteral("xlink:href"), f.fileName(), true);
    absolute->path();
    EXPECT_FALSE(absolute->picture().isNull());

    CSVGDocument remote;
    remote.setFromNetwork(true);
    // The same absolute path has just loaded in the local drawing, so an empty picture here comes
    // from the network flag and not from a missing file.
    auto *leak = addShape<CSVGElementImage>(remote, QStringLiteral("image"), {});
    leak->setAttribute(QStringLiteral("xlink:href"), f.fileName(), true);
    leak->path();
    EXPECT_TRUE(leak->picture().isNull()) << "a network drawing must not open local files";
    // Embedded data stays allowed, as it arrives with the drawing and opens no file.
    auto *embedded = addShape<CSVGElementImage>(remote, QStringLiteral("image"), {});
    embedded->setAttribute(QStringLiteral("xlink:href"),
                           QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes().toBase64()), true);
    embedded->path();
    EXPECT_FALSE(embedded->picture().isNull());
}

// Bounds asked before a change answer for the shape as it is after it: the same as a
// shape made with the new attributes at once.
TEST(ShapeBase, BoundsFollowEveryChangeOfOutlineAndMatrix)
{
    // One change of one attribute, given as the value before and after. In the circle case r goes
    // from 5 to 9 about cx = 4, so the left bound has to move from -1 to -5.
    struct Case {
        const char *tag;
        const char *name;
        const char *before;
        const char *after;
        // Put in a group, and the change made to the group.
        bool onParent;
    } cases[] = {
        {"rect", "transform", "translate(3 4)", "translate(3.5 -2) rotate(30)", false},
        {"rect", "x", "1", "7.25", false},
        {"rect", "width", "10", "2", false},
        {"circle", "r", "5", "9", false},
        {"path", "d", "M0 0L10 0C12 0 12 5 10 5Z", "M5 5L30 5L30 40Z", false},
        {"polyline", "points", "0 0 10 0 10 10", "-5 -5 50 2", false},
        {"path", "transform", "scale(2)", "matrix(0 1 -1 0 20 30)", true},
    };
    for (const Case &c : cases) {
        // Builds a fresh drawing with one shape, used both for the shape to be changed and for the
        // one made with the final value at once. The group is null unless the case asks for one.
        const auto make = [&c](CSVGDocument &doc, const char *value) {
            doc.newDocument();
            CSVGElement *group = c.onParent ? doc.createElement(QStringLiteral("g")) : nullptr;
            if (group) {
                group->setAttribute(QString::fromUtf8(c.name), QString::fromUtf8(value), true);
                doc.rootElement()->addChild(group, true, false);
            }
            CSVGElement *e = doc.createElement(QString::fromUtf8(c.tag));
            const std::pair<const char *, const char *> outline[] = {
                {"x", "1"}, {"y", "2"}, {"width", "10"}, {"height", "6"}, {"cx", "4"}, {"cy", "4"}, {"r", "5"},
                {"d", "M0 0L10 0C12 0 12 5 10 5Z"}, {"points", "0 0 10 0 10 10"}};
            // Sets the outlines for the different tags together, so one list serves every case.
            // The attribute under test is set afterwards and replaces the value given here.
            for (const auto &a : outline)
                e->setAttribute(QString::fromUtf8(a.first), QString::fromUtf8(a.second), true);
            if (!group)
                e->setAttribute(QString::fromUtf8(c.name), QString::fromUtf8(value), true);
            (group ? group : doc.rootElement())->addChild(e, true, false);
            (group ? group : e)->updateMatrix(nullptr, false);
            return std::make_pair(group, e->toShape());
        };
        // Declared outside the lambda because the pointers it returns are used until the end of
        // the loop body.
        CSVGDocument changed, made;
        const auto [group, shape] = make(changed, c.before);
        // This early call is the point of the test: it gives the shape a chance to keep its
        // bounds, which the change below must then make void.
        const CSVGRect old = shape->bounds();
        CSVGElement *target = group ? group : shape;
        target->setAttribute(QString::fromUtf8(c.name), QString::fromUtf8(c.after), true);
        // For a group this has to reach the shape inside it, whose own attributes have not
        // changed.
        target->updateMatrix(nullptr, false);
        const CSVGRect now = shape->bounds();
        const CSVGRect expected = make(made, c.after).second->bounds();
        // Guards the case itself: if before and after had equal bounds, a stale answer would pass
        // unnoticed.
        EXPECT_FALSE(old.x == now.x && old.y == now.y && old.width == now.width && old.height == now.height)
            << c.tag << " " << c.name;
        EXPECT_DOUBLE_EQ(now.x, expected.x) << c.tag << " " << c.name;
        EXPECT_DOUBLE_EQ(now.y, expected.y) << c.tag << " " << c.name;
        EXPECT_DOUBLE_EQ(now.width, expected.width) << c.tag << " " << c.name;
        EXPECT_DOUBLE_EQ(now.height, expected.height) << c.tag << " " << c.name;
    }
}
