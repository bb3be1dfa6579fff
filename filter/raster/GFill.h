#pragma once
#include <cstdint>
#include <memory>

#include "FillParams.h"
#include "GEdgeOutline.h"

class GLine;

// Hatch fill: an outline of straight edges filled with parallel scan lines,
// cached as one polyline in a group of its own.
class GFill : public GEdgeOutline {
public:
    static constexpr uint32_t kFixedSize = 2456;
    static constexpr uint32_t kEdgeSize = 72;
    // Largest record written (the size field is 32 bits).
    static constexpr uint64_t kMaxRecord = 0xFFFFFFFFull;

    GFill();
    GFill(const GFill& other);
    GFill& operator=(const GFill& other) { CopyFrom(other); return *this; }
    ~GFill() override;
    // Null when the record is shorter than its fixed part or not of type 9.
    static GFill* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GFill& other);

    void SetFillParams(const FillParams& p);
    void GetFillParams(FillParams& p) const;
    void ClearEdges();
    void AddAttached(GGraph* g);
    GGraph::Position FirstAttached();
    GGroup* GetAttachedGroup() const { return m_attachedGroup.get(); }
    bool IsHatchBuilt() const { return m_hatchBuilt != 0; }
    GGroup* HatchGroup() const { return m_hatchGroup.get(); }
    // Scan lines the last hatch walked against the point limit.
    uint64_t WorkSteps() const { return m_workSteps; }
    // Edges the last hatch tested: each line tests the edges it lies within, and an edge
    // is tested once more when the lines pass it.
    uint64_t EdgeTests() const { return m_edgeTests; }

    // ---- virtual operations ----
    GGraph* Clone() const override;
    void Move(double dx, double dy, double dz) override;
    void Rotate(const GPoint& centre, const double& angle) override;
    void Shear(const GPoint& centre, double kx, double ky) override;
    void Mirror(const GPoint& p1, const GPoint& p2) override;
    void Scale(const GPoint& centre, double sx, double sy) override;
    uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const override;
    void Explode(GGroup* target, Position after, ExplodeMode mask) override;
    int HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* nearest) const override;
    void DrawPreview(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                     int32_t viewHeight) override;
    void Draw(double scale, DrawContext* mapDc, DrawContext* dc, DrawContext* memDc, const GVector& origin,
              int32_t pass1, int32_t pass2, int32_t pass3, int32_t pass4, int32_t fill) override;
    void SetDomain(GDomain* domain) override;
    void SetColor(uint32_t color) override;
    void SetLayerId(uint32_t layerId) override;
    void GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const override;
    void OrientFrom(uint32_t mode, const GPoint& pt, double angle, GPoint& start, GPoint& end, double& outAngle,
                    int allowReverse) override;
    void SetStartNear(const GPoint& pt) override;
    GGroup* GetGeometry() const override;

    uint32_t sweep_dir = 1;
    double sweep_prec = 508.0;
    double ascent = 0.0;
    uint32_t start_corner = 3;

private:
    explicit GFill(const uint8_t* record);
    void DropHatch();
    bool CanTransform() const { return IsMovable() && IsValid() && !IsLocked(); }
    template <typename F> void ForEachPoint(F f);
    void BuildHatch(GGroup* target, Position after, ExplodeMode mask);
    // The hatch polyline over the cached box, new; and keeping it as the hatch group.
    std::unique_ptr<GLine> MakeHatchLine() const;
    void KeepHatch(std::unique_ptr<GLine> line) const;
    // True when the scan lines at lo + d, lo + 2d, ... below hi surely cross the edges
    // more often than the point limit allows, so that the hatch would end empty anyway.
    static bool HatchExceedsLimit(const SList<LineSeg*>& edges, double lo, double hi, double d, bool columns);
    // The points those lines surely lay (a lower bound); infinite when their edge tests
    // pass the limit, 0 when the lines cannot be counted.
    static double ForeseenHatchPoints(const SList<LineSeg*>& edges, double lo, double hi, double d, bool columns);
    void HandOut(GLine* line, GGroup* target, Position after, ExplodeMode mask);
    // The one-bit image of the outline as a bitmap with the given flags word.
    void RasterRoute(GGroup* target, Position after, uint32_t flagsWord);

    mutable std::unique_ptr<GGroup> m_hatchGroup;   // the hatch, built on demand
    mutable uint32_t m_hatchBuilt = 0;
    std::unique_ptr<GGroup> m_attachedGroup;
    mutable uint64_t m_workSteps = 0;
    mutable uint64_t m_edgeTests = 0;
};
