/*
 * Holds the stored side of a light-guide plate: it builds the object from defaults, a flat record,
 * another plate or a parameter block, and writes it back out. Each of these routes fills the seven
 * editable curves in m_curves and then calls RebuildCurves, which derives the flattened polylines
 * and the x and value arrays that CurveValue reads. Code that changes m_curves must make that call
 * too, or the dot field keeps following the old curves. FromFlat and WriteFlat mirror each other:
 * a fixed part, then two points per edge, then the points of the curves in index order.
 */
#include "GLightGuide.h"

#include <cstring>

#include "HatchSweep.h"
#include "OutlineInsideTest.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GBezier.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/ShapeRecordIO.h"
#include "FlatLightGuideRecord.h"

using namespace shaperec;

namespace {
using Rec = FlatLightGuideRecord;
// Both directions address fields by offsetof in Rec but start the points at kFixedSize, so the two
// sizes must agree or the first edge would overlap the head.
static_assert(GLightGuide::kFixedSize == sizeof(Rec), "light-guide head size");
static_assert(GLightGuide::kPointSize == sizeof(FlatPoint), "light-guide point size");
} // namespace

namespace {
// Largest record written (the size field is 32 bits).
constexpr uint64_t kMaxRecord = 0xFFFFFFFFull;

// Every plain value of the parameter block, between the block and the object (same names).
template <typename To, typename From>
void CopyValues(To& t, const From& f)
{
    // Serves object to object, block to object and object to block. start_corner is not in the
    // list, so CopyFrom assigns it separately and SetParams leaves it alone.
    t.work_mode = f.work_mode;
    t.center = f.center;
    t.width = f.width;
    t.height = f.height;
    t.sizex = f.sizex;
    t.sizey = f.sizey;
    t.intervalx = f.intervalx;
    t.intervaly = f.intervaly;
    t.row_mismatch = f.row_mismatch;
    t.column_mismatch = f.column_mismatch;
    t.area_ld = f.area_ld;
    t.area_dc = f.area_dc;
    t.area_rd = f.area_rd;
    t.area_lc = f.area_lc;
    t.area_c = f.area_c;
    t.area_rc = f.area_rc;
    t.area_lu = f.area_lu;
    t.area_uc = f.area_uc;
    t.area_ru = f.area_ru;
    t.can_circle = f.can_circle;
    t.radius = f.radius;
    t.size = f.size;
    t.blank = f.blank;
    t.interval = f.interval;
}

// An empty list gives a curve without points rather than null; CurveValue then answers with its
// fallback.
std::unique_ptr<GBezier> NewCurve(const SPointList& points)
{
    auto b = std::make_unique<GBezier>();
    b->SetLayerId(0);
    for (auto pos = points.GetHeadPosition(); pos; pos = points.GetNext(pos)) b->AddPoint(new GPoint(*pos));
    return b;
}
} // namespace

GLightGuide::GLightGuide()
{
    StoreType(GT_LIGHTGUIDE);
    StoreExplodeMask(0xF1);
    StoreClosed(0);
    StoreMovable(1);
    InvalidateBox();
    DefaultCurves();
    RebuildCurves();
}

// The base is default-constructed, so all of the other plate's state arrives through CopyFrom.
GLightGuide::GLightGuide(const GLightGuide& other) : GDotPattern()
{
    StoreType(GT_LIGHTGUIDE);
    StoreExplodeMask(0xF1);
    CopyFrom(other);
}

void GLightGuide::DefaultCurves()
{
    const double w = width / 2, h = height / 2;
    // a, b and c are positions and v is the value held at all of them, so each default curve is
    // flat. With width 100000 the first runs -50000, 0, 50000 at 1000. The last three run from the
    // centre out to radius and need only two points. The values 1000 and 2000 equal the fallbacks
    // in CurveValue, so a position just off the curve reads the same.
    const struct { double a, b, c, v; bool three; } shapes[7] = {
        {-w, 0, w, 1000, true}, {-h, 0, h, 1000, true}, {-w, 0, w, 2000, true}, {-h, 0, h, 2000, true},
        {0, radius, 0, 1000, false}, {0, radius, 0, 1000, false}, {0, radius, 0, 2000, false}};
    for (int i = 0; i < 7; ++i) {
        m_curves[i] = std::make_unique<GBezier>();
        m_curves[i]->SetLayerId(0);
        m_curves[i]->AddPoint(new GPoint(shapes[i].a, shapes[i].v, 0, 0));
        m_curves[i]->AddPoint(new GPoint(shapes[i].b, shapes[i].v, 0, 0));
        if (shapes[i].three) m_curves[i]->AddPoint(new GPoint(shapes[i].c, shapes[i].v, 0, 0));
    }
}

// Reads the fixed part without any size check, so FromFlat must have checked the length first. The
// curves stay null here and are filled in by FromFlat.
GLightGuide::GLightGuide(const uint8_t* r) : GDotPattern(r)
{
    StoreType(GT_LIGHTGUIDE);
    start_corner = U32(r, offsetof(Rec, head.start_corner));
    work_mode = U32(r, offsetof(Rec, head.work_mode));
    center = Point(r, offsetof(Rec, center));
    width = F64(r, offsetof(Rec, width));
    height = F64(r, offsetof(Rec, height));
    sizex = F64(r, offsetof(Rec, sizex));
    sizey = F64(r, offsetof(Rec, sizey));
    intervalx = F64(r, offsetof(Rec, intervalx));
    intervaly = F64(r, offsetof(Rec, intervaly));
    row_mismatch = U32(r, offsetof(Rec, row_mismatch));
    column_mismatch = U32(r, offsetof(Rec, column_mismatch));
    // The order is the record's order and must match the array in WriteFlat: area_ld sits at
    // offset 0 of areas, area_ru at 8 * 4 = 32.
    uint32_t* areas[9] = {&area_ld, &area_dc, &area_rd, &area_lc, &area_c, &area_rc, &area_lu, &area_uc, &area_ru};
    for (int i = 0; i < 9; ++i) *areas[i] = U32(r, offsetof(Rec, areas) + 4 * i);
    can_circle = U32(r, offsetof(Rec, can_circle));
    radius = F64(r, offsetof(Rec, radius));
    size = F64(r, offsetof(Rec, size));
    blank = F64(r, offsetof(Rec, blank));
    interval = F64(r, offsetof(Rec, interval));
    InvalidateBox();
}

GLightGuide* GLightGuide::FromFlat(const uint8_t* record, uint32_t size, int)
{
    // The order of the tests matters: the type is read only once the pointer and the fixed size
    // are known to be good.
    if (!record || size < kFixedSize || U32(record, offsetof(FlatGraphRecord, type)) != GT_LIGHTGUIDE) return nullptr;
    // Every count is checked against the size before a single point is read.
    const uint64_t edgesCount = U32(record, offsetof(Rec, edge_count));
    // Kept in 64 bits so that large counts cannot wrap. For example, 4 edges and curves of 3, 3,
    // 3, 3, 2, 2 and 2 points make 8 + 18 = 26 points, so size must be at least 2624 + 26 * 32 =
    // 3456. A longer record is accepted.
    uint64_t points = 2 * edgesCount;
    for (int i = 0; i < 7; ++i) points += U32(record, offsetof(Rec, curve_counts) + 4 * i);
    if (uint64_t(kFixedSize) + kPointSize * points > size) return nullptr;
    GLightGuide* g = new GLightGuide(record);
    const uint8_t* at = record + kFixedSize;
    g->ReadEdges(at, edgesCount, 2 * kPointSize, false);
    at += edgesCount * 2 * kPointSize;
    for (int i = 0; i < 7; ++i) {
        const uint32_t n = U32(record, offsetof(Rec, curve_counts) + 4 * i);
        auto b = std::make_unique<GBezier>();
        b->SetLayerId(0);
        // The cursor runs on from one curve to the next, since the points are packed without gaps.
        for (uint32_t k = 0; k < n; ++k, at += kPointSize) b->AddPoint(new GPoint(Point(at, 0)));
        g->m_curves[i] = std::move(b);
    }
    // The lookup arrays are still empty at this point; without this call every curve would read as
    // its fallback.
    g->RebuildCurves();
    return g;
}

GLightGuide::~GLightGuide() { Release(); }

// Leaves the plain values such as width and work_mode as they are. The curves are null afterwards,
// which the readers here check for.
void GLightGuide::Release()
{
    FreeEdges();
    DropOutput(true);
    for (int i = 0; i < 7; ++i) {
        m_curves[i].reset();
        m_flatCurves[i].reset();
        m_curveX[i].clear();
        m_curveY[i].clear();
    }
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBoxes();
}

void GLightGuide::CopyFrom(const GLightGuide& o)
{
    // Release would otherwise free the very edges and curves about to be copied.
    if (this == &o) return;
    Release();
    // The target keeps its own lock state, whatever the common copy does to it.
    const uint32_t locked = IsLocked();
    CopyCommonWhole(o, false);
    SetLock(locked);
    start_corner = o.start_corner;
    CopyValues(*this, o);
    CopyEdgesFrom(o);
    // A curve missing in the source becomes an empty one here; both read as the fallback.
    for (int i = 0; i < 7; ++i) {
        m_curves[i] = std::make_unique<GBezier>();
        if (o.m_curves[i]) m_curves[i]->CopyFrom(*o.m_curves[i]);
    }
    RebuildCurves();
}

GGraph* GLightGuide::Clone() const { return new GLightGuide(*this); }

void GLightGuide::CopyValuesFrom(const LightGuideParams& p) { CopyValues(*this, p); }

void GLightGuide::GetParams(LightGuideParams& p) const
{
    CopyValues(p, *this);
    for (int i = 0; i < 7; ++i) {
        // The lists are emptied first, so a block that is used again does not collect points from
        // earlier calls.
        p.curves[i].RemoveAll();
        if (!m_curves[i]) continue;
        for (const ShapeVertex& v : m_curves[i]->Vertices()) p.curves[i].AddTail(GPoint(v.x, v.y, v.z, v.strength));
    }
}

void GLightGuide::SetParams(const LightGuideParams& p)
{
    CopyValuesFrom(p);
    for (int i = 0; i < 7; ++i) {
        m_curves[i] = NewCurve(p.curves[i]);
    }
    // BuildDots returns early while m_pointLine exists, and the hatch is not rebuilt while
    // m_patternBuilt is set, so output made from the old values has to go.
    DropOutput(true);
    RebuildCurves();
}

void GLightGuide::RebuildCurves()
{
    for (int i = 0; i < 7; ++i) {
        // A curve of fewer than two points has no polyline: its flattened curve is
        // empty, so every position reads the curve's default value.
        GLine* line = m_curves[i] ? m_curves[i]->GeneratedLine() : nullptr;
        // A copy owned by this object, so later edits to the curve do not show until the next
        // rebuild.
        m_flatCurves[i] = line ? std::make_unique<GLine>(*line) : std::make_unique<GLine>();
        m_curveX[i].clear();
        m_curveY[i].clear();
        for (auto pos = m_flatCurves[i]->GetHeadPosition(); pos; pos = m_flatCurves[i]->GetNextPosition(pos)) {
            m_curveX[i].push_back((*pos)->x);
            m_curveY[i].push_back((*pos)->y);
        }
        // Decides whether CurveValue may use a binary search, which needs sorted x. Equal
        // neighbours are allowed: 0, 5, 5, 9 counts as rising, while 0, 5, 3 does not and is
        // walked point by point, at a cost of 3 in CurveWork. The negated comparison below also
        // turns a NaN into not rising.
        m_curveRising[i] = true;
        for (size_t k = 1; k < m_curveX[i].size(); ++k)
            if (!(m_curveX[i][k - 1] <= m_curveX[i][k])) m_curveRising[i] = false;
    }
}

// Returns the size the record needs, or 0 when the object is invalid or the record too large. With
// no buffer, or one too small, nothing is written, so a caller can ask for the size first and must
// compare the result with its capacity.
uint32_t GLightGuide::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid()) return 0;
    uint64_t points = 2 * uint64_t(m_edges.GetCount());
    uint32_t counts[7];
    for (int i = 0; i < 7; ++i) {
        counts[i] = m_curves[i] ? m_curves[i]->GetPointCount() : 0;
        points += counts[i];
    }
    // 64-bit size: a huge count must not wrap past the buffer check.
    const uint64_t recordSize = kFixedSize + kPointSize * points;
    if (recordSize > kMaxRecord) return 0;
    if (!buffer || capacity < recordSize) return uint32_t(recordSize);
    // Clears padding and fields not set below, so that no old buffer bytes end up in the record.
    std::memset(buffer + sizeof(FlatGraphRecord), 0, recordSize - sizeof(FlatGraphRecord));
    WriteFlatCommon(buffer, uint32_t(recordSize));
    PutU32(buffer, offsetof(Rec, head.start_corner), start_corner);
    PutU32(buffer, offsetof(Rec, head.work_mode), work_mode);
    PutPoint(buffer, offsetof(Rec, center), center);
    PutF64(buffer, offsetof(Rec, width), width);
    PutF64(buffer, offsetof(Rec, height), height);
    PutF64(buffer, offsetof(Rec, sizex), sizex);
    PutF64(buffer, offsetof(Rec, sizey), sizey);
    PutF64(buffer, offsetof(Rec, intervalx), intervalx);
    PutF64(buffer, offsetof(Rec, intervaly), intervaly);
    PutU32(buffer, offsetof(Rec, row_mismatch), row_mismatch);
    PutU32(buffer, offsetof(Rec, column_mismatch), column_mismatch);
    const uint32_t areas[9] = {area_ld, area_dc, area_rd, area_lc, area_c, area_rc, area_lu, area_uc, area_ru};
    for (int i = 0; i < 9; ++i) PutU32(buffer, offsetof(Rec, areas) + 4 * i, areas[i]);
    PutU32(buffer, offsetof(Rec, can_circle), can_circle);
    PutF64(buffer, offsetof(Rec, radius), radius);
    PutF64(buffer, offsetof(Rec, size), size);
    PutF64(buffer, offsetof(Rec, blank), blank);
    PutF64(buffer, offsetof(Rec, interval), interval);
    PutU32(buffer, offsetof(Rec, edge_count), m_edges.GetCount());
    for (int i = 0; i < 7; ++i) PutU32(buffer, offsetof(Rec, curve_counts) + 4 * i, counts[i]);
    uint8_t* at = buffer + kFixedSize;
    // Only the two end points of an edge are stored, 64 bytes each time, matching the stride
    // FromFlat passes to ReadEdges.
    for (auto pos = m_edges.GetHeadPosition(); pos; pos = m_edges.GetNext(pos)) {
        PutPoint(at, 0, (*pos)->start);
        PutPoint(at, kPointSize, (*pos)->end);
        at += 2 * kPointSize;
    }
    for (int i = 0; i < 7; ++i) {
        if (!m_curves[i]) continue;
        // The size and the stored counts came from GetPointCount, so Vertices must yield exactly
        // that many points for the cursor to end at recordSize.
        for (const ShapeVertex& v : m_curves[i]->Vertices()) {
            PutPoint(at, 0, GPoint(v.x, v.y, v.z, v.strength));
            at += kPointSize;
        }
    }
    return uint32_t(recordSize);
}

// Works directly on the edges, so it needs no built field; only x and y of the point matter.
int GLightGuide::IsInside(const GPoint& p) const
{
    return OutlineInsideTest::InsideByWalk(m_edges, p.x, p.y, true) ? 1 : 0;
}

