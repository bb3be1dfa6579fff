/*
 * Connects the shape classes to the core, which reaches them through function pointers. The record
 * factory gets one reader per graph type, and the two hook tables get the questions and drawing
 * calls that need a GLine or GNewBezier. The hooks test the object's class themselves, so other
 * graphs get a false, a zero or no action. A static object runs the registration at load time.
 */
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
    return l && LineTypeCode(l->GetLineTypeValue()) == LineTypeCode::Solid;
}
bool IsPath(const GGraph* g)
{
    auto l = dynamic_cast<const GLine*>(g);
    return l && l->GetWorkMethod() == 0;
}
bool IsBent(const GGraph* g)
{
    // GNewBezier is asked first with its own point count and straightness test; other graphs fall
    // through to the polyline test. Fewer than two points never count as bent.
    if (auto b = dynamic_cast<const GNewBezier*>(g))
        return b->GetPointCount() >= 2 && !b->IsStraight();
    auto l = dynamic_cast<const GLine*>(g);
    return l && l->GetPointCount() >= 2 && !l->IsStraight();
}

// Visits neighbouring point pairs in list order: A, B, C, D gives AB, BC and CD. The closing
// segment DA is not visited, even for a closed line. The first nonzero result of the visitor ends
// the walk and is returned.
int ForEachSegment(GGraph* g, SegmentVisitor visit, void* context)
{
    auto l = dynamic_cast<GLine*>(g);
    if (!l)
        return 0;
    for (auto p = l->GetHeadPosition(); p; p = l->GetNextPosition(p)) {
        auto q = l->GetNextPosition(p);
        if (!q)
            break;
        if (int r = visit(context, **p, **q))
            return r;
    }
    return 0;
}
void DrawNodeMarks(GGraph* g, int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h,
                   int32_t mode, uint32_t background, const double query[4])
{
    if (auto l = dynamic_cast<GLine*>(g))
        l->DrawNodeMarks(scale, dc, ox, oy, w, h, mode, background, query);
}
void ClearNodeSelection(GGraph* g)
{
    if (auto l = dynamic_cast<GLine*>(g))
        l->ClearHandles();
}
void DrawNodeDrag(GGraph* g, int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h,
                  uint32_t background, const GVector& offset)
{
    if (auto l = dynamic_cast<GLine*>(g))
        l->DrawNodeDrag(scale, dc, ox, oy, w, h, background, offset);
}
bool FillRing(GGraph* g, DrawContext* mapDc, const GVector& origin, std::vector<drawfilter::platform::DevPoint>& ring)
{
    auto l = dynamic_cast<GLine*>(g);
    // The cast also accepts classes derived from GLine, so the type test limits filling to plain
    // lines.
    return l && g->Type() == GT_LINE && l->FillRing(mapDc, origin, ring);
}
} // namespace

void RegisterShapeClasses()
{
    RegisterGraphFromFlat(GT_LINE, LineFromFlat);
    RegisterGraphFromFlat(GT_ELLIPSE, EllipseFromFlat);
    RegisterGraphFromFlat(GT_BEZIER, BezierFromFlat);
    RegisterGraphFromFlat(GT_TEXT, TextFromFlat);
    RegisterCompoundShapes();
    // Starts from the current table, so that hooks set elsewhere survive when the whole table is
    // written back.
    GraphKindHooks hooks = GetGraphKindHooks();
    hooks.isSolidLine = IsSolid;
    hooks.isPathLine = IsPath;
    // An already installed test is kept, which includes one set during RegisterCompoundShapes
    // above.
    if (!hooks.isBentOpenPath)
        hooks.isBentOpenPath = IsBent;
    SetGraphKindHooks(hooks);
    SetPolylineHooks(PolylineHooks{ForEachSegment, DrawNodeMarks, ClearNodeSelection, DrawNodeDrag, FillRing});
}

namespace {
// The shared library links this object whole, so the classes are known from load on.
struct AutoRegister {
    AutoRegister() { RegisterShapeClasses(); }
} g_autoRegister;
} // namespace
