// Steps of many shapes on the canvas (a drop of a dragged selection, its undo and
// redo): the shapes, the items, the hit-test grid and the selection end as the
// step-by-step road leaves them.
#include "CanvasTestSupport.h"

#include "app/CSVGGraphicsItem.h"
#include "edit/CSVGDrawingTools.h"
#include "edit/CSVGPointQueries.h"
#include "edit/CSVGUndoCommands.h"

#include <QRegularExpression>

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

// The saved text; the root's generated id counts documents made before.
std::string withoutRootId(CSVGDocument &doc)
{
    return doc.toSvgText().replace(QRegularExpression(QStringLiteral(" id=\"svg_[0-9]+\"")), QString()).toStdString();
}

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

// An item finds its shape under the id it was made with, whatever happened to the id
// table since its last look: renamed, taken by another shape, deleted.
TEST_F(CanvasBatchFixture, AnItemFollowsTheIdOfItsShape)
{
    CSVGElement *a = addRect(10, 20, 8, 8);
    CSVGGraphicsItem *item = view->svgScene()->itemMap().value(a->toShape());
    ASSERT_NE(item, nullptr);
    const QString id = item->elementId();
    ASSERT_EQ(item->element(), a->toShape());

    a->setAttribute(QStringLiteral("id"), QStringLiteral("renamed"), true);
    EXPECT_EQ(item->element(), nullptr);
    a->setAttribute(QStringLiteral("id"), id, true);
    EXPECT_EQ(item->element(), a->toShape());

    CSVGElement *b = addElement(doc(), "path", {{"d", "M0 0L5 5"}});
    a->setAttribute(QStringLiteral("id"), QStringLiteral("elsewhere"), true);
    b->setAttribute(QStringLiteral("id"), id, true);
    EXPECT_EQ(item->element(), b->toShape());
    doc().rootElement()->deleteChild(b);
    EXPECT_EQ(item->element(), nullptr);
    EXPECT_EQ(doc().getElementById(id), nullptr);
}

// A drop, its undo and redo through the canvas (one image moved, the shapes written on
// release, restored without selecting each) save the same drawing as the same move
// written shape by shape through the document's own tool.
TEST_F(CanvasBatchFixture, ADropAndItsUndoSaveWhatTheStepByStepRoadSaves)
{
    const QString drawing = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"400mm\" height=\"200mm\" viewBox=\"0 0 400 200\">"
        "<rect id=\"r1\" x=\"10\" y=\"20\" width=\"8\" height=\"8\" fill=\"#FFFFFF\" stroke=\"#000000\"/>"
        "<rect id=\"r2\" x=\"30\" y=\"20\" width=\"8\" height=\"8\" transform=\"rotate(10 34 24)\" "
        "fill=\"#FFFFFF\" stroke=\"#000000\"/>"
        "<path id=\"p1\" d=\"M50 20L58 20C60 20 60 25 58 25L50 28Z\" transform=\"translate(0.125 0.5)\" "
        "fill=\"#FFFFFF\" stroke=\"#000000\"/>"
        "<g id=\"g1\" transform=\"scale(1.5)\"><rect id=\"r3\" x=\"50\" y=\"14\" width=\"4\" height=\"4\" "
        "fill=\"#FFFFFF\" stroke=\"#000000\"/><circle id=\"c1\" cx=\"60\" cy=\"16\" r=\"2\" fill=\"#FFFFFF\" "
        "stroke=\"#000000\"/></g>"
        "<rect id=\"still\" x=\"120\" y=\"20\" width=\"8\" height=\"8\" fill=\"#FFFFFF\" stroke=\"#000000\"/>"
        "<use id=\"u1\" xlink:href=\"#r1\" x=\"0\" y=\"60\"/>"
        "</svg>");
    const QStringList moved = {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("p1"), QStringLiteral("g1")};
    const auto select = [&moved](CSVGDocument &d) {
        for (const QString &id : moved)
            d.selectElement(d.getElementById(id), QColor(0, 255, 0));
    };

    ASSERT_TRUE(doc().loadFromText(drawing, false));
    view->repaint();
    select(doc());
    view->repaint();
    CSVGElement *first = doc().getElementById(QStringLiteral("r1"));
    dragMouse(QPointF(14, 24), QPointF(44.3, 61.7));
    // The offset the canvas's mouse points gave (the first shape had no transform).
    const QPointF d(first->transformMatrix().e, first->transformMatrix().f);
    ASSERT_GT(d.y(), 30);
    const std::string dropped = withoutRootId(doc());
    CSVGUndoCommands::undo(&doc());
    const std::string undone = withoutRootId(doc());
    CSVGUndoCommands::redo(&doc());
    const std::string redone = withoutRootId(doc());
    EXPECT_EQ(redone, dropped);

    SessionDocument reference;
    ASSERT_TRUE(reference.loadFromText(drawing, false));
    reference.prepareForPainting();
    select(reference);
    reference.session()->toolState().holdDragMoves = false;
    CSVGDrawingTools::drawToolPress(&reference, QPointF(14, 24), false, false);
    CSVGDrawingTools::drawToolMove(&reference, QPointF(14, 24) + d, false, false);
    CSVGDrawingTools::drawToolRelease(&reference, QPointF(14, 24) + d, false);
    EXPECT_EQ(dropped, withoutRootId(reference));
    CSVGUndoCommands::undo(&reference);
    EXPECT_EQ(undone, withoutRootId(reference));
    CSVGUndoCommands::redo(&reference);
    EXPECT_EQ(redone, withoutRootId(reference));
    CSVGDocument plain;
    plain.loadFromText(drawing, false);
    EXPECT_EQ(undone, withoutRootId(plain));
}

// A dropped use takes its item rectangle and hit test along, and the shape it
// shows keeps its own; the undo brings both back.
TEST_F(CanvasBatchFixture, ADroppedUseMovesItsItemAndLeavesItsTarget)
{
    ASSERT_TRUE(doc().loadFromText(QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"400mm\" height=\"200mm\" viewBox=\"0 0 400 200\">"
        "<rect id=\"r1\" x=\"10\" y=\"20\" width=\"8\" height=\"8\" fill=\"#FFFFFF\" stroke=\"#000000\"/>"
        "<use id=\"u1\" xlink:href=\"#r1\" x=\"0\" y=\"60\"/></svg>"), false));
    view->repaint();
    CSVGElement *rect = doc().getElementById(QStringLiteral("r1"));
    CSVGElement *use = doc().getElementById(QStringLiteral("u1"));
    const auto itemRect = [this](CSVGElement *e) {
        CSVGGraphicsItem *item = view->svgScene()->itemMap().value(e->toShape());
        return item ? item->boundingRect() : QRectF();
    };
    const QRectF rectBefore = itemRect(rect), useBefore = itemRect(use);
    ASSERT_FALSE(useBefore.isEmpty());
    doc().selectElement(use, QColor(0, 255, 0));
    view->repaint();

    dragMouse(QPointF(14, 84), QPointF(64, 94));
    const QPointF d(use->transformMatrix().e, use->transformMatrix().f);
    ASSERT_GT(d.x(), 40);
    view->repaint();
    expectSameRect(itemRect(use), useBefore.translated(d), 1e-2);
    expectSameRect(itemRect(rect), rectBefore);
    const QList<CSVGElement *> atUse = CSVGPointQueries::shapesAtPoint(&doc(), QPointF(14, 84) + d);
    EXPECT_TRUE(atUse.contains(use));
    EXPECT_TRUE(CSVGPointQueries::shapesAtPoint(&doc(), QPointF(14, 24)).contains(rect));
    EXPECT_FALSE(CSVGPointQueries::shapesAtPoint(&doc(), QPointF(14, 24) + d).contains(rect));

    CSVGUndoCommands::undo(&doc());
    view->repaint();
    expectSameRect(itemRect(use), useBefore);
    expectSameRect(itemRect(rect), rectBefore);
}

// While the drawing holds a tear line a drag leaves the selection where it is, the
// press on a shape already selected or on one it adds; without one the same drag moves.
TEST_F(CanvasBatchFixture, ATearLineKeepsADraggedSelectionInPlace)
{
    CSVGElement *r = addRect(40, 20, 20, 20);
    CSVGElement *s = addRect(70, 20, 10, 10);
    CSVGElement *tear = addRect(150, 20, 5, 5);
    tear->setAttribute(QStringLiteral("tear_line"), QStringLiteral("true"), true);
    doc().emitChanged();
    click({50, 30});
    ASSERT_EQ(doc().selectedElements().size(), 1);
    dragMouse({50, 30}, {80, 45});
    EXPECT_TRUE(r->transformMatrix().isIdentity());
    click({75, 25}, Qt::ShiftModifier);
    ASSERT_EQ(doc().selectedElements().size(), 2);
    dragMouse({75, 25}, {95, 45});
    EXPECT_TRUE(r->transformMatrix().isIdentity());
    EXPECT_TRUE(s->transformMatrix().isIdentity());

    doc().rootElement()->deleteChild(tear);
    doc().emitChanged();
    dragMouse({75, 25}, {95, 45});
    EXPECT_NEAR(r->transformMatrix().e, 20, 1e-9);
    EXPECT_NEAR(s->transformMatrix().f, 20, 1e-9);
}
