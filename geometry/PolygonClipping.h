#pragma once

#include <QPolygonF>
#include <QVector>

#include <polyclipping/clipper.hpp>

// Polygon helpers around Clipper: document coordinates are scaled by 10000
// and truncated toward zero into Clipper's 64-bit integers.
namespace CSVGUtils {

constexpr double kClipperScale = 10000.0;

// Largest magnitude handed to Clipper. Clipper refuses coordinates beyond its
// hiRange (about 4.6e18); staying well below it also keeps the double to
// integer conversion defined.
constexpr double kClipperMaxCoordinate = 4.0e18;

// One coordinate scaled and truncated toward zero; values beyond the range
// are clamped to it. Non-finite values give 0: callers check finiteness
// first with toClipperPath.
ClipperLib::cInt toClipperCoordinate(double value);

// The polygon as a Clipper path, in order or reversed. A polygon holding a
// non-finite coordinate gives an empty path, which Clipper ignores.
ClipperLib::Path toClipperPath(const QPolygonF &polygon, bool reversed = false);

// A Clipper path divided back into document coordinates; with close the
// first point is repeated at the end.
QPolygonF fromClipperPath(const ClipperLib::Path &path, bool close);

// Signed shoelace area, 0.5 * sum(x[i-1]*y[i] - x[i]*y[i-1]) with the first
// point pairing with the last. Fewer than three points: 0.
double signedArea(const QPolygonF &polygon);
inline double polygonArea(const QPolygonF &polygon)
{
    const double a = signedArea(polygon);
    return a < 0.0 ? -a : a;
}

// Union or difference of closed polygons with the non-zero fill rule, as in
// the shapes' boolean operations: the solution's outlines, not nested.
// Subjects must carry their holes in opposite orientation.
QVector<QPolygonF> clipPolygons(const QVector<QPolygonF> &subjects, const QVector<QPolygonF> &clips,
                                ClipperLib::ClipType type, bool close);

// A piece of a clipping result: its outer outline and the holes directly
// inside it. Islands inside holes are pieces of their own.
struct PolygonPiece
{
    QPolygonF outer;
    QVector<QPolygonF> holes;
    double area() const; // outer area less the holes' areas
};

// The same operation as clipPolygons with the result's hole structure.
QVector<PolygonPiece> clipPolygonsToPieces(const QVector<QPolygonF> &subjects,
                                           const QVector<QPolygonF> &clips, ClipperLib::ClipType type);

} // namespace CSVGUtils
