#pragma once
#include <cstdint>
#include <memory>

#include "filter/core/GVector.h"

class GDomain;
class GGraph;
class GGroup;
class GLine;
struct GPoint;

// The generated geometry of a curved shape: one private group holding its
// approximating polyline. A polyline on a layer the group cannot file (ids of
// 256 and more) is kept beside the group, so that the shape still works.
class ShapeCache {
public:
    ShapeCache();
    ShapeCache(const ShapeCache&) = delete;
    ShapeCache& operator=(const ShapeCache&) = delete;
    ~ShapeCache();

    bool Valid() const { return m_group != nullptr; }
    GGroup* Group() const { return m_group.get(); }
    GLine* Line() const { return m_line; }
    // Takes the polyline and makes a fresh group for it.
    void Set(std::unique_ptr<GLine> line, GDomain* domain);
    // Hands a copy of a freshly built polyline to target (when given), then keeps it.
    void SetHandingOut(std::unique_ptr<GLine> line, GDomain* domain, GGroup* target, GGraph** after);
    void Drop();

    // A curved shape's crossing test through its generated polyline, which must
    // overlap the other object's box (moved by offset when asked) to be asked.
    static int Intersects(GLine* line, GGraph* other, int useOffset, const GVector& offset, GPoint* crossing);
    // Inside test and mark point of a curved shape through its generated polyline;
    // without one nothing is inside and the mark point is the origin.
    static bool Contains(GLine* line, const GPoint& pt);
    static void MarkPoint(GLine* line, GPoint& pt);

private:
    std::unique_ptr<GGroup> m_group;
    GLine* m_line = nullptr;              // in the group, or the stray line below
    std::unique_ptr<GLine> m_strayLine;   // a polyline the group could not file
};
