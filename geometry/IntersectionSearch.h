#pragma once

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <set>
#include <vector>

// One piece of the intersection check: its id, its stored outline, the
// outline's bounding rectangle and its outer polygon.
struct IntersectionPiece
{
    QString id;
    QPainterPath outline;
    QRectF rect;
    QPolygonF outer;
};

namespace CSVGUtils {

// An outline that runs out and back along one line: exactly three path
// elements with its end point equal to its start point.
bool isDegenerateOutline(const QPainterPath &outline);

// True when bounds overlaps page but is not wholly inside it.
bool crossesPageBorder(const QRectF &bounds, const QRectF &page);

// Ids of the pieces that are degenerate, cross the page border, or overlap
// another piece. Candidate pairs come from a uniform grid over the pieces'
// rectangles, so the work grows with the number of close pairs, not with
// the square of the piece count.
// Plain variant: every pair of overlapping rectangles is tested on the
// stored outlines. Optimized variant: pieces are ranked by left edge; a
// degenerate or border-crossing piece is not compared with the pieces
// ranked after it, and a pair counts when either the outlines or the outer
// polygons intersect.
// A raised stop flag ends the search; what was found so far is returned.
// outlineOf, when given, gives piece i's outline in place of its stored one (the
// outlines may then be kept elsewhere, in less memory).
using OutlineOf = std::function<QPainterPath(int)>;
std::set<QString> findIntersectingPieces(const QVector<IntersectionPiece> &pieces, const QRectF &page,
                                         bool optimized, const std::atomic<bool> *stop = nullptr,
                                         const OutlineOf &outlineOf = {});

// The plain check again after an edit, on one grid over every piece's rectangle.
// changed: the pieces that are new or whose outline changed; vacated: the
// rectangles the changed and removed pieces held before; wasMarked: per piece,
// whether it was marked before. Every changed piece is tested against its
// neighbours, and so is every piece marked before whose rectangle meets a
// vacated one (its partner may have gone). prepare(i) is called once for a piece
// before its outline is first used; the rectangles are set beforehand.
// Returns per piece: 0 not looked at (keeps its mark), 1 marked, 2 clear.
// A raised stop flag ends the search early; the result is then incomplete.
// outlineOf as above, asked only after prepare.
std::vector<char> recheckPieces(QVector<IntersectionPiece> &pieces, const QRectF &page,
                                const std::vector<int> &changed, const std::vector<QRectF> &vacated,
                                const std::vector<char> &wasMarked, const std::function<void(int)> &prepare,
                                const std::atomic<bool> *stop = nullptr, const OutlineOf &outlineOf = {});

} // namespace CSVGUtils
