/*
 * Checks where the alignment, distribution, sizing, mirror and corner commands put shapes, and how
 * many undo steps they record. Most checks build a drawing of rectangles, select them in list
 * order, run a command on the document, then compare bounds and history size. Selection order
 * matters, since centring and equal sizing take the first selected shape as reference. Where a
 * command must be undone or change nothing, the text serialized before it is the measure.
 */
#include "EditTestSupport.h"

#include "edit/CSVGAlignment.h"

#include <functional>

namespace {

// The result of toShape() is used unchecked, so the element passed in must be a shape, not a
// gradient.
QRectF boundsOf(CSVGElement *e)
{
    return e->toShape()->bounds().toQRectF();
}

// Keeps the shapes in the order of the given rectangles, even after a command has sorted the
// selection, so expected bounds can be matched by index.
struct Drawing
{
    CSVGDocument doc;
    QList<CSVGElement *> shapes;

    explicit Drawing(const QVector<QRectF> &rects)
    {
        newDrawing(doc);
        for (const QRectF &r : rects)
            shapes.append(addRect(doc, r.x(), r.y(), r.width(), r.height()));
        // Runs before a test serializes the document, so whatever it changes is already in the
        // text compared later.
        doc.ensureIds();
        // The first rectangle is selected first and so becomes the reference shape.
        for (CSVGElement *e : shapes)
            doc.selectElement(e, Qt::green);
    }
};

void expectRect(const QRectF &got, const QRectF &want)
{
    EXPECT_NEAR(got.x(), want.x(), 1e-9);
    EXPECT_NEAR(got.y(), want.y(), 1e-9);
    EXPECT_NEAR(got.width(), want.width(), 1e-9);
    EXPECT_NEAR(got.height(), want.height(), 1e-9);
}

} // namespace

// Each command moves the shapes to the exact bounds the table gives, in one
// undo step that restores the serialized drawing.
TEST(Alignment, MovesToExactBoundsInOneUndoStep)
{
    struct Case
    {
        const char *name;
        std::function<void(CSVGDocument *)> run;
        // Both lists run parallel to the drawing's shapes: entry i of after is what shape i must
        // become.
        QVector<QRectF> before, after;
    };
    // The outer right edge is 100 + 30 = 130, so the right case puts the first shape at 130 - 20 =
    // 110. The first shape's centre is (20, 55), which gives the second y = 55 - 15 = 40 or x = 20
    // - 5 = 15 in the centre cases. For overlapping shapes, three heights of 40 in a span of 90
    // leave a gap of (90 - 120) / 2 = -15, so the middle one starts at 40 - 15 = 25.
    const QVector<QRectF> three = {{10, 50, 20, 10}, {40, 5, 10, 30}, {100, 20, 30, 20}};
    const QVector<Case> cases = {
        {"left", CSVGAlignment::alignLeft, {{10, 0, 5, 5}, {40, 20, 10, 10}}, {{10, 0, 5, 5}, {10, 20, 10, 10}}},
        {"right", CSVGAlignment::alignRight, three, {{110, 50, 20, 10}, {120, 5, 10, 30}, {100, 20, 30, 20}}},
        {"top", CSVGAlignment::alignTop, three, {{10, 5, 20, 10}, {40, 5, 10, 30}, {100, 5, 30, 20}}},
        {"bottom", CSVGAlignment::alignBottom, three, {{10, 50, 20, 10}, {40, 30, 10, 30}, {100, 40, 30, 20}}},
        {"horizontal centre line of the first", CSVGAlignment::alignHorizontalCenter, three,
         {{10, 50, 20, 10}, {40, 40, 10, 30}, {100, 45, 30, 20}}},
        {"vertical centre line of the first", CSVGAlignment::alignVerticalCenter, three,
         {{10, 50, 20, 10}, {15, 5, 10, 30}, {5, 20, 30, 20}}},
        // Gaps 10 and 50 become 30 and 30; the outer shapes stay.
        {"distribute", CSVGAlignment::distributeHorizontally, three,
         {{10, 50, 20, 10}, {60, 5, 10, 30}, {100, 20, 30, 20}}},
        // Two shapes at x = 10 keep their own widths.
        {"distribute equal x", CSVGAlignment::distributeHorizontally,
         {{10, 0, 20, 10}, {10, 20, 5, 10}, {100, 40, 10, 10}},
         {{10, 0, 20, 10}, {62.5, 20, 5, 10}, {100, 40, 10, 10}}},
        // Overlapping shapes get an even negative gap.
        {"distribute overlapping", CSVGAlignment::distributeVertically,
         {{0, 0, 10, 40}, {0, 30, 10, 40}, {0, 50, 10, 40}},
         {{0, 0, 10, 40}, {0, 25, 10, 40}, {0, 50, 10, 40}}},
        {"same width", CSVGAlignment::sameWidth, {{0, 0, 20, 10}, {50, 50, 5, 8}}, {{0, 0, 20, 10}, {50, 50, 20, 8}}},
        {"same height", CSVGAlignment::sameHeight, {{0, 0, 20, 10}, {50, 50, 5, 8}}, {{0, 0, 20, 10}, {50, 50, 5, 10}}},
        {"same size", CSVGAlignment::sameSize, {{0, 0, 20, 10}, {50, 50, 5, 8}}, {{0, 0, 20, 10}, {50, 50, 20, 10}}},
        {"flip each about its own middle", CSVGAlignment::mirrorBottom, {{0, 0, 20, 10}, {50, 50, 5, 8}},
         {{0, 0, 20, 10}, {50, 50, 5, 8}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d(c.before);
        const QString before = d.doc.serialize();
        const std::size_t steps = d.doc.history().size();
        c.run(&d.doc);
        // The flip case leaves the bounds as they were and still has to record a step; the outline
        // itself is checked in MirrorReflectsTheOutline.
        ASSERT_EQ(d.doc.history().size(), steps + 1);
        for (int i = 0; i < d.shapes.size(); ++i)
            expectRect(boundsOf(d.shapes.at(i)), c.after.at(i));
        d.doc.history().undo();
        EXPECT_EQ(d.doc.serialize(), before);
    }
}

// The distribution leaves the selection sorted, so a following centre
// alignment takes the leftmost shape as reference.
TEST(Alignment, DistributionSortsTheSelection)
{
    // Listed out of order on purpose: sorted by x, the shapes come as indexes 1, 2, 0.
    Drawing d({{100, 20, 30, 20}, {10, 50, 20, 10}, {40, 5, 10, 30}});
    CSVGAlignment::distributeHorizontally(&d.doc);
    ASSERT_EQ(d.doc.selectedElements().size(), 3);
    EXPECT_EQ(d.doc.selectedElements().first(), d.shapes.at(1));
    CSVGAlignment::alignHorizontalCenter(&d.doc);
    // The reference centre is 50 + 10 / 2 = 55. Had the selection kept its old order, shape 0
    // would be the reference and stay at 30.
    EXPECT_NEAR(boundsOf(d.shapes.at(0)).center().y(), 55.0, 1e-9);
}

// The mirror reflects each shape's outline about its own centre line.
TEST(Alignment, MirrorReflectsTheOutline)
{
    CSVGDocument doc;
    newDrawing(doc);
    CSVGElement *triangle = addPath(doc, "M0 0 L30 0 L0 10 Z");
    doc.selectElement(triangle, Qt::green);
    CSVGAlignment::mirrorBottom(&doc);
    const QPolygonF got = CSVGElementShape::largestPolygon(triangle->toShape()->transformedPath());
    // The bounds run from y = 0 to 10, so each y becomes 10 - y: (0, 0) goes to (0, 10) and (0,
    // 10) to (0, 0). The fourth point closes the outline.
    const QPolygonF want = QPolygonF() << QPointF(0, 10) << QPointF(30, 10) << QPointF(0, 0) << QPointF(0, 10);
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got.at(i).x(), want.at(i).x(), 1e-9);
        EXPECT_NEAR(got.at(i).y(), want.at(i).y(), 1e-9);
    }
}

// Repeated resizes during one gesture make one step; a side below 1 mm,
// one shape, a zero-width reference, shapes already in line and a
// non-shape in a distribution change nothing and record nothing.
TEST(Alignment, NoStepWithoutChange)
{
    {
        Drawing d({{0, 0, 20, 10}});
        CSVGAlignment::resizeSelection(&d.doc, 30, 15, false);
        CSVGAlignment::resizeSelection(&d.doc, 40, 20, false);
        // The last call passes true to end the gesture; the bounds must then match its size alone,
        // not a product of the three.
        CSVGAlignment::resizeSelection(&d.doc, 50, 25, true);
        EXPECT_EQ(d.doc.history().size(), 1u);
        EXPECT_NEAR(boundsOf(d.shapes.at(0)).width(), 50, 1e-9);
        EXPECT_NEAR(boundsOf(d.shapes.at(0)).height(), 25, 1e-9);
    }
    struct Case
    {
        const char *name;
        QVector<QRectF> rects;
        std::function<void(CSVGDocument *)> run;
    };
    // One side below the limit is enough to refuse a resize: the width is 0 while the height of 20
    // would be fine.
    const QVector<Case> cases = {
        {"below 1 mm", {{0, 0, 20, 10}}, [](CSVGDocument *doc) { CSVGAlignment::resizeSelection(doc, 0, 20, true); }},
        {"one shape", {{0, 0, 20, 10}}, CSVGAlignment::alignLeft},
        {"in line", {{5, 0, 20, 10}, {5, 30, 8, 8}}, CSVGAlignment::alignLeft},
        {"evenly spaced", {{0, 0, 10, 10}, {20, 0, 10, 10}, {40, 0, 10, 10}}, CSVGAlignment::distributeHorizontally},
        {"zero-width reference", {{0, 0, 0, 10}, {5, 30, 8, 8}}, CSVGAlignment::sameWidth},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d(c.rects);
        const QString before = d.doc.serialize();
        c.run(&d.doc);
        EXPECT_EQ(d.doc.history().size(), 0u);
        EXPECT_EQ(d.doc.serialize(), before);
    }
    // The gaps are 10 and 15, so without the gradient the middle shape would move to x = 22.5. An
    // empty history therefore shows that the gradient stopped the command.
    Drawing d({{0, 0, 10, 10}, {20, 0, 10, 10}, {45, 0, 10, 10}});
    CSVGElement *defs = addElement(d.doc, "linearGradient", {});
    d.doc.selectElement(defs, Qt::green);
    CSVGAlignment::distributeHorizontally(&d.doc);
    EXPECT_EQ(d.doc.history().size(), 0u);
}

// The corner moves put the union of the pieces one unit inside the target's
// corner and move a tear line along once.
TEST(Alignment, CornerMovesPlaceTheUnion)
{
    Drawing d({{100, 100, 20, 10}, {150, 130, 10, 10}});
    CSVGElement *tear = addRect(d.doc, 90, 90, 80, 60);
    tear->setAttribute("tear_line", "true", true);
    // The tear line counts towards the union, which spans (90, 90) to (170, 150). Its lower left
    // corner goes to (1, 499), a shift of (-89, 349), so the first piece lands at (11, 449).
    CSVGAlignment::moveSelectionBottomLeftTo(&d.doc, CSVGRect(0, 0, 1000, 500));
    expectRect(boundsOf(d.shapes.at(0)), QRectF(11, 449, 20, 10));
    expectRect(boundsOf(tear), QRectF(1, 439, 80, 60));
    EXPECT_EQ(d.doc.history().size(), 1u);

    CSVGAlignment::movePiecesTopLeftTo(&d.doc, CSVGRect(0, 0, 1000, 500));
    expectRect(boundsOf(tear), QRectF(1, 1, 80, 60));
    expectRect(boundsOf(d.shapes.at(1)), QRectF(61, 41, 10, 10));
    // The two pieces were selected at the start; the third element is the tear line.
    EXPECT_EQ(d.doc.selectedElements().size(), 3);
    EXPECT_EQ(d.doc.history().size(), 2u);
}
