#pragma once
#include <cstdint>

#include "LineSeg.h"
#include "filter/core/GGraph.h"
#include "filter/core/SOwnedList.h"

// Base of the objects that fill an outline of straight edges (hatch fills,
// light-guide plates, dot lattices): the owned edge list, the box over the
// edges' start points and the queries answered from that box.
class GEdgeOutline : public GGraph {
public:
    using EdgeList = SOwnedList<LineSeg>;

    const EdgeList& Edges() const { return m_edges; }
    // Takes a copy of the edge.
    void AddEdge(const LineSeg& e);

    void GetBoundRect(GBox& box) const override;
    bool Contains(const GPoint& pt) const override;
    void GetMarkPoint(GPoint& pt) const override;
    int Intersects(GGraph* other, int useOffset, const GVector& offset, GPoint* crossing) const override;
    void BuildContour(GGroup*, Position, const void*) override {}
    void DrawHandles(int32_t, DrawContext*, double, double, int32_t, int32_t, int32_t, uint32_t,
                     const double*) override {}
    void SetUnit(double unit) override { StoreUnit(unit); }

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

    EdgeList m_edges;
};
