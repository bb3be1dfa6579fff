/*
 * Opens a scalable font through FreeType and answers metrics, glyph outlines and monochrome
 * bitmaps for one chosen height. Opening fixes the ascent, descent and average width in font
 * units; setting the height derives the pixels per em from them, and the later results depend on
 * that size. Outlines are loaded unscaled and scaled here, with FreeType's decomposition callbacks
 * collecting the segments, while bitmaps are rendered at the size set in FreeType. Both load into
 * the face's single glyph slot, so calls on one object must not overlap.
 */
#include "FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <limits>
#include "NumberCast.h"

namespace drawfilter::platform {

// Owns both FreeType handles. The face is released first because FT_Done_FreeType also destroys
// the faces still open in the library. The null checks let open() return early at any stage and
// leave the cleanup to this destructor.
struct FontFace::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    double ascentUnits = 0;
    double descentUnits = 0;
    double avgWidthUnits = 0;
    ~Impl()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

// Defined below the full definition of Impl because destroying m_impl needs the complete type.
FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::open(const std::string& path, int index)
{
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0)
        return nullptr;
    if (FT_New_Face(impl->library, path.c_str(), index, &impl->face) != 0)
        return nullptr;
    FT_Face f = impl->face;
    if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0)
        return nullptr;
    // hasGlyph(), outline() and render() pass code points to FT_Get_Char_Index, which looks them
    // up in the selected charmap.
    FT_Select_Charmap(f, FT_ENCODING_UNICODE);
    // Cell height as Windows computes it: the OS/2 Windows ascent and descent.
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        impl->ascentUnits = os2->usWinAscent;
        impl->descentUnits = os2->usWinDescent;
    } else {
        impl->ascentUnits = f->ascender;
        // The descender is normally negative, below the baseline, while descentUnits counts
        // downwards: -400 becomes 400.
        impl->descentUnits = -double(f->descender);
    }
    // setHeight() divides by this sum, so it must be positive. The substitute adds up to exactly
    // one em.
    if (impl->ascentUnits + impl->descentUnits <= 0) {
        impl->ascentUnits = f->units_per_EM * 0.8;
        impl->descentUnits = f->units_per_EM * 0.2;
    }
    impl->avgWidthUnits = (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
                              ? double(os2->xAvgCharWidth)
                              : f->units_per_EM * 0.5;
    std::unique_ptr<FontFace> face(new FontFace);
    face->m_impl = std::move(impl);
    face->m_path = path;
    // Gives m_ppem a value before the face is handed out; every pixel measure is computed from it.
    face->setHeight(0);
    return face;
}

// A positive height is the whole cell, a negative one the em alone, and 0 means a 16-pixel cell.
// With 2048 units per em and a cell of 1854 + 434 = 2288 units, height 16 gives 16 * 2048 / 2288 =
// 14.32 pixels per em, while -16 gives 16.
void FontFace::setHeight(int32_t height)
{
    const double upem = m_impl->face->units_per_EM;
    const double cellUnits = m_impl->ascentUnits + m_impl->descentUnits;
    if (height > 0)
        m_ppem = double(height) * upem / cellUnits;
    else if (height < 0)
        m_ppem = -double(height);
    else
        m_ppem = 16.0 * upem / cellUnits;
    if (m_ppem > 100000.0)
        m_ppem = 100000.0;
    // FreeType takes the size in 1/64 points, and at 72 dpi a point is a pixel: 14.32 pixels per
    // em are passed as 917.
    FT_Set_Char_Size(m_impl->face, 0, FT_F26Dot6(std::lround(m_ppem * 64.0)), 72, 72);
}

double FontFace::unitsToPixels(double units) const
{
    return units * m_ppem / m_impl->face->units_per_EM;
}

TextMetrics FontFace::metrics() const
{
    TextMetrics m;
    m.ascent = int32_t(std::lround(unitsToPixels(m_impl->ascentUnits)));
    m.descent = int32_t(std::lround(unitsToPixels(m_impl->descentUnits)));
    // Adding the rounded parts keeps ascent + descent equal to height. For the 2048-unit font
    // above at height 16 that is 13 + 3 = 16, and the internal leading is 16 - 14 = 2.
    m.height = m.ascent + m.descent;
    m.internalLeading = m.height - int32_t(std::lround(m_ppem));
    if (m.internalLeading < 0)
        m.internalLeading = 0;
    m.aveCharWidth = int32_t(std::lround(unitsToPixels(m_impl->avgWidthUnits)));
    m.maxCharWidth = int32_t(std::lround(unitsToPixels(m_impl->face->max_advance_width)));
    return m;
}

bool FontFace::hasGlyph(char32_t ch) const
{
    return FT_Get_Char_Index(m_impl->face, FT_ULong(ch)) != 0;
}

namespace {

// State that FT_Outline_Decompose hands to each callback. The last point stays in font units so
// that conicTo() can compute from unrounded coordinates.
struct Decomposer {
    GlyphOutline* out;
    OutlineFormat format;
    double scale;  // font units to 16.16
    FT_Vector last{0, 0};

    FixedPoint fx(const FT_Vector* v) const
    {
        auto conv = [this](FT_Pos p) {
            // At 16 pixels per em and 2048 units the scale is 512, so 1024 units become 524288,
            // which is 8.0 in 16.16.
            const double d = std::round(double(p) * scale);
            return int32_t(std::fmax(std::fmin(d, 2147483647.0), -2147483648.0));
        };
        return FixedPoint{conv(v->x), conv(v->y)};
    }
    // Consecutive segments of one kind share a record. A contour must already exist, which is why
    // the callbacks return 1 when there is none; a nonzero result stops the decomposition.
    void add(OutlineSegmentKind kind, std::initializer_list<FixedPoint> pts)
    {
        auto& records = out->contours.back().records;
        if (records.empty() || records.back().kind != kind)
            records.push_back(OutlineRecord{kind, {}});
        records.back().points.insert(records.back().points.end(), pts);
    }
};

int moveTo(const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decomposer*>(user);
    d->out->contours.push_back(OutlineContour{d->fx(to), {}});
    d->last = *to;
    return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decomposer*>(user);
    if (d->out->contours.empty())
        return 1;
    d->add(OutlineSegmentKind::Line, {d->fx(to)});
    d->last = *to;
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decomposer*>(user);
    if (d->out->contours.empty())
        return 1;
    if (d->format == OutlineFormat::Native) {
        d->add(OutlineSegmentKind::Quadratic, {d->fx(control), d->fx(to)});
    } else {
        // Degree elevation: the same curve as a cubic, control points at two thirds.
        auto third = [d](const FT_Vector& a, const FT_Vector& b) {
            const double x = (double(a.x) + 2.0 * (double(b.x) - double(a.x)) / 3.0) * d->scale;
            const double y = (double(a.y) + 2.0 * (double(b.y) - double(a.y)) / 3.0) * d->scale;
            return FixedPoint{int32_t(std::lround(x)), int32_t(std::lround(y))};
        };
        // On one axis, a curve from 0 to 60 with control point 30 gets cubic control points 0 + 2
        // * 30 / 3 = 20 and 60 - 2 * 30 / 3 = 40.
        d->add(OutlineSegmentKind::Cubic, {third(d->last, *control), third(*to, *control), d->fx(to)});
    }
    d->last = *to;
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decomposer*>(user);
    if (d->out->contours.empty())
        return 1;
    d->add(OutlineSegmentKind::Cubic, {d->fx(c1), d->fx(c2), d->fx(to)});
    d->last = *to;
    return 0;
}

}  // namespace

bool FontFace::outline(char32_t ch, OutlineFormat format, GlyphOutline* out) const
{
    if (!out)
        return false;
    FT_Face f = m_impl->face;
    const FT_UInt index = FT_Get_Char_Index(f, FT_ULong(ch));
    if (index == 0)
        return false;
    // Unscaled loading gives points and advance in font units, so the size rounding and hinting of
    // FreeType do not affect the outline.
    if (FT_Load_Glyph(f, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
        return false;
    if (f->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;

    GlyphOutline result;
    const double pixelsPerUnit = m_ppem / f->units_per_EM;
    Decomposer d{&result, format, pixelsPerUnit * 65536.0};
    FT_Outline_Funcs funcs{};
    funcs.move_to = &moveTo;
    funcs.line_to = &lineTo;
    funcs.conic_to = &conicTo;
    funcs.cubic_to = &cubicTo;
    if (FT_Outline_Decompose(&f->glyph->outline, &funcs, &d) != 0)
        return false;
    // The closing line back to the start stays implied, as in GDI's outlines.
    for (OutlineContour& c : result.contours) {
        // FreeType closes a contour with a line to its start unless a curve already ends there.
        // Start A with lines to B, C, A keeps only B and C; a record left without points is
        // removed.
        if (c.records.empty() || c.records.back().kind != OutlineSegmentKind::Line)
            continue;
        auto& pts = c.records.back().points;
        if (!pts.empty() && pts.back().x == c.start.x && pts.back().y == c.start.y)
            pts.pop_back();
        if (pts.empty())
            c.records.pop_back();
    }

    result.advance = double(f->glyph->advance.x) * pixelsPerUnit;
    result.metrics.cellIncX = int16_t(std::lround(std::fmin(result.advance, 32767.0)));
    result.metrics.cellIncY = 0;
    FT_BBox box{};
    // The control box also encloses off-curve control points, so it can be larger than the visible
    // shape. Edges are rounded outwards: 0.78 to 7.81 pixels becomes 0 to 8, a width of 8.
    FT_Outline_Get_CBox(&f->glyph->outline, &box);
    if (f->glyph->outline.n_points > 0) {
        const double l = std::floor(box.xMin * pixelsPerUnit);
        const double r = std::ceil(box.xMax * pixelsPerUnit);
        const double b = std::floor(box.yMin * pixelsPerUnit);
        const double t = std::ceil(box.yMax * pixelsPerUnit);
        result.metrics.blackBoxX = ClampedCast<uint32_t>(std::fmax(r - l, 1.0));
        result.metrics.blackBoxY = ClampedCast<uint32_t>(std::fmax(t - b, 1.0));
        result.metrics.originX = ClampedCast<int32_t>(l);
        result.metrics.originY = ClampedCast<int32_t>(t);
    } else {
        // A glyph without points, such as a space, still reports a box of 1 by 1.
        result.metrics.blackBoxX = 1;
        result.metrics.blackBoxY = 1;
    }
    *out = std::move(result);
    return true;
}

bool FontFace::render(char32_t ch, GlyphBitmap* out) const
{
    if (!out)
        return false;
    FT_Face f = m_impl->face;
    const FT_UInt index = FT_Get_Char_Index(f, FT_ULong(ch));
    if (index == 0)
        return false;
    if (FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0)
        return false;
    const FT_Bitmap& bm = f->glyph->bitmap;
    GlyphBitmap g;
    g.width = int32_t(bm.width);
    g.rows = int32_t(bm.rows);
    g.left = f->glyph->bitmap_left;
    g.top = f->glyph->bitmap_top;
    // The advance is in 1/64 pixel; adding 32 rounds to the nearest pixel, so 608 (9.5) gives 640
    // >> 6 = 10.
    g.advance = int32_t((f->glyph->advance.x + 32) >> 6);
    g.mask.assign(std::size_t(g.width) * std::size_t(g.rows), 0);
    for (int32_t y = 0; y < g.rows; ++y) {
        // pitch is the byte distance between rows and may include padding, so it cannot be derived
        // from the width.
        const unsigned char* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
        for (int32_t x = 0; x < g.width; ++x) {
            bool on;
            // Monochrome rows hold eight pixels per byte, leftmost in the highest bit. Other
            // bitmaps are read as one byte per pixel and cut at half coverage.
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                on = (row[x >> 3] >> (7 - (x & 7))) & 1;
            else
                on = row[x] >= 128;
            g.mask[std::size_t(y) * g.width + x] = on ? 1 : 0;
        }
    }
    *out = std::move(g);
    return true;
}

}  // namespace drawfilter::platform
