#pragma once

// A point of two doubles; equality is exact on purpose (vertex identity).
class CSVGPoint
{
public:
    CSVGPoint() = default;
    CSVGPoint(double px, double py) : x(px), y(py) {}

    bool operator==(const CSVGPoint &o) const { return x == o.x && y == o.y; }
    bool operator!=(const CSVGPoint &o) const { return !(*this == o); }
    CSVGPoint operator+(const CSVGPoint &o) const { return CSVGPoint(x + o.x, y + o.y); }

    double x = 0.0;
    double y = 0.0;
};
