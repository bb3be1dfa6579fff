#pragma once
#include <cstdint>
#include <memory>

#include "filter/core/GGraph.h"
#include "ShapeCache.h"

class GLine;

// Base of the parameter shapes (polygon, rectangle, newer Bezier) whose geometry
// is one generated closed or open polyline kept in a private group. Every query
// builds the outline first (Explode without target, mask 2) and asks it.
class GOutlineShape : public GGraph {
public:
    void Explode(GGroup* target, Position after, ExplodeMode mode) override;
    // All of Explode: it builds only the outline cache, so a const shape explodes too.
    void ExplodeOutline(GGroup* target, Position after, ExplodeMode mode) const;
    void BuildContour(GGroup* target, Position after, const void* params32) override;
    void DrawPreview(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                     int32_t viewHeight) override;
    void Draw(double scale, DrawContext* mapDc, DrawContext* dc, DrawContext* memDc, const GVector& origin,
              int32_t pass1, int32_t pass2, int32_t pass3, int32_t pass4, int32_t fill) override;
    void SetDomain(GDomain* domain) override;
    void GetBoundRect(GBox& box) const override;
    void SetColor(uint32_t color) override;
    void SetLayerId(uint32_t layerId) override;
    bool Contains(const GPoint& pt) const override;
    void GetMarkPoint(GPoint& pt) const override;
    int Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const override;
    GGroup* GetGeometry() const override;

    // The length and area label beside the outline, when the size-label flag is set.
    void DrawSizeLabel(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                       int32_t viewHeight);
    // The generated outline, built when missing; null when the shape has none.
    GLine* Outline() const;
    bool IsOutlineValid() const { return m_cache.Valid(); }
    double LabelLength() const { return m_labelLength; }
    double LabelArea() const { return m_labelArea; }

protected:
    GOutlineShape() = default;
    explicit GOutlineShape(const uint8_t* record) : GGraph(record) {}
    GOutlineShape(const GOutlineShape&) = delete;

    // Inserts g after the position or at the target's tail; deletes a refused g.
    bool Transformable() const { return IsMovable() && IsValid() && !IsLocked(); }
    // A new polyline carrying this shape's layer, colour, process, selection and unit.
    std::unique_ptr<GLine> NewOutlineLine() const;
    // With a target: a copy of the current outline with this shape's layer, process
    // and selection (Explode once the outline exists).
    void ExplodeCachedOutline(GGroup* target, Position after) const;
    // The shape's outline as a new polyline, from its parameters alone; null when it has none.
    virtual std::unique_ptr<GLine> MakeOutline() const = 0;
    // Takes the built outline as the cache, inserting a copy into the target first.
    void StoreOutline(std::unique_ptr<GLine> line, GGroup* target, Position after) const;
    // The common start of Explode: a copy of the shape for a mask it does not answer, or
    // a copy of the outline once it exists. True when nothing is left to build.
    bool ExplodeHandled(GGroup* target, Position after, ExplodeMode mode) const;
    void DropOutline();
    // The built outline follows the shape's own points; the boxes are stale after.
    void MoveOutline(double dx, double dy, double dz);
    void RotateOutline(const GPoint& c, double angle);
    // HitTest of the outline group with kind 1 and a copy of the tolerance; the kind it reports.
    int HitOutline(const GPoint& pt, double tolerance, uint32_t& flags, GPoint* nearest) const;
    // The outline's length for the size label, measured once while it is 0.
    void MeasureLabelLength();

    mutable ShapeCache m_cache;

private:
    double m_labelLength = 0.0;
    double m_labelArea = 0.0;
};
