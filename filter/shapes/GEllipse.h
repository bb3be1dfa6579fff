/*
 * Declares an ellipse or arc whose exact parameters are the master data and whose polyline is a
 * cached product. Const queries may fill the cache, so it is mutable, and its contents have to
 * follow each change of the parameters. Point and angle conversions are handed to an
 * EllipseGeometry made from the current members at each call. Records come in through FromFlat and
 * go out through WriteFlat, both with the fixed size kFlatSize.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <memory>

#include "ArcParams.h"
#include "EllipseGeometry.h"
#include "filter/core/GGraph.h"
#include "ShapeCache.h"

class GLine;

// Ellipse and elliptical arc; builds its polyline on demand.
class GEllipse : public GGraph {
public:
    // Must stay equal to the size of FlatArcRecord; a static_assert in the implementation stops
    // the build otherwise.
    static constexpr uint32_t kFlatSize = 2504;

    GEllipse();
    GEllipse(const GEllipse& other);
    GEllipse& operator=(const GEllipse& other) { CopyFrom(other); return *this; }
    ~GEllipse() override;
    static GEllipse* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GEllipse& other);

    GGraph* Clone() const override;
    void Move(double dx, double dy, double dz) override;
    void Rotate(const GPoint& centre, const double& angle) override;
    void Shear(const GPoint& centre, double kx, double ky) override;
    void Mirror(const GPoint& p1, const GPoint& p2) override;
    void Scale(const GPoint& centre, double sx, double sy) override;
    uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const override;
    void Explode(GGroup* target, Position after, ExplodeMode mode) override;
    void BuildContour(GGroup* target, Position after, const void* params32) override;
    int HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* nearest) const override;
    void DrawPreview(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                     int32_t viewHeight) override;
    void Draw(double scale, DrawContext* mapDc, DrawContext* dc, DrawContext* memDc, const GVector& origin,
              int32_t pass1, int32_t pass2, int32_t pass3, int32_t pass4, int32_t fill) override;
    void DrawHandles(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                     int32_t viewHeight, int32_t mode, uint32_t background, const double query[4]) override;
    void SetDomain(GDomain* domain) override;
    void GetBoundRect(GBox& box) const override;
    void SetUnit(double unit) override;
    void SetColor(uint32_t color) override;
    void SetLayerId(uint32_t layerId) override;
    void GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const override;
    void OrientFrom(uint32_t mode, const GPoint& pt, double angle, GPoint& start, GPoint& end, double& outAngle,
                    int allowReverse) override;
    void SetStartNear(const GPoint& pt) override;
    bool Contains(const GPoint& pt) const override;
    void GetMarkPoint(GPoint& pt) const override;
    int Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const override;
    GGroup* GetGeometry() const override;

    void SetArc(const ArcParams& p);
    void SetStartPoint(const GPoint& p);
    void SetEndPoint(const GPoint& p);
    void Reverse();
    double AngleOfPoint(const GPoint& p) const { return Geo().AngleOfPoint(p.x, p.y); }
    void PointAtAngle(double angle, GPoint& out) const { Geo().PointAtAngle(angle, out.x, out.y); }
    double ToParamAngle(double angle) const { return Geo().ToParamAngle(angle); }
    uint32_t GetEndPoints(GPoint& start, GPoint& end) const;
    void SetStartNear(const GPoint& pt, int orient, const GPoint& ref);
    // Returns 0 when the shape is open or tilted and the caller has to draw the polyline.
    uint32_t DrawAxisAligned(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                             int32_t viewHeight);
    void DrawSizeLabel(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                       int32_t viewHeight);

    const GPoint& Center() const { return m_center; }
    double RadiusA() const { return m_a; }
    double RadiusB() const { return m_b; }
    double RotateAngle() const { return m_rotate; }
    double Begin() const { return m_begin; }
    double End() const { return m_end; }
    uint32_t Deasil() const { return m_deasil; }
    uint32_t CustomizeFlag() const { return m_customizeFlag; }
    // The flag is only stored, copied and written to the record; no geometry is built from it, so
    // the cache can stay.
    void SetCustomizeFlag(uint32_t v) { m_customizeFlag = v; }
    GLine* GeneratedLine() const;

private:
    // Does not check the pointer or the length, so construction from records should go through
    // FromFlat.
    GEllipse(const uint8_t* record);
    EllipseGeometry Geo() const;
    bool Transformable() const { return IsMovable() && IsValid() && !IsLocked(); }
    // Call only after centre, radii, rotation and direction have been updated, since the angles
    // are worked out from them.
    void AnglesFromEnds(const GPoint& S, const GPoint& E, bool wasClosed);
    void Build() const;
    bool Degenerate() const { return std::fabs(m_a) <= 1e-7 || std::fabs(m_b) <= 1e-7; }
    // The approximating polyline, new; null when it has no points.
    std::unique_ptr<GLine> MakeLine() const;

    GPoint m_center;
    // Radii along the ellipse's own axes. SetArc keeps them in the order given, so m_a need not be
    // the larger one.
    double m_a = 0.01;
    double m_b = 0.01;
    double m_rotate = 0.0;
    // Angles in radians, measured from the axis turned by m_rotate, so a rotation leaves them
    // alone.
    double m_begin = 0.0;
    double m_end = 0.0;
    // With 0 the angles rise from begin to end, otherwise they fall. Code that flips this flag
    // must also exchange or recompute the angles.
    uint32_t m_deasil = 0;
    // Code that changes the geometry must drop this or apply the same transform to it, or queries
    // would answer for the old shape.
    mutable ShapeCache m_cache;
    // Both label values go back to 0 on a copy and in SetArc, as they belong to the earlier
    // geometry.
    double m_labelLength = 0.0;
    double m_labelArea = 0.0;
    uint32_t m_customizeFlag = 0;
};
