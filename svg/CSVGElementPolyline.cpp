/*
 * Turns the text of "points" into a vertex list and derives the outline, bounds and hit tests of
 * polylines and polygons from it. Setting the attribute parses the list; buildPath, which works
 * only while the geometry is dirty, writes the outline and then calls finishBuildPath, which has
 * updateBounds compute the box and clears the dirty mark. The polygon shares the list and the
 * outline code, and adds its own closing and hit test.
 */
#include "CSVGElementPolyline.h"

#include "svg/context/CSVGContext.h"
#include "CSVGElementPolygon.h"

#include <algorithm>

namespace {

// "points" numbers may carry a leading "+", as SVG allows.
double readNumber(const QString &token)
{
    if (token.startsWith(QLatin1Char('+')))
        return CSVGContext::textToNumber(token.mid(1));
    return CSVGContext::textToNumber(token);
}
} // namespace

CSVGElementPolyline::CSVGElementPolyline(CSVGDocument *document)
    : CSVGElementShape(document, QStringLiteral("polyline"), CSVGElementType::Polyline)
{
}

CSVGElementPolyline::CSVGElementPolyline(CSVGDocument *document, const QString &tag, quint16 typeId)
    : CSVGElementShape(document, tag, typeId)
{
}

CSVGElementPolyline::~CSVGElementPolyline() = default;

QString CSVGElementPolyline::pointsText(const PointList &points)
{
    QStringList parts;
    parts.reserve(points.size() * 2);
    for (const CSVGPoint &p : points) {
        parts.append(CSVGContext::numberToText(p.x));
        parts.append(CSVGContext::numberToText(p.y));
    }
    return parts.join(QLatin1Char(' '));
}

CSVGElementPolyline::PointList CSVGElementPolyline::parsePoints(const QString &text)
{
    PointList points;
    // The shortest pair, such as "1 2", takes three characters, so a shorter text holds no vertex.
    if (text.size() < 3)
        return points;
    const QStringList tokens = CSVGContext::split(text, QStringLiteral(", "));
    // Numbers are taken in pairs and a last one without a partner is dropped: five tokens give two
    // vertices.
    for (int i = 0; i + 1 < tokens.size(); i += 2)
        points.append(CSVGPoint(readNumber(tokens.at(i)), readNumber(tokens.at(i + 1))));
    return points;
}

bool CSVGElementPolyline::handlePointsAttribute(const QString &name, const QString &value, bool markModified)
{
    if (name != QLatin1String("points"))
        return false;
    m_points.clear();
    QString text = value;
    for (const char *entity : {"&#xD;", "&#xA;", "&#x9;", "&#20;"})
        text.remove(QLatin1String(entity));
    m_points = parsePoints(text);
    if (markModified)
        markGeometryDirty();
    return true;
}

void CSVGElementPolyline::setAttribute(const QString &name, const QString &value, bool markModified)
{
    if (handlePointsAttribute(name, value, markModified)) {
        // "points" skips the styleable level and goes straight to CSVGElement; other names take
        // the styleable route below.
        CSVGElement::setAttribute(name, value, markModified);
        return;
    }
    CSVGElementStyleable::setAttribute(name, value, markModified);
}

bool CSVGElementPolyline::hitTestOutline(double x, int y, QString &, QString &elementId)
{
    const CSVGPoint p = toElementPoint(x, y);
    bool hit = false;
    const double w = computedNumber(StrokeWidthId);
    const double f = computedNumber(FillOpacityId);
    if (f > 0.1) {
        hit = CSVGContext::pointInPolygon(m_points, p);
    } else {
        // With a faint fill only the line itself answers. A stroke width of 3 gives d = 5, so each
        // segment is tested as a quadrilateral between its offsets by -5 and 5. The corners must
        // run a1, b1, b2, a2: with the last two swapped, the outline would cross itself.
        const double d = w + 2.0;
        for (int i = 0; i + 1 < m_points.size() && !hit; ++i) {
            CSVGPoint a1, b1, a2, b2;
            CSVGContext::offsetSegment(m_points[i], m_points[i + 1], a1, b1, -d);
            CSVGContext::offsetSegment(m_points[i], m_points[i + 1], a2, b2, d);
            hit = CSVGContext::pointInPolygon(QVector<CSVGPoint>{a1, b1, b2, a2}, p);
        }
    }
    if (hit)
        elementId = getId();
    return hit;
}

bool CSVGElementPolyline::intersectsRect(const CSVGRect &rect)
{
    const CSVGMatrix m = matrix();
    return std::any_of(m_points.cbegin(), m_points.cend(), [&](const CSVGPoint &p) { return rect.contains(m.map(p)); });
}

void CSVGElementPolyline::buildPolylinePath()
{
    QPainterPath &path = painterPath();
    if (m_points.isEmpty()) {
        path = QPainterPath();
        return;
    }
    // A polygon's close adds the line back.
    path = outlineWithRoomFor(m_points.size() + 1);
    // Replaces the (0, 0) start from outlineWithRoomFor, as a move right after a move does. Three
    // vertices then take one move and two lines, and a polygon's closing line is the fourth
    // element reserved.
    path.moveTo(m_points.first().x, m_points.first().y);
    for (int i = 1; i < m_points.size(); ++i)
        path.lineTo(m_points[i].x, m_points[i].y);
}

void CSVGElementPolyline::buildPath()
{
    if (!isGeometryDirty())
        return;
    buildPolylinePath();
    finishBuildPath();
}

void CSVGElementPolyline::updateBounds()
{
    if (m_points.isEmpty()) {
        // A parent's updateBounds skips a child without bounds, so an empty list does not stretch
        // the group's box.
        setNoBounds();
        return;
    }
    double x0 = m_points.first().x, x1 = x0, y0 = m_points.first().y, y1 = y0;
    for (const CSVGPoint &p : m_points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // Vertices (1, 5) and (4, 2) give x 1, y 2, width 3, height 3; the stroke width is not
    // included.
    setBoundsRect(CSVGRect(x0, y0, x1 - x0, y1 - y0));
}

CSVGElementPolygon::CSVGElementPolygon(CSVGDocument *document)
    : CSVGElementPolyline(document, QStringLiteral("polygon"), CSVGElementType::Polygon)
{
}

CSVGElementPolygon::~CSVGElementPolygon() = default;

bool CSVGElementPolygon::hitTestOutline(double x, int y, QString &, QString &elementId)
{
    // Unlike the polyline, the inside answers whatever the fill opacity.
    if (CSVGContext::pointInPolygon(pointList(), toElementPoint(x, y))) {
        elementId = getId();
        return true;
    }
    return false;
}

void CSVGElementPolygon::buildPath()
{
    if (!isGeometryDirty())
        return;
    buildPolylinePath();
    // Two vertices stay a plain line. The close must come before finishBuildPath, which packs the
    // outline as it stands.
    if (pointList().size() >= 3)
        painterPath().closeSubpath();
    finishBuildPath();
}
