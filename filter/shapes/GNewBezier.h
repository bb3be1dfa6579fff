#pragma once
#include <cstdint>
#include <vector>

#include "filter/core/SList.h"
#include "filter/core/SOwnedList.h"
#include "GLine.h"
#include "GOutlineShape.h"

// Cubic Bezier path with explicit handles: control points anchor, handle, handle,
// anchor, ...; segment k runs from point 3k to point 3k + 3. Points after the last
// complete segment are kept but not drawn. Carries the state of node editing.
class GNewBezier : public GOutlineShape {
public:
    using PointList = SOwnedList<GPoint>;
    using PointPos = PointList::Position;
    using Selection = SList<PointPos>;
    using SelPos = Selection::Position;

    static constexpr uint32_t kFlatHeadSize = 2432;   // (0 + 76) * 32
    // Most points a record may declare: the record size must stay a u32.
    static constexpr uint32_t kMaxFlatPoints = 0xFFFFFFFFu / 32 - 76;

    GNewBezier();
    GNewBezier(const GNewBezier& other);
    GNewBezier& operator=(const GNewBezier& other) { CopyFrom(other); return *this; }
    ~GNewBezier() override;
    // Null unless the size is exactly (n + 76) * 32 for the declared n points.
    static GNewBezier* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GNewBezier& other);

    // ---- point list (points come from new; the curve takes them) ----
    PointPos AddPoint(GPoint* p);
    PointPos AddHead(GPoint* p);
    PointPos InsertBefore(PointPos pos, GPoint* p);
    PointPos InsertAfter(PointPos pos, GPoint* p);
    PointPos InsertAfterPoint(const GPoint* existing, GPoint* p);
    PointPos InsertAfterPointOrFront(const GPoint* existing, GPoint* p);
    void RemoveTail(bool free);
    PointPos RemoveAt(PointPos pos, bool free);
    void RemovePoint(GPoint* p, bool free);
    void MovePoint(GPoint* p, const GVector& offset, int selected);
    void ClearPoints();
    void Reverse();
    void SetStartPoint(GPoint* anchor);
    void UpdateClosed();

    // ---- queries ----
    uint32_t GetPointCount() const { return m_points.GetCount(); }
    uint32_t GetNodeCount() const { return (m_points.GetCount() + 2) / 3; }
    PointPos GetHeadPosition() const { return m_points.GetHeadPosition(); }
    PointPos GetTailPosition() const { return m_points.GetTailPosition(); }
    PointPos GetNextPosition(PointPos pos) const { return m_points.GetNext(pos); }
    PointPos GetPrevPosition(PointPos pos) const { return m_points.GetPrev(pos); }
    int GetPointAfter(PointPos pos, GPoint& out, uint32_t k) const;
    int GetPointBefore(PointPos pos, GPoint& out, uint32_t k) const;
    void FindNeighbours(const GPoint& p, PointPos& before, PointPos& after) const;
    int ClassifyPoint(const GPoint& p, PointPos& anchor, PointPos& incoming, PointPos& outgoing, int& isFirst) const;
    void GetNodeType(const GPoint& p, int& corner, int& smooth, int& symmetric) const;
    int IsActiveHandle(PointPos pos, uint32_t index) const;
    bool IsStraight() const;
    std::vector<GPoint> ControlPoints() const;

    // ---- node editing ----
    bool IsSelected(PointPos pos) const;
    SelPos FirstSelected() const { return m_selection.GetHeadPosition(); }
    // out = the selected position at the iterator, which moves on.
    void NextSelected(SelPos& iterator, PointPos& out) const;
    uint32_t GetSelectedCount() const { return m_selection.GetCount(); }
    void ClearSelection();
    const GPoint& ActivePoint() const { return m_active; }
    uint32_t CountNodesInRect(double x0, double y0, double x1, double y1, PointPos& last) const;
    static GLine::PointPos FindSegmentNear(const GLine& line, const GPoint& p, double tolerance);
    PointPos HitCurve(GPoint& p, double tolerance, uint32_t kinds, GPoint& q0, GPoint& r0, GPoint& r1, GPoint& q2);
    int HitTestNodes(const GPoint& p, double& tolerance, uint32_t& kinds, GPoint* out, PointPos& segmentStart);
    void DrawNodeMarks(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                       int32_t viewHeight, int32_t mode);
    void DrawEditHandles(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                         int32_t viewHeight, int32_t mode, uint32_t colour, const GPoint& p);

    // Appends one flattened cubic to a polyline that ends at P0.
    void FlattenSegment(GLine& line, const GPoint& P0, const GPoint& P1, const GPoint& P2, const GPoint& P3) const;

    // ---- virtual operations ----
    GGraph* Clone() const override;
    void Move(double dx, double dy, double dz) override;
    void Rotate(const GPoint& centre, const double& angle) override;
    void Shear(const GPoint& centre, double kx, double ky) override;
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

private:
    GNewBezier(const uint8_t* record, uint32_t count);
    // After a point edit: no outline, boxes and label point to be placed anew, closure re-read.
    void PointsChanged();
    std::vector<PointPos> Chain() const;
    // The position holding this very point; null for a null or foreign point.
    PointPos PositionOf(const GPoint* existing) const;
    PointPos FindEqual(const GPoint& p, uint32_t& index) const;
    // The k-th point after (or before) the position; from the start (end) for none.
    int PointAt(PointPos pos, GPoint& out, uint32_t k, bool forwards) const;
    // Index of the anchor nearest p (index 0 first, later ones only when strictly nearer).
    uint32_t NearestAnchor(const std::vector<PointPos>& chain, const GPoint& p) const;
    // The unit used to flatten: the curve's own, or the drawing's when that is not positive.
    double FlattenUnit() const;
    template <typename F> void ForEachPoint(F f);

    PointList m_points;
    GPoint m_active{0, 0, 0, kFullStrength};
    Selection m_selection;
};
