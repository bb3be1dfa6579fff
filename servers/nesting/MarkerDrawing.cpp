/*
 * Turns an SVG drawing into a nesting request and writes the engine's placements back into the
 * same drawing. read() takes the parameters from the root, then converts the root's shapes to
 * millimetre outlines, thins and grows them and adds them to the request. placedSvg() parses the
 * kept SVG again and gives the pieces new transforms. The two are tied together by the index in
 * pieceIds, the viewBox origin and the scale, and a caller must look at errorCode before it uses
 * the request.
 */
#include "servers/nesting/MarkerDrawing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegularExpression>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "geometry/DouglasPeuckerSimplify.h"
#include "nesting/NestingEngine.h"
#include "nesting/OutlineGrowing.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/context/Angles.h"

namespace {

// A length attribute in millimetres; plain numbers count as millimetres, as
// the program writes its pages.
double millimetres(const QString &text)
{
    // Units match in lower case only, so "10MM" gives 0; "50%" matches but also ends at 0. read()
    // takes 0 as "no size given" and keeps its scale of 1.
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\\s*([a-z%]*)\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return 0.0;
    const double v = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    if (unit.isEmpty() || unit == QLatin1String("mm"))
        return v;
    if (unit == QLatin1String("cm"))
        return v * 10.0;
    if (unit == QLatin1String("in"))
        return v * 25.4;
    // An inch has 72 points or 96 pixels, so "72pt" and "96px" both give 25.4.
    if (unit == QLatin1String("pt"))
        return v * 25.4 / 72.0;
    if (unit == QLatin1String("px"))
        return v * 25.4 / 96.0;
    return 0.0;
}

// Shoelace sum: a 10 by 20 rectangle adds up to 400 and gives 200. The index wraps round, so open
// and closed polygons give the same area, and the absolute value makes the direction irrelevant.
double polygonArea(const QPolygonF &p)
{
    double s = 0.0;
    for (int i = 0; i < p.size(); ++i) {
        const QPointF &a = p[i];
        const QPointF &b = p[(i + 1) % p.size()];
        s += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(s) / 2.0;
}

// Builds the hull from sorted points in two passes, one chain left to right and one back. The
// result is open: its first point is not repeated at the end.
QPolygonF convexHull(QVector<QPointF> points)
{
    std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    if (points.size() < 3)
        return QPolygonF(points);
    auto cross = [](const QPointF &o, const QPointF &a, const QPointF &b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    QVector<QPointF> hull(2 * points.size());
    int k = 0;
    for (int i = 0; i < points.size(); ++i) {
        // With "<= 0" points on a straight line and duplicates are dropped as well, not just
        // inward turns.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // t keeps the way back from removing points of the first chain, whose last point is the start
    // of the second.
    for (int i = points.size() - 2, t = k + 1; i >= 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The second chain ends on the starting point, which is dropped here: a square ends with k = 5
    // and keeps 4 points.
    hull.resize(k - 1);
    return QPolygonF(hull);
}

// The outline a piece is nested by: its one closed outline, or the largest
// one when it holds all the others, else the hull of everything.
QPolygonF pieceOutline(const QPainterPath &path)
{
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    QVector<QPointF> all;
    int largest = -1;
    double largestArea = -1.0;
    for (int i = 0; i < polygons.size(); ++i) {
        all += polygons[i];
        const double a = polygonArea(polygons[i]);
        if (a > largestArea) {
            largestArea = a;
            largest = i;
        }
    }
    // An empty path has no polygon; the empty outline becomes error 3 in read().
    if (largest < 0)
        return QPolygonF();
    QPolygonF outline = polygons[largest];
    if (outline.size() > 1 && outline.first() == outline.last())
        outline.removeLast();
    // A hole inside the largest outline changes nothing, while two outlines side by side give one
    // hull around both, so they are nested as one piece.
    for (int i = 0; i < polygons.size(); ++i) {
        if (i == largest)
            continue;
        for (const QPointF &p : polygons[i]) {
            if (!polygons[largest].containsPoint(p, Qt::OddEvenFill))
                return convexHull(all);
        }
    }
    return outline;
}

// Millimetres an outline may move when it is thinned.
const double kThin = 0.02;

// Accepts an open or closed polygon. It is closed first so that the simplifier also sees the edge
// from the last point to the first.
QPolygonF thinned(QPolygonF polygon)
{
    if (polygon.size() < 4)
        return polygon;
    if (polygon.first() != polygon.last())
        polygon << polygon.first();
    const QRectF box = polygon.boundingRect();
    const double side = std::max(box.width(), box.height());
    if (side <= 0)
        return polygon;
    // The tolerance is passed as a share of the longer side: 0.02 mm on a 200 mm piece is 0.0001.
    // That is why a box without any extent returns above, before the division.
    QPolygonF kept = DouglasPeuckerSimplify().simplify(polygon, kThin / side);
    if (kept.size() > 1 && kept.first() == kept.last())
        kept.removeLast();
    // Fewer than three points enclose no area, so the polygon from before the thinning is used
    // instead.
    return kept.size() >= 3 ? kept : polygon;
}

void fail(MarkerDrawing &d, int code, const QString &message)
{
    // The first error stays. read() goes on to further pieces after a bad one, so a short piece
    // (3) followed by one that is too wide (4) reports 3.
    if (d.errorCode == 0) {
        d.errorCode = code;
        d.errorMessage = message;
    }
}

} // namespace

MarkerDrawing MarkerDrawing::read(const QByteArray &svg)
{
    MarkerDrawing d;
    d.svg = svg;
    CSVGDocument document;
    if (!document.loadFromText(QString::fromUtf8(svg), false) || !document.rootElement()) {
        fail(d, 2, QStringLiteral("marker data is not an SVG drawing"));
        return d;
    }
    CSVGElement *root = document.rootElement();

    // "params" is Base64 of Qt's binary JSON, whose reader is deprecated, hence the silenced
    // warning. Data that does not decode gives an empty object and ends in the error below.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const QJsonObject params =
        QJsonDocument::fromBinaryData(QByteArray::fromBase64(root->getAttribute(QStringLiteral("params")).toLatin1()))
            .object();
    QT_WARNING_POP
    if (params.isEmpty()) {
        fail(d, 2, QStringLiteral("the drawing carries no nesting parameters"));
        return d;
    }
    // The time is held between 10 and 60 seconds: 5 becomes 10, 300 becomes 60, and a missing
    // value counts as 60.
    d.timeSeconds = std::clamp(params.value(QStringLiteral("time")).toInt(60), 10, 60);
    d.spacing = std::max(0.0, params.value(QStringLiteral("spacing")).toDouble(0.0));
    d.rotation = params.value(QStringLiteral("rotation")).toInt(0);
    d.length = params.value(QStringLiteral("length")).toDouble(-1);
    d.width = params.value(QStringLiteral("width")).toDouble(0);
    // Written as !(width > 0) so that NaN is refused too.
    if (!(d.width > 0) || !std::isfinite(d.width)) {
        fail(d, 2, QStringLiteral("the nesting width must be above 0"));
        return d;
    }

    QString box = root->getAttribute(QStringLiteral("viewBox"));
    box.replace(QLatin1Char(','), QLatin1Char(' '));
    const QStringList parts = box.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const double widthMm = millimetres(root->getAttribute(QStringLiteral("width")));
    if (parts.size() == 4) {
        d.viewBoxOrigin = QPointF(parts[0].toDouble(), parts[1].toDouble());
        const double boxWidth = parts[2].toDouble();
        // A width of "1000mm" over a viewBox 2000 units wide gives 0.5 mm per unit. The one factor
        // serves both axes.
        if (widthMm > 0 && boxWidth > 0)
            d.millimetresPerUnit = widthMm / boxWidth;
    }

    std::vector<double> turns;
    // 0 stands for eight turns in steps of 45 degrees, from 0 to 315. Other values are passed on
    // as the step, with 360 handed over as 0.
    if (d.rotation == 0) {
        for (int i = 0; i < 8; ++i)
            turns.push_back(i * kPi / 4.0);
    } else {
        turns = nesting::rotationsForStep(d.rotation == 360 ? 0.0 : d.rotation);
    }

    // Qt applies the left factor first: the origin is taken off, then the rest is scaled. With
    // origin 100 and 0.5 mm per unit, x = 300 becomes 100 mm.
    const QTransform toMm = QTransform::fromTranslate(-d.viewBoxOrigin.x(), -d.viewBoxOrigin.y())
        * QTransform::fromScale(d.millimetresPerUnit, d.millimetresPerUnit);
    for (CSVGElement *child : root->children()) {
        if (!child->isShape())
            continue;
        auto *shape = static_cast<CSVGElementShape *>(child);
        const QString id = child->getAttribute(QStringLiteral("id"));
        const QPolygonF outline = toMm.map(pieceOutline(shape->transformedPath()));
        if (outline.size() < 3) {
            fail(d, 3, QStringLiteral("piece %1 has less than 3 vertices").arg(id));
            continue;
        }
        // Fine curves and round grown corners would give the search hundreds of
        // vertices: both are thinned within kThin, and the outline is grown by
        // that much more on each side, so the searched shape still holds the
        // piece with half the spacing around it.
        std::vector<Nubex::Placement::Point3D> points;
        for (const QPointF &p : thinned(outline))
            points.push_back({p.x(), p.y(), 0.0});
        QPolygonF grownPolygon;
        // A spacing of 5 is passed as 5.08: the extra 0.08 is kThin for two thinnings on two
        // sides.
        for (const auto &p : Nubex::Placement::growOutline(points, d.spacing + 4 * kThin))
            grownPolygon << QPointF(p.x, p.y);
        std::vector<Nubex::Placement::Point3D> grown;
        for (const QPointF &p : thinned(grownPolygon))
            grown.push_back({p.x(), p.y(), 0.0});
        nesting::NestPiece piece;
        // The id is the index that the name gets in pieceIds below. Refused pieces are not added
        // to either list, so ids stay without gaps and match the request's order.
        piece.id = d.pieceIds.size();
        for (const auto &p : grown)
            piece.outline.push_back({p.x, p.y});
        // The area comes from the outline before thinning and growing, so the spacing does not
        // count as material of the piece.
        piece.area = polygonArea(outline);
        piece.rotations = turns;
        bool fits = false;
        // One allowed turn that fits the width is enough.
        for (double r : turns)
            fits = fits || nesting::NestingEngine::fitsWidth(piece, r, d.width);
        if (piece.outline.size() < 3 || !fits) {
            fail(d, 4, QStringLiteral("piece %1 exceeds the material width of %2 mm").arg(id).arg(d.width));
            continue;
        }
        d.pieceIds << id;
        d.request.pieces.push_back(piece);
    }
    if (d.errorCode == 0 && d.request.pieces.empty())
        fail(d, 2, QStringLiteral("the drawing holds no pieces"));
    d.request.width = d.width;
    // An unlimited length (-1) goes to the engine as 0.
    d.request.length = d.length > 0 ? d.length : 0.0;
    d.request.budgetSeconds = d.timeSeconds;
    return d;
}

QByteArray MarkerDrawing::placedSvg(const nesting::NestingResult &result) const
{
    // A missing placement would leave its piece at the old spot among the moved ones, so a partial
    // result gives nothing at all.
    if (!result.valid || result.placements.size() != static_cast<size_t>(pieceIds.size()))
        return QByteArray();
    CSVGDocument document;
    if (!document.loadFromText(QString::fromUtf8(svg), false) || !document.rootElement())
        return QByteArray();
    const double s = millimetresPerUnit;
    for (int i = 0; i < pieceIds.size(); ++i) {
        const auto it = result.placements.find(i);
        if (it == result.placements.end())
            return QByteArray();
        CSVGElement *element = nullptr;
        for (CSVGElement *child : document.rootElement()->children()) {
            if (child->isShape() && child->getAttribute(QStringLiteral("id")) == pieceIds[i]) {
                element = child;
                break;
            }
        }
        if (!element)
            return QByteArray();
        // In drawing units: u' = R (u - o) + t / s + o, then the element's own transform.
        const double c = std::cos(it->second.rotation), sn = std::sin(it->second.rotation);
        const QPointF o = viewBoxOrigin;
        // The turn is about the viewBox origin. Without a turn the origin cancels out and t / s
        // remains: 50 mm at 0.5 mm per unit moves the piece by 100 units.
        const QTransform placement(c, sn, -sn, c, o.x() + it->second.x / s - (c * o.x() - sn * o.y()),
                                   o.y() + it->second.y / s - (sn * o.x() + c * o.y()));
        const CSVGMatrix own = element->composeTransform(CSVGMatrix());
        const QTransform ownT(own.a, own.b, own.c, own.d, own.e, own.f);
        // Qt's product applies ownT first and placement second. Swapped, the piece's own transform
        // would also act on the move.
        const QTransform m = ownT * placement;
        element->setAttribute(QStringLiteral("transform"),
                              QStringLiteral("matrix(%1,%2,%3,%4,%5,%6)")
                                  .arg(m.m11(), 0, 'g', 15).arg(m.m12(), 0, 'g', 15).arg(m.m21(), 0, 'g', 15)
                                  .arg(m.m22(), 0, 'g', 15).arg(m.m31(), 0, 'g', 15).arg(m.m32(), 0, 'g', 15),
                              true);
    }
    return document.toSvgText(CSVGRect(), -1, 0, -1, -1, false).toUtf8();
}
