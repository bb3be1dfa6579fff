/*
 * Copies graphs by their type code, tests points against a rectangle with a tolerance, and
 * explodes or removes the closed members of a group. The two group walks are a pair:
 * ExplodeClosedMembers writes flattened outlines into a target group, and RemoveClosedMembers
 * takes closed members out of their own group. Where both are applied to one group the explosion
 * has to come first, since a removed outline can no longer be exploded.
 */
#include <memory>

#include "filter/barcode/GBarcode.h"
#include "filter/core/FilterText.h"
#include "filter/core/GGroup.h"
#include "filter/raster/GBitmap.h"
#include "filter/raster/GFill.h"
#include "filter/shapes/GArray.h"
#include "filter/shapes/GBezier.h"
#include "filter/shapes/GDelay.h"
#include "filter/shapes/GDrill.h"
#include "filter/shapes/GEllipse.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/GNewBezier.h"
#include "filter/shapes/GPolygon.h"
#include "filter/shapes/GRectangle.h"
#include "filter/shapes/GText.h"

// The caller owns the returned graph. Null comes back for a null source, for a type without a
// case, and for a polygon whose explosion does not start with a line.
GGraph* GBarcode::CopyGraph(const GGraph* source) const
{
    if (!source) return nullptr;
    switch (source->Type()) {
    case GT_ARRAY: return new GArray(*static_cast<const GArray*>(source));
    case GT_BARCODE: return new GBarcode(*static_cast<const GBarcode*>(source));
    case GT_BEZIER: return new GBezier(*static_cast<const GBezier*>(source));
    case GT_BITMAP: return new GBitmap(*static_cast<const GBitmap*>(source));
    case GT_DRILL: return new GDrill(*static_cast<const GDrill*>(source));
    case GT_ELLIPSE: return new GEllipse(*static_cast<const GEllipse*>(source));
    case GT_FILL: return new GFill(*static_cast<const GFill*>(source));
    case GT_GROUP: {
        GGroup* g = new GGroup();
        g->CopyFrom(*static_cast<const GGroup*>(source));
        return g;
    }
    case GT_LINE: return new GLine(*static_cast<const GLine*>(source));
    case GT_POLYGON: {
        // A polygon travels as the first line of its explosion.
        GGroup tmp;
        tmp.SetLayerId(LayerId());
        static_cast<const GPolygon*>(source)->ExplodeOutline(&tmp, nullptr, ExplodeMode::Flatten);
        GGraph::Position first = tmp.FirstMember(false);
        if (!first || !*first || (*first)->Type() != GT_LINE) return nullptr;
        // Copied once more because the exploded line belongs to tmp, which is gone after the
        // return.
        return new GLine(*static_cast<const GLine*>(*first));
    }
    case GT_RECTANGLE: return new GRectangle(*static_cast<const GRectangle*>(source));
    case GT_TEXT: return new GText(*static_cast<const GText*>(source));
    case GT_NEWBEZIER: return new GNewBezier(*static_cast<const GNewBezier*>(source));
    case GT_DELAY: return new GDelay(*static_cast<const GDelay*>(source));
    default: return nullptr;   // lattices, light guides, mixes, general paths and unknown codes
    }
}

namespace {
// The bounds are inclusive, and a value just outside still passes when it is approximately equal
// to the bound after both are divided by 1000.
bool AtLeast(double v, double bound) { return v >= bound || ApproxEqual(v / 1000, bound / 1000); }
bool AtMost(double v, double bound) { return v <= bound || ApproxEqual(v / 1000, bound / 1000); }
} // namespace

// Y grows upward here, so top is the larger of the two y bounds.
bool GBarcode::PointInRect(double x, double y, double left, double top, double right, double bottom)
{
    return AtLeast(x, left) && AtMost(x, right) && AtLeast(y, bottom) && AtMost(y, top);
}

void GBarcode::ExplodeClosedMembers(GGroup* group, GGroup* target)
{
    if (!group) return;
    for (GGraph::Position pos = group->FirstMember(false); pos; pos = group->NextMember(pos, false)) {
        GGraph* m = *pos;
        if (!m) continue;
        // A member on a layer above 255 ends the walk of this group, though members before it are
        // already exploded. Inside a nested group it ends only that group's walk.
        if (m->LayerId() > 255) return;
        // Groups are tested first and descended into, whether or not they count as closed
        // themselves.
        if (m->Type() == GT_GROUP)
            ExplodeClosedMembers(static_cast<GGroup*>(m), target);
        else if (m->Type() != GT_FILL && m->IsClosed())
            m->Explode(target, nullptr, ExplodeMode::Flatten);
    }
}

void GBarcode::RemoveClosedMembers(GGroup* group)
{
    if (!group) return;
    for (GGraph::Position pos = group->FirstMember(false); pos;) {
        GGraph* m = *pos;
        if (m && m->LayerId() > 255) return;
        // The next position is fetched before the removal, because pos belongs to the member that
        // may go. Nested groups are not entered, and closed fills are removed although the
        // explosion skips them.
        GGraph::Position next = group->NextMember(pos, false);
        if (m && m->IsClosed()) group->Remove(pos, true);
        pos = next;
    }
}
