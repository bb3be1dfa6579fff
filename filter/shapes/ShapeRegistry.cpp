#include "ShapeRegistry.h"

#include "CompoundRegistry.h"
#include "GBezier.h"
#include "GEllipse.h"
#include "GLine.h"
#include "GNewBezier.h"
#include "GText.h"
#include "filter/core/GraphFactory.h"

namespace {
GGraph* LineFromFlat(const uint8_t* r, uint32_t size, int depth) { return GLine::FromFlat(r, size, depth); }
GGraph* EllipseFromFlat(const uint8_t* r, uint32_t size, int depth) { return GEllipse::FromFlat(r, size, depth); }
GGraph* BezierFromFlat(const uint8_t* r, uint32_t size, int depth) { return GBezier::FromFlat(r, size, depth); }
GGraph* TextFromFlat(const uint8_t* r, uint32_t size, int depth) { return GText::FromFlat(r, size, depth); }

bool IsSolid(const GGraph* g)
{
    auto l = dynamic_cast<const GLine*>(g);
    return l && l->GetLineTypeValue() == 0;
}
bool IsPath(const GGraph* g)
{
    auto l = dynamic_cast<const GLine*>(g);
    return l && l->GetWorkMethod() == 0;
}
bool IsBent(const GGraph* g)
{
    if (auto b = dynamic_cast<const GNewBezier*>(g))
        return b->GetPointCount() >= 2 && !b->IsStraight();
    auto l = dynamic_cast<const GLine*>(g);
    return l && l->GetPointCount() >= 2 && !l->IsStraight();
}
} // namespace

void RegisterShapeClasses()
{
    RegisterGraphFromFlat(GT_LINE, LineFromFlat);
    RegisterGraphFromFlat(GT_ELLIPSE, EllipseFromFlat);
    RegisterGraphFromFlat(GT_BEZIER, BezierFromFlat);
    RegisterGraphFromFlat(GT_TEXT, TextFromFlat);
    RegisterCompoundShapes();
    GraphKindHooks hooks = GetGraphKindHooks();
    hooks.isSolidLine = IsSolid;
    hooks.isPathLine = IsPath;
    if (!hooks.isBentOpenPath)
        hooks.isBentOpenPath = IsBent;
    SetGraphKindHooks(hooks);
}

namespace {
// The shared library links this object whole, so the classes are known from load on.
struct AutoRegister {
    AutoRegister() { RegisterShapeClasses(); }
} g_autoRegister;
} // namespace
