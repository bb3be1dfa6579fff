/*
 * Ties the type code of each compound shape to a function that builds the shape from a flat
 * record, so that the factory can create it by code alone.
 */
#include "CompoundRegistry.h"

#include "filter/core/GraphFactory.h"
#include "GArray.h"
#include "GDelay.h"
#include "GDrill.h"
#include "GGPath.h"
#include "GMix.h"
#include "GNewBezier.h"
#include "GPolygon.h"
#include "GRectangle.h"

namespace {
// Each instance wraps a class's static FromFlat in the one signature shared by all registrations,
// with the result converted to GGraph*.
template <typename T> GGraph* Create(const uint8_t* r, uint32_t size, int depth) { return T::FromFlat(r, size, depth); }
} // namespace

void RegisterCompoundShapes()
{
    RegisterGraphFromFlat(GT_ARRAY, Create<GArray>);
    RegisterGraphFromFlat(GT_POLYGON, Create<GPolygon>);
    RegisterGraphFromFlat(GT_RECTANGLE, Create<GRectangle>);
    RegisterGraphFromFlat(GT_NEWBEZIER, Create<GNewBezier>);
    RegisterGraphFromFlat(GT_DRILL, Create<GDrill>);
    RegisterGraphFromFlat(GT_DELAY, Create<GDelay>);
    RegisterGraphFromFlat(GT_MIX, Create<GMix>);
    RegisterGraphFromFlat(GT_GPATH, Create<GGPath>);
}
