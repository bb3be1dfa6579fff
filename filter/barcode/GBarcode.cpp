/*
 * Holds a barcode's attributes and content elements, and answers drawing, hit and bounds queries
 * from geometry generated on demand. Attributes move in and out as one BarcodeParams, which
 * copying uses too. Explode delivers copies of the cached group while GeometryValid is set and
 * otherwise calls Generate; the queries come to it through ExplodeForQuery. New parameters or a
 * new layer drop the group, whereas transforms change the points and the cached groups together,
 * so that nothing has to be generated again. Many calls first reset LastError, so it must be read
 * before the next one.
 */
#include "GBarcode.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "filter/barcode/content/ContentFormat.h"
#include "filter/core/FilterText.h"
#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/core/GLayer.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/LineTypeParams.h"
#include "filter/shapes/ShapeTransform.h"

namespace {
// Zeroes the whole field first, which also supplies the terminator that the four copied units
// lack.
void PutDefaultText(char16_t* field)
{
    std::memset(field, 0, GBarcode::kTextUnits * sizeof(char16_t));
    std::memcpy(field, u"TEXT", 4 * sizeof(char16_t));
}
} // namespace

EmbeddedRecord::EmbeddedRecord()
{
    InitFlatGraphRecord(&common);
    words[0] = words[1] = words[2] = 0;
}

void EmbeddedRecord::CopyFrom(const EmbeddedRecord& o)
{
    if (this == &o) return;
    common = o.common;
    std::memcpy(words, o.words, sizeof words);
}

// Sets the text, a 10000 by 10000 square as adjust points, counter-clockwise from the origin, and
// empty tables. Elements and geometry are not touched.
void GBarcode::SetDefaults()
{
    PutDefaultText(Text);
    PutDefaultText(ResultText);
    adjust[0] = GPoint(0, 0);
    adjust[1] = GPoint(10000, 0);
    adjust[2] = GPoint(10000, 10000);
    adjust[3] = GPoint(0, 10000);
    center = GPoint(0, 0, 0, 0);
    std::memset(TableName, 0, sizeof TableName);
    InitCharTable(&CharTable);
    InitFontAttr(&TextFont);
    // Must follow InitFontAttr, so that the layer set here is the one that stays.
    TextFont.layer_id = LayerId();
}

// Movable has to be 1, since CanTransform refuses the transforms otherwise.
void GBarcode::SetBaseDefaults()
{
    StoreType(GT_BARCODE);
    StoreExplodeMask(kFlagsWord);
    StoreClosed(0);
    StoreMovable(1);
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBox();
}

GBarcode::GBarcode()
{
    SetBaseDefaults();
    SetDefaults();
}

// The base is built empty and filled by CopyFrom. The defaults come first, so that CopyFrom starts
// from a fully set object.
GBarcode::GBarcode(const GBarcode& other) : GGraph()
{
    SetBaseDefaults();
    SetDefaults();
    CopyFrom(other);
}

GBarcode::~GBarcode()
{
    // Whatever groups exist go with the members, whether or not the flag still says current.
    ClearContentElements();
}

// The caller owns the new object.
GGraph* GBarcode::Clone() const { return new GBarcode(*this); }

void GBarcode::ClearContentElements() { Elements.DeleteAll(); }

// Adds to what the list already holds, so callers clear it first. An element that
// CopyContentElement returns null for is left out.
void GBarcode::AppendElementCopies(const ElementList& from)
{
    for (auto pos = from.GetHeadPosition(); pos; pos = from.GetNext(pos))
        if (ContentElement* e = CopyContentElement(*pos)) Elements.AddTail(e);
}

void GBarcode::CopyFrom(const GBarcode& o)
{
    if (this == &o) return;
    // Built from the old attributes, so it cannot outlive them.
    PlainGeometry.reset();
    CopyBaseInPlace(o);
    // Every attribute, then the elements whatever ContentEnabled says.
    auto p = std::make_unique<BarcodeParams>();
    // CopyParamsTo carries no elements; they are copied from o directly further down.
    o.CopyParamsTo(*p);
    SetBarcodeParams(*p);
    ClearContentElements();
    AppendElementCopies(o.Elements);
    if (o.Name()) SetName(o.Name());
    // The result text restarts from the copied Text; o's own ResultText is not taken over.
    CopyField(ResultText, kTextUnits, Text, kTextUnits);
    // The copy gets a fresh embedded record, not o's. The leading :: is needed because the member
    // hides the type's name.
    EmbeddedRecord = ::EmbeddedRecord();
    // Must come after SetBarcodeParams, which invalidates the box. With it the copy can answer
    // GetBoundRect without generating.
    if (o.IsBoxValid()) StoreBox(o.CachedBox());
}

// ---------------------------------------------------------------- parameter record

void GBarcode::GetBarcodeParams(BarcodeParams& p)
{
    LastError = 0;
    CopyParamsTo(p);
    // The caller's old elements go in any case, so with ContentEnabled at 0 the list comes back
    // empty.
    p.Elements.DeleteAll();
    if (ContentEnabled)
        for (auto pos = Elements.GetHeadPosition(); pos; pos = Elements.GetNext(pos))
            if (ContentElement* e = CopyContentElement(*pos)) p.Elements.AddTail(e);
}

// Copies the attributes but not the elements. It must stay the mirror of SetBarcodeParams:
// CopyFrom passes through both, so a field missing from either is lost in Clone.
void GBarcode::CopyParamsTo(BarcodeParams& p) const
{
    for (int i = 0; i < 4; ++i) p.adjust[i] = adjust[i];
    p.center = center;
    p.Type = Type;
    p.Height = Height;
    p.NarrowWidth = NarrowWidth;
    CopyField(p.Text, kTextUnits, Text, kTextUnits);
    p.Code39Checksum = Code39Checksum;
    p.Reverse = Reverse;
    p.BWReverse = BWReverse;
    p.FixedSize = FixedSize;
    p.ShortPDF417 = ShortPDF417;
    p.Top_Space = Top_Space;
    p.Left_Space = Left_Space;
    p.Middle_Space = Middle_Space;
    p.Right_Space = Right_Space;
    p.Bottom_Space = Bottom_Space;
    p.Pdf_ErrorLevel = Pdf_ErrorLevel;
    p.Pdf_Row = Pdf_Row;
    p.Pdf_Col = Pdf_Col;
    // The enums travel as plain 32-bit words and are cast back in SetBarcodeParams.
    p.QRCode_Level = static_cast<uint32_t>(QRCode_Level);
    p.QRCode_Version = QRCode_Version;
    p.QRCode_AutoExtent = QRCode_AutoExtent;
    p.QRCode_MaskNo = QRCode_MaskNo;
    p.DM_Row = DM_Row;
    p.DM_Col = DM_Col;
    p.DM_AutoSize = DM_AutoSize;
    p.DM_FillMode = uint32_t(DM_FillMode);
    p.DM_FillInterval = DM_FillInterval;
    p.DM_Radius = DM_Radius;
    p.DM_RectSize = DM_RectSize;
    p.DM_PointDelay = DM_PointDelay;
    p.DM_DotBegin = DM_DotBegin;
    p.QRCode_ContentIdx = static_cast<uint32_t>(QRCode_ContentIdx);
    p.IgnoreLB = IgnoreLB;
    p.IgnoreSpace = IgnoreSpace;
    p.QRCode_DotBegin = QRCode_DotBegin;
    p.QRCode_FollMode = uint32_t(QRCode_FollMode);
    p.QRCode_PointDelay = QRCode_PointDelay;
    p.QRCode_Radius = QRCode_Radius;
    p.QRCode_Size = QRCode_Size;
    p.QRCode_Interval = QRCode_Interval;
    p.QRCode_MultipleDotN = QRCode_MultipleDotN;
    p.Fill_Attr = Fill_Attr;
    p.Fill = Fill;
    for (int i = 0; i < 4; ++i) p.Barcode_RectMask[i] = Barcode_RectMask[i];
    p.SaveInDB = SaveInDB;
    p.CheckMarked = CheckMarked;
    p.DefaultTableName = DefaultTableName;
    std::memcpy(p.TableName, TableName, sizeof TableName);
    p.QRcode_DelBlock = QRcode_DelBlock;
    p.QRcode_DelBlock_Num = QRcode_DelBlock_Num;
    p.ContentEnabled = ContentEnabled;
    p.ContentReserved1 = ContentReserved1;
    p.ContentReserved2 = ContentReserved2;
    p.TextFont.CopyFrom(TextFont);
    p.CharTable.CopyFrom(CharTable);
    p.AztecFlag1 = AztecFlag1;
    p.AztecFlag2 = AztecFlag2;
    p.CustomRows = CustomRows;
    p.CustomCols = CustomCols;
}

// Takes over the attributes as given, without checking ranges, then replaces the elements and
// drops the geometry made from the old values.
void GBarcode::SetBarcodeParams(const BarcodeParams& p)
{
    for (int i = 0; i < 4; ++i) adjust[i] = p.adjust[i];
    center = p.center;
    Type = p.Type;
    Height = p.Height;
    NarrowWidth = p.NarrowWidth;
    CopyField(Text, kTextUnits, p.Text, kTextUnits);
    Code39Checksum = p.Code39Checksum;
    Reverse = p.Reverse;
    BWReverse = p.BWReverse;
    FixedSize = p.FixedSize;
    ShortPDF417 = p.ShortPDF417;
    Top_Space = p.Top_Space;
    Left_Space = p.Left_Space;
    Middle_Space = p.Middle_Space;
    Right_Space = p.Right_Space;
    Bottom_Space = p.Bottom_Space;
    Pdf_ErrorLevel = p.Pdf_ErrorLevel;
    Pdf_Row = p.Pdf_Row;
    Pdf_Col = p.Pdf_Col;
    QRCode_Level = static_cast<QrLevel>(p.QRCode_Level);
    QRCode_Version = p.QRCode_Version;
    QRCode_AutoExtent = p.QRCode_AutoExtent;
    QRCode_MaskNo = p.QRCode_MaskNo;
    DM_Row = p.DM_Row;
    DM_Col = p.DM_Col;
    DM_AutoSize = p.DM_AutoSize;
    DM_FillMode = ModuleFillMode(p.DM_FillMode);
    DM_FillInterval = p.DM_FillInterval;
    DM_Radius = p.DM_Radius;
    DM_RectSize = p.DM_RectSize;
    DM_PointDelay = p.DM_PointDelay;
    DM_DotBegin = p.DM_DotBegin;
    QRCode_ContentIdx = static_cast<QrMode>(p.QRCode_ContentIdx);
    IgnoreLB = p.IgnoreLB;
    IgnoreSpace = p.IgnoreSpace;
    QRCode_DotBegin = p.QRCode_DotBegin;
    QRCode_FollMode = ModuleFillMode(p.QRCode_FollMode);
    QRCode_PointDelay = p.QRCode_PointDelay;
    QRCode_Radius = p.QRCode_Radius;
    QRCode_Size = p.QRCode_Size;
    QRCode_Interval = p.QRCode_Interval;
    QRCode_MultipleDotN = p.QRCode_MultipleDotN;
    Fill_Attr = p.Fill_Attr;
    Fill = p.Fill;
    for (int i = 0; i < 4; ++i) Barcode_RectMask[i] = p.Barcode_RectMask[i];
    SaveInDB = p.SaveInDB;
    CheckMarked = p.CheckMarked;
    DefaultTableName = p.DefaultTableName;
    std::memcpy(TableName, p.TableName, sizeof TableName);
    QRcode_DelBlock = p.QRcode_DelBlock;
    QRcode_DelBlock_Num = p.QRcode_DelBlock_Num;
    ContentEnabled = p.ContentEnabled;
    ContentReserved1 = p.ContentReserved1;
    ContentReserved2 = p.ContentReserved2;
    TextFont.CopyFrom(p.TextFont);
    CharTable.CopyFrom(p.CharTable);
    AztecFlag1 = p.AztecFlag1;
    AztecFlag2 = p.AztecFlag2;
    CustomRows = p.CustomRows;
    CustomCols = p.CustomCols;
    // Cleared even when ContentEnabled is 0, so old elements do not survive under new attributes.
    ClearContentElements();
    if (p.ContentEnabled) AppendElementCopies(p.Elements);
    DropGeometry();
    InvalidateBoxes();
}

// The mask is x0, y0, x1, y1, and no width or no height makes it empty: {0, 0, 500, 0} is empty.
// Corners in swapped order still count as a mask.
bool GBarcode::RectMaskIsEmpty(const double m[4])
{
    return ApproxEqual(m[0], m[2]) || ApproxEqual(m[1], m[3]);
}

// ---------------------------------------------------------------- cache

void GBarcode::DropGeometry()
{
    // The flag and the group go together; with the flag at 0 the next query generates again.
    GeometryValid = 0;
    Geometry.reset();
}

// Passes no target, so the call only builds the geometry and the derived fields and delivers
// nothing.
void GBarcode::ExplodeForQuery(ExplodeMode mask) const
{
    // Generation also stores what it derives into the record (bar height, encoded
    // width, result text, closed flag), so the queries reach it as it is: these
    // are fields WriteFlat and the project file write, not caches.
    const_cast<GBarcode*>(this)->Explode(nullptr, nullptr, mask);
}

// Success is judged by the group, not by the flag: a generation that left no group counts as
// failed.
bool GBarcode::EnsureGeometry() const
{
    if (!GeometryValid) ExplodeForQuery(ExplodeMode::Flatten);
    if (!Geometry) {
        // Replaces the code that Explode has just set, so callers see kBarcodeNoGeometry even when
        // the reason was, for example, an invalid record.
        LastError = 6;
        return false;
    }
    return true;
}

// Refuses an invalid barcode with 1 and a mode it does not answer with 5, before looking at the
// cache. After that it either delivers copies of the cached members or generates.
void GBarcode::Explode(GGroup* target, Position after, ExplodeMode mask)
{
    LastError = 0;
    if (!IsValid()) {
        LastError = 1;
        return;
    }
    if (!Answers(mask)) {
        LastError = 5;
        return;
    }
    if (GeometryValid && Geometry) {
        // Cached delivery: copies of what the last generation left.
        for (Position pos = Geometry->FirstMember(false); pos; pos = Geometry->NextMember(pos, false)) {
            GGraph* m = *pos;
            if (!m) continue;
            if (m->Type() == GT_LINE || m->Type() == GT_DRILL) {
                if (!target) continue;
                std::unique_ptr<GGraph> copy(m->Clone());
                // Kept because copy gives up its pointer to Adopt, while the selection is set
                // afterwards.
                GGraph* filed = copy.get();
                if (m->Type() == GT_LINE) {
                    // Lines take the barcode's present colour, process, unit and domain, which may
                    // have changed since generation. Drill copies keep their own.
                    filed->SetColor(Color());
                    filed->SetProcess(Process());
                    filed->SetUnit(Unit());
                    filed->SetDomain(Domain());
                }
                // The copy is touched again only if Adopt accepted it; after a refusal filed may
                // point to a deleted object.
                if (target->Adopt(std::move(copy), after) && m->Type() == GT_LINE)
                    filed->SetSelected(IsSelected());
            } else if (m->Type() == GT_FILL || m->Type() == GT_GROUP) {
                // Fills and groups deliver their own contents, under the same mode.
                m->Explode(target, nullptr, mask);
            }
        }
        return;
    }
    Generate(target, after);
}

// ---------------------------------------------------------------- transforms

bool GBarcode::CanTransform()
{
    LastError = 0;
    if (!IsMovable() || !IsValid() || IsLocked()) {
        LastError = 1;
        return false;
    }
    return true;
}

// Applies one change to the label point, the adjust points, the centre and the cached groups. They
// have to move together, because the geometry stays marked valid and is not generated again.
template <typename PointFn, typename GroupFn>
void GBarcode::TransformAll(PointFn onPoint, GroupFn onGroup)
{
    onPoint(LabelPointRef());
    for (GPoint& p : adjust) onPoint(p);
    onPoint(center);
    // Geometry that is not valid is left alone; it will be generated anew anyway.
    if (GeometryValid && Geometry) onGroup(*Geometry);
    if (PlainGeometry) onGroup(*PlainGeometry);
    InvalidateBoxes();
}

void GBarcode::Move(double dx, double dy, double dz)
{
    if (!CanTransform()) return;
    // An empty mask stays put, so a mask of four zeros remains four zeros. A real one moves along
    // with the symbol.
    if (!RectMaskIsEmpty(Barcode_RectMask)) {
        Barcode_RectMask[0] += dx;
        Barcode_RectMask[2] += dx;
        Barcode_RectMask[1] += dy;
        Barcode_RectMask[3] += dy;
    }
    TransformAll([&](GPoint& p) { shapexf::Translate(p, dx, dy, dz); },
                 [&](GGroup& g) { g.Move(dx, dy, dz); });
}

void GBarcode::Rotate(const GPoint& c, const double& angle)
{
    if (!CanTransform()) return;
    // The angle is in radians. Sine and cosine are computed once for all the points, while the
    // groups receive the angle itself.
    const double ca = std::cos(angle), sa = std::sin(angle);
    TransformAll([&](GPoint& p) { shapexf::Rotate(p, c, ca, sa); }, [&](GGroup& g) { g.Rotate(c, angle); });
}

void GBarcode::Shear(const GPoint& c, double kx, double ky)
{
    if (!CanTransform()) return;
    if (shapexf::NearZero(kx) && shapexf::NearZero(ky)) {
        LastError = 2;
        return;
    }
    TransformAll(
        [&](GPoint& p) {
            if (kx != 0) p.x += (p.y - c.y) * kx;
            // Uses the x already sheared in the line before. With c at the origin, both factors
            // 0.5 and the point (10, 20), x becomes 20 and y becomes 20 + 20 * 0.5 = 30.
            if (ky != 0) p.y += (p.x - c.x) * ky;
        },
        [&](GGroup& g) { g.Shear(c, kx, ky); });
}

void GBarcode::Mirror(const GPoint& p1, const GPoint& p2)
{
    if (!CanTransform()) return;
    // Two equal points define no axis, so the call ends with code 2 and nothing changed.
    if (PointsEqual(p1, p2)) {
        LastError = 2;
        return;
    }
    TransformAll([&](GPoint& p) { shapexf::Mirror(p, p1, p2); }, [&](GGroup& g) { g.Mirror(p1, p2); });
}

void GBarcode::Scale(const GPoint& c, double sx, double sy)
{
    if (!CanTransform()) return;
    // Refused only when both factors are near zero, which would pull all the points into c.
    if (shapexf::NearZero(sx) && shapexf::NearZero(sy)) {
        LastError = 2;
        return;
    }
    TransformAll([&](GPoint& p) { shapexf::Scale(p, c, sx, sy); }, [&](GGroup& g) { g.Scale(c, sx, sy); });
}

// ---------------------------------------------------------------- geometry slots

namespace {
// Contour lines of the polylines of a group, nested groups walked through.
// Returns false when a polyline without points ends the walk.
bool ContourOf(GGroup& group, const GBarcode& owner, GGroup* target, GGraph::Position& after,
               const LineTypeParams& params, int depth)
{
    for (GGraph::Position pos = group.FirstMember(false); pos; pos = group.NextMember(pos, false)) {
        GGraph* m = *pos;
        if (!m) continue;
        if (m->Type() == GT_GROUP) {
            // Groups nested deeper than the limit are skipped without ending the walk, while a
            // false from inside ends it at all levels. after is passed by reference, so parent and
            // nested groups share one insertion position.
            if (depth < 64 && !ContourOf(*static_cast<GGroup*>(m), owner, target, after, params, depth + 1))
                return false;
            continue;
        }
        if (m->Type() != GT_LINE) continue;   // dots, drill points and fills have no contour
        GLine* line = static_cast<GLine*>(m);
        if (!line->GetHeadPosition()) return false;
        GGroup tmp;
        // The line is flattened into a temporary group, of which only the first member is used.
        line->Explode(&tmp, nullptr, ExplodeMode::Flatten);
        GGraph::Position first = tmp.FirstMember(false);
        std::unique_ptr<GGraph> g(first ? *first : nullptr);
        // g already owns the member, so tmp must let go of it; otherwise both would delete it.
        if (g) tmp.Remove(first, false);
        if (!g) continue;
        std::unique_ptr<GLine> contour;
        if (g->Type() == GT_LINE) contour = GLine::ContourCopy(*static_cast<GLine*>(g.get()), owner, params);
        // ContourCopy may give nothing, and without a target there is nowhere to put a contour;
        // both cases go on to the next member.
        if (!contour || !target) continue;
        target->Adopt(std::move(contour), after);
    }
    return true;
}
} // namespace

// params32 must point to a LineTypeParams, since it is cast without a check. When it is null the
// call returns with LastError at 0, having built the geometry but no contour.
void GBarcode::BuildContour(GGroup* target, Position after, const void* params32)
{
    LastError = 0;
    if (!IsValid()) {
        LastError = 1;
        return;
    }
    if (!EnsureGeometry() || !params32) return;
    // The result is not used: contours delivered before a polyline without points stay in the
    // target.
    ContourOf(*Geometry, *this, target, after, *static_cast<const LineTypeParams*>(params32), 0);
}

// Bit 1 of flags asks for a test against the geometry, bit 2 for one against the centre. With both
// set only the geometry is tested, even when it is missed.
int GBarcode::HitTest(const GPoint& p, double& t, uint32_t& flags, GPoint* nearest) const
{
    LastError = 0;
    if (!IsValid()) {
        LastError = 1;
        return 0;
    }
    if (flags & 1) {
        if (!EnsureGeometry()) return 0;
        // The geometry test works on a copy, so the caller's t keeps its value.
        double copy = t;
        uint32_t f = 1;
        const int r = Geometry->HitTest(p, copy, f, nearest);
        flags = f;
        return r;
    }
    if (flags & 2) {
        const double d = std::hypot(p.x - center.x, p.y - center.y);
        // t is the tolerance going in and the distance coming out. With the centre at (0, 0), the
        // point (3, 4) and t = 6, the distance 5 is a hit and t becomes 5; with t = 4 it is a miss
        // and flags becomes 0.
        if (t >= d) {
            t = d;
            if (nearest) *nearest = center;
            flags = 2;
            return 1;
        }
    }
    flags = 0;
    return 0;
}

void GBarcode::DrawPreview(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h)
{
    LastError = 0;
    if (!IsValid()) {
        LastError = 1;
        return;
    }
    if (!EnsureGeometry()) return;
    Geometry->DrawPreview(scale, dc, ox, oy, w, h);
    // Comes after the modules, so it draws over them.
    DrawShowText(scale, dc, ox, oy, w, h, 30, 0, nullptr, nullptr);
}

void GBarcode::SetDomain(GDomain* domain)
{
    StoreDomain(domain);
    // The group follows whether or not it is still valid, and a new domain does not cause a new
    // generation.
    if (Geometry) Geometry->SetDomain(domain);
}

void GBarcode::GetBoundRect(GBox& box) const
{
    LastError = 0;
    // A stored box, such as one taken over in CopyFrom, spares the generation. If generation
    // fails, box is left unwritten.
    if (!IsBoxValid()) {
        if (!EnsureGeometry()) return;
        GBox b;
        Geometry->GetBoundRect(b);
        StoreBox(b);
    }
    // While valid geometry exists the box is measured again on each call, so the stored one counts
    // only without it.
    if (GeometryValid && Geometry) {
        GBox b;
        Geometry->GetBoundRect(b);
        StoreBox(b);
    }
    box = CachedBox();
}

void GBarcode::SetColor(uint32_t color)
{
    StoreColor(color);
    // The cached members are recoloured in place, so the geometry stays valid.
    if (!GeometryValid || !Geometry) return;
    for (Position pos = Geometry->FirstMember(false); pos; pos = Geometry->NextMember(pos, false))
        if (*pos) (*pos)->SetColor(color);
}

void GBarcode::SetLayerId(uint32_t layerId)
{
    LastError = 0;
    // The same layer again keeps the geometry and the colour.
    if (layerId == LayerId()) return;
    StoreLayerId(layerId);
    if (GeometryValid && Geometry) {
        TextFont.layer_id = layerId;
        // The domain, the slot for the layer and the layer in it can each be null; the colour then
        // stays as it is. This has to run before DropGeometry, which clears the flag tested above.
        if (GDomain* d = Domain())
            if (GLayer** l = d->LayerById(layerId))
                if (*l) StoreColor((*l)->Color());
    }
    // The cached lines belong to the old layer, so they have to be generated again.
    DropGeometry();
    InvalidateBoxes();
}

void GBarcode::GetMarkPoint(GPoint& pt) const
{
    // Asks in Generate mode rather than Flatten, and does not set code 6 when no group results;
    // the point is then the origin at full strength.
    if (!GeometryValid) ExplodeForQuery(ExplodeMode::Generate);
    if (Geometry) {
        Geometry->GetMarkPoint(pt);
        return;
    }
    pt = GPoint(0, 0, 0, kFullStrength);
}

void GBarcode::GetText(char16_t* buffer) const
{
    // Copies the whole fixed field, not just up to the terminator, so the buffer must have room
    // for kTextUnits units.
    if (buffer) std::memcpy(buffer, Text, sizeof Text);
}

// The line takes the barcode's layer, colour, process, domain and unit. It belongs to the caller
// and has no points yet.
std::unique_ptr<GLine> GBarcode::NewLine() const
{
    auto line = std::make_unique<GLine>();
    line->SetLayerId(LayerId());
    line->SetColor(Color());
    line->SetProcess(Process());
    line->SetDomain(Domain());
    line->SetUnit(Unit());
    return line;
}
