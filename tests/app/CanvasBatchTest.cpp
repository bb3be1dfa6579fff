// Steps of many shapes on the canvas (a drop of a dragged selection, its undo and
// redo): the shapes, the items, the hit-test grid and the selection end as the
// step-by-step road leaves them.
#include "CanvasTestSupport.h"

#include "app/CanvasShapeRecord.h"
#include "edit/CSVGDrawingTools.h"
#include "edit/CSVGPointQueries.h"
#include "edit/CSVGUndoCommands.h"
#include "svg/CActionTranslate.h"
#include "svg/DocumentShapeIndex.h"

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
            CanvasShapeRecord *item = view->svgScene()->itemMap().value(e->toShape());
            placed[e] = {e->getAttribute(QStringLiteral("transform")), item ? item->boundingRect() : QRectF()};
        }
        return placed;
    }

    void expectPlacement(const std::map<CSVGElement *, Placed> &expected, const char *when)
    {
        for (CSVGElement *e : shapes) {
            CanvasShapeRecord *item = view->svgScene()->itemMap().value(e->toShape());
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
    CSVGUndoCommands::undo(&doc(), view->session());
    expectPlacement(before, "undone");
    EXPECT_TRUE(doc().selectedElements().isEmpty());
    EXPECT_TRUE(doc().selection().highlights().highlights().isEmpty());
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(hitAt(i, QPointF()), shapes[i]) << i;
        EXPECT_EQ(hitAt(i, d), nullptr) << i;
    }

    CSVGUndoCommands::redo(&doc(), view->session());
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
    CanvasShapeRecord *item = view->svgScene()->itemMap().value(a->toShape());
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
    CSVGUndoCommands::undo(&doc(), view->session());
    const std::string undone = withoutRootId(doc());
    CSVGUndoCommands::redo(&doc(), view->session());
    const std::string redone = withoutRootId(doc());
    EXPECT_EQ(redone, dropped);

    SessionDocument reference;
    ASSERT_TRUE(reference.loadFromText(drawing, false));
    reference.prepareForPainting();
    select(reference);
    reference.session()->toolState().holdDragMoves = false;
    CSVGDrawingTools::drawToolPress(&reference, *reference.session(), QPointF(14, 24), false, false);
    CSVGDrawingTools::drawToolMove(&reference, *reference.session(), QPointF(14, 24) + d, false, false);
    CSVGDrawingTools::drawToolRelease(&reference, *reference.session(), QPointF(14, 24) + d, false);
    EXPECT_EQ(dropped, withoutRootId(reference));
    CSVGUndoCommands::undo(&reference, *reference.session());
    EXPECT_EQ(undone, withoutRootId(reference));
    CSVGUndoCommands::redo(&reference, *reference.session());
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
        CanvasShapeRecord *item = view->svgScene()->itemMap().value(e->toShape());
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

    CSVGUndoCommands::undo(&doc(), view->session());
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

namespace {

const char *const kPlainShapes =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "width=\"400mm\" height=\"200mm\" viewBox=\"0 0 400 200\">"
    "<rect id=\"r1\" x=\"10\" y=\"20\" width=\"8\" height=\"8\" fill=\"#FFFFFF\" stroke=\"#000000\"/>"
    "<rect id=\"r2\" x=\"30\" y=\"20\" width=\"8\" height=\"8\" transform=\"rotate(10 34 24)\" "
    "fill=\"#FFFFFF\" stroke=\"#000000\"/>"
    "<path id=\"p1\" d=\"M50 20L58 20C60 20 60 25 58 25L50 28Z\" transform=\"translate(0.125 0.5)\" "
    "fill=\"#FFFFFF\" stroke=\"#000000\"/>"
    "<circle id=\"c1\" cx=\"70\" cy=\"24\" r=\"3.3\" transform=\"matrix(0.70710678 0.70710678 -0.70710678 "
    "0.70710678 37.123456789 -28.4)\" fill=\"#FFFFFF\" stroke=\"#000000\"/>"
    "<ellipse id=\"e1\" cx=\"60\" cy=\"12\" rx=\"4\" ry=\"2\" transform=\"scale(1.5)\" fill=\"#FFFFFF\" "
    "stroke=\"#000000\"/>"
    "<rect id=\"still\" x=\"120\" y=\"20\" width=\"8\" height=\"8\" fill=\"#FFFFFF\" stroke=\"#000000\"/>"
    "<g id=\"g1\" transform=\"translate(5 5)\"><rect id=\"r3\" x=\"140\" y=\"14\" width=\"4\" height=\"4\" "
    "fill=\"#FFFFFF\" stroke=\"#000000\"/></g>"
    "<use id=\"u1\" xlink:href=\"#r1\" x=\"0\" y=\"60\"/>"
    "</svg>";

const QStringList kPlainIds = {"r1", "r2", "p1", "c1", "e1", "still", "g1", "r3", "u1"};
const QStringList kMovedIds = {"r1", "r2", "p1", "c1", "e1"};

void selectIds(CSVGDocument &doc, const QStringList &ids)
{
    for (const QString &id : ids)
        doc.selectElement(doc.getElementById(id), QColor(0, 255, 0));
}

// Where each shape is for the tools: its matrix, its bounds, its grid cells, and what
// a click at points over the shapes and their moved places finds.
struct Whereabouts
{
    std::map<QString, std::vector<double>> matrices;
    std::map<QString, std::vector<double>> bounds;
    std::map<QString, std::vector<qint64>> cells;
    std::vector<QStringList> hits;

    bool operator==(const Whereabouts &o) const
    {
        return matrices == o.matrices && bounds == o.bounds && cells == o.cells && hits == o.hits;
    }
};

Whereabouts whereabouts(CSVGDocument &doc, const QPointF &d)
{
    doc.prepareForPainting();
    Whereabouts w;
    for (const QString &id : kPlainIds) {
        CSVGElement *e = doc.getElementById(id);
        const CSVGMatrix m = e->matrix();
        w.matrices[id] = {m.a, m.b, m.c, m.d, m.e, m.f};
        const CSVGRect b = e->toShape()->bounds();
        w.bounds[id] = {b.x, b.y, b.width, b.height};
        for (const DocumentShapeIndex::Cell *cell : doc.shapeIndex().cellsOf(e))
            w.cells[id].push_back(cell->key);
        for (const QPointF &at : {QPointF(b.x + b.width / 2, b.y + b.height / 2), QPointF(b.x + 0.01, b.y + 0.01)}) {
            for (const QPointF &p : {at, at + d, at - d}) {
                QStringList ids;
                for (CSVGElement *hit : CSVGPointQueries::shapesAtPoint(&doc, p))
                    ids << hit->getId();
                w.hits.push_back(ids);
            }
        }
    }
    return w;
}

std::map<QString, QRectF> itemRects(CSVGView &view)
{
    std::map<QString, QRectF> rects;
    const auto &items = view.svgScene()->itemMap();
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        rects[it.key()->getId()] = it.value()->boundingRect();
    return rects;
}

} // namespace

// Shapes of their own at the top of the drawing (some with transforms, one showing
// through a "use") dropped as one step: the saved text, matrices, bounds, grid cells,
// hit tests and item rectangles after the drop, its undo and redo are those of the
// step-by-step road, to the bit.
TEST_F(CanvasBatchFixture, APlainSelectionMovesInOnePassAsTheStepByStepRoadMovesIt)
{
    // At three pixels a unit the mouse's offsets are thirds: the texts round them.
    view->setTransform(QTransform::fromScale(3, 3));
    view->centerOn(100, 50);
    // Writing the text marks the whole drawing changed, and the next pass places every
    // shape again from its text: the places are compared in a run that writes none.
    for (const bool writeTexts : {false, true}) {
        SCOPED_TRACE(writeTexts ? "texts" : "places");
        ASSERT_TRUE(doc().loadFromText(QString::fromLatin1(kPlainShapes), false));
        view->repaint();
        selectIds(doc(), kMovedIds);
        view->repaint();
        // One move: the offset the canvas holds is the one the reference's step takes.
        const QPointF from = view->mapToScene(at(QPointF(14, 24))), to = view->mapToScene(at(QPointF(44.3, 61.7)));
        press(QPointF(14, 24));
        move(QPointF(44.3, 61.7));
        release(QPointF(44.3, 61.7));
        ASSERT_GT(doc().history().size(), 0u);
        EXPECT_NE(dynamic_cast<CActionTranslate *>(doc().history().at(doc().history().size() - 1)), nullptr)
            << "the drop is one step of the one-pass road";
        const QPointF d = to - from;
        ASSERT_GT(d.y(), 30);

        SessionDocument reference;
        ASSERT_TRUE(reference.loadFromText(QString::fromLatin1(kPlainShapes), false));
        reference.prepareForPainting();
        selectIds(reference, kMovedIds);
        reference.session()->toolState().holdDragMoves = false;
        CSVGDrawingTools::drawToolPress(&reference, *reference.session(), from, false, false);
        CSVGDrawingTools::drawToolMove(&reference, *reference.session(), to, false, false);
        CSVGDrawingTools::drawToolRelease(&reference, *reference.session(), to, false);

        // The items of a canvas that opens the reference's text afresh.
        RecordingHost freshHost;
        const auto freshItems = [&freshHost](CSVGDocument &of) {
            CSVGView fresh(&freshHost);
            fresh.document().loadFromText(of.toSvgText(), false);
            fresh.document().emitChanged();
            return itemRects(fresh);
        };
        const auto expectSame = [&](const char *when) {
            view->repaint();
            if (writeTexts) {
                EXPECT_EQ(withoutRootId(doc()), withoutRootId(reference)) << when;
                return;
            }
            EXPECT_TRUE(whereabouts(doc(), d) == whereabouts(reference, d)) << when;
            const std::map<QString, QRectF> items = itemRects(*view);
            EXPECT_EQ(items, freshItems(reference)) << when;
        };
        expectSame("dropped");
        CSVGUndoCommands::undo(&doc(), view->session());
        CSVGUndoCommands::undo(&reference, *reference.session());
        expectSame("undone");
        CSVGUndoCommands::redo(&doc(), view->session());
        CSVGUndoCommands::redo(&reference, *reference.session());
        expectSame("redone");
        // The history alone, as a tool's own undo and redo run it.
        doc().history().undo();
        reference.history().undo();
        expectSame("undone by the history");
        EXPECT_EQ(doc().selectedElements().size(), reference.selectedElements().size());
        doc().history().redo();
        reference.history().redo();
        expectSame("redone by the history");
        doc().clearSelection();
    }
}

// What the one pass leaves to the attribute road: groups, uses, shapes inside a group,
// an open transaction. Nothing is moved and no step recorded.
TEST(OnePassMove, DeclinesWhatNeedsTheAttributeRoad)
{
    const struct {
        QStringList ids;
        bool transactionOpen;
    } cases[] = {{{"r1", "g1"}, false}, {{"u1"}, false}, {{"r3"}, false}, {{}, false}, {{"r1", "r2"}, true}};
    for (const auto &c : cases) {
        SessionDocument doc;
        ASSERT_TRUE(doc.loadFromText(QString::fromLatin1(kPlainShapes), false));
        doc.prepareForPainting();
        QList<CSVGElement *> shapes;
        for (const QString &id : c.ids)
            shapes << doc.getElementById(id);
        if (c.transactionOpen)
            doc.beginTransaction();
        const std::size_t steps = doc.history().size();
        const std::string text = withoutRootId(doc);
        EXPECT_FALSE(doc.translateShapes(shapes, QPointF(5, 5))) << c.ids.join(',').toStdString();
        EXPECT_EQ(doc.history().size(), steps);
        EXPECT_EQ(withoutRootId(doc), text);
    }
}
