/*
 * Turns a text into polylines, from TrueType outlines or SHX shapes, and adds them to the caller's
 * group. Generate splits the text into lines and builds a tree of main group, line groups and
 * character groups, so that characters and lines can be spaced, aligned and bent along an arc as
 * units. The frame that Decompose takes from the four adjust points is applied after this layout,
 * and Collect then flattens the tree. Glyph services are kept per thread; the pinned font file is
 * shared by all threads under a mutex.
 */
#include "TextOutline.h"

#include "ShxFont.h"
#include "ShxInterpreter.h"

#include "filter/platform/CodePage.h"
#include "filter/core/FilterText.h"
#include "filter/platform/FreeTypeGlyphService.h"
#include "filter/core/GBox.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"
#include "filter/core/GraphType.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>
#include "filter/platform/NumberCast.h"
#include "filter/platform/FilterAngles.h"

using drawfilter::platform::CodePage;
using drawfilter::platform::FontRequest;
using drawfilter::platform::FreeTypeGlyphService;
using drawfilter::platform::GlyphOutline;
using drawfilter::platform::OutlineFormat;
using drawfilter::platform::OutlineSegmentKind;
using drawfilter::platform::TextMetrics;

namespace {

// Common size: TrueType cells are scaled to it, and Decompose measures the frame against it.
constexpr double R = TextOutline::kReference;

std::mutex pinMutex;
std::string pinnedFont;

// Returns a copy, so the lock is not held while the font is being selected.
std::string PinnedFont()
{
    std::lock_guard<std::mutex> lock(pinMutex);
    return pinnedFont;
}

std::string ToUtf8(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Glyph outlines per thread: the worker and host threads each have their own.
FreeTypeGlyphService& Glyphs()
{
    thread_local FreeTypeGlyphService service;
    return service;
}

bool SelectTextFont(const TextOutlineInput& in)
{
    std::string pinned = PinnedFont();
    // A pinned file overrides face name, weight and italic alike.
    if (!pinned.empty()) return Glyphs().selectFontFile(pinned, 0, 96);
    FontRequest r;
    r.faceName = in.faceName;
    r.height = 96; // the cell height is forced to 96
    r.weight = in.weight;
    r.italic = in.italic != 0;
    return Glyphs().selectFont(r);
}

GBox BoxOf(GGraph* g)
{
    GBox b;
    g->GetBoundRect(b);
    return b;
}

std::unique_ptr<GLine> NewLine(const TextOutlineInput& in)
{
    auto line = std::make_unique<GLine>();
    line->SetLayerId(in.layerId);
    return line;
}

// Every valid member group of a group, in order.
std::vector<GGraph*> Members(GGroup* g)
{
    // The pointers are borrowed: the group still owns the members, and they are good only while it
    // keeps them.
    std::vector<GGraph*> out;
    for (GGraph::Position p = g->FirstMember(true); p; p = g->NextMember(p, true)) out.push_back(*p);
    return out;
}

bool IsGroup(GGraph* g) { return g && g->Type() == GT_GROUP; }

// ------------------------------------------------------------------ SHX

// Draws interpreter output as two-point polylines and flattened arcs.
class ShxLines : public ShxSink {
public:
    // Keeps a reference and a plain pointer, so the input and the group must outlive the sink.
    ShxLines(const TextOutlineInput& in, GGroup* group) : m_in(in), m_group(group) {}

    void Segment(double x0, double y0, double x1, double y1) override
    {
        std::unique_ptr<GLine> line = NewLine(m_in);
        line->AddPointValue(GPoint(x0, y0));
        line->AddPointValue(GPoint(x1, y1));
        m_group->Adopt(std::move(line));
    }

    void Arc(double cx, double cy, double r, double start, double end, bool deasil) override
    {
        // Written as a negation so that a NaN radius is turned away too.
        if (!(r > 0.0) || !std::isfinite(r)) return;
        // Start and end may lie either side of the pi to -pi jump, so the direction decides the
        // sweep. From 170 to -170 degrees counter-clockwise the difference of -340 becomes 20.
        double sweep = end - start;
        if (!deasil && sweep < 0) sweep += 2 * kPi;
        if (deasil && sweep > 0) sweep -= 2 * kPi;
        // Chords within the unit of the true arc.
        double tol = std::max(m_in.unit, 1e-6);
        // A chord spanning the angle s strays from the arc by r * (1 - cos(s / 2)); solved for s,
        // this gives the step. With r = 1000 and a tolerance of 1 the step is about 0.089, so a
        // quarter circle takes 18 chords. A tolerance of r or more takes quarter-turn steps
        // instead.
        double step = tol < r ? 2.0 * std::acos(1.0 - tol / r) : kPi / 2;
        int n = ClampedCast<int>(std::ceil(std::fabs(sweep) / std::max(step, 1e-3)));
        // At least one chord is needed because n divides the sweep; the upper limit bounds the
        // number of points of a huge arc.
        n = std::max(1, std::min(n, 4096));
        std::unique_ptr<GLine> line = NewLine(m_in);
        for (int i = 0; i <= n; ++i) {
            double a = start + sweep * i / n;
            line->AddPointValue(GPoint(cx + r * std::cos(a), cy + r * std::sin(a)));
        }
        m_group->Adopt(std::move(line));
    }

private:
    const TextOutlineInput& m_in;
    GGroup* m_group;
};

// Builds one SHX line into a new line group; null when the shape font cannot be loaded.
std::unique_ptr<GGroup> BuildShxLine(const TextOutlineInput& in, const std::u16string& text, int lineNo, bool* abandoned)
{
    ShxFont shapes, big;
    if (!shapes.LoadShapeFont(ToUtf8(in.fontPath))) {
        *abandoned = true;
        return nullptr;
    }
    // The result is not tested because the big font is optional; what matters is whether it has
    // shapes.
    big.LoadBigFont(ToUtf8(in.bigFontPath));
    const bool hasBig = big.ShapeCount() > 0;
    double aveCharWidth = 0.0;
    {
        TextMetrics m;
        // The default screen font serves only to set the gap between characters, which stays
        // without this share when it cannot be selected. The call changes the font selected in
        // this thread's service.
        if (Glyphs().selectFont(FontRequest::screenDefault()) && Glyphs().textMetrics(&m)) aveCharWidth = m.aveCharWidth;
    }
    CodePage ansi;

    auto lineGroup = std::make_unique<GGroup>();
    lineGroup->SetLayerId(in.layerId);
    struct Placed {
        std::unique_ptr<GGroup> group;
        bool latin;
    };
    std::vector<Placed> chars;
    // These start so that the first Latin character replaces them. Without one, largest stays 0
    // and no character is rescaled below.
    double largest = 0.0, smallest = 268435455.0, largestCentre = 0.0;
    ShxInterpreter shx;
    for (char16_t c : text) {
        if (c == u' ' || c == 0x100) continue;
        auto cg = std::make_unique<GGroup>();
        cg->SetLayerId(in.layerId);
        ShxLines sink(in, cg.get());
        shx.Reset();
        // Every character is drawn from the origin. It is placed later by its bounding box, so the
        // final pen position is not used.
        double x = 0, y = 0;
        int found = 0;
        if (c < 0x100) {
            // Position 32 is the question mark (63 - 31), shown for characters the mapping does
            // not know.
            uint32_t pos = 32;
            if (!ShxFont::MapLatin1ToShape(&pos, c, in.fontPath)) pos = 32;
            found = shx.DrawShape(shapes, sink, &x, &y, c, pos, false);
        } else {
            // Without a big font every such character becomes the full-width question mark.
            std::string bytes = ansi.fromUtf16(std::u16string(1, hasBig ? c : u'\xFF1F'));
            // Lead byte times 256 plus trail byte: 0x82 0xA0 becomes 0x82A0.
            uint32_t number = bytes.empty() ? 0
                                            : static_cast<uint8_t>(bytes[0]) * 256u +
                                                  (bytes.size() > 1 ? static_cast<uint8_t>(bytes[1]) : 0u);
            found = hasBig ? shx.DrawShape(big, sink, &x, &y, number, 0, true)
                           : shx.DrawShape(shapes, sink, &x, &y, number, number, false);
        }
        // A character that is missing or draws nothing is dropped and takes up no width.
        if (!found || cg->IsEmpty())
            continue;
        if (c < 0x100) {
            GBox b = BoxOf(cg.get());
            double h = b.Height();
            largest = std::max(largest, h);
            smallest = std::min(smallest, h);
            largestCentre = std::max(largestCentre, (b.min.y + b.max.y) / 2);
        }
        chars.push_back({std::move(cg), c < 0x100});
    }
    double x = in.center.x;
    for (Placed& p : chars) {
        GBox b = BoxOf(p.group.get());
        double h = b.Height();
        // Only characters outside the Latin height range get here, since the Latin ones set that
        // range. They are scaled to the tallest Latin height about their own centre: a height of
        // 200 against 100 gives the factor 0.5. The box is measured again because the move and the
        // advance depend on the new size.
        if (h > largest || h < smallest) {
            if (!ApproxEqual(largest, 0.0) && h > 0.0) {
                GPoint c = b.Centre();
                p.group->Scale(c, largest / h, largest / h);
                b = BoxOf(p.group.get());
            }
            p.group->Move(x - b.min.x, largestCentre + in.center.y - (b.min.y + b.max.y) / 2, 0);
        } else {
            // Moved without regard to its own height, so that descenders and small marks keep
            // their place against the baseline.
            p.group->Move(x - b.min.x, in.center.y, 0);
        }
        x += b.Width() + aveCharWidth * 500.0 + in.charDist;
        lineGroup->Adopt(std::move(p.group));
    }
    // An empty line still returns a group; null is returned only when the shape font failed to
    // load.
    if (lineGroup->IsEmpty()) return lineGroup;
    GBox b = BoxOf(lineGroup.get());
    double w = b.Width(), h = b.Height();
    // Centres the line on in.center, then lowers it by its own height plus the interval for each
    // line before it.
    lineGroup->Move(in.center.x - (b.min.x + w / 2), in.center.y - (b.min.y + h / 2) - (h + in.lineInterval) * lineNo,
                    0);
    if (h > 0.0 && w > 0.0) lineGroup->Scale(in.center, in.textHeight * (w / h) / w, in.textHeight / h);
    return lineGroup;
}

// ------------------------------------------------------------------ TrueType

// One TrueType character into lineGroup (or, measuring, into a group of its
// own whose height it returns). Advances *penX.
std::unique_ptr<GGroup> TrueTypeGlyph(const TextOutlineInput& in, char16_t ch, double* penX, int lineNo)
{
    // Selected anew for each character, since the service is shared by everything on this thread
    // that draws glyphs.
    if (!SelectTextFont(in)) return nullptr;
    TextMetrics m;
    if (!Glyphs().textMetrics(&m)) return nullptr;
    // The height without internal leading is the em size, which e scales to R.
    double cell = m.height - m.internalLeading;
    if (cell <= 0) return nullptr;
    const double e = R / cell;
    GlyphOutline outline;
    if (!Glyphs().glyphOutline(ch, OutlineFormat::Cubic, &outline)) {
        // A space without an outline advances the pen by half of R; other characters without one
        // leave it where it is.
        if (ch == u' ') *penX += R * 0.5;
        return nullptr;
    }
    auto cg = std::make_unique<GGroup>();
    cg->SetLayerId(in.layerId);
    auto conv = [e](const drawfilter::platform::FixedPoint& p) {
        return GPoint(drawfilter::platform::fixedToDouble(p.x) * e, drawfilter::platform::fixedToDouble(p.y) * e);
    };
    for (const auto& contour : outline.contours) {
        std::unique_ptr<GLine> line = NewLine(in);
        line->SetColor(in.color);
        line->SetUnit(in.unit);
        GPoint start = conv(contour.start);
        GPoint curr = start;
        line->AddPointValue(GPoint(start));
        for (const auto& rec : contour.records) {
            if (rec.kind == OutlineSegmentKind::Line) {
                for (const auto& p : rec.points) {
                    curr = conv(p);
                    line->AddPointValue(GPoint(curr));
                }
            } else if (rec.kind == OutlineSegmentKind::Cubic) {
                // Each cubic takes three points and starts at the end of the segment before it,
                // which is why curr must be kept up to date. An incomplete last triple is ignored.
                for (size_t i = 0; i + 2 < rec.points.size(); i += 3) {
                    GPoint p0 = curr, p1 = conv(rec.points[i]), p2 = conv(rec.points[i + 1]),
                           p3 = conv(rec.points[i + 2]);
                    // Nine points between the ends. The limit 0.95 keeps the summed rounding error
                    // of t from adding a tenth; the exact end point follows separately.
                    for (double t = 0.1; t < 0.95; t += 0.1) {
                        double u = 1 - t;
                        double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
                        line->AddPointValue(GPoint(a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                                                    a * p0.y + b * p1.y + c * p2.y + d * p3.y));
                    }
                    line->AddPointValue(GPoint(p3));
                    curr = p3;
                }
            }
        }
        // Repeats the first point to close the contour.
        line->AddPointValue(GPoint(start));
        cg->Adopt(std::move(line));
    }
    // Raised by the descent, so that the lowest descender rests on the line's zero, and lowered by
    // R for each line before. The pen is advanced only afterwards, and also for a glyph that has
    // no contours.
    cg->Move(*penX, m.descent * e - lineNo * R, 0);
    *penX += outline.metrics.cellIncX * e;
    if (cg->IsEmpty())
        return nullptr;
    return cg;
}

// Moves every polyline of a group tree, in order, to out.
void Collect(GGroup* g, GGroup* out)
{
    for (GGraph::Position p = g->FirstMember(); p;) {
        GGraph* m = *p;
        if (IsGroup(m)) {
            Collect(static_cast<GGroup*>(m), out);
            p = g->NextMember(p);
        } else if (m->Type() == GT_LINE) {
            // The member is taken out before out adopts it, so that it has one owner at a time.
            // Remove also supplies the next position, since p no longer belongs to the list.
            p = g->Remove(p, false);
            out->Adopt(std::unique_ptr<GGraph>(m));
        } else {
            p = g->NextMember(p);
        }
    }
}

void ApplyFrame(GGroup* g, const TextOutline::Frame& f, const GPoint& about)
{
    // The order matters: Decompose takes the rotation off before it measures mirroring, shear and
    // scale, so the rotation must go on last. The mirror axis is the horizontal through the fixed
    // point.
    g->Scale(about, f.sx, f.sy);
    g->Shear(about, f.shear, 0.0);
    if (f.mirrored) g->Mirror(about, GPoint(about.x + R, about.y));
    double a = f.angle;
    g->Rotate(about, a);
}

} // namespace

void TextOutline::PinFontFile(const std::string& path)
{
    // An empty path lifts the pin, because SelectTextFont ignores an empty name.
    std::lock_guard<std::mutex> lock(pinMutex);
    pinnedFont = path;
}

TextOutline::Frame TextOutline::Decompose(const GPoint adjust[4])
{
    Frame f;
    double d1x = adjust[1].x - adjust[0].x, d1y = adjust[1].y - adjust[0].y;
    double d2x = adjust[2].x - adjust[0].x, d2y = adjust[2].y - adjust[0].y;
    double d3x = adjust[3].x - adjust[0].x, d3y = adjust[3].y - adjust[0].y;
    // The side from point 0 to point 1 gives the direction. The offsets are then turned back by
    // that angle, so that width, height and slant can be read off the axes. The points (0,0),
    // (2R,0), (2R,R) and (0,R) give angle 0, sx 2, sy 1 and shear 0; with the last one at (R/2,R)
    // the shear is 0.5.
    f.angle = std::atan2(d1y, d1x);
    double c = std::cos(-f.angle), s = std::sin(-f.angle);
    auto rot = [&](double x, double y, double* ox, double* oy) {
        *ox = c * x - s * y;
        *oy = c * y + s * x;
    };
    double r1x, r1y, r2x, r2y, r3x, r3y;
    rot(d1x, d1y, &r1x, &r1y);
    rot(d2x, d2y, &r2x, &r2y);
    rot(d3x, d3y, &r3x, &r3y);
    // Point 2 below the base side means mirrored. The height is then negated, because the flip is
    // kept in the flag and not in sy.
    f.mirrored = r2y < 0;
    double h = f.mirrored ? -r3y : r3y;
    f.shear = h != 0.0 ? r3x / h : 0.0;
    f.sx = r1x / R;
    f.sy = h / R;
    return f;
}

bool TextOutline::Generate(const TextOutlineInput& in, double* ttFactor, GGroup* out)
{
    const Frame frame = Decompose(in.adjust);
    std::unique_ptr<GGroup> main(new GGroup());
    main->SetLayerId(in.layerId);

    // The height of a capital W sets the factor from reference size to text height. If it cannot
    // be measured, *ttFactor keeps the caller's value, which is read again below, so the caller
    // must have set it.
    if (in.fontType == 0) {
        double pen = 0;
        if (std::unique_ptr<GGroup> w = TrueTypeGlyph(in, u'W', &pen, 0)) {
            double hW = BoxOf(w.get()).Height();
            if (hW > 0) *ttFactor = in.textHeight / hW;
        }
    }

    // Lines end at CR; the character after the CR is skipped.
    std::vector<std::u16string> lines(1);
    for (size_t i = 0; i < in.content.size(); ++i) {
        char16_t c = in.content[i];
        if (c == 0) break;
        if (c == u'\r') {
            ++i;
            // A CR at the very end opens no new line, while CR LF at the end opens an empty one
            // that counts in lineCount.
            if (i < in.content.size()) lines.emplace_back();
            continue;
        }
        lines.back().push_back(c);
    }
    const int lineCount = static_cast<int>(lines.size());
    for (int l = 0; l < lineCount; ++l) {
        const std::u16string& text = lines[l];
        // The line number still advances, so the lines after a blank one keep their distance.
        if (text.empty()) continue;
        if (in.fontType == 0) {
            auto lg = std::make_unique<GGroup>();
            lg->SetLayerId(in.layerId);
            double pen = 0;
            for (char16_t c : text)
                if (std::unique_ptr<GGroup> cg = TrueTypeGlyph(in, c, &pen, l)) lg->Adopt(std::move(cg));
            main->Adopt(std::move(lg));
        } else if (in.fontType == 1) {
            bool abandoned = false;
            std::unique_ptr<GGroup> lg = BuildShxLine(in, text, l, &abandoned);
            // Nothing has reached out at this point, so a failure leaves it unchanged.
            if (abandoned) return false;
            main->Adopt(std::move(lg));
        }
    }

    if (in.fontType == 0 && !main->IsEmpty()) {
        GBox b = BoxOf(main.get());
        main->Move(in.center.x - (b.min.x + b.max.x) / 2, in.center.y - (b.min.y + b.max.y) / 2, 0);
        b = BoxOf(main.get());
        // Divided by the line count here and multiplied by it again below: a factor of 0.5 with
        // two lines gives 0.25 and then 0.5. A box with almost no width or height is not scaled in
        // that direction.
        double f = *ttFactor / lineCount;
        if (ApproxEqual(f, 0.0)) f = 1.0;
        double fx = ApproxEqual(b.Width() / 1000, 0.0) ? 1.0 : lineCount * f;
        double fy = ApproxEqual(b.Height() / 1000, 0.0) ? 1.0 : lineCount * f;
        main->Scale(b.Centre(), fx, fy);
        // Spacing is added after the scaling, so that charDist and lineInterval apply at their
        // full size. The third character of a line moves by 2 * charDist.
        int lgNo = 0;
        for (GGraph* lg : Members(main.get())) {
            if (!IsGroup(lg)) continue;
            int g = 0;
            for (GGraph* cg : Members(static_cast<GGroup*>(lg))) {
                cg->Move(g * in.charDist, -lgNo * in.lineInterval, 0);
                ++g;
            }
            ++lgNo;
        }
    }

    // These pointers stay good during the layout, which moves the groups but does not remove them
    // from main.
    std::vector<GGraph*> lineGroups = Members(main.get());
    if ((in.align == 1 || in.align == 2) && !lineGroups.empty()) {
        // Starting at -1 lets even a line of zero width set the edges. Against a widest line from
        // 0 to 100, a line from 0 to 60 moves by 20 when centred and by 40 when right-aligned.
        double widest = -1, L = 0, Rr = 0;
        for (GGraph* lg : lineGroups) {
            GBox b = BoxOf(lg);
            if (b.Width() > widest) {
                widest = b.Width();
                L = b.min.x;
                Rr = b.max.x;
            }
        }
        for (GGraph* lg : lineGroups) {
            GBox b = BoxOf(lg);
            double dx = in.align == 1 ? (L + Rr) / 2 - (b.min.x + b.max.x) / 2 : Rr - b.max.x;
            lg->Move(dx, 0, 0);
        }
    }

    if (in.arrayWay == 0 && !lineGroups.empty()) {
        GBox b = BoxOf(lineGroups.front());
        // The top of the first line, at its left end, middle or right end by alignment, is put on
        // in.center. The frame is then applied about that same point, which therefore stays fixed.
        double ax = in.align == 1 ? (b.min.x + b.max.x) / 2 : in.align == 2 ? b.max.x : b.min.x;
        main->Move(in.center.x - ax, in.center.y - b.max.y, 0);
        ApplyFrame(main.get(), frame, in.center);
    } else if (in.arrayWay == 1 && !lineGroups.empty()) {
        const GPoint& O = in.orgCenter;
        GBox B = BoxOf(main.get());
        GBox first = BoxOf(lineGroups.front());
        // Half the first line's height is added, so that its characters are centred at r and its
        // lower edge lies on the arc radius.
        double r = std::fabs(first.max.y - (first.max.y + first.min.y) / 2) + in.arcRadius;
        double S = 0.0;
        double prevCy = 0.0;
        bool havePrev = false;
        int l = 0;
        for (GGraph* lg : lineGroups) {
            GBox lb = BoxOf(lg);
            // Largest angle the text spans, taken with the radius as it stands when the line
            // begins; the alignment below turns the block by it.
            S = std::max(S, (lb.max.x - B.min.x) / r);
            if (IsGroup(lg)) {
                for (GGraph* cg : Members(static_cast<GGroup*>(lg))) {
                    GBox cb = BoxOf(cg);
                    double cx = (cb.min.x + cb.max.x) / 2, cy = (cb.min.y + cb.max.y) / 2;
                    // From the second line on the radius follows the character centres: a centre
                    // 120 lower than the one before brings the character 120 closer to O.
                    if (l > 0 && havePrev) r += cy - prevCy;
                    prevCy = cy;
                    havePrev = true;
                    // A radius of 0 would turn every character by an infinite angle: none turns.
                    double theta = in.arcRadius > 0.0 ? std::fabs(cx - B.min.x) / in.arcRadius : 0.0;
                    double quarter = -kPi / 2;
                    // Each character is laid on its side, centred at distance r to the right of O
                    // and swung clockwise by theta; 50 units from the left edge at an arc radius
                    // of 100 is 0.5 radians. The box is measured again because turning about the
                    // origin also shifts the character.
                    cg->Rotate(GPoint(0, 0), quarter);
                    GBox rb = BoxOf(cg);
                    cg->Move(O.x + r - (rb.min.x + rb.max.x) / 2, O.y - (rb.min.y + rb.max.y) / 2, 0);
                    double turn = -theta;
                    cg->Rotate(O, turn);
                }
            }
            ++l;
        }
        // A quarter turn back sets the characters upright, with the text starting at the top of
        // the arc and running clockwise.
        double half = kPi / 2;
        main->Rotate(O, half);
        // Turning back by half the span puts the middle of the text at the top; the full span puts
        // its end there.
        if (in.align == 1) {
            double a = S / 2;
            main->Rotate(O, a);
        } else if (in.align == 2) {
            main->Rotate(O, S);
        }
        GBox B2 = BoxOf(main.get());
        main->Move(std::fabs(B2.min.x - B2.max.x) / 2, 0, 0);
        // The frame leaves this centre fixed, so the last move brings it exactly onto in.center.
        GPoint c = BoxOf(main.get()).Centre();
        ApplyFrame(main.get(), frame, c);
        main->Move(in.center.x - c.x, in.center.y - c.y, 0);
    }

    GGroup collected;
    Collect(main.get(), &collected);
    // Layer, colour and unit are set on every polyline here, because those from SHX shapes have
    // been given only a layer so far. The emptied groups are freed when main goes out of scope.
    for (GGraph::Position p = collected.FirstMember(); p;) {
        GGraph* m = *p;
        p = collected.Remove(p, false);
        m->SetLayerId(in.layerId);
        m->SetColor(in.color);
        m->SetUnit(in.unit);
        out->Adopt(std::unique_ptr<GGraph>(m));
    }
    return true;
}
