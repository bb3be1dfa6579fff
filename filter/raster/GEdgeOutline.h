#pragma once
#include <cstdint>

#include "LineSeg.h"
#include "filter/core/GGraph.h"
#include "filter/core/SList.h"

class GLine;

// Base of the objects that fill an outline of straight edges with generated
// geometry (light-guide plates, dot lattices): the owned edge list, the box over
// the edges' start points and the box queries, the four start corners
// 0 (least x, least y), 1 (least x, greatest y), 2 (greatest x, greatest y) and
// 3 (greatest x, least y).
class GEdgeOutline : public GGraph {
public:
    using EdgeList = SList<LineSeg*>;

    const EdgeList& Edges() const { return edges; }
    // Takes a copy of the edge.
    void AddEdge(const LineSeg& e);

    void GetBoundRect(GBox& box) override;
    bool Contains(const GPoint& pt) override;
    void GetMarkPoint(GPoint& pt) override;
    int Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) override;
    void BuildContour(GGroup*, Position, const void*) override {}
    void Rotate(const GPoint&, const double&) override {}
    void Shear(const GPoint&, double, double) override {}
    void Mirror(const GPoint&, const GPoint&) override {}
    void Scale(const GPoint&, double, double) override {}
    void Draw(double, DrawContext*, DrawContext*, DrawContext*, const GVector&, int32_t, int32_t, int32_t, int32_t,
              int32_t) override {}
    void DrawHandles(int32_t, DrawContext*, double, double, int32_t, int32_t, int32_t, uint32_t,
                     const double*) override {}
    void SetUnit(double unit) override { StoreUnit(unit); }

    // Start and end corner: the corner nearest ref (mode not 2 and path optimisation
    // on), else the given start corner; another corner value leaves both untouched.
    void CornerEndPoints(uint32_t mode, const GPoint& ref, uint32_t corner, GPoint& start, GPoint& end);
    // The corner nearest the point; ties keep the corner tried first (0, 1, 2, 3).
    uint32_t NearestCorner(const GPoint& pt);
    // The corner of the box nearest p, tried in the given order; ties keep the earlier one.
    static uint32_t NearestOf(const GBox& box, const GPoint& p, const uint32_t order[4]);
    static GPoint CornerPoint(const GBox& box, uint32_t corner);

protected:
    GEdgeOutline() = default;
    explicit GEdgeOutline(const uint8_t* record) : GGraph(record) {}
    ~GEdgeOutline() override;

    void FreeEdges();
    // Edge entries of a record: count entries of the given stride from at, each a
    // start point at +0 and an end point at +32, with a tag at +64 when withTag.
    void ReadEdges(const uint8_t* at, uint64_t count, uint32_t stride, bool withTag);
    void CopyEdgesFrom(const GEdgeOutline& o);
    // The common fields of o, nesting data, label point and cached box included; id -1,
    // not selected, not locked, valid. Texts o has replace ours. With keepOwn, the
    // default-name and path-optimisation flags stay ours.
    void CopyCommonWhole(const GEdgeOutline& o, bool keepOwn);
    // Appends to the target after the node (at the tail without one); a graph the
    // group refuses, or that has no target, is destroyed.
    static void AppendTo(GGroup* target, Position after, GGraph* g);
    // A new output polyline: this object's layer, process and colour, open, no
    // direction arrow, the given flags word, work method and line type, and with
    // withDomain this object's domain.
    GLine* MakeOutputLine(uint32_t flagsWord, uint32_t workMethod, uint32_t lineType, bool withDomain) const;

    EdgeList edges;
};
