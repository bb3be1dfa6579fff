/*
 * Answers geometric questions about a rectangle held as corner, width and height. The tests and
 * edges() take x and y as the minimum corner, so they expect sizes that are not negative.
 */
#include "CSVGRect.h"
#include "CSVGMatrix.h"

#include <algorithm>
#include <cmath>

bool CSVGRect::isEmpty() const
{
    return std::fabs(width) < 5e-7 || std::fabs(height) < 5e-7;
}

bool CSVGRect::intersects(const CSVGRect &o) const
{
    // Touching counts as intersecting: spans 0 to 10 and 10 to 20 meet.
    return o.x + o.width >= x && o.y + o.height >= y && x + width >= o.x && y + height >= o.y;
}

bool CSVGRect::contains(const CSVGRect &o) const
{
    return o.x >= x && o.y >= y && x + width >= o.x + o.width && y + height >= o.y + o.height;
}

bool CSVGRect::contains(const CSVGPoint &p) const
{
    return p.x >= x && p.y >= y && x + width >= p.x && y + height >= p.y;
}

CSVGRect CSVGRect::inflated(double dx, double dy) const
{
    return CSVGRect(x - dx, y - dy, width + 2 * dx, height + 2 * dy);
}

CSVGRect CSVGRect::edges() const
{
    // The result carries right and bottom in its width and height fields: (10, 20, 30, 40) becomes
    // (10, 20, 40, 60). Do not pass it on as an ordinary rectangle.
    return CSVGRect(x, y, x + width, y + height);
}

CSVGRect CSVGRect::transformed(const CSVGMatrix &m) const
{
    // All four corners are needed because rotation or skew can make any of them the extreme one.
    const CSVGPoint corners[4] = {m.map({x, y}), m.map({x + width, y}), m.map({x, y + height}),
                                  m.map({x + width, y + height})};
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const CSVGPoint &p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return CSVGRect(minX, minY, maxX - minX, maxY - minY);
}

void CSVGRect::fromQRectF(const QRectF &r)
{
    x = r.x();
    y = r.y();
    width = r.width();
    height = r.height();
}

QRectF CSVGRect::toQRectF() const
{
    return QRectF(x, y, width, height);
}
