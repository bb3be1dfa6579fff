/*
 * Implements the rectangle, circle, ellipse, line and root elements of an SVG drawing. Attribute
 * text enters through setAttribute(), which fills numeric geometry fields; buildPath() and
 * updateBounds() then derive the painter path and the bounding rectangle from those fields. Hit
 * tests do not use the path: they map the point into element coordinates and compare it with the
 * fields, widened by the stroke width. The root element differs in that it keeps page size,
 * viewBox and namespaces and starts from the canvas size.
 */
#include "svg/context/CSVGContext.h"
#include "CSVGElementCircle.h"
#include "CSVGElementEllipse.h"
#include "CSVGElementLine.h"
#include "CSVGElementRect.h"
#include "CSVGElementSVG.h"

#include <cmath>

namespace {

double num(const QString &text)
{
    return CSVGContext::textToNumber(text);
}

// Tells whether an offset from the centre lies in an ellipse with radii a and b, the edge
// included. With a = b = 5, the offset (3, 0) gives 9/25 = 0.36 and is inside, while (6, 0) gives
// 1.44 and is outside. Offsets and radii are squared, so their signs do not matter.
bool withinUnitDisc(double dx, double dy, double a, double b)
{
    // Radii near zero are raised to a tiny value, as the division below would otherwise be by zero
    // for a shape without extent.
    if (std::fabs(a) <= 0.0001)
        a = 0.0001;
    if (std::fabs(b) <= 0.0001)
        b = 0.0001;
    return dx * dx / (a * a) + dy * dy / (b * b) <= 1.0;
}

} // namespace

// ---- rect ----

CSVGElementRect::CSVGElementRect(CSVGDocument *document) : CSVGElementShape(document, QStringLiteral("rect"), CSVGElementType::Rect) {}
CSVGElementRect::~CSVGElementRect() = default;

void CSVGElementRect::setAttribute(const QString &name, const QString &value, bool markModified)
{
    // The table ties each attribute name to the field that receives its number. A further geometry
    // attribute needs an entry here and its name in attributeNames().
    setGeometryAttribute(name, value, markModified,
                         {{"x", &m_x}, {"y", &m_y}, {"rx", &m_rx}, {"ry", &m_ry}, {"width", &m_width}, {"height", &m_height}});
}

std::set<QString> CSVGElementRect::attributeNames() const
{
    std::set<QString> names = CSVGElementShape::attributeNames();
    // The names are merged into the base class's set, which sorts them and drops duplicates, so
    // the order of this list has no effect.
    for (const char *n : {"height", "width", "x", "y", "rx", "ry"})
        names.insert(QString::fromLatin1(n));
    return names;
}

// Hits count over the whole box, not just its edge, and rounded corners are treated as square.
// elementId is written only on a hit, so a miss leaves the caller's value alone.
bool CSVGElementRect::hitTestOutline(double x, int y, QString &, QString &elementId)
{
    const CSVGPoint p = toElementPoint(x, y);
    const double w = computedNumber(StrokeWidthId);
    // A negative width or height is turned into a normal box first: x = 10 with width = -4 becomes
    // a box from 6 with width 4.
    const CSVGRect box(std::min(m_x, m_x + m_width), std::min(m_y, m_y + m_height), std::fabs(m_width),
                       std::fabs(m_height));
    if (box.inflated(w, w).contains(p)) {
        elementId = getId();
        return true;
    }
    return false;
}

// Rebuilds the outline only after a geometry change; finishBuildPath() has to come last, when the
// path is complete.
void CSVGElementRect::buildPath()
{
    if (!isGeometryDirty())
        return;
    QPainterPath &p = painterPath();
    // Start from an empty path, or the new outline would be added to the previous one.
    p = QPainterPath();
    if (!(m_rx > 0) && !(m_ry > 0))
        p.addRect(m_x, m_y, m_width, m_height);
    else
        p.addRoundedRect(m_x, m_y, m_width, m_height, m_rx, m_ry, Qt::AbsoluteSize);
    finishBuildPath();
}

void CSVGElementRect::updateBounds()
{
    setBoundsRect(CSVGRect(m_x, m_y, m_width, m_height));
}

// ---- circle ----

CSVGElementCircle::CSVGElementCircle(CSVGDocument *document)
    : CSVGElementShape(document, QStringLiteral("circle"), CSVGElementType::Circle)
{
}
CSVGElementCircle::~CSVGElementCircle() = default;

void CSVGElementCircle::setAttribute(const QString &name, const QString &value, bool markModified)
{
    setGeometryAttribute(name, value, markModified, {{"cx", &m_cx}, {"cy", &m_cy}, {"r", &m_r}});
}

std::set<QString> CSVGElementCircle::attributeNames() const
{
    std::set<QString> names = CSVGElementShape::attributeNames();
    for (const char *n : {"r", "cy", "cx"})
        names.insert(QString::fromLatin1(n));
    return names;
}

bool CSVGElementCircle::hitTestOutline(double x, int y, QString &, QString &elementId)
{
    const CSVGPoint p = toElementPoint(x, y);
    // The whole stroke width is added to the radius: r = 10 with a stroke of 2 accepts points up
    // to 12 from the centre.
    const double R = computedNumber(StrokeWidthId) + m_r;
    if (withinUnitDisc(m_cx - p.x, m_cy - p.y, R, R)) {
        elementId = getId();
        return true;
    }
    return false;
}

void CSVGElementCircle::buildPath()
{
    if (!isGeometryDirty())
        return;
    QPainterPath &p = painterPath();
    p = QPainterPath();
    // The circle is given by its enclosing square: centre (20, 20) with r = 5 gives corner (15,
    // 15) and side 10. updateBounds() uses the same square, without the stroke.
    p.addEllipse(QRectF(m_cx - m_r, m_cy - m_r, 2 * m_r, 2 * m_r));
    finishBuildPath();
}

void CSVGElementCircle::updateBounds()
{
    setBoundsRect(CSVGRect(m_cx - m_r, m_cy - m_r, 2 * m_r, 2 * m_r));
}

// ---- ellipse ----

CSVGElementEllipse::CSVGElementEllipse(CSVGDocument *document)
    : CSVGElementShape(document, QStringLiteral("ellipse"), CSVGElementType::Ellipse)
{
}
CSVGElementEllipse::~CSVGElementEllipse() = default;

void CSVGElementEllipse::setAttribute(const QString &name, const QString &value, bool markModified)
{
    setGeometryAttribute(name, value, markModified, {{"cx", &m_cx}, {"cy", &m_cy}, {"rx", &m_rx}, {"ry", &m_ry}});
}

bool CSVGElementEllipse::hitTestOutline(double x, int y, QString &, QString &elementId)
{
    const CSVGPoint p = toElementPoint(x, y);
    const double w = computedNumber(StrokeWidthId);
    // Each radius grows by the stroke width on its own, so the accepted area is again an ellipse
    // with the same centre.
    if (withinUnitDisc(m_cx - p.x, m_cy - p.y, w + m_rx, w + m_ry)) {
        elementId = getId();
        return true;
    }
    return false;
}

void CSVGElementEllipse::buildPath()
{
    QPainterPath &p = painterPath();
    p = QPainterPath();
    // This overload takes the centre and the two radii instead of a box; the sign of a radius is
    // dropped, so -4 draws like 4.
    p.addEllipse(QPointF(m_cx, m_cy), std::fabs(m_rx), std::fabs(m_ry));
    finishBuildPath();
}

void CSVGElementEllipse::updateBounds()
{
    setBoundsRect(CSVGRect(m_cx - m_rx, m_cy - m_ry, 2 * m_rx, 2 * m_ry));
}

// ---- line ----

CSVGElementLine::CSVGElementLine(CSVGDocument *document) : CSVGElementShape(document, QStringLiteral("line"), CSVGElementType::Line) {}
CSVGElementLine::~CSVGElementLine() = default;

void CSVGElementLine::setAttribute(const QString &name, const QString &value, bool markModified)
{
    setGeometryAttribute(name, value, markModified, {{"x1", &m_x1}, {"y1", &m_y1}, {"x2", &m_x2}, {"y2", &m_y2}});
}

std::set<QString> CSVGElementLine::attributeNames() const
{
    std::set<QString> names = CSVGElementShape::attributeNames();
    for (const char *n : {"y2", "x2", "y1", "x1"})
        names.insert(QString::fromLatin1(n));
    return names;
}

// A line has no area, so the test builds a four-cornered band around it and asks whether the point
// lies inside.
bool CSVGElementLine::hitTestOutline(double x, int y, QString &, QString &elementId)
{
    const CSVGPoint p = toElementPoint(x, y);
    // The extra 2 units keep a thin line easy to hit, even with a stroke width of 0. A stroke of 1
    // gives an offset of 3 to either side.
    const double d = computedNumber(StrokeWidthId) + 2.0;
    const CSVGPoint a(m_x1, m_y1), b(m_x2, m_y2);
    CSVGPoint a1, b1, a2, b2;
    CSVGContext::offsetSegment(a, b, a1, b1, -d);
    CSVGContext::offsetSegment(a, b, a2, b2, d);
    // The corners must run around the band: along one side from a to b, then back along the other.
    // Listing them as a1, b1, a2, b2 would make the polygon cross itself.
    if (CSVGContext::pointInPolygon(QVector<CSVGPoint>{a1, b1, b2, a2}, p)) {
        elementId = getId();
        return true;
    }
    return false;
}

void CSVGElementLine::buildPath()
{
    if (!isGeometryDirty())
        return;
    QPainterPath &p = painterPath();
    // The 2 matches the two path elements added below, one moveTo and one lineTo.
    p = outlineWithRoomFor(2);
    p.moveTo(m_x1, m_y1);
    p.lineTo(m_x2, m_y2);
    finishBuildPath();
}

void CSVGElementLine::updateBounds()
{
    // The end points may come in any order, so the smaller coordinates give the corner and the
    // absolute differences the size. A horizontal line gets height 0.
    setBoundsRect(CSVGRect(std::min(m_x1, m_x2), std::min(m_y1, m_y2), std::fabs(m_x2 - m_x1), std::fabs(m_y2 - m_y1)));
}

// ---- svg root ----

CSVGElementSVG::CSVGElementSVG(CSVGDocument *document)
    : CSVGElementShape(document, QStringLiteral("svg"), CSVGElementType::Svg)
    , m_namespace(QStringLiteral("http://www.w3.org/2000/svg"))
    , m_linkNamespace(QStringLiteral("http://www.w3.org/1999/xlink"))
{
    const QSize canvas = CSVGContext::instance().canvasSize();
    m_width = canvas.width();
    m_height = canvas.height();
    m_viewBox[2] = m_width;
    m_viewBox[3] = m_height;
    // These calls pass through parseRootAttribute(), so m_width and m_height are read back from
    // the text with its "mm" suffix.
    setRootAttribute(QStringLiteral("width"), QStringLiteral("%1mm").arg(m_width, 0, 'g', -1), false);
    setRootAttribute(QStringLiteral("height"), QStringLiteral("%1mm").arg(m_height, 0, 'g', -1), false);
}

CSVGElementSVG::~CSVGElementSVG() = default;

// Returns true if the name is one of the root's own attributes, which tells setRootAttribute()
// where to store the text.
bool CSVGElementSVG::parseRootAttribute(const QString &name, const QString &value)
{
    if (name == QLatin1String("width"))
        m_width = num(value);
    else if (name == QLatin1String("height"))
        m_height = num(value);
    else if (name == QLatin1String("x"))
        m_x = num(value);
    else if (name == QLatin1String("y"))
        m_y = num(value);
    else if (name == QLatin1String("xmlns"))
        m_namespace = value;
    else if (name == QLatin1String("xmlns:xlink"))
        m_linkNamespace = value;
    else if (name == QLatin1String("viewBox")) {
        m_viewBoxText = value;
        const QStringList pieces = CSVGContext::split(value, QStringLiteral(" "));
        // Only a viewBox of exactly four pieces replaces the numbers; otherwise the earlier ones
        // stay, although m_viewBoxText already holds the new text.
        if (pieces.size() == 4) {
            for (int i = 0; i < 4; ++i)
                m_viewBox[i] = num(pieces.at(i));
        }
    } else {
        return false;
    }
    return true;
}

// The root's fields are updated first, then the text is stored as well. The root's own names go
// straight to CSVGElement, and other names take the styleable route.
void CSVGElementSVG::setRootAttribute(const QString &name, const QString &value, bool markModified)
{
    if (parseRootAttribute(name, value))
        CSVGElement::setAttribute(name, value, markModified);
    else
        CSVGElementStyleable::setAttribute(name, value, markModified);
}

void CSVGElementSVG::setAttribute(const QString &name, const QString &value, bool markModified)
{
    setRootAttribute(name, value, markModified);
}
