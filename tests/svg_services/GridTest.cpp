/*
 * Checks the grid that files a document's shapes under squares of 150 units, so that a point has
 * to be tested only against the shapes of one cell. The helpers work out from each shape's bounds
 * which cells it should be in, and expectGridExact compares that with the grid in both directions.
 * The tests call it after building random drawings, after edits, undo and redo, and after reading
 * new drawings. Two further comparisons set the hit test and the intersection flags against a
 * plain search through all shapes.
 */
#include "edit/CSVGIntersectionCheck.h"
#include "svg/CActionAttr.h"
#include "svg/CActionDel.h"
#include "svg/DocumentShapeIndex.h"
#include "../svg_model/ModelTestSupport.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

namespace {
// The key of the square whose left and top edges are x and y.
qint64 keyAt(qint32 x, qint32 y)
{
    // Both values must be multiples of 150, as integer division drops the fraction toward zero:
    // -150 and 300 give column -1 and row 2, but -10 would give column 0 on the wrong side of the
    // axis. Callers pass edges from origin or from a cell's rectangle.
    return ShapeIndex<CSVGElement *>::keyFor(x / 150, y / 150);
}

// Gives the lower edge of the cell that c falls in. 160 gives 150 * 1 = 150, -10 gives -150 - 0
// and -150 gives -150 - 150. So from zero up a cell owns its lower edge, while below zero it owns
// its upper one: cell 0 holds 0 up to but not including 150, and cell -300 holds values above -300
// up to and including -150.
qint32 origin(double c)
{
    // The cell of c as the editing layer keys it: -10 lies in -150, -150 in -300.
    return c >= 0 ? qint32(150 * std::trunc(c / 150)) : qint32(-150 - 150 * std::trunc(-c / 150));
}

// Steps from the cell of the near corner to the cell of the far corner, both included. A box that
// ends exactly on a positive edge therefore takes the next cell as well: x 100 with width 50 ends
// at 150 and covers columns 0 and 150. A box of no size still covers one cell.
std::set<qint64> expectedKeys(const CSVGRect &b)
{
    std::set<qint64> keys;
    for (qint32 x = origin(b.x); x <= origin(b.x + b.width); x += 150) {
        for (qint32 y = origin(b.y); y <= origin(b.y + b.height); y += 150)
            keys.insert(keyAt(x, y));
    }
    return keys;
}

// The shapes the grid should hold: rendered shapes in the tree that are not containers.
void leafShapes(CSVGElement *e, QVector<CSVGElementShape *> &out)
{
    for (CSVGElement *c : e->children()) {
        // Skipping an element skips its whole subtree, which is how the rectangle inside the
        // pattern stays out of the list.
        if (!c->isShape() || !c->isRendered())
            continue;
        const QString tag = c->tagName();
        if (tag == "g" || tag == "a" || tag == "switch" || tag == "symbol" || tag == "svg")
            leafShapes(c, out);
        else
            out.append(c->toShape());
    }
}

// Every leaf shape is in exactly the cells its bounds cover, in document order, and
// nothing else is in any cell.
void expectGridExact(CSVGDocument &doc, const char *step)
{
    // Both calls come before anything is read, so that bounds and cells are compared in one state
    // of the document. The ids also name the shape in failure messages.
    doc.prepareForPainting();
    doc.ensureIds();
    QVector<CSVGElementShape *> shapes;
    leafShapes(doc.rootElement(), shapes);
    std::map<qint64, QVector<CSVGElement *>> expected;
    for (CSVGElementShape *s : shapes) {
        std::set<qint64> keys = expectedKeys(s->bounds());
        // The cells the shape is registered with are checked here; the loop over all cells below
        // checks the other side, the entries each cell holds. The two can go wrong separately.
        std::set<qint64> kept;
        for (DocumentShapeIndex::Cell *cell : doc.shapeIndex().cellsOf(s))
            kept.insert(cell->key);
        EXPECT_EQ(kept, keys) << step << " " << s->getId().toStdString();
        for (qint64 k : keys)
            expected[k].append(s);
    }
    // The order inside a cell matters as well as its content, because a hit test walks the entries
    // from the back to find the topmost shape.
    for (auto &entry : expected)
        std::stable_sort(entry.second.begin(), entry.second.end(), CSVGDocument::lessByOrder);
    std::set<qint64> made;
    for (const DocumentShapeIndex::Cell *cell : doc.shapeIndex().cells()) {
        EXPECT_TRUE(made.insert(cell->key).second) << step << " cell " << cell->key << " made twice";
        // A cell that no shape covers any more may go on existing, but it must then be empty.
        const QVector<CSVGElement *> want = expected.count(cell->key) ? expected[cell->key] : QVector<CSVGElement *>();
        EXPECT_EQ(cell->entries, want) << step << " cell " << cell->key;
        // The point lies one unit inside the cell, because the corner of a negative cell belongs
        // to its neighbour: x -150 is keyed to -300.
        EXPECT_EQ(doc.shapeIndex().cellAt(cell->rect.x() + 1, cell->rect.y() + 1), cell) << step;
    }
    // The loop above sees only cells that exist, so this one finds cells that should have been
    // made and were not.
    for (const auto &entry : expected)
        EXPECT_TRUE(made.count(entry.first)) << step;
}

// A drawing of random rectangles, ellipses and paths, some transformed, some in groups,
// and a pattern whose content is never rendered.
void randomDrawing(CSVGDocument &doc, std::mt19937 &rng, int count)
{
    std::uniform_real_distribution<double> pos(-400, 1400), size(1, 260), angle(-180, 180);
    std::uniform_int_distribution<int> kind(0, 5);
    CSVGElement *group = nullptr;
    for (int i = 0; i < count; ++i) {
        const QString x = QString::number(pos(rng)), y = QString::number(pos(rng) / 2);
        const QString w = QString::number(size(rng)), h = QString::number(size(rng));
        const int k = kind(rng);
        // Only kind 4 goes into the latest group, and as 4 % 3 is 1 the grouped shapes are
        // ellipses. Kind 5 opens a new group, but its own path still lands at the top level, since
        // the parent is chosen before the group is made.
        CSVGElement *parent = (k == 4 && group) ? group : nullptr;
        if (k == 5 || !group)
            group = addElement(doc, nullptr, "g", {});
        CSVGElement *e = nullptr;
        if (k % 3 == 0)
            e = addElement(doc, parent, "rect", {});
        else if (k % 3 == 1)
            e = addElement(doc, parent, "ellipse", {});
        else
            e = addElement(doc, parent, "path", {});
        if (e->tagName() == "rect") {
            e->setAttribute("x", x, true);
            e->setAttribute("y", y, true);
            e->setAttribute("width", w, true);
            e->setAttribute("height", h, true);
        } else if (e->tagName() == "ellipse") {
            e->setAttribute("cx", x, true);
            e->setAttribute("cy", y, true);
            e->setAttribute("rx", w, true);
            e->setAttribute("ry", h, true);
        } else {
            // The arguments are left, top, right and bottom. The outline runs along the top and
            // returns in a curve whose control points lie at the bottom; the curve itself gets
            // only three quarters of the way down.
            e->setAttribute("d", QStringLiteral("M%1 %2 L%3 %2 C%3 %4 %1 %4 %1 %2 Z").arg(x, y, QString::number(x.toDouble() + w.toDouble()), QString::number(y.toDouble() + h.toDouble())), true);
        }
        // Every fourth shape, from the second on, is turned about the origin of its parent and not
        // about its own middle, so it can land far from where it was placed and at negative
        // coordinates.
        if (i % 4 == 1)
            e->setAttribute("transform", QStringLiteral("rotate(%1)").arg(angle(rng)), true);
    }
    // If this content were entered by mistake, its square of 500 would show up in 16 cells, as 0
    // to 500 covers columns 0, 150, 300 and 450 and as many rows.
    CSVGElement *pattern = addElement(doc, nullptr, "pattern", {{"id", "pat"}});
    addElement(doc, pattern, "rect", {{"width", "500"}, {"height", "500"}});
}

bool containsPoint(const CSVGRect &b, double x, double y)
{
    return x >= b.x && x <= b.x + b.width && y >= b.y && y <= b.y + b.height;
}
} // namespace

TEST(Grid, CellsFollowTheEditingLayersKeys)
{
    CSVGDocument doc;
    // The cases cover a box within one cell, one across an edge, and negative positions. The last
    // box runs from x -160 to 10 and so meets three columns, -300, -150 and 0, although it is only
    // 170 wide.
    struct Case {
        CSVGRect rect;
        std::set<qint64> keys;
    } cases[] = {
        {CSVGRect(10, 10, 20, 20), {keyAt(0, 0)}},
        {CSVGRect(140, 0, 20, 10), {keyAt(0, 0), keyAt(150, 0)}},
        {CSVGRect(-10, -10, 5, 5), {keyAt(-150, -150)}},
        {CSVGRect(-150, 300, 0, 0), {keyAt(-300, 300)}},
        {CSVGRect(-160, 0, 170, 1), {keyAt(-300, 0), keyAt(-150, 0),
                                      keyAt(0, 0)}},
    };
    // The document holds no shapes, so the cells looked at here exist only because cellsFor makes
    // them when asked.
    for (const Case &c : cases) {
        std::set<qint64> keys;
        for (DocumentShapeIndex::Cell *cell : doc.shapeIndex().cellsFor(c.rect)) {
            keys.insert(cell->key);
            EXPECT_EQ(cell->rect.width(), 150);
            EXPECT_EQ(keyAt(qint32(cell->rect.x()), qint32(cell->rect.y())), cell->key);
        }
        EXPECT_EQ(keys, c.keys) << c.rect.x << "," << c.rect.y;
    }
    // The key: column high, row low, both two's complement.
    EXPECT_EQ(quint64(keyAt(-150, 300)), 0xFFFFFFFF00000002ull);
    EXPECT_EQ(doc.shapeIndex().cellAt(-150, 300)->key, keyAt(-300, 300));
    // Looking up a point makes no cell: a square that was never asked for gives null.
    EXPECT_EQ(doc.shapeIndex().cellAt(5000, 5000), nullptr);
}

TEST(Grid, AbsurdBoundsMakeFewCellsAndNeverHang)
{
    CSVGDocument doc;
    // A box with a NaN or an infinite side has no cells that could be counted, so it gets none.
    EXPECT_TRUE(doc.shapeIndex().cellsFor(CSVGRect(std::nan(""), 0, 10, 10)).isEmpty());
    EXPECT_TRUE(doc.shapeIndex().cellsFor(CSVGRect(0, 0, HUGE_VAL, 10)).isEmpty());
    // This box is finite, but at 2e12 units a side it would take over 13 thousand million columns.
    // The bound of 402 by 402, or 161604 cells, holds only if the grid limits how far out it goes.
    const int cells = doc.shapeIndex().cellsFor(CSVGRect(-1e12, -1e12, 2e12, 2e12)).size();
    EXPECT_GT(cells, 0);
    EXPECT_LE(cells, 402 * 402);
    EXPECT_EQ(doc.shapeIndex().cellAt(1e12, 0), nullptr);
    doc.clear();
    EXPECT_TRUE(doc.shapeIndex().cells().isEmpty());
}

TEST(Grid, HitTestsThroughOneCellAgreeWithEveryShape)
{
    // The fixed seed makes a failing drawing come back on the next run with the same standard
    // library.
    std::mt19937 rng(12);
    for (int round = 0; round < 3; ++round) {
        CSVGDocument doc;
        randomDrawing(doc, rng, 150);
        expectGridExact(doc, "built");
        QVector<CSVGElementShape *> shapes;
        leafShapes(doc.rootElement(), shapes);
        std::uniform_int_distribution<int> px(-420, 1500), py(-220, 800);
        for (int i = 0; i < 400; ++i) {
            const int x = px(rng), y = py(rng);
            // The topmost shape under the point, from every shape and from the point's cell.
            CSVGElement *all = nullptr;
            // Shapes are in document order with the topmost last, so the search goes backwards and
            // stops at its first hit. The two strings are there only because hitTestOutline wants
            // somewhere to write.
            for (int s = shapes.size() - 1; s >= 0 && !all; --s) {
                QString groupId, elementId;
                if (shapes[s]->hitTestOutline(x, y, groupId, elementId))
                    all = shapes[s];
            }
            CSVGElement *viaCell = nullptr;
            if (DocumentShapeIndex::Cell *cell = doc.shapeIndex().cellAt(x, y)) {
                for (int s = cell->entries.size() - 1; s >= 0 && !viaCell; --s) {
                    QString groupId, elementId;
                    if (cell->entries[s]->toShape()->hitTestOutline(x, y, groupId, elementId))
                        viaCell = cell->entries[s];
                }
                // Every shape whose box holds the point is listed there.
                for (CSVGElementShape *s : shapes) {
                    if (containsPoint(s->bounds(), x, y)) {
                        EXPECT_TRUE(cell->entries.contains(s)) << x << "," << y;
                    }
                }
            }
            // Where the point has no cell, viaCell stays null, and the full search must have found
            // nothing either. Cells are chosen by bounds, so a hit test that reached beyond a
            // shape's bounds could break this match.
            EXPECT_EQ(viaCell, all) << x << "," << y;
        }
    }
}

TEST(Grid, RemovingMovingAndUndoingKeepTheGridExact)
{
    std::mt19937 rng(7);
    CSVGDocument doc;
    randomDrawing(doc, rng, 120);
    expectGridExact(doc, "built");
    std::uniform_real_distribution<double> shift(-300, 300);
    for (int step = 0; step < 40; ++step) {
        QVector<CSVGElementShape *> shapes;
        leafShapes(doc.rootElement(), shapes);
        // An empty list would give the distribution below the range 0 to -1, which it does not
        // allow.
        ASSERT_FALSE(shapes.isEmpty());
        CSVGElement *e = shapes[std::uniform_int_distribution<int>(0, shapes.size() - 1)(rng)];
        switch (step % 4) {
        case 0: { // delete, as the editing layer does
            // The action is created and pushed while the element still has its parent; only then
            // is the element taken out.
            doc.history().push(new CActionDel(&doc, e));
            e->removeFromParent(true);
            break;
        }
        case 1: { // move the element, or its whole group
            // Moving a group shifts the shapes inside it without touching their own attributes, so
            // their cells have to follow a change made further up the tree.
            CSVGElement *target = e->parent() != doc.rootElement() ? e->parent() : e;
            auto *action = new CActionAttr(&doc, target, "transform");
            doc.history().push(action);
            target->setAttribute("transform", QStringLiteral("translate(%1,%2)").arg(shift(rng)).arg(shift(rng)), true);
            target->updateMatrix(nullptr, true);
            // Recorded last, once the attribute is set and the matrix is updated, since this is
            // the state that redo returns to.
            action->recordNewState();
            break;
        }
        case 2: // undo the last two steps, redo one
            // Two undos and one redo leave a step undone, so the next edit is pushed onto a
            // history that is not at its end.
            doc.history().undo();
            doc.history().undo();
            expectGridExact(doc, "undone");
            doc.history().redo();
            break;
        default: { // group, then ungroup two top-level shapes
            doc.clearSelection();
            int picked = 0;
            for (CSVGElement *c : doc.rootElement()->children()) {
                if (c->isShape() && c->tagName() != "g" && picked < 2) {
                    doc.selectElement(c, Qt::green);
                    ++picked;
                }
            }
            // The two shapes change their parent here and again on ungrouping, and the grid is
            // checked after each change.
            doc.groupSelection();
            expectGridExact(doc, "grouped");
            doc.ungroupSelection();
            break;
        }
        }
        expectGridExact(doc, "step");
    }
    while (doc.history().index() > 0)
        doc.history().undo();
    expectGridExact(doc, "all undone");
}

TEST(Grid, DestroyedAndZOrderedElementsLeaveNoStaleEntries)
{
    CSVGDocument doc;
    auto *a = addElement(doc, nullptr, "rect", {{"width", "100"}, {"height", "100"}});
    auto *b = addElement(doc, nullptr, "rect", {{"x", "50"}, {"width", "100"}, {"height", "100"}});
    expectGridExact(doc, "built");
    // The first rectangle covers x 0 to 100 and the second 50 to 150, so the cell that holds x 60
    // lists both, in the order they were added.
    ASSERT_EQ(doc.shapeIndex().cellAt(60, 10)->entries, (QVector<CSVGElement *>{a, b}));
    // Brought to the top: the cell's order follows the document order again.
    doc.rootElement()->appendChild(a, true);
    expectGridExact(doc, "raised");
    EXPECT_EQ(doc.shapeIndex().cellAt(60, 10)->entries, (QVector<CSVGElement *>{b, a}));
    // Taken out without the grid's knowledge and deleted: no cell keeps the pointer.
    doc.rootElement()->detachChild(b);
    delete b;
    // A deleted shape must leave no empty slot behind either: the entry has to be removed, not
    // merely set to null.
    for (DocumentShapeIndex::Cell *cell : doc.shapeIndex().cells())
        EXPECT_FALSE(cell->entries.contains(static_cast<CSVGElement *>(nullptr)));
    EXPECT_EQ(doc.shapeIndex().cellAt(60, 10)->entries, (QVector<CSVGElement *>{a}));
}

TEST(Grid, IntersectionFlagsAgreeWithEveryPair)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pos(0, 900), size(5, 120);
    for (int round = 0; round < 4; ++round) {
        CSVGDocument doc;
        doc.setPageRect(QRectF(0, 0, 1100, 1100));
        for (int i = 0; i < 80; ++i) {
            const double x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
            // The ellipse takes w and h as radii and is placed so that its box starts at x and y,
            // which makes it twice the size of a rectangle from the same numbers: x 100 and w 50
            // span 100 to 200 instead of 100 to 150.
            if (i % 2)
                addElement(doc, nullptr, "rect",
                           {{"x", QByteArray::number(x).constData()}, {"y", QByteArray::number(y).constData()},
                            {"width", QByteArray::number(w).constData()}, {"height", QByteArray::number(h).constData()}});
            else
                addElement(doc, nullptr, "ellipse",
                           {{"cx", QByteArray::number(x + w).constData()}, {"cy", QByteArray::number(y + h).constData()},
                            {"rx", QByteArray::number(w).constData()}, {"ry", QByteArray::number(h).constData()}});
        }
        CSVGIntersectionCheck::checkIntersection(&doc, false);
        QVector<CSVGElementShape *> shapes;
        leafShapes(doc.rootElement(), shapes);
        QVector<QPainterPath> outlines;
        for (CSVGElementShape *s : shapes) {
            QPainterPath p;
            // The outlines are built from the largest polygon of each transformed path, and the
            // flags are held against these outlines, not against the bounding boxes.
            p.addPolygon(CSVGElementShape::largestPolygon(s->transformedPath()));
            outlines.append(p);
        }
        int flagged = 0;
        for (int i = 0; i < shapes.size(); ++i) {
            bool any = false;
            // A shape is not compared with itself, as its outline would meet itself and every flag
            // would be expected to be set.
            for (int j = 0; j < shapes.size() && !any; ++j)
                any = i != j && outlines[i].intersects(outlines[j]);
            EXPECT_EQ(doc.isIntersected(shapes[i]), any) << shapes[i]->getId().toStdString();
            flagged += any ? 1 : 0;
        }
        // Some shapes must overlap and some must stand alone; otherwise a check that gave one
        // answer for all of them would pass too.
        EXPECT_GT(flagged, 0);
        EXPECT_LT(flagged, shapes.size());
    }
    CSVGDocument empty;
    EXPECT_FALSE(empty.isIntersected(nullptr));
}

// A read drawing enters each shape once built, nested groups and their transforms
// included, and a later read over it leaves nothing of the first behind.
TEST(Grid, ReadDrawingsWithNestedGroupsAreEnteredExactly)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(QStringLiteral(
                                     "<svg viewBox=\"0 0 1000 800\">"
                                     "<rect id=\"a\" x=\"10\" y=\"10\" width=\"400\" height=\"20\"/>"
                                     "<g id=\"g1\" transform=\"translate(200,100)\">"
                                     "<path id=\"b\" d=\"M0 0L300 0L300 320Z\"/>"
                                     "<g id=\"g2\" transform=\"scale(2)\">"
                                     "<ellipse id=\"c\" cx=\"100\" cy=\"100\" rx=\"80\" ry=\"30\"/>"
                                     "<g id=\"g3\"><rect id=\"d\" x=\"-50\" y=\"150\" width=\"10\" height=\"10\"/></g>"
                                     "</g></g>"
                                     "<circle id=\"e\" cx=\"700\" cy=\"600\" r=\"160\"/>"
                                     "</svg>"),
                                 false));
    // The transforms add up along the groups. Ellipse c spans x 20 to 180 in its own units, which
    // scale(2) and translate(200,100) turn into 240 to 560, and likewise y 70 to 130 becomes 240
    // to 360: three columns and two rows, six cells.
    expectGridExact(doc, "read");
    ASSERT_TRUE(doc.loadFromText(QStringLiteral("<svg viewBox=\"0 0 1000 800\">"
                                                "<g transform=\"translate(500,0)\"><rect id=\"f\" x=\"0\" y=\"0\" "
                                                "width=\"300\" height=\"300\"/></g></svg>"),
                                 false));
    // The new rectangle spans x 500 to 800 and y 0 to 300, which is three columns by three rows,
    // as the edge at 300 belongs to the row that starts there. Entries left from the first read
    // would fail the comparison of the cells.
    expectGridExact(doc, "read again");
}

// A shape held outside the drawing when another drawing is read keeps no cells of
// the grid that went with the old one, and joins the new grid like any other.
TEST(Grid, ShapeKeptAcrossANewDrawingHoldsNoCellsOfTheOldGrid)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(QStringLiteral("<svg viewBox=\"0 0 1000 1000\"><rect id=\"kept\" x=\"10\" y=\"10\" "
                                                "width=\"400\" height=\"20\"/></svg>"),
                                 false));
    doc.prepareForPainting();
    CSVGElement *kept = doc.getElementById(QStringLiteral("kept"));
    ASSERT_TRUE(kept);
    // The shape has to be in the grid at this point, or finding no cells for it after the second
    // read would prove nothing.
    ASSERT_FALSE(doc.shapeIndex().cellsOf(kept).isEmpty());
    // Once detached, the shape is no longer part of the tree that the next read replaces, so the
    // pointer stays usable and the test has to look after it.
    ASSERT_TRUE(doc.rootElement()->detachChild(kept));

    ASSERT_TRUE(doc.loadFromText(QStringLiteral("<svg viewBox=\"0 0 1000 1000\"><rect x=\"500\" y=\"500\" "
                                                "width=\"20\" height=\"20\"/></svg>"),
                                 false));
    EXPECT_TRUE(doc.shapeIndex().cellsOf(kept).isEmpty());
    doc.rootElement()->appendChild(kept, true);
    expectGridExact(doc, "kept shape joined the new drawing");
    doc.rootElement()->removeChild(kept, true);
    // removeChild leaves the element alive, so the test deletes it itself.
    delete kept;
    expectGridExact(doc, "kept shape gone");
}
