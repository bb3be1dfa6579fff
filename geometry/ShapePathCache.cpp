#include "ShapePathCache.h"

#include <QMatrix>
#include <QPainter>
#include <QRectF>

void ShapePathCache::setPath(const QPainterPath &path)
{
    m_path = path;
    m_points.clear();
}

void drawMappedPath(const QPainterPath &path, QPainter *painter, const QMatrix &matrix,
                    const QRectF &rect)
{
    Q_UNUSED(rect);
    if (!painter)
        return;
    if (!matrix.isIdentity() || path.isEmpty()) {
        painter->drawPath(matrix.map(path));
        return;
    }
    // The paint engine keeps a converted copy of every path it draws (3 kB) in the
    // path's shared data: drawn as it stands, a kept outline would hold it for good.
    QPainterPath own(path);
    own.setElementPositionAt(0, path.elementAt(0).x, path.elementAt(0).y);
    painter->drawPath(own);
}

void drawMappedPath(const ShapePathCache &cache, QPainter *painter, const QMatrix &matrix,
                    const QRectF &rect)
{
    drawMappedPath(cache.path(), painter, matrix, rect);
}
