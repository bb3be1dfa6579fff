#pragma once

#include <QList>
#include <QPolygonF>
#include <QVector>

// The contours of one shape in the order a drag knife should cut them: every
// contour after the contours that lie inside it, so a piece never comes loose
// from the film before its holes are cut. A contour's container is the
// smallest closed contour around it; contours that share a container (or have
// none) keep their order in the path. Open sub-paths are contained like any
// other, but never contain anything.
QVector<QPolygonF> orderContoursInnerFirst(const QList<QPolygonF> &contours);
