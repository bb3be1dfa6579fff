/*
 * Keeps one vertex list that parsing fills and that outline, bounds and hit tests read, with hooks
 * for the polygon to reuse.
 */
#pragma once

#include "CSVGElementShape.h"
#include "svg/context/CSVGPoint.h"

#include <QVector>

// "polyline": the vertices of "points" joined by straight lines.
class CSVGElementPolyline : public CSVGElementShape
{
public:
    using PointList = QVector<CSVGPoint>;

    explicit CSVGElementPolyline(CSVGDocument *document);
    CSVGElementPolyline(CSVGDocument *document, const QString &tag, quint16 typeId);
    ~CSVGElementPolyline() override;

    // Hands out the live list: a change made through it marks nothing dirty, so buildPath keeps
    // the old outline until the caller marks the geometry.
    PointList &pointList() { return m_points; }
    static QString pointsText(const PointList &points);
    static PointList parsePoints(const QString &text);
    bool handlePointsAttribute(const QString &name, const QString &value, bool markModified);

    void setAttribute(const QString &name, const QString &value, bool markModified) override;
    bool hitTestOutline(double x, int y, QString &groupId, QString &elementId) override;
    bool intersectsRect(const CSVGRect &rect) override;
    void buildPath() override;
    void updateBounds() override;

protected:
    // Writes the open outline only; the calling buildPath must still run finishBuildPath.
    void buildPolylinePath();

private:
    PointList m_points;
};
