#pragma once

#include "CSVGElementPolyline.h"

// "polygon": a polyline whose outline is closed from three vertices on.
class CSVGElementPolygon : public CSVGElementPolyline
{
public:
    explicit CSVGElementPolygon(CSVGDocument *document);
    ~CSVGElementPolygon() override;

    bool hitTestOutline(double x, int y, QString &groupId, QString &elementId) override;
    void buildPath() override;
};
