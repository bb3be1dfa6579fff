// Steps of many shapes on the canvas (a drop of a dragged selection, its undo and
// redo): the shapes, the items, the hit-test grid and the selection end as the
// step-by-step road leaves them.
#include "CanvasTestSupport.h"

#include "app/CSVGGraphicsItem.h"
#include "edit/CSVGPointQueries.h"
#include "edit/CSVGUndoCommands.h"

#include <map>

namespace {

// Counts an object's change signals.
struct ChangeCount
{
    explicit ChangeCount(CSVGElement *e)
    {
        QObject::connect(e, &CSVGElement::changed, &context, [this] { ++count; });
    }
    QObject context;
    int count = 0;
};

struct Placed
{
    QString transform;
    QRectF itemRect;
};

} // namespace

class CanvasBatchFixture : public CanvasFixture
{
protected:
    // A row of rectangles, some with a transform of their own already.
    void addShapes()
    {
        for (int i = 0; i < 12; ++i) {
            CSVGElement *e = addRect(10 + 12 * i, 20, 8, 8);
            if (i % 3 == 1)
                e->setAttribute(QStringLiteral("transform"), QStringLiteral("translate(0.25 1.5)"), false);
            if (i % 3 == 2)
                e->setAttribute(QStringLiteral("transform"), QStringLiteral("rotate(10 %1 24)").arg(14 + 12 * i), false);
            e->updateMatrix(nullptr, true);
            shapes.push_back(e);
        }
        doc().emitChanged();
    }

    // A moved transform is written as text, rounded: the moved rectangles agree to that.
    static void expectSameRect(const QRectF &a, const QRectF &b, double tolerance = 1e-9)
    {
        EXPECT_NEAR(a.left(), b.left(), tolerance);
        EXPECT_NEAR(a.top(), b.top(), tolerance);
        EXPECT_NEAR(a.width(), b.width(), tolerance);
        EXPECT_NEAR(a.height(), b.height(), tolerance);
    }

    std::map<CSVGElement *, Placed> placement()
    {
        std::map<CSVGElement *, Placed> placed;
        for (CSVGElement *e : shapes) {
            CSVGGraphicsItem *item = view->svgScene()->itemMap().value(e->toShape());
            placed[e] = {e->getAttribute(QStringLiteral("transform")), item ? item->boundingRect() : QRectF()};
        }
        return placed;
    }

    void expectPlacement(const std::map<CSVGElement *, Placed> &expected, const char *when)
    {
        for (CSVGElement *e : shapes) {
            CSVGGraphicsItem *item = view->svgScene()->itemMap().value(e->toShape());
            ASSERT_NE(item, nullptr) << when;
            EXPECT_EQ(e->getAttribute(QStringLiteral("transform")), expected.at(e).transform) << when;
            expectSameRect(item->boundingRect(), expected.at(e).itemRect);
        }
    }

    // The shape a click at the centre of the i-th rectangle (moved by d) finds.
    CSVGElement *hitAt(int i, const QPointF &d)
    {
        const QList<CSVGElement *> hits = CSVGPointQueries::shapesAtPoint(&doc(), QPointF(14 + 12 * i, 24) + d);
        return hits.isEmpty() ? nullptr : hits.first();
    }

    std::vector<CSVGElement *> shapes;
};

// Half the shapes dragged on the canvas and dropped, undone and redone: each step
// restores exactly the transforms, item rectangles and hit tests of the one before.
TEST_F(CanvasBatchFixture, DropUndoAndRedoOfManyShapesRestoreTransformsItemsAndHitTests)
{
    addShapes();
    const std::map<CSVGElement *, Placed> before = placement();
    for (int i = 0; i < 12; i += 2)
        doc().selectElement(shapes[i], QColor(0, 255, 0));
    view->repaint();
    const QPointF d(0, 40);
    ChangeCount changes(&doc());

    dragMouse(QPointF(14, 24), QPointF(14, 24) + d);
    EXPECT_EQ(changes.count, 1) << "one change of the drawing for the whole drop";
    EXPECT_EQ(doc().selectedElements().size(), 6);
    const std::map<CSVGElement *, Placed> dropped = placement();
    for (int i = 0; i < 12; ++i) {
        if (i % 2 == 0) {
            EXPECT_NE(dropped.at(shapes[i]).transform, before.at(shapes[i]).transform);
            expectSameRect(dropped.at(shapes[i]).itemRect, before.at(shapes[i]).itemRect.translated(d), 1e-2);
            EXPECT_EQ(hitAt(i, d), shapes[i]) << i;
            EXPECT_EQ(hitAt(i, QPointF()), nullptr) << i;
        } else {
            EXPECT_EQ(dropped.at(shapes[i]).transform, before.at(shapes[i]).transform);
            EXPECT_EQ(hitAt(i, QPointF()), shapes[i]) << i;
        }
    }

    changes.count = 0;
    CSVGUndoCommands::undo(&doc());
    expectPlacement(before, "undone");
    EXPECT_TRUE(doc().selectedElements().isEmpty());
    EXPECT_TRUE(doc().highlightList().highlights().isEmpty());
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(hitAt(i, QPointF()), shapes[i]) << i;
        EXPECT_EQ(hitAt(i, d), nullptr) << i;
    }

    CSVGUndoCommands::redo(&doc());
    expectPlacement(dropped, "redone");
    EXPECT_TRUE(doc().selectedElements().isEmpty());
    EXPECT_EQ(hitAt(0, d), shapes[0]);

    // The step-by-step road (the history alone) selects what it restores, as before.
    doc().history().undo();
    expectPlacement(before, "undone by the history");
    EXPECT_EQ(doc().selectedElements().size(), 6);
}

// One shape taken out and another put in before the canvas hears of it: the list of
// top-level shapes keeps its length, and the items still follow the drawing.
TEST_F(CanvasBatchFixture, AShapeReplacedByAnotherGetsItsOwnItem)
{
    addShapes();
    CSVGElement *gone = shapes[3];
    doc().rootElement()->deleteChild(gone);
    CSVGElement *added = addElement(doc(), "rect", {{"x", "300"}, {"y", "20"}, {"width", "8"}, {"height", "8"},
                                                     {"fill", "#FFFFFF"}, {"stroke", "#000000"}});
    doc().ensureIds();
    doc().emitChanged();
    const auto &items = view->svgScene()->itemMap();
    EXPECT_EQ(items.size(), 12);
    ASSERT_TRUE(items.contains(added->toShape()));
    EXPECT_EQ(items.value(added->toShape())->element(), added->toShape());
    EXPECT_EQ(CSVGPointQueries::shapesAtPoint(&doc(), QPointF(304, 24)).value(0), added);
    EXPECT_EQ(CSVGPointQueries::shapesAtPoint(&doc(), QPointF(14 + 12 * 3, 24)).value(0), nullptr);
}
