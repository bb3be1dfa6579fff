/*
 * Runs boolean operations on polygons through Clipper's integer arithmetic. Points are scaled to
 * integers on the way in and divided back on the way out, and a single runner feeds both public
 * clipping calls. One call returns a flat list of contours; the other walks Clipper's tree to pair
 * outer contours with their holes. A refused operation gives an empty result, the same as an
 * operation that leaves nothing.
 */
#include "PolygonClipping.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace CSVGUtils {

ClipperLib::cInt toClipperCoordinate(double value)
{
    if (!std::isfinite(value))
        return 0;
    // With the scale of 10000, 1.23456 becomes 12345 and returns as 1.2345; -1.23456 becomes
    // -12345. A product that overflows to infinity is caught by the clamp below.
    double scaled = std::trunc(value * kClipperScale);
    if (scaled > kClipperMaxCoordinate)
        scaled = kClipperMaxCoordinate;
    else if (scaled < -kClipperMaxCoordinate)
        scaled = -kClipperMaxCoordinate;
    return static_cast<ClipperLib::cInt>(scaled);
}

ClipperLib::Path toClipperPath(const QPolygonF &polygon, bool reversed)
{
    ClipperLib::Path path;
    path.reserve(static_cast<size_t>(polygon.size()));
    for (const QPointF &p : polygon) {
        // The whole polygon is dropped, since converting the bad coordinate to 0 would pull its
        // edges to an axis.
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return ClipperLib::Path();
        path.emplace_back(toClipperCoordinate(p.x()), toClipperCoordinate(p.y()));
    }
    if (reversed)
        std::reverse(path.begin(), path.end());
    return path;
}

QPolygonF fromClipperPath(const ClipperLib::Path &path, bool close)
{
    QPolygonF polygon;
    polygon.reserve(static_cast<int>(path.size()) + (close ? 1 : 0));
    for (const ClipperLib::IntPoint &p : path)
        polygon.append(QPointF(double(p.X) / kClipperScale, double(p.Y) / kClipperScale));
    if (close && !polygon.isEmpty())
        polygon.append(polygon.first());
    return polygon;
}

double signedArea(const QPolygonF &polygon)
{
    const int n = polygon.size();
    if (n < 3)
        return 0.0;
    double sum = 0.0;
    // Starting from the last point covers the closing edge, so open polygons work; a repeated
    // first point adds zero. The unit square (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1; in
    // reverse order it gives -1.
    QPointF previous = polygon.at(n - 1);
    for (int i = 0; i < n; ++i) {
        const QPointF &p = polygon.at(i);
        sum += previous.x() * p.y() - p.x() * previous.y();
        previous = p;
    }
    return 0.5 * sum;
}

namespace {

// Fills paths when it is given, otherwise tree, so one of the two must be non-null.
bool runClipper(const QVector<QPolygonF> &subjects, const QVector<QPolygonF> &clips,
                ClipperLib::ClipType type, ClipperLib::Paths *paths, ClipperLib::PolyTree *tree)
{
    ClipperLib::Clipper clipper;
    try {
        for (const QPolygonF &s : subjects) {
            const ClipperLib::Path p = toClipperPath(s);
            if (p.size() >= 3)
                clipper.AddPath(p, ClipperLib::ptSubject, true);
        }
        for (const QPolygonF &c : clips) {
            const ClipperLib::Path p = toClipperPath(c);
            if (p.size() >= 3)
                clipper.AddPath(p, ClipperLib::ptClip, true);
        }
        if (paths)
            return clipper.Execute(type, *paths, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        return clipper.Execute(type, *tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    } catch (const ClipperLib::clipperException &e) {
        qWarning("Clipper refused the polygons: %s", e.what());
        return false;
    }
}

// The children of node must be outer contours, which holds for the tree's root and for a hole.
// Levels alternate below that, so the recursion starts again at the holes.
void collectPieces(const ClipperLib::PolyNode &node, QVector<PolygonPiece> &pieces)
{
    for (const ClipperLib::PolyNode *outer : node.Childs) {
        PolygonPiece piece;
        piece.outer = fromClipperPath(outer->Contour, false);
        for (const ClipperLib::PolyNode *hole : outer->Childs) {
            piece.holes.append(fromClipperPath(hole->Contour, false));
            // Islands are appended before the piece that surrounds them, so pieces come out
            // innermost first.
            collectPieces(*hole, pieces);
        }
        pieces.append(piece);
    }
}

} // namespace

QVector<QPolygonF> clipPolygons(const QVector<QPolygonF> &subjects, const QVector<QPolygonF> &clips,
                                ClipperLib::ClipType type, bool close)
{
    ClipperLib::Paths solution;
    QVector<QPolygonF> result;
    if (!runClipper(subjects, clips, type, &solution, nullptr))
        return result;
    result.reserve(static_cast<int>(solution.size()));
    for (const ClipperLib::Path &p : solution)
        result.append(fromClipperPath(p, close));
    return result;
}

double PolygonPiece::area() const
{
    // Unsigned areas make the orientation of the holes irrelevant: an outer of 100 with a hole of
    // 4 gives 96.
    double a = polygonArea(outer);
    for (const QPolygonF &h : holes)
        a -= polygonArea(h);
    return a;
}

QVector<PolygonPiece> clipPolygonsToPieces(const QVector<QPolygonF> &subjects,
                                           const QVector<QPolygonF> &clips, ClipperLib::ClipType type)
{
    ClipperLib::PolyTree tree;
    QVector<PolygonPiece> pieces;
    if (runClipper(subjects, clips, type, nullptr, &tree))
        collectPieces(tree, pieces);
    return pieces;
}

} // namespace CSVGUtils
