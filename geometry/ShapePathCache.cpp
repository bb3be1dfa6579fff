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
    painter->drawPath(matrix.map(path));
}

void drawMappedPath(const ShapePathCache &cache, QPainter *painter, const QMatrix &matrix,
                    const QRectF &rect)
{
    drawMappedPath(cache.path(), painter, matrix, rect);
}
