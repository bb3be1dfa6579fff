/*
 * Declares a curve that owns its points and keeps a polyline made from them for its geometry
 * queries. The point list is the source; the cache and the box are derived from it, and the
 * selection refers into it, so code that changes the list has to keep these in step. The overrides
 * serve the common graph interface, and most of the queries among them rely on GeneratedLine.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "filter/core/GGraph.h"
#include "filter/core/SList.h"
#include "filter/core/SOwnedList.h"
#include "ShapeCache.h"
#include "ShapeVertex.h"

class GLine;

// Smooth curve through its points, flattened on demand into one polyline.
class GBezier : public GGraph {
public:
    using PointList = SOwnedList<GPoint>;
    using PointPos = PointList::Position;
    // Bytes ahead of the first point in a flat record, and so the whole size of a record without
    // points.
    static constexpr uint32_t kFlatBaseSize = 2432;

    GBezier();
    GBezier(const GBezier& other);
    GBezier& operator=(const GBezier& other) { CopyFrom(other); return *this; }
    ~GBezier() override;
    // The depth argument is accepted but not used by this shape.
    static GBezier* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GBezier& other);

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

    void AddPoint(GPoint* p);
    void RemoveAllPoints();
    void Reverse();
    // Matched by address, so p must be a point of this curve and not an equal copy.
    void SetStartAt(GPoint* p);
    void DrawSizeLabel(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                       int32_t viewHeight);
    uint32_t GetPointCount() const { return m_points.GetCount(); }
    std::vector<ShapeVertex> Vertices() const;
    // The line belongs to the cache and goes with the next edit that drops it, so do not delete it
    // or hold on to it.
    GLine* GeneratedLine() const;

private:
    GBezier(const uint8_t* record, uint32_t count);
    // Gate for the transforms: a locked, immovable or invalid curve stays as it is, and the caller
    // gets no error.
    bool Transformable() const { return IsMovable() && IsValid() && !IsLocked(); }
    template <typename F> void ForEachPoint(F f);
    // The flattened polyline, new; null when flattening gives no points.
    std::unique_ptr<GLine> MakeLine() const;

    PointList m_points;
    // Mutable so that const queries such as HitTest can build the line. Even const calls may
    // therefore write, and threads sharing one curve need a lock.
    mutable ShapeCache m_cache;
    // Positions and not points: each is good only while its node stays in m_points. DrawHandles
    // fills the list.
    SList<PointPos> m_selectedPoints;
    double m_labelLength = 0.0;
    double m_labelArea = 0.0;
};
