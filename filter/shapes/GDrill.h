/*
 * Models a shape that is one point with a drill time. Path queries treat it as a path of no
 * length: its start and its end are the point itself, and it encloses nothing and crosses nothing.
 * Contour building and handle drawing are empty, so callers can treat it like other shapes without
 * asking for its type. Attribute setters pass straight to the base class, as there is no derived
 * geometry to keep in step.
 */
#pragma once
#include <cstdint>

#include "DrillParams.h"
#include "filter/core/GGraph.h"

// A point at which the machine dwells for its drill time; drawn as a small circle.
class GDrill : public GGraph {
public:
    static constexpr uint32_t kFlatSize = 2464;

    GDrill();
    GDrill(const GDrill& other);
    // Assignment goes through CopyFrom, so a new field must be added there or it is lost on
    // assignment.
    GDrill& operator=(const GDrill& other) { CopyFrom(other); return *this; }
    ~GDrill() override;
    static GDrill* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GDrill& other);

    void GetDrillParams(DrillParams& p) const;
    void SetDrillParams(const DrillParams& p);
    // One mark: a circle of 2 pixels around the point when it lies in the view.
    void DrawMark(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                  int32_t viewHeight);

    GGraph* Clone() const override;
    void Move(double dx, double dy, double dz) override;
    void Rotate(const GPoint& centre, const double& angle) override;
    void Shear(const GPoint& centre, double kx, double ky) override;
    void Mirror(const GPoint& p1, const GPoint& p2) override;
    void Scale(const GPoint& centre, double sx, double sy) override;
    uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const override;
    void Explode(GGroup* target, Position after, ExplodeMode mode) override;
    void BuildContour(GGroup*, Position, const void*) override {}
    int HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* nearest) const override;
    void DrawPreview(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                     int32_t viewHeight) override;
    void Draw(double scale, DrawContext* mapDc, DrawContext* dc, DrawContext* memDc, const GVector& origin,
              int32_t pass1, int32_t pass2, int32_t pass3, int32_t pass4, int32_t fill) override;
    void DrawHandles(int32_t, DrawContext*, double, double, int32_t, int32_t, int32_t, uint32_t,
                     const double*) override {}
    void SetDomain(GDomain* domain) override { StoreDomain(domain); }
    void GetBoundRect(GBox& box) const override;
    void SetUnit(double unit) override { StoreUnit(unit); }
    void SetColor(uint32_t color) override { StoreColor(color); }
    void SetLayerId(uint32_t layerId) override { StoreLayerId(layerId); }
    void GetEndPoints(uint32_t, const GPoint&, GPoint& start, GPoint& end) const override { start = end = m_point; }
    // The angle output is not written, so the caller must give it a value beforehand.
    void OrientFrom(uint32_t, const GPoint&, double, GPoint& start, GPoint& end, double&, int) override
    {
        start = end = m_point;
    }
    void SetStartNear(const GPoint&) override {}
    bool Contains(const GPoint&) const override { return false; }
    void GetMarkPoint(GPoint& pt) const override { pt = m_point; }
    // Returns 0 without writing the crossing point; callers must test the result before reading
    // it.
    int Intersects(GGraph*, int, const GVector&, GPoint*) const override { return 0; }
    // Null, because a point has no generated group; callers must check before using the result.
    GGroup* GetGeometry() const override { return nullptr; }

    const GPoint& Point() const { return m_point; }
    uint32_t DrillTime() const { return m_drillTime; }

private:
    // Takes no length, so the record must already be known to be long enough.
    explicit GDrill(const uint8_t* record);
    // Movable, valid and unlocked must hold together; one failing condition is enough to refuse.
    bool Transformable() const { return IsMovable() && IsValid() && !IsLocked(); }

    GPoint m_point{0, 0, 0, 0};
    uint32_t m_drillTime = 0;
    GPoint m_aux1;
    GPoint m_aux2;
};
