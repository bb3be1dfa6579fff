#pragma once

#include "nesting/Matrix4x4.h"
#include "nesting/Point3D.h"

#include <cstdint>
#include <vector>

namespace Nubex {
namespace Placement {

// What the caller tags a polygon with, handed back with its placement.
struct PieceInfo
{
    PieceInfo() = default;
    PieceInfo(std::int32_t index_, std::int32_t reserved_, std::int32_t serial_)
        : index(index_), reserved(reserved_), serial(serial_) {}

    std::int32_t index = 0;
    std::int32_t reserved = 0;
    std::int32_t serial = 0;
};

class PlacementPolygon
{
public:
    PlacementPolygon() = default;
    explicit PlacementPolygon(const std::vector<Point3D> &points) : m_points(points) {}

    const std::vector<Point3D> &points() const { return m_points; }

    void setArea(double area) { m_area = area; }
    double area() const { return m_area; }

    void setPieceInfo(const PieceInfo &info) { m_pieceInfo = info; }
    const PieceInfo &pieceInfo() const { return m_pieceInfo; }

    PlacementPolygon transform(const Matrix4x4 &m) const;

    // Least x, greatest x, greatest y, least y; untouched when empty.
    void boundingBox(double &left, double &right, double &bottom, double &top) const;

private:
    std::vector<Point3D> m_points;
    double m_area = 0.0;
    PieceInfo m_pieceInfo;
};

} // namespace Placement
} // namespace Nubex
