#pragma once

#include <QList>
#include <QPainterPath>

namespace Vennor {

// One traced outline: a filled region's boundary with its holes as children.
// An island inside a hole is a polygon of its own, never a grandchild.
class Polygon
{
public:
    Polygon() = default;
    explicit Polygon(const QPainterPath &path) : m_path(path) {}

    QPainterPath path() const { return m_path; }
    void setPath(const QPainterPath &path) { m_path = path; }
    QList<Polygon> children() const { return m_children; }
    void addChild(const Polygon &child) { m_children.append(child); }

private:
    QPainterPath m_path;
    QList<Polygon> m_children;
};

} // namespace Vennor
