/*
 * Holds a rectangle as four public doubles and converts it to and from QRectF; the constructor
 * stores its arguments unchecked, so a negative width or height stays as given until the caller
 * changes it.
 */
#pragma once

#include "CSVGPoint.h"

#include <QRectF>

class CSVGMatrix;

// Axis-aligned rectangle; containment and overlap count the edges.
class CSVGRect
{
public:
    CSVGRect() = default;
    CSVGRect(double px, double py, double w, double h) : x(px), y(py), width(w), height(h) {}

    void clear() { x = y = width = height = 0.0; }
    bool isEmpty() const;
    bool intersects(const CSVGRect &o) const;
    bool contains(const CSVGRect &o) const;
    bool contains(const CSVGPoint &p) const;
    CSVGRect inflated(double dx, double dy) const;
    CSVGRect edges() const;
    CSVGRect transformed(const CSVGMatrix &m) const;
    void fromQRectF(const QRectF &r);
    QRectF toQRectF() const;

    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
};
