/*
 * Declares a graph whose geometry calls are empty or answer no, so code that walks mixed graphs
 * can call them without a special case. The setters for domain, unit, colour and layer only store
 * their value, since no derived line has to follow.
 */
#pragma once
#include <cstdint>

#include "filter/core/GGraph.h"

// A pause in the sequence of a group's graphs: no geometry, one delay time.
class GDelay : public GGraph {
public:
    static constexpr uint32_t kFlatSize = 2440;

    GDelay();
    GDelay(const GDelay& other);
    GDelay& operator=(const GDelay& other) { CopyFrom(other); return *this; }
    ~GDelay() override;
    static GDelay* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GDelay& other);

    void GetDelayTime(uint32_t& t) const { t = m_delayTime; }
    void SetDelayTime(const uint32_t& t) { m_delayTime = t; }

    GGraph* Clone() const override;
    // The transforms have no point to act on, and the delay time does not change with scale.
    void Move(double, double, double) override {}
    void Rotate(const GPoint&, const double&) override {}
    void Shear(const GPoint&, double, double) override {}
    void Mirror(const GPoint&, const GPoint&) override {}
    void Scale(const GPoint&, double, double) override {}
    uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const override;
    void Explode(GGroup* target, Position after, ExplodeMode mode) override;
    void BuildContour(GGroup*, Position, const void*) override {}
    // Reports no hit and leaves tolerance and flags as the caller set them.
    int HitTest(const GPoint&, double&, uint32_t&, GPoint*) const override { return 0; }
    void DrawPreview(int32_t, DrawContext*, double, double, int32_t, int32_t) override {}
    void Draw(double, DrawContext*, DrawContext*, DrawContext*, const GVector&, int32_t, int32_t, int32_t, int32_t,
              int32_t) override {}
    void DrawHandles(int32_t, DrawContext*, double, double, int32_t, int32_t, int32_t, uint32_t,
                     const double*) override {}
    void SetDomain(GDomain* domain) override { StoreDomain(domain); }
    // The box is not written, so the caller must set it beforehand and must not read the result as
    // the extent of this graph.
    void GetBoundRect(GBox&) const override {}
    void SetUnit(double unit) override { StoreUnit(unit); }
    void SetColor(uint32_t color) override { StoreColor(color); }
    void SetLayerId(uint32_t layerId) override { StoreLayerId(layerId); }
    // Start and end are not written either and keep what the caller put in.
    void GetEndPoints(uint32_t, const GPoint&, GPoint&, GPoint&) const override {}
    void OrientFrom(uint32_t, const GPoint&, double, GPoint&, GPoint&, double&, int) override {}
    void SetStartNear(const GPoint&) override {}
    bool Contains(const GPoint&) const override { return false; }
    // Unlike the bounds and end points, this result is written: the origin at full strength.
    void GetMarkPoint(GPoint& pt) const override { pt = GPoint(0, 0, 0, kFullStrength); }
    int Intersects(GGraph*, int, const GVector&, GPoint*) const override { return 0; }
    GGroup* GetGeometry() const override { return nullptr; }

private:
    explicit GDelay(const uint8_t* record);

    uint32_t m_delayTime = 0;
};
