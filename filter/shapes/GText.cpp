/*
 * Keeps a text's parameters and its four-corner frame, and moves them between three forms: the
 * flat record, the TextParams struct and the live object. Values enter through FromFlat,
 * SetTextParams or CopyFrom and leave through WriteFlat or GetTextParams. The transforms change
 * the placed points and apply the same change to the cached outline, so it need not be generated
 * again. SetTextParams and CopyFrom drop that outline instead, and it is rebuilt on demand from
 * the new values. An outline generator has to be installed before a text can get an outline.
 */
#include "GText.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "FlatTextRecord.h"
#include "filter/core/GGroup.h"

namespace {

// One hook shared by every text in the process. It is atomic so that a thread generating an
// outline reads either the old or the new pointer while another installs one; null means that no
// outline can be made.
std::atomic<GText::OutlineGenerator> g_generator{nullptr};

// The tolerance is absolute, not relative to the size of the drawing: 0.00001 counts as zero,
// 0.00002 does not.
bool NearZero(double v) { return std::fabs(v) <= 1e-5; }

GPoint PointOf(const FlatPoint& f) { return GPoint(f.x, f.y, f.z, f.strength); }
FlatPoint FlatOf(const GPoint& p) { return FlatPoint{p.x, p.y, p.z, p.strength, 0}; }

void SetText(char16_t* dst, size_t n, const char16_t* src)
{
    // Clearing the whole array first supplies the terminator and leaves no stray units behind a
    // short text. The loop stops one short of n, so a 32-unit array takes at most 31 units of src.
    std::memset(dst, 0, n * sizeof(char16_t));
    for (size_t i = 0; src[i] && i + 1 < n; ++i)
        dst[i] = src[i];
}

// Arrays copied from outside keep their bytes but always end in a terminator,
// so that no reader of the text runs past them.
template <size_t N>
void CopyTerminated(char16_t (&dst)[N], const char16_t* src)
{
    // Copies the full N units wherever the text ends, so src must point to an array of at least N
    // units, not just to a terminated string.
    std::memcpy(dst, src, sizeof dst);
    dst[N - 1] = 0;
}

void CopyFont(LOGFONTW& dst, const LOGFONTW& src)
{
    dst = src;
    dst.lfFaceName[31] = 0;
}

// Turns p about c; z and strength pass through unchanged. A quarter turn (ca 0, sa 1) of (2, 1)
// about (1, 1) has the offset x = 1, y = 0 and gives (1, 2).
GPoint Rotated(const GPoint& p, const GPoint& c, double ca, double sa)
{
    GPoint r = p;
    const double x = p.x - c.x, y = p.y - c.y;
    r.x = c.x + ca * x - sa * y;
    r.y = c.y + sa * x + ca * y;
    return r;
}

// The common part of a fresh record, as the record initialiser of the base fills it.
void InitCommon(FlatGraphRecord& r)
{
    // Clears first, so that fields not named below, and any padding, are zero. Type and size are
    // those of a bare base record; an initialiser for a larger record must overwrite both
    // afterwards.
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.tag, "FLAT", 4);
    r.type = GT_BASE;
    r.size = sizeof(FlatGraphRecord);
    r.layer_id = 0xFFFFFFFF;
    r.NestLayerNum = 1;
    r.process = 1;
    r.movable = 1;
    r.NestFlag = 1;
    r.NestAngleIdx = 3;
    r.NestAngle[0] = 0.0;
    r.NestAngle[1] = r.NestAngle[2] = r.NestAngle[3] = 999999.0;
    r.NestPriority = 30;
    r.labelPoint = FlatPoint{0, 0, 0, kFullStrength, 0};
    for (FlatPoint& p : r.ManualDot)
        p = FlatPoint{0, 0, 0, kFullStrength, 0};
    r.enablePathOpt = 1;
}

// The corner order matters: origin, end of the baseline, far corner, top of the first side.
// DecomposeFrame reads the corners by these indices.
const GPoint kUnitFrame[4] = {GPoint(0, 0), GPoint(GText::kReference, 0), GPoint(GText::kReference, GText::kReference),
                              GPoint(0, GText::kReference)};
} // namespace

// ---------------------------------------------------------------- record initialisers

void InitTextLogFont(LOGFONTW* f, int32_t height)
{
    // Fields not set below stay zero. In LOGFONT terms, weight 400 is normal and character set 1
    // is the default one.
    std::memset(f, 0, sizeof *f);
    f->lfHeight = height;
    f->lfWeight = 400;
    f->lfCharSet = 1;
    f->lfOutPrecision = 3;
    f->lfClipPrecision = 2;
    f->lfQuality = 1;
    SetText(f->lfFaceName, 32, u"Courier New");
}

FlatTextRecord* InitFlatTextRecord(FlatTextRecord* r)
{
    std::memset(r, 0, sizeof *r);
    InitCommon(r->common);
    // Type and size must follow InitCommon, which has just set them to the values of a base
    // record.
    r->common.type = GT_TEXT;
    r->common.size = sizeof(FlatTextRecord);
    r->common.explodeMask = 0xFA;
    r->common.closed = 1;
    r->common.CombinationFlag = 0;
    r->common.movable = 1;
    SetText(r->content, 1024, u"TEXT");
    for (int i = 0; i < 4; ++i)
        r->adjust[i] = FlatOf(kUnitFrame[i]);
    r->center = r->Text_ArcCenter = r->Text_OrgCenter = FlatPoint{0, 0, 0, kFullStrength, 0};
    InitTextLogFont(&r->font, 96);
    r->Text_Height = 10000.0;
    return r;
}

TextParams* InitHpglTextAttr(TextParams* p)
{
    *p = TextParams{};
    // Gives the same frame, centres, font and height as InitFlatTextRecord, but puts no sample
    // text into the content.
    for (int i = 0; i < 4; ++i)
        p->adjust[i] = kUnitFrame[i];
    p->center = p->Text_OrgCenter = p->Text_ArcCenter = GPoint(0, 0, 0, kFullStrength);
    InitTextLogFont(&p->font, 96);
    p->Text_Height = 10000.0;
    return p;
}

// ---------------------------------------------------------------- outline generator hook

void GText::SetOutlineGenerator(OutlineGenerator generator) { g_generator.store(generator); }
// The hook is read again for each generation, so installing another generator leaves outlines that
// are already cached as they are.
GText::OutlineGenerator GText::GetOutlineGenerator() { return g_generator.load(); }

// ---------------------------------------------------------------- frame

GText::FrameParts GText::DecomposeFrame(const GPoint f[4])
{
    // Works on the edges from corner 0 to the other three, turned back so that the baseline lies
    // on the x axis. For (0,0), (50800,0), (63500,25400), (12700,25400) the angle is 0, sx = 50800
    // / 25400 = 2, sy = 1 and shear = 12700 / 25400 = 0.5. If corners 0 and 1 coincide, atan2
    // yields zero and sx becomes 0.
    FrameParts out;
    double d1x = f[1].x - f[0].x, d1y = f[1].y - f[0].y;
    double d2x = f[2].x - f[0].x, d2y = f[2].y - f[0].y;
    double d3x = f[3].x - f[0].x, d3y = f[3].y - f[0].y;
    out.angle = std::atan2(d1y, d1x);
    // Turned back by -a (the same as 2 pi - a, without its rounding for a = 0).
    const double c = std::cos(-out.angle), s = std::sin(-out.angle);
    const double r1x = c * d1x - s * d1y;
    const double r2y = c * d2y + s * d2x;
    const double r3x = c * d3x - s * d3y, r3y = c * d3y + s * d3x;
    // The far corner decides the mirroring, while height and shear come from the last corner. With
    // both on the same side of the baseline, h and therefore sy are not negative, and the flip is
    // carried by the flag alone.
    out.mirrored = r2y < 0;
    const double h = out.mirrored ? -r3y : r3y;
    // A frame collapsed to a line has no height to shear against.
    out.shear = h != 0.0 ? r3x / h : 0.0;
    out.sx = r1x / kReference;
    out.sy = h / kReference;
    return out;
}

// ---------------------------------------------------------------- construction

GText::GText()
{
    StoreType(GT_TEXT);
    StoreExplodeMask(0xFA);
    StoreClosed(1);
    SetCombinationFlagBase(0);
    StoreMovable(1);
    SetText(m_content, 1024, u"TEXT");
    std::memset(m_fontPath, 0, sizeof m_fontPath);
    std::memset(m_bigFontPath, 0, sizeof m_bigFontPath);
    for (int i = 0; i < 4; ++i)
        m_adjust[i] = kUnitFrame[i];
    // The live default is -96, while the record and parameter initialisers use 96. In LOGFONT a
    // negative height measures the characters and a positive one the whole cell.
    InitTextLogFont(&m_font, -96);
}

// The base is default-constructed here and gets its state through CopyFrom. The copy starts
// without an outline but takes over the height factor, so its first generation begins from the
// same factor as the source.
GText::GText(const GText& other) : GGraph()
{
    std::memset(m_content, 0, sizeof m_content);
    std::memset(m_fontPath, 0, sizeof m_fontPath);
    std::memset(m_bigFontPath, 0, sizeof m_bigFontPath);
    std::memset(&m_font, 0, sizeof m_font);
    CopyFrom(other);
}

// Relies on FromFlat having checked tag, type and size, because a whole FlatTextRecord is read
// from the pointer.
GText::GText(const uint8_t* record) : GGraph(record)
{
    FlatTextRecord r;
    // Goes through a local copy because the byte buffer need not be aligned for the doubles in the
    // record.
    std::memcpy(&r, record, sizeof r);
    CopyTerminated(m_content, r.content);
    CopyTerminated(m_fontPath, r.Font_path);
    CopyTerminated(m_bigFontPath, r.BigFont_path);
    for (int i = 0; i < 4; ++i)
        m_adjust[i] = PointOf(r.adjust[i]);
    m_center = PointOf(r.center);
    m_arcCenter = PointOf(r.Text_ArcCenter);
    m_orgCenter = PointOf(r.Text_OrgCenter);
    CopyFont(m_font, r.font);
    // A layout of 2 or more falls back to 0 and a negative radius to 0, the same limits that
    // SetTextParams applies.
    m_arrayWay = r.array_way >= 2 ? 0 : r.array_way;
    m_charDist = r.char_dist;
    m_arcRadius = r.arc_radius < 0 ? 0.0 : r.arc_radius;
    m_fontType = r.Font_Type;
    m_lineInterval = r.line_interval;
    m_align = r.align;
    m_textHeight = r.Text_Height;
    m_showCircle = r.Text_ShowCircle;
    m_reference = kReference;
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBox();
}

GText* GText::FromFlat(const uint8_t* record, uint32_t size, int)
{
    // The size must match exactly, and it is tested before the head is read so that the copy below
    // stays inside the record. The size stored in the head must agree as well.
    if (!record || size != kFlatSize)
        return nullptr;
    FlatRecordHead head;
    std::memcpy(&head, record, sizeof head);
    if (std::memcmp(head.tag, "FLAT", 4) != 0 || head.type != GT_TEXT || head.size != kFlatSize)
        return nullptr;
    // The caller owns the new object.
    return new GText(record);
}

GText::~GText() { DropOutline(); }

void GText::CopyFrom(const GText& o)
{
    // Without this test, assigning a text to itself would throw away its own outline at the end.
    if (this == &o)
        return;
    CopyBaseInPlace(o);
    std::memcpy(m_content, o.m_content, sizeof m_content);
    std::memcpy(m_fontPath, o.m_fontPath, sizeof m_fontPath);
    std::memcpy(m_bigFontPath, o.m_bigFontPath, sizeof m_bigFontPath);
    for (int i = 0; i < 4; ++i)
        m_adjust[i] = o.m_adjust[i];
    m_center = o.m_center;
    m_font = o.m_font;
    m_arrayWay = o.m_arrayWay;
    m_charDist = o.m_charDist;
    m_arcRadius = o.m_arcRadius;
    m_fontType = o.m_fontType;
    m_lineInterval = o.m_lineInterval;
    m_align = o.m_align;
    m_textHeight = o.m_textHeight;
    m_showCircle = o.m_showCircle;
    m_orgCenter = o.m_orgCenter;
    m_arcCenter = o.m_arcCenter;
    m_reference = kReference;
    m_trueTypeFactor = o.m_trueTypeFactor;
    // The cached polylines still show the previous text; the next call that needs an outline
    // generates it from the copied values.
    DropOutline();
}

GGraph* GText::Clone() const { return new GText(*this); }

uint32_t GText::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid())
        return 0;
    // A null or short buffer gets nothing written and returns the size needed. Success returns the
    // same number, so a caller has to know from its own capacity whether the record was written.
    if (!buffer || capacity < kFlatSize)
        return kFlatSize;
    FlatTextRecord r;
    // Clears the padding too, so that no stray stack bytes end up in the record.
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.content, m_content, sizeof r.content);
    std::memcpy(r.Font_path, m_fontPath, sizeof r.Font_path);
    std::memcpy(r.BigFont_path, m_bigFontPath, sizeof r.BigFont_path);
    for (int i = 0; i < 4; ++i)
        r.adjust[i] = FlatOf(m_adjust[i]);
    r.center = FlatOf(m_center);
    r.Text_ArcCenter = FlatOf(m_arcCenter);
    r.Text_OrgCenter = FlatOf(m_orgCenter);
    r.font = m_font;
    r.array_way = m_arrayWay;
    r.char_dist = m_charDist;
    r.arc_radius = m_arcRadius;
    r.Font_Type = m_fontType;
    r.line_interval = m_lineInterval;
    r.align = m_align;
    r.Text_Height = m_textHeight;
    r.Text_ShowCircle = m_showCircle;
    // The base part of r stays zero and is skipped here; WriteFlatCommon fills those leading bytes
    // directly in the buffer.
    const size_t tail = sizeof(FlatGraphRecord);
    std::memcpy(buffer + tail, reinterpret_cast<const uint8_t*>(&r) + tail, sizeof r - tail);
    WriteFlatCommon(buffer, kFlatSize);
    return kFlatSize;
}

// ---------------------------------------------------------------- parameters

void GText::GetTextParams(TextParams& out) const
{
    // The sizes are those of the destination, so the arrays in TextParams must not be longer than
    // the members they are filled from.
    std::memcpy(out.content, m_content, sizeof out.content);
    std::memcpy(out.Font_path, m_fontPath, sizeof out.Font_path);
    std::memcpy(out.BigFont_path, m_bigFontPath, sizeof out.BigFont_path);
    for (int i = 0; i < 4; ++i)
        out.adjust[i] = m_adjust[i];
    out.center = m_center;
    out.font = m_font;
    out.array_way = m_arrayWay;
    out.char_dist = m_charDist;
    out.arc_radius = m_arcRadius;
    out.Font_Type = m_fontType;
    out.line_interval = m_lineInterval;
    out.align = m_align;
    out.Text_Height = m_textHeight;
    out.Text_ShowCircle = m_showCircle;
    out.Text_OrgCenter = m_orgCenter;
    out.Text_ArcCenter = m_arcCenter;
}

// Takes over the values first, then brings them into the form the other methods expect: terminated
// strings, a true parallelogram as frame, a layout of 0 or 1 and a radius that is not negative.
void GText::SetTextParams(const TextParams& in)
{
    CopyTerminated(m_content, in.content);
    CopyTerminated(m_fontPath, in.Font_path);
    CopyTerminated(m_bigFontPath, in.BigFont_path);
    for (int i = 0; i < 4; ++i)
        m_adjust[i] = in.adjust[i];
    m_center = in.center;
    CopyFont(m_font, in.font);
    m_arrayWay = in.array_way;
    m_charDist = in.char_dist;
    m_arcRadius = in.arc_radius;
    m_fontType = in.Font_Type;
    m_lineInterval = in.line_interval;
    m_align = in.align;
    m_textHeight = in.Text_Height;
    m_showCircle = in.Text_ShowCircle;
    m_orgCenter = in.Text_OrgCenter;
    m_arcCenter = in.Text_ArcCenter;

    // The frame becomes the parallelogram spanned by its first, second and last corner.
    m_reference = kReference;
    // The far corner only tells whether the frame is mirrored; its place is computed anew. Given
    // (0,0), (50800,0), (99999,25400), (12700,25400), the factors are sx 2, sy 1 and shear 0.5, so
    // corner 2 becomes 50800 + 25400 * 0.5 = 63500 in x and 25400 in y.
    const FrameParts fp = DecomposeFrame(m_adjust);
    const GPoint f0 = m_adjust[0];
    const double ca = std::cos(fp.angle), sa = std::sin(fp.angle);
    for (int i = 0; i < 4; ++i) {
        // The steps undo DecomposeFrame in reverse: scale, shear, mirror, rotate, move. Shear has
        // to use the scaled y and come before the flip, because it was measured against the
        // positive height. The z and strength come from the unit frame, not from the input.
        GPoint p = kUnitFrame[i];
        p.x *= fp.sx;
        p.y *= fp.sy;
        p.x += p.y * fp.shear;
        if (fp.mirrored)
            p.y = -p.y;
        p = Rotated(p, GPoint(0, 0), ca, sa);
        p.x += f0.x;
        p.y += f0.y;
        m_adjust[i] = p;
    }
    if (m_arrayWay >= 2)
        m_arrayWay = 0;
    if (m_arcRadius < 0)
        m_arcRadius = 0.0;
    // The box is measured from the outline, so both have to go together; a box left valid would
    // still describe the old text.
    DropOutline();
    InvalidateBoxes();
    StoreLabelPoint(LabelPointRef(), 0);
}

// ---------------------------------------------------------------- transforms

template <typename F>
void GText::ForEachPlacedPoint(F f)
{
    // The points are passed by reference, so f changes the stored ones in place. The arc centre
    // takes part only with layout 1; the original centre is not moved by any transform.
    f(LabelPointRef());
    for (GPoint& p : m_adjust)
        f(p);
    f(m_center);
    if (m_arrayWay == 1)
        f(m_arcCenter);
}

void GText::Move(double dx, double dy, double dz)
{
    // An immovable, invalid or locked text ignores the call without telling the caller, as in the
    // other transforms.
    if (!Transformable())
        return;
    ForEachPlacedPoint([&](GPoint& p) {
        p.x += dx;
        p.y += dy;
        p.z += dz;
    });
    // The outline takes the same step as the frame, which saves a new generation; the two must not
    // drift apart.
    if (m_outline)
        m_outline->Move(dx, dy, dz);
    InvalidateBoxes();
}

void GText::Rotate(const GPoint& c, const double& angle)
{
    if (!Transformable())
        return;
    const double ca = std::cos(angle), sa = std::sin(angle);
    ForEachPlacedPoint([&](GPoint& p) { p = Rotated(p, c, ca, sa); });
    if (m_outline)
        m_outline->Rotate(c, angle);
    InvalidateBoxes();
}

void GText::Shear(const GPoint& c, double kx, double ky)
{
    if (!Transformable() || (NearZero(kx) && NearZero(ky)))
        return;
    // The two shears run one after the other, and the second uses the x already changed by the
    // first. With c at the origin and kx = ky = 1, the point (0, 1) goes to (1, 1) and then to (1,
    // 2).
    if (!NearZero(kx))
        ForEachPlacedPoint([&](GPoint& p) { p.x += (p.y - c.y) * kx; });
    if (!NearZero(ky))
        ForEachPlacedPoint([&](GPoint& p) { p.y += (p.x - c.x) * ky; });
    if (m_outline)
        m_outline->Shear(c, kx, ky);
    InvalidateBoxes();
}

void GText::Mirror(const GPoint& p1, const GPoint& p2)
{
    // Two equal points give no line to mirror across.
    if (!Transformable() || PointsEqual(p1, p2))
        return;
    // A vertical axis has no finite slope, so it is handled apart: with the axis at x = 10, a
    // point at 13 goes to 7.
    if (NearZero(p1.x - p2.x)) {
        ForEachPlacedPoint([&](GPoint& p) { p.x = 2 * p1.x - p.x; });
    } else {
        const double k = (p2.y - p1.y) / (p2.x - p1.x);
        const double b = p1.y - k * p1.x;
        const double d = 1 + k * k;
        // Reflection across y = kx + b. For the line y = x (k 1, b 0, d 2) the point (3, 1)
        // becomes (2 * 1 / 2, 2 * 3 / 2) = (1, 3). The old x and y are saved because the second
        // formula needs the x that the first overwrites.
        ForEachPlacedPoint([&](GPoint& p) {
            const double x = p.x, y = p.y;
            p.x = ((1 - k * k) * x + 2 * k * y - 2 * k * b) / d;
            p.y = (2 * k * x - (1 - k * k) * y + 2 * b) / d;
        });
    }
    if (m_outline)
        m_outline->Mirror(p1, p2);
    InvalidateBoxes();
    UpdateShowText();
}

void GText::Scale(const GPoint& c, double sx, double sy)
{
    // Two factors near zero would shrink the text to a point, so the call is ignored. A single one
    // still goes through and flattens the text along that axis.
    if (!Transformable() || (NearZero(sx) && NearZero(sy)))
        return;
    ForEachPlacedPoint([&](GPoint& p) {
        p.x = c.x + (p.x - c.x) * sx;
        p.y = c.y + (p.y - c.y) * sy;
    });
    if (m_outline)
        m_outline->Scale(c, sx, sy);
    InvalidateBoxes();
}
