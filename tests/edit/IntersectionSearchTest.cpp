/*
 * Checks findIntersectingPieces against a hand-written table and against a slow comparison of all
 * pairs. Small builders make pieces whose outer polygon, outline path and bounding rectangle
 * agree, and bruteForce works out the expected ids from those same fields. The plain and optimized
 * modes may give different answers, so the table holds one for each, while the random drawings are
 * compared in plain mode. The page border rule, a raised stop flag and an empty input are tested
 * separately.
 */
#include "geometry/IntersectionSearch.h"

#include <gtest/gtest.h>

#include <random>

using namespace CSVGUtils;

namespace {

const QRectF kPage(0, 0, 1000, 500);

IntersectionPiece piece(const QString &id, const QPolygonF &polygon)
{
    IntersectionPiece p;
    p.id = id;
    p.outer = polygon;
    p.outline.addPolygon(polygon);
    p.outline.closeSubpath();
    p.rect = p.outline.boundingRect();
    return p;
}

IntersectionPiece box(const QString &id, double x, double y, double w, double h)
{
    // Qt turns a rectangle into five points with the first one repeated at the end, so the polygon
    // is closed like the one triangle builds.
    return piece(id, QPolygonF(QRectF(x, y, w, h)));
}

IntersectionPiece triangle(const QString &id, QPointF a, QPointF b, QPointF c)
{
    return piece(id, QPolygonF({a, b, c, a}));
}

// Out and back along one line: move, line, line back to the start.
IntersectionPiece backAndForth(const QString &id, QPointF a, QPointF b)
{
    IntersectionPiece p;
    p.id = id;
    p.outline.moveTo(a);
    p.outline.lineTo(b);
    p.outline.lineTo(a);
    p.outer = QPolygonF({a, b, a});
    p.rect = p.outline.boundingRect();
    return p;
}

std::set<QString> ids(std::initializer_list<const char *> list)
{
    std::set<QString> s;
    for (const char *i : list)
        s.insert(QString::fromLatin1(i));
    return s;
}

// Every pair, the way the check would run without a grid.
std::set<QString> bruteForce(const QVector<IntersectionPiece> &pieces)
{
    std::set<QString> out;
    for (int i = 0; i < pieces.size(); ++i) {
        // A piece flagged here still takes part in the pair loop below. That is the plain mode's
        // rule, so this reference does not fit the optimized mode.
        if (isDegenerateOutline(pieces[i].outline) || crossesPageBorder(pieces[i].rect, kPage))
            out.insert(pieces[i].id);
        // Rectangles that merely touch, such as 10..20 beside 20..30, have an empty intersection
        // and are skipped before the outline test.
        for (int j = i + 1; j < pieces.size(); ++j)
            if (!pieces[i].rect.intersected(pieces[j].rect).isEmpty()
                && pieces[i].outline.intersects(pieces[j].outline)) {
                out.insert(pieces[i].id);
                out.insert(pieces[j].id);
            }
    }
    return out;
}

} // namespace

TEST(IntersectionSearch, FindsOffendingPiecesFromATable)
{
    struct Case
    {
        const char *name;
        QVector<IntersectionPiece> pieces;
        std::set<QString> plain;
        std::set<QString> optimized;
    };
    // In the triangle case the slanted sides lie on x + y = 100 and x + y = 110. The rectangles
    // share 10..100 in both directions, so the outline test has to tell the pieces apart.
    const Case cases[] = {
        {"clean drawing", {box("a", 10, 10, 50, 50), box("b", 100, 10, 50, 50), box("c", 10, 100, 50, 50)}, {}, {}},
        {"overlapping", {box("a", 10, 10, 50, 50), box("b", 40, 40, 50, 50), box("c", 300, 10, 5, 5)},
         ids({"a", "b"}), ids({"a", "b"})},
        {"inside another", {box("outer", 10, 10, 100, 100), box("hole", 40, 40, 10, 10)},
         ids({"outer", "hole"}), ids({"outer", "hole"})},
        {"rectangles overlap, outlines do not",
         {triangle("a", {0, 0}, {100, 0}, {0, 100}), triangle("b", {100, 10}, {100, 100}, {10, 100})}, {}, {}},
        {"touching rectangles", {box("a", 10, 10, 10, 10), box("b", 20, 10, 10, 10)}, {}, {}},
        {"degenerate", {backAndForth("d", {10, 10}, {50, 50}), box("a", 200, 200, 10, 10)}, ids({"d"}), ids({"d"})},
        {"crossing the page", {box("x", 990, 10, 20, 20), box("out", 2000, 10, 20, 20)}, ids({"x"}), ids({"x"})},
        {"overlap off the page", {box("a", 2000, 10, 20, 20), box("b", 2010, 10, 20, 20)}, ids({"a", "b"}),
         ids({"a", "b"})},
        // The optimized walk does not compare a flagged piece with pieces
        // after it in left-edge order; the plain one does.
        {"flagged piece first", {box("x", -5, 10, 20, 20), box("b", 5, 15, 20, 20)}, ids({"x", "b"}), ids({"x"})},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(findIntersectingPieces(c.pieces, kPage, false), c.plain) << c.name << " (plain)";
        EXPECT_EQ(findIntersectingPieces(c.pieces, kPage, true), c.optimized) << c.name << " (optimized)";
    }
}

TEST(IntersectionSearch, PageBorderTest)
{
    EXPECT_FALSE(crossesPageBorder(QRectF(0, 0, 1000, 500), kPage)); // touching the edges: inside
    EXPECT_FALSE(crossesPageBorder(QRectF(1000, 0, 10, 10), kPage)); // outside, touching
    EXPECT_TRUE(crossesPageBorder(QRectF(999, 0, 10, 10), kPage));
    EXPECT_FALSE(crossesPageBorder(QRectF(2000, 0, 10, 10), kPage));
}

TEST(IntersectionSearch, GridAgreesWithEveryPairOnRandomDrawings)
{
    // The fixed seed repeats the same drawings on each run, so a failing round can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(-50, 1100), size(1, 120), big(200, 900);
    for (int round = 0; round < 5; ++round) {
        QVector<IntersectionPiece> pieces;
        for (int i = 0; i < 300; ++i) {
            // One piece in fifty is 200 to 900 wide, which mixes pieces spanning much of the page
            // with small ones. The positions also reach past the page on all four sides.
            const double w = (i % 50 == 0) ? big(rng) : size(rng);
            const double x = pos(rng), y = pos(rng) / 2;
            if (i % 3 == 0)
                pieces.append(triangle(QString::number(i), {x, y}, {x + w, y}, {x, y + w}));
            else
                pieces.append(box(QString::number(i), x, y, w, w / 2));
        }
        EXPECT_EQ(findIntersectingPieces(pieces, kPage, false), bruteForce(pieces)) << "round " << round;
    }
}

TEST(IntersectionSearch, RaisedStopFlagEndsTheSearch)
{
    QVector<IntersectionPiece> pieces{box("a", 10, 10, 50, 50), box("b", 40, 40, 50, 50)};
    // The two boxes overlap and would be reported, so an empty result shows that the flag was
    // obeyed.
    std::atomic<bool> stop{true};
    EXPECT_TRUE(findIntersectingPieces(pieces, kPage, false, &stop).empty());
    EXPECT_TRUE(findIntersectingPieces({}, kPage, true).empty());
}
