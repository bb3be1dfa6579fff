/*
 * Forwards to the three-argument flattenPath with the threshold from the settings, so a changed
 * setting applies from the next call.
 */
#include "CSVGUtils.h"

#include "svg/context/CSVGContext.h"

QList<QPolygonF> CSVGUtils::flattenPath(const QPainterPath &path, const QTransform &transform)
{
    const double threshold =
        CSVGContext::instance().value(QStringLiteral("BezierFlatteningThreshold")).toDouble();
    return flattenPath(path, transform, threshold);
}
