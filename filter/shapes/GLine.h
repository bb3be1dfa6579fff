#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "filter/core/GGraph.h"
#include "filter/platform/DrawTypes.h"
#include "LeadParams.h"
#include "LineTypeParams.h"
#include "LineWorkMethod.h"
#include "LinePointStore.h"
#include "filter/core/SList.h"
#include "filter/core/SOwnedList.h"
#include "filter/core/SPackedPoints.h"
#include "filter/core/SPointList.h"
#include "ShapeVertex.h"
#include "LineVertexView.h"

// Polyline of the model: vertices with strengths, a line type, lead-in and
// lead-out parameters and arc-fitting tolerances.
class GLine : public GGraph {
public:
    using PointList = SList<GPoint*>;
    using PointPos = PointList::Position;   // a point's entry; *pos is the point

    static constexpr uint32_t kFlatBaseSize = 2600;
    static constexpr uint32_t kExplodeMask = 0xF8;

    GLine();
    GLine(const GLine& other);
    GLine& operator=(const GLine& other) { CopyFrom(other); return *this; }
    ~GLine() override;
    // Reads a line record of the given size; null when the point count does not fit.
    static GLine* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GLine& other);

    // ---- virtual operations ----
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
    // The device points a filled Draw fills; false (nothing added) when it fills nothing.
    bool FillRing(DrawContext* mapDc, const GVector& origin, std::vector<drawfilter::platform::DevPoint>& ring);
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
    GGroup* GetGeometry() const override { return nullptr; }

    // A copy of source as a contour of owner: the owner's layer, colour, process,
    // selection and unit; open, not combined, movable, with the contour's line type.
    static std::unique_ptr<GLine> ContourCopy(const GLine& source, const GGraph& owner, const LineTypeParams& params);

    // Contains with the boundary answer kept: 1 inside, 0 outside, -1 on the boundary.
    int ContainsPoint(const GPoint& pt) const;

    // ---- accessors ----
    void SetWorkMethod(uint32_t v) { m_workMethod = LineWorkMethod(v); }
    uint32_t GetWorkMethod() const { return uint32_t(m_workMethod); }
    void SetLineTypeValue(uint32_t v) { m_lineType = LineTypeCode(v); }
    uint32_t GetLineTypeValue() const { return uint32_t(m_lineType); }
    void SetLineType(const LineTypeParams& p);
    void GetLineType(LineTypeParams& p) const;
    void SetLeadParams(const LeadParams& p);
    void GetLeadParams(LeadParams& p) const;
    void SetCornerKP(uint32_t v);
    uint32_t GetCornerKP() const { return m_cornerKP; }
    void SetCornerKPRaw(uint32_t v) { m_cornerKP = v; }
    void SetFitParams(double fitError, double fitLenError, uint32_t selfCorner);
    double GetFitError() const { return m_fitError; }
    double GetFitLenError() const { return m_fitLenError; }
    uint32_t GetSelfCorner() const { return m_setSelfCorner; }
    uint32_t GetReserved1() const { return m_reserved1; }
    void SetReserved1(uint32_t v) { m_reserved1 = v; }
    uint32_t GetReserved2() const { return m_reserved2; }
    void SetReserved2(uint32_t v) { m_reserved2 = v; }
    uint32_t GetCustomizeFlag() const { return m_customizeFlag; }
    void SetCustomizeFlag(uint32_t v) { m_customizeFlag = v; }
    void SetExplodeMaskValue(uint32_t v) { StoreExplodeMask(v); }
    void SetCombinationFlag(uint32_t v) { SetCombinationFlagBase(v); }

    PointPos GetHeadPosition() const { return Points().GetHeadPosition(); }
    PointPos GetLastPoint() const { return Points().GetTailPosition(); }
    PointPos GetNextPosition(PointPos pos) const { return Points().GetNext(pos); }
    PointPos GetPrevPosition(PointPos pos) const { return Points().GetPrev(pos); }
    uint32_t GetPointCount() const { return ListView().GetCount() + m_packed.Count(); }
    // The first and the last point by value; false when there is none.
    bool GetHeadPoint(GPoint& out) const;
    bool GetTailPoint(GPoint& out) const;
    // The points as plain values, in order.
    std::vector<ShapeVertex> Vertices() const;
    // The same points read in place where they are packed; valid until the line is edited.
    LineVertexView VertexView() const
    {
        return IsPacked() ? LineVertexView(&m_packed) : LineVertexView(Vertices());
    }

    // ---- point editing ----
    // The line takes the point, which must come from new.
    PointPos AddPoint(GPoint* p);
    // Appends a copy of the point, kept in the line's own storage: the way
    // for bulk building, with no allocation of its own per point. Plain
    // points of a line without positions handed out are kept packed.
    void AddPointValue(const GPoint& p);
    // AddPointValue for each of n points in turn, the box and label settled once
    // for the run: a hatch appends millions of points a line at a time.
    void AddPointValues(const GPoint* points, uint32_t n);
    // Room for n more points by value, for a builder that knows how many come.
    void ReservePoints(uint32_t n);
    // Gives back room reserved for points that did not come.
    void CompactPoints();
    // Whether the points are kept packed (no positions handed out yet).
    bool IsPacked() const { return !m_packed.IsEmpty(); }
    PointPos AddHead(GPoint* p);
    PointPos InsertBefore(PointPos pos, GPoint* p);
    PointPos InsertAfter(PointPos pos, GPoint* p);
    void RemoveTail();
    PointPos RemoveAt(PointPos pos);
    void RemoveAllPoints();
    void Reverse();
    void SetStartAt(GPoint* p);
    void SetStartAtTurn(bool sameTurn);
    void RemoveCollinear();

    // ---- measures ----
    PointPos IsNearSegment(const GPoint& p, const double* tolerance) const;
    bool IsStraight() const;
    bool IsCounterClockwise() const;
    static bool IsCounterClockwiseTurn(const GPoint* a, const GPoint* b, const GPoint* c);
    double GetArea() const;
    double GetLength() const;
    static double AngleAt(const GPoint& a, const GPoint& v, const GPoint& b);
    PointPos GetLowestPoint();
    PointPos GetHighestPoint();
    int IntersectsSegment(const GPoint& a, const GPoint& b, GPoint* crossing) const;
    int NearestCrossing(const GPoint& a, const GPoint& b, GPoint& out);
    int NearestCrossingOrTouch(const GPoint& a, const GPoint& b, bool ignoreEnds, GPoint& out);

    // ---- start choice by direction ----
    void OrientFromCorner(const GPoint& p, double a, GPoint& start, GPoint& end, double& outAngle);
    void OrientFromSide(const GPoint& p, double a, GPoint& start, GPoint& end, double& outAngle);
    PointPos FindStartLowerRight(const GPoint& p, bool& run);
    PointPos FindStartLowerLeft(const GPoint& p, bool& run);
    void ClassifyStartLowerRight(bool& heads, bool& reaches);

    // ---- leads ----
    struct LeadAnchor {
        std::optional<GPoint> anchor;
        std::optional<GPoint> prev;
        std::optional<GPoint> next;
        double direction = 0.0;
        double angle = 0.0;
        void Release();
    };
    void BuildLeadPaths(SPointList& leadIn, SPointList& leadOut, PointPos* position, bool trim);
    void GetLeadAnchors(LeadAnchor& in, LeadAnchor& out, SPointList& overlap, PointPos* position, bool trim,
                        double* keptOutAngle);
    void ComputeAutoLeadAngles(LeadAnchor& in, LeadAnchor& out);
    int GetOrientationSign() const;

    // ---- arc fitting and labels ----
    static void FitArcs(GLine* source, GLine* target, int32_t corner, double fitError, double fitLenError);
    static double CornerTolerance(uint32_t cornerKP);
    void DrawSizeLabel(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                       int32_t viewHeight);
    void RenderPreview(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                       int32_t viewHeight);
    void DrawNodeMarks(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                       int32_t viewHeight, int32_t mode, uint32_t background, const double query[4]);
    // The segments beside every marked vertex, drawn as if the vertex were moved by offset.
    void DrawNodeDrag(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                      int32_t viewHeight, uint32_t background, const GVector& offset);
    void ClearHandles()
    {
        if (m_nodes) m_nodes->handles.RemoveAll();
    }
    uint32_t HandleCount() const { return m_nodes ? m_nodes->handles.GetCount() : 0; }
    // Whether the point is one of the selected vertices.
    bool IsSelectedVertex(const GPoint* p) const;

    // ---- pattern cache ----
    bool IsPatternValid() const { return m_patternValid != 0; }
    std::vector<ShapeVertex> PatternPoints() const;
    void DropPattern();

    double CachedLength() const { return m_labelLength; }
    double CachedArea() const { return m_labelArea; }

private:
    GLine(const uint8_t* record, uint32_t pointCount);
    bool Transformable() const { return IsMovable() && IsValid() && !IsLocked(); }
    void AfterTransform();
    void ExtendBox(const GPoint& p);
    void ExtendBox(const GPoint* points, uint32_t n);
    void ReevaluateClosure();
    void DropDerived();
    template <typename F> void ForEachPoint(F f);
    void ScanCompensate();
    GPoint* NewPoint(const GPoint& p);
    // Box, label point and closure after a point was appended.
    void NoteAppended(const GPoint& p);
    // Appends a point of the store.
    PointPos Append(GPoint* p);
    // Takes a point from new over into the store.
    void Adopt(GPoint* p) { Nodes().store.Adopt(std::unique_ptr<GPoint>(p)); }
    void FreePoint(GPoint* p);
    void DrawHandlesImpl(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                         int32_t viewHeight, int32_t mode, uint32_t background, const double query[4], bool tinyRule,
                         bool ownerTest);

    // What a line needs once positions are handed out: the point list and
    // its storage, the handles and extremes that name positions, the dash
    // pattern. Lines read from plot files mostly never need it.
    struct Listing {
        PointList list;
        // The listed points, made by the line or handed over from new.
        LinePointStore store;
        SList<PointPos> handles;
        PointPos lowest = nullptr;
        PointPos highest = nullptr;
        SOwnedList<GPoint> pattern;
    };
    Listing& Nodes() const
    {
        if (!m_nodes) m_nodes = std::make_unique<Listing>();
        return *m_nodes;
    }
    // The point list as it stands, without making it.
    const PointList& ListView() const
    {
        static const PointList none;
        return m_nodes ? m_nodes->list : none;
    }
    void ForgetExtremes() const
    {
        if (m_nodes) m_nodes->lowest = m_nodes->highest = nullptr;
    }
    // The point list; the first call that needs positions moves the packed
    // points into it. Not for two threads at once, as any edit.
    PointList& Points() const
    {
        if (std::as_const(m_packed).Data()) Unpack();
        return Nodes().list;
    }
    void Unpack() const;
    // Calls f(x, y) for every point, packed or listed.
    template <typename F> void ForEachXY(F f) const;

    // Plain points while no position has been asked for; then the list is empty.
    mutable SPackedPoints m_packed;
    mutable std::unique_ptr<Listing> m_nodes;
    LineWorkMethod m_workMethod = LineWorkMethod::Path;
    LineTypeCode m_lineType = LineTypeCode::Solid;
    double m_blankLength = 1000.0;
    double m_segmentLength = 1000.0;
    uint32_t m_drillTime = 1000;
    uint32_t m_smoothDash = 1;
    uint32_t m_cornerKP = 3;
    double m_fitError = 0.1;
    double m_fitLenError = 0.003;
    uint32_t m_setSelfCorner = 0;
    LeadParams m_lead;
    uint32_t m_reserved1 = 0xFFFFFFFF;
    uint32_t m_reserved2 = 0;
    uint32_t m_patternValid = 0;
    double m_labelLength = 0.0;
    double m_labelArea = 0.0;
    uint32_t m_labelFlag = 0;
    uint32_t m_customizeFlag = 0;
};

template <typename F>
inline void GLine::ForEachXY(F f) const
{
    if (IsPacked()) {
        for (uint32_t i = 0; i < m_packed.Count(); ++i)
            f(m_packed.X(i), m_packed.Y(i));
        return;
    }
    for (PointPos p = ListView().GetHeadPosition(); p; p = ListView().GetNext(p))
        f((*p)->x, (*p)->y);
}
