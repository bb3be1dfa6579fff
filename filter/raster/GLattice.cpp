/*
 * Moves a dot lattice's settings and edges between three forms: the live object, a LatticeParams
 * block and a flat record. Reading goes through FromFlat, which checks the record, lets the
 * private constructor take the fixed part and then reads the edges that follow it. WriteFlat lays
 * out the same offsets in the other direction, so the two must change together. Copying, clearing
 * and setting parameters call DropOutput, because they change what the pattern is made from.
 */
#include "GLattice.h"
#include "filter/core/FlatSizeLimit.h"

#include <cstring>

#include "OutlineInsideTest.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/ShapeRecordIO.h"
#include "FlatDotEdge.h"
#include "FlatLatticeRecord.h"

using namespace shaperec;

namespace {
using Rec = FlatLatticeRecord;
// The fields are placed by offsetof, but the edges start at kFixedSize and advance by kEdgeSize;
// if either constant drifted from its struct, edges would be read and written at the wrong bytes.
static_assert(GLattice::kFixedSize == sizeof(Rec), "lattice head size");
static_assert(GLattice::kEdgeSize == sizeof(FlatDotEdge), "lattice edge size");
} // namespace

namespace {

// Every value of the parameter block, between the block and the object (same names).
template <typename To, typename From>
void CopyValues(To& t, const From& f)
{
    // start_corner is not in this list: CopyFrom copies it separately, and SetParams leaves it as
    // it was. A new parameter must be added here, or GetParams, SetParams and CopyFrom will all
    // miss it.
    t.work_mode = f.work_mode;
    t.sweep_dir = f.sweep_dir;
    t.sweep_prec = f.sweep_prec;
    t.speck_width_base = f.speck_width_base;
    t.speck_height_base = f.speck_height_base;
    t.speck_width_grads = f.speck_width_grads;
    t.speck_height_grads = f.speck_height_grads;
    t.urow_interval_base = f.urow_interval_base;
    t.urow_interval_grads = f.urow_interval_grads;
    t.drow_interval_base = f.drow_interval_base;
    t.drow_interval_grads = f.drow_interval_grads;
    t.lcolumn_interval_base = f.lcolumn_interval_base;
    t.lcolumn_interval_grads = f.lcolumn_interval_grads;
    t.rcolumn_interval_base = f.rcolumn_interval_base;
    t.rcolumn_interval_grads = f.rcolumn_interval_grads;
    t.center_offset_x = f.center_offset_x;
    t.center_offset_y = f.center_offset_y;
    t.row_mismatch = f.row_mismatch;
    t.column_mismatch = f.column_mismatch;
    t.can_circle = f.can_circle;
    t.center = f.center;
    t.radius = f.radius;
    t.rotate = f.rotate;
    t.edge = f.edge;
    t.blank_base = f.blank_base;
    t.blank_grads = f.blank_grads;
    t.speck_base = f.speck_base;
    t.speck_grads = f.speck_grads;
    t.interval_base = f.interval_base;
    t.interval_grads = f.interval_grads;
}

// The doubles from sweep_prec to center_offset_y, in record order.
// D is double for a read, const double for a write.
template <typename L, typename D>
D* const* RecordDoubles(L& l, D* (&out)[15])
{
    // The position in this array decides the record offset: entry i lives at sweep_prec + 8 * i,
    // so speck_width_base (1) is at +8 and center_offset_y (14) at +112. Reordering it would swap
    // values in the record without any compile error.
    D* v[15] = {&l.sweep_prec, &l.speck_width_base, &l.speck_height_base, &l.speck_width_grads,
                     &l.speck_height_grads, &l.urow_interval_base, &l.urow_interval_grads, &l.drow_interval_base,
                     &l.drow_interval_grads, &l.lcolumn_interval_base, &l.lcolumn_interval_grads,
                     &l.rcolumn_interval_base, &l.rcolumn_interval_grads, &l.center_offset_x, &l.center_offset_y};
    // The local array ends with the call, so the pointers are copied into the caller's.
    for (int i = 0; i < 15; ++i) out[i] = v[i];
    return out;
}
// The six ring doubles from blank_base, in record order.
template <typename L, typename D>
D* const* RingDoubles(L& l, D* (&out)[6])
{
    // The same rule counted from blank_base: interval_grads, entry 5, lies at +40.
    D* v[6] = {&l.blank_base, &l.blank_grads, &l.speck_base, &l.speck_grads, &l.interval_base,
                    &l.interval_grads};
    for (int i = 0; i < 6; ++i) out[i] = v[i];
    return out;
}
} // namespace

GLattice::GLattice()
{
    StoreType(GT_LATTICE);
    StoreExplodeMask(0xF1);
    StoreClosed(0);
    StoreMovable(1);
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBox();
}

// The default constructor runs first, so that CopyFrom clears and overwrites an object already set
// up.
GLattice::GLattice(const GLattice& other) : GLattice() { CopyFrom(other); }

// Reads the fixed part only and checks no length: the caller must have made sure that kFixedSize
// bytes are there.
GLattice::GLattice(const uint8_t* r) : GDotPattern(r)
{
    StoreType(GT_LATTICE);
    start_corner = U32(r, offsetof(Rec, head.start_corner));
    work_mode = U32(r, offsetof(Rec, head.work_mode));
    sweep_dir = U32(r, offsetof(Rec, sweep_dir));
    double* d[15];
    RecordDoubles(*this, d);
    for (int i = 0; i < 15; ++i) *d[i] = F64(r, offsetof(Rec, sweep_prec) + 8 * i);
    row_mismatch = U32(r, offsetof(Rec, row_mismatch));
    column_mismatch = U32(r, offsetof(Rec, column_mismatch));
    can_circle = U32(r, offsetof(Rec, can_circle));
    center = Point(r, offsetof(Rec, center));
    radius = F64(r, offsetof(Rec, radius));
    rotate = F64(r, offsetof(Rec, rotate));
    edge = U32(r, offsetof(Rec, edge));
    double* g[6];
    RingDoubles(*this, g);
    for (int i = 0; i < 6; ++i) *g[i] = F64(r, offsetof(Rec, blank_base) + 8 * i);
    InvalidateBox();
}

GLattice* GLattice::FromFlat(const uint8_t* record, uint32_t size, int)
{
    // The length is tested before the type is read, and it also keeps the subtraction below from
    // wrapping around.
    if (!record || size < kFixedSize || U32(record, offsetof(FlatGraphRecord, type)) != GT_LATTICE) return nullptr;
    GLattice* l = new GLattice(record);
    // No more edges than the record holds.
    const uint64_t fit = (size - kFixedSize) / kEdgeSize;
    // With room for 2 edges and 5 spare bytes, a stated count of 10 becomes 2 and the spare bytes
    // are ignored.
    const uint64_t count = std::min<uint64_t>(U32(record, offsetof(Rec, edge_count)), fit);
    l->ReadEdges(record + kFixedSize, count, kEdgeSize, true);
    return l;
}

GLattice::~GLattice() { ClearEdges(); }

void GLattice::ClearEdges()
{
    FreeEdges();
    DropOutput(true);
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBoxes();
}

void GLattice::CopyFrom(const GLattice& o)
{
    // Copying onto itself would otherwise free the very edges that are to be copied.
    if (this == &o) return;
    DropOutput(true);
    ClearEdges();
    CopyCommonWhole(o, true);
    start_corner = o.start_corner;
    CopyValues(*this, o);
    CopyEdgesFrom(o);
}

GGraph* GLattice::Clone() const { return new GLattice(*this); }

void GLattice::GetParams(LatticeParams& p) const { CopyValues(p, *this); }

void GLattice::SetParams(const LatticeParams& p)
{
    CopyValues(*this, p);
    DropOutput(true);
}

uint32_t GLattice::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid()) return 0;
    // 64-bit size: a huge edge count must not wrap past the buffer check.
    const uint64_t recordSize = uint64_t(kFixedSize) + uint64_t(kEdgeSize) * m_edges.GetCount();
    if (flatsize::Exceeds(recordSize)) return 0;
    // A null or short buffer is left untouched and the needed size returned. Success returns the
    // same number, so the caller must compare it with the capacity it gave.
    if (!buffer || capacity < recordSize) return uint32_t(recordSize);
    // Clearing comes before the writes below, so bytes that none of them sets end up zero rather
    // than holding old buffer contents.
    std::memset(buffer + sizeof(FlatGraphRecord), 0, size_t(recordSize - sizeof(FlatGraphRecord)));
    WriteFlatCommon(buffer, uint32_t(recordSize));
    PutU32(buffer, offsetof(Rec, head.start_corner), start_corner);
    PutU32(buffer, offsetof(Rec, head.work_mode), work_mode);
    PutU32(buffer, offsetof(Rec, sweep_dir), sweep_dir);
    const double* d[15];
    RecordDoubles(*this, d);
    for (int i = 0; i < 15; ++i) PutF64(buffer, offsetof(Rec, sweep_prec) + 8 * i, *d[i]);
    PutU32(buffer, offsetof(Rec, row_mismatch), row_mismatch);
    PutU32(buffer, offsetof(Rec, column_mismatch), column_mismatch);
    PutU32(buffer, offsetof(Rec, can_circle), can_circle);
    PutPoint(buffer, offsetof(Rec, center), center);
    PutF64(buffer, offsetof(Rec, radius), radius);
    PutF64(buffer, offsetof(Rec, rotate), rotate);
    PutU32(buffer, offsetof(Rec, edge), edge);
    const double* g[6];
    RingDoubles(*this, g);
    for (int i = 0; i < 6; ++i) PutF64(buffer, offsetof(Rec, blank_base) + 8 * i, *g[i]);
    // This is the count the size was computed from, so reading the whole record back does not cut
    // it down.
    PutU32(buffer, offsetof(Rec, edge_count), m_edges.GetCount());
    uint8_t* e = buffer + kFixedSize;
    for (auto pos = m_edges.GetHeadPosition(); pos; pos = m_edges.GetNext(pos), e += kEdgeSize) {
        PutPoint(e, offsetof(FlatDotEdge, start), (*pos)->start);
        PutPoint(e, offsetof(FlatDotEdge, end), (*pos)->end);
        PutU32(e, offsetof(FlatDotEdge, tag), (*pos)->tag);
    }
    return uint32_t(recordSize);
}

