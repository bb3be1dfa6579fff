#pragma once
#include <cmath>

#include "filter/core/GBox.h"

// Grows one box over the member boxes it is given; the first box is taken as
// it stands, so an empty walk leaves the starting box.
class GBoxUnion {
public:
    GBoxUnion() = default;
    explicit GBoxUnion(const GBox& start) : m_box(start) {}

    void Add(const GBox& b)
    {
        if (m_empty) {
            m_box = b;
            m_empty = false;
            return;
        }
        m_box.min.x = std::fmin(m_box.min.x, b.min.x);
        m_box.min.y = std::fmin(m_box.min.y, b.min.y);
        m_box.max.x = std::fmax(m_box.max.x, b.max.x);
        m_box.max.y = std::fmax(m_box.max.y, b.max.y);
    }
    const GBox& Box() const { return m_box; }

private:
    GBox m_box;
    bool m_empty = true;
};
