/*
 * Declares a shape with four stored parameters, from which its outline, hit tests and handles are
 * derived. The record constructor is private, so records enter through FromFlat with their size
 * checked, and WriteFlat produces the same layout. Edge count and radius are limited on the way
 * in.
 */
#pragma once
#include <cstdint>

#include "GOutlineShape.h"
#include "PolygonParams.h"
#include "filter/platform/FilterAngles.h"

// Regular polygon kept as centre, edge count, circumradius and the angle of its
// first vertex; its outline is one closed polyline built on demand.
class GPolygon : public GOutlineShape {
public:
    // Must equal the size of FlatPolygonRecord; a static_assert in the source checks it.
    static constexpr uint32_t kFlatSize = 2480;
    static constexpr uint32_t kMinEdges = 3;
    static constexpr uint32_t kMaxEdges = 500;
    // Below this radius the outline is the centre alone.
    static constexpr double kMinRadius = 20.0;

    GPolygon();
    GPolygon(const GPolygon& other);
    GPolygon& operator=(const GPolygon& other) { CopyFrom(other); return *this; }
    ~GPolygon() override;
    // Null for a null record or another size; otherwise the caller owns the new object. depth is
    // not used.
    static GPolygon* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GPolygon& other);

    void GetPolygonParams(PolygonParams& p) const;
    void SetPolygonParams(const PolygonParams& p);
    double AngleOfPoint(const GPoint& p) const;
    void SetRadiusByPoint(const GPoint& p);

    GGraph* Clone() const override;
    void Move(double dx, double dy, double dz) override;
    void Rotate(const GPoint& centre, const double& angle) override;
    // Does nothing: a sheared regular polygon would no longer be regular, and these parameters
    // could not describe it.
    void Shear(const GPoint&, double, double) override {}
    void Mirror(const GPoint& p1, const GPoint& p2) override;
    void Scale(const GPoint& centre, double sx, double sy) override;
    uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const override;
    std::unique_ptr<GLine> MakeOutline() const override;
    int HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* nearest) const override;
    void DrawHandles(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                     int32_t viewHeight, int32_t mode, uint32_t background, const double query[4]) override;
    void SetUnit(double unit) override;
    void GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const override;
    void OrientFrom(uint32_t mode, const GPoint& pt, double angle, GPoint& start, GPoint& end, double& outAngle,
                    int allowReverse) override;
    void SetStartNear(const GPoint& pt) override;

    const GPoint& Center() const { return m_center; }
    uint32_t Edges() const { return m_edge; }
    double Radius() const { return m_radius; }
    double Rotation() const { return m_rotate; }

private:
    explicit GPolygon(const uint8_t* record);
    void ParamsChanged();

    GPoint m_center;
    uint32_t m_edge = 5;
    double m_radius = 0.0;
    // Radians from the +x axis; the default puts the first vertex straight along +y.
    double m_rotate = kHalfPi;
};
