#pragma once
#include <cstdint>

class GDomain;
class GGroup;
class GLine;

// The generated geometry of a curved shape: one private group holding its
// approximating polyline. A polyline on a layer the group cannot file (ids of
// 256 and more) is kept beside the group, so that the shape still works.
class ShapeCache {
public:
    ShapeCache() = default;
    ShapeCache(const ShapeCache&) = delete;
    ShapeCache& operator=(const ShapeCache&) = delete;
    ~ShapeCache() { Drop(); }

    bool Valid() const { return m_group != nullptr; }
    GGroup* Group() const { return m_group; }
    GLine* Line() const { return m_line; }
    // Takes the polyline and makes a fresh group for it.
    void Set(GLine* line, GDomain* domain);
    void Drop();

private:
    GGroup* m_group = nullptr;
    GLine* m_line = nullptr;
    bool m_lineInGroup = false;
};
