/*
 * Runs the editing operations on small documents built shape by shape, then checks the element
 * tree, the undo history and the warnings shown. Repair and grouping are judged by comparing the
 * serialized document before the change and after undo. The intersection check stores ids in the
 * document, which the output warning is then asked about. The point queries are tested with
 * hand-made points and against a plain scan of the shapes.
 */
#include "edit/CSVGDataRepair.h"
#include "edit/CSVGIntersectionCheck.h"
#include "edit/CSVGPointQueries.h"
#include "svg/CActionComposite.h"
#include "EditTestSupport.h"
#include "svg/PlotOutput.h"

#include <random>

TEST(DataRepair, OpenPiecesJoinIntoClosedPieceWithHoleAndUndoRestores)
{
    CSVGDocument doc;
    newDrawing(doc);
    // Outer square from four open lines given out of order, and a hole from two.
    addPath(doc, "M0 0 L40 0");
    addPath(doc, "M40 40 L0 40");
    addPath(doc, "M40 0 L40 40");
    // Only this line carries a position_id, and it is the last of the four, so the joined outline
    // has to take the id from whichever source has one.
    addPath(doc, "M0 40 L0 0")->setAttribute("position_id", "5", true);
    addPath(doc, "M10 10 L30 10 L30 30");
    // Both hole paths run from (10,10) to (30,30), so one must be turned round to close the ring.
    // The 30.0004 is an inner corner, not an end, and has no part in the matching.
    addPath(doc, "M10 10 L10 30.0004 L30 30");
    const QString before = doc.serialize();

    CSVGDataRepair::repairData(&doc, 1000);
    ASSERT_EQ(doc.history().size(), 1u);
    ASSERT_EQ(doc.rootElement()->childCount(), 1);
    CSVGElement *g = doc.rootElement()->childAt(0);
    EXPECT_EQ(g->tagName(), "g");
    ASSERT_EQ(g->childCount(), 2);
    // The outer outline is expected as the second child of the group, behind the hole.
    EXPECT_EQ(g->childAt(1)->getAttribute("position_id"), "5");
    CSVGElementShape *outer = g->childAt(1)->toShape();
    ASSERT_TRUE(outer);
    EXPECT_NEAR(outer->bounds().width, 40.0, 0.01);

    // The joining, grouping and removal of six paths count as one history step, so a single undo
    // must bring back the same text, order and attributes included.
    doc.history().undo();
    EXPECT_EQ(doc.serialize(), before);
    doc.history().redo();
    EXPECT_EQ(doc.rootElement()->childCount(), 1);
}

TEST(DataRepair, LoneLinesAndPrecision)
{
    CSVGDocument doc;
    newDrawing(doc);
    addPath(doc, "M0 0 L10 0 L10 10"); // becomes a closed triangle
    addPath(doc, "M100 100 L120 100"); // there and back: disappears
    CSVGDataRepair::repairData(&doc, 1000);
    ASSERT_EQ(doc.rootElement()->childCount(), 1);
    EXPECT_NEAR(doc.rootElement()->childAt(0)->toShape()->bounds().width, 10.0, 0.01);

    // Ends 0.0004 apart join at precision 1000 into a triangle; at 10000 they
    // stay two lone lines, each closing into a there-and-back line that
    // disappears.
    for (int precision : {1000, 10000}) {
        // A new document for each precision, since repair rewrites it. At 1000 the ends scale to
        // 10000 and 10000.4, which rounds to 10000; at 10000 they are 100000 and 100004 and stay
        // apart.
        CSVGDocument apart;
        newDrawing(apart);
        addPath(apart, "M0 0 L10 0");
        addPath(apart, "M10.0004 0 L10 10");
        CSVGDataRepair::repairData(&apart, precision);
        EXPECT_EQ(apart.rootElement()->childCount(), precision == 1000 ? 1 : 0) << precision;
    }
}

TEST(DataRepair, AutoGroupReplacesSourcesInOneUndoStep)
{
    CSVGDocument doc;
    newDrawing(doc);
    addRect(doc, 0, 0, 50, 50);
    addRect(doc, 10, 10, 10, 10);
    addRect(doc, 200, 0, 10, 10);
    const QString before = doc.serialize();
    // The square at (10,10) lies inside the 50 by 50 one and forms the single group; the one at x
    // = 200 stays alone, which leaves two top-level children.
    EXPECT_EQ(CSVGDataRepair::autoGroup(&doc), 1);
    // The grouped copies replace the shapes they came from: no piece twice.
    ASSERT_EQ(doc.rootElement()->childCount(), 2);
    int groups = 0;
    for (CSVGElement *c : doc.rootElement()->children())
        groups += c->tagName() == "g";
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(doc.history().size(), 1u);
    doc.history().undo();
    EXPECT_EQ(doc.serialize(), before);

    CSVGDocument plain;
    newDrawing(plain);
    addRect(plain, 0, 0, 10, 10);
    const QString plainBefore = plain.serialize();
    EXPECT_EQ(CSVGDataRepair::autoGroup(&plain), 0);
    EXPECT_EQ(plain.serialize(), plainBefore);
    // With nothing to group no step may be recorded, or the user would get an undo that changes
    // nothing.
    EXPECT_EQ(plain.history().size(), 0u);
}

TEST(IntersectionCheck, FindsOffendingPiecesAndWarns)
{
    // expectedIds counts the pieces the check marks, while mayCut is the answer of
    // warnPiecesIntersect. They are separate because marked pieces do not always block the output.
    struct Case
    {
        const char *name;
        std::vector<QRectF> rects;
        QStringList paths;
        int expectedIds;
        bool mayCut;
    };
    // The overlapping pair shares x 20 to 30, so both ids are marked. The degenerate path runs out
    // and back and is marked alone. The pair at x = 2000 is marked as well, yet cutting stays
    // allowed and no message appears.
    const Case cases[] = {
        {"clean", {{10, 10, 20, 20}, {50, 10, 20, 20}}, {}, 0, true},
        {"overlap", {{10, 10, 20, 20}, {20, 20, 20, 20}}, {}, 2, false},
        {"degenerate", {{10, 10, 20, 20}}, {"M100 100 L150 150 L100 100"}, 1, false},
        {"crossing the page", {{990, 10, 20, 20}}, {}, 1, false},
        {"overlap off the page", {{2000, 10, 20, 20}, {2010, 10, 20, 20}}, {}, 2, true},
    };
    for (const Case &c : cases) {
        // Both variants of the check must give the same answers, each on its own document so that
        // ids from one run cannot satisfy the other.
        for (bool optimized : {false, true}) {
            CSVGDocument doc;
            newDrawing(doc);
            for (const QRectF &r : c.rects)
                addRect(doc, r.x(), r.y(), r.width(), r.height());
            for (const QString &d : c.paths)
                addPath(doc, d);
            CSVGIntersectionCheck::checkIntersectionOptimized(&doc, optimized);
            EXPECT_EQ(doc.intersectingIds().size(), c.expectedIds) << c.name;
            // The prompter is shared by the tests, so old messages go first and the count below
            // covers this call alone.
            EditTestEnvironment::prompter.messages.clear();
            EXPECT_EQ(PlotOutput::warnPiecesIntersect(&doc), c.mayCut) << c.name;
            EXPECT_EQ(EditTestEnvironment::prompter.messages.size(), c.mayCut ? 0 : 1) << c.name;
            if (!c.mayCut) {
                EXPECT_EQ(EditTestEnvironment::prompter.messages.value(0), "Warning: Some pieces has intersected!");
            }
        }
    }
    // No document means no cutting, whereas a document without pieces may be cut.
    EXPECT_FALSE(PlotOutput::warnPiecesIntersect(nullptr));
    CSVGDocument empty;
    newDrawing(empty);
    EXPECT_TRUE(PlotOutput::warnPiecesIntersect(&empty));
}

TEST(PointQueries, SnapAndBoundary)
{
    CSVGDocument doc;
    newDrawing(doc);
    addPath(doc, "M0 0 L10 0 L10 10 Z");
    CSVGElement *open = addPath(doc, "M20 0 L30 0 L30 10");
    // The point is about 0.54 from (20,0), within the reach of 1.0, and is moved onto that end.
    QPointF p(20.5, 0.2);
    EXPECT_EQ(CSVGPointQueries::snapToOpenPathEnd(&doc, p, 1.0), open);
    EXPECT_EQ(p, QPointF(20, 0));
    // Just 0.28 from a corner of the triangle, but a closed path has no open end, so the point
    // must stay untouched.
    QPointF closedEnd(0.2, 0.2);
    EXPECT_EQ(CSVGPointQueries::snapToOpenPathEnd(&doc, closedEnd, 1.0), nullptr);
    EXPECT_EQ(closedEnd, QPointF(0.2, 0.2));

    MarkedOutline m;
    m.polygon = QPolygonF(QVector<QPointF>{{0, 0}, {100, 0}, {100, 100}});
    m.marked = {1};
    // The area covers x from 60 to 160, so the edge from (0,0) to (100,0) enters it at x = 60.
    m.area.addRect(60, -10, 100, 20);
    QPointF r(-1, -1);
    ASSERT_TRUE(CSVGPointQueries::markBoundaryPoint(m, 0, 1, r));
    EXPECT_NEAR(r.x(), 60.0, 1.0);
    QPointF unchanged(-1, -1);
    // This edge leaves the area at (100,10), but its first index is the marked one, and the query
    // refuses it without writing the result.
    EXPECT_FALSE(CSVGPointQueries::markBoundaryPoint(m, 1, 2, unchanged));
    EXPECT_FALSE(CSVGPointQueries::markBoundaryPoint(m, -7, 1, unchanged)) << "no read outside the polygon";
    EXPECT_FALSE(CSVGPointQueries::markBoundaryPoint(MarkedOutline(), 0, 1, unchanged));
    EXPECT_EQ(unchanged, QPointF(-1, -1));
}

// The click query through the document's grid answers as the scan of every top-level
// shape, on random drawings across negative cell edges, before and after shapes change
// without a repaint in between.
TEST(PointQueries, GridAnswersAsTheFullScan)
{
    // The fixed seed repeats the same drawings on each run, so a reported point can be looked at
    // again.
    std::mt19937 random(14);
    std::uniform_real_distribution<double> coord(-400, 1200), size(1, 300), angle(0, 360);
    for (int drawing = 0; drawing < 4; ++drawing) {
        CSVGDocument doc;
        // Holds only the plain rectangles, whose position really is their x and y attributes.
        QVector<CSVGElement *> movable;
        for (int i = 0; i < 80; ++i) {
            const double x = coord(random), y = coord(random), w = size(random), h = size(random);
            CSVGElement *e = nullptr;
            switch (i % 5) {
            case 0:
                e = addRect(doc, x, y, w, h);
                break;
            case 1:
                e = addElement(doc, "circle", {{"cx", QString::number(x)}, {"cy", QString::number(y)},
                                               {"r", QString::number(w / 2)}});
                break;
            case 2:
                e = addPath(doc, QStringLiteral("M%1 %2 L%3 %4 L%5 %6 Z").arg(x).arg(y).arg(x + w).arg(y)
                                     .arg(x + w / 2).arg(y + h));
                break;
            case 3: {
                // The rectangle ends at x + w/3 and the triangle starts at x + w, so points
                // between them lie in the box of the group but on neither part.
                CSVGElement *g = addElement(doc, "g", {});
                addRect(doc, x, y, w / 3, h / 3, g);
                addPath(doc, QStringLiteral("M%1 %2 L%3 %4 L%5 %6 Z").arg(x + w).arg(y).arg(x + 2 * w).arg(y + h)
                                 .arg(x + w).arg(y + h), g);
                e = g;
                break;
            }
            default:
                // The turn about its own corner carries the rectangle away from its x, y, width
                // and height, so a grid filled from the raw attributes would miss it.
                e = addElement(doc, "rect", {{"x", QString::number(x)}, {"y", QString::number(y)},
                                             {"width", QString::number(w)}, {"height", QString::number(h)},
                                             {"transform", QStringLiteral("rotate(%1 %2 %3)").arg(angle(random)).arg(x).arg(y)}});
            }
            if (i % 5 == 0)
                movable.append(e);
        }
        const auto compare = [&](const char *stage) {
            int found = 0;
            for (int k = 0; k < 400; ++k) {
                const QPointF p(coord(random), coord(random));
                const QList<CSVGElement *> scanned = CSVGPointQueries::shapesAtPointByScan(&doc, p);
                // List equality also compares the order, so the grid has to return the shapes in
                // the order of the scan.
                EXPECT_EQ(CSVGPointQueries::shapesAtPoint(&doc, p), scanned)
                    << stage << " drawing " << drawing << " at " << p.x() << "," << p.y();
                found += scanned.isEmpty() ? 0 : 1;
            }
            // Two empty answers agree as well; more than 100 hits in 400 points show that the
            // comparison met real shapes.
            EXPECT_GT(found, 100) << stage;
        };
        compare("before the first paint");
        doc.prepareForPainting();
        compare("after the paint");
        for (CSVGElement *e : qAsConst(movable)) {
            e->setAttribute(QStringLiteral("x"), QString::number(coord(random)), true);
            e->setAttribute(QStringLiteral("y"), QString::number(coord(random)), true);
        }
        // A shape added after the paint has to be found too, not only the moved ones.
        addRect(doc, coord(random), coord(random), size(random), size(random));
        compare("after changes");
    }
}
