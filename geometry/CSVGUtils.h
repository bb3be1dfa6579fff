#pragma once

#include "FlatteningTolerance.h"

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

// Geometry helpers shared by the document model, editing, plot output and
// nesting. A namespace so that element-aware helpers can join it from the
// editing library without this library depending on the document.
namespace CSVGUtils {

// One polygon per sub-path with more than one point, in path order. Lines
// are kept as they are, cubic curves (quadratic ones are stored as cubics)
// are flattened within threshold; every point is mapped through transform.
QList<QPolygonF> flattenPath(const QPainterPath &path, const QTransform &transform,
                             double threshold);

// As above with the threshold of the setting "BezierFlatteningThreshold"
// (default 0.05), read once per call. Defined only when the settings
// store library is part of the build.
QList<QPolygonF> flattenPath(const QPainterPath &path, const QTransform &transform);

} // namespace CSVGUtils
