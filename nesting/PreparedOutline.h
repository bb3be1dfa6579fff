#pragma once

#include <polyclipping/clipper.hpp>

#include <memory>

namespace nesting {

// An outline made ready once for the no-fit polygons of every pair it takes
// part in (a placer has some hundreds of outlines and tens of thousands of
// pairs): cleaned, reflected for the orbiter's part, its edges' directions
// sorted by angle. Given closed and clockwise, as computeNoFitPolygon takes
// outlines.
class PreparedOutline
{
public:
    explicit PreparedOutline(const ClipperLib::Path &closed);
    ~PreparedOutline();
    PreparedOutline(PreparedOutline &&) noexcept;
    PreparedOutline &operator=(PreparedOutline &&) noexcept;

    // As given.
    const ClipperLib::Path &closed() const;

    struct Data; // the no-fit polygon's own
    const Data &data() const { return *d; }

private:
    std::unique_ptr<Data> d;
};

} // namespace nesting
