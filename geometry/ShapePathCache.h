#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QVector>

class QMatrix;
class QPainter;
class QRectF;

// A shape's built outline, kept until its geometry changes so that painting
// and hit tests need not rebuild it.
class ShapePathCache
{
public:
    ShapePathCache() = default;

    // Stores a rebuilt outline; the point list belongs to the old one.
    void setPath(const QPainterPath &path);

    const QPainterPath &path() const { return m_path; }
    const QVector<QPointF> &points() const { return m_points; }

private:
    QPainterPath m_path;
    QVector<QPointF> m_points;
};

// Draws the path mapped through matrix with the painter's current pen and
// brush. The rectangle is accepted for the callers' sake and not used.
void drawMappedPath(const QPainterPath &path, QPainter *painter, const QMatrix &matrix,
                    const QRectF &rect);
void drawMappedPath(const ShapePathCache &cache, QPainter *painter, const QMatrix &matrix,
                    const QRectF &rect);
