#pragma once

#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QVector>

// Douglas-Peucker thinning of closed polygons. The tolerance is measured on
// the polygon scaled so that the larger side of its bounding box is 1, so it
// is a fraction of the polygon's size. Holds no state: one object may serve
// any number of polygons, from any number of threads.
class DouglasPeuckerSimplify : public QObject
{
public:
    DouglasPeuckerSimplify() = default;
    ~DouglasPeuckerSimplify() override = default;

    // An open polygon (first and last points differ, or empty) comes back
    // unchanged. A closed one comes back closed, starting and ending with its
    // first point, keeping the points that deviate by more than tolerance
    // from the line through their kept neighbours. Kept points are the
    // input's own, not recomputed values.
    QPolygonF simplify(const QPolygonF &polygon, double tolerance) const;

    // Appends to kept, in order, the points strictly between first and last
    // that survive with the given tolerance.
    void simplifySection(const QVector<QPointF> &points, int first, int last, double tolerance,
                         QVector<QPointF> &kept) const;

private:
    static void keptIndices(const QVector<QPointF> &points, int first, int last,
                            double tolerance, QVector<int> &kept);
};
