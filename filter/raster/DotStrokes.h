#pragma once
#include <cstdint>
#include <vector>

#include "filter/core/GBox.h"
#include "filter/core/GPoint.h"
#include "filter/core/SPointList.h"

class GLine;
namespace drawfilter::platform { class DrawContext; }

// Output stages shared by the light-guide plate and the dot lattice: they turn a
// list of dots, specks or dashes into one polyline of moves (strength 0) and
// strokes, travelled in serpentine order from a start corner.
namespace dotstroke {

// Shortest step of a generating walk: a walk whose next step would move its
// position by less (a thousandth of a micrometre), or not forward at all, ends
// there; so does one whose position is not finite.
constexpr double kMinStep = 1e-3;
inline bool Advances(double from, double to, double dir)
{
    return dir > 0 ? to - from >= kMinStep : from - to >= kMinStep;
}

// A value as a point strength: truncated, held in the 32-bit range, NaN 0.
uint32_t Strength(double v);

// Mirror about the centre of a box: x becomes 2 Mx - x with flipX, y likewise.
struct Frame {
    double mx = 0, my = 0;
    bool flipX = false, flipY = false;
    void Apply(GPoint& p) const
    {
        if (flipX) p.x = 2 * mx - p.x;
        if (flipY) p.y = 2 * my - p.y;
    }
};
Frame MirrorFrame(const GBox& box, bool flipX, bool flipY);
// The frame in which a start corner is the least corner: 0 none, 1 y, 2 both, 3 x.
Frame CornerFrame(const GBox& box, uint32_t corner);

std::vector<GPoint> PointsOf(const GLine& line);

// A stroke strength graded by a width: offset for the least width up to
// offset + scale for the greatest; 10000 when least and greatest are equal
// within 1e-5.
struct Grade {
    double least = 0, greatest = 0, scale = 0, offset = 0;
    uint32_t Of(double w) const;
};

// Strokes across each dot, rows of equal y (columns of equal x) within 1e-5 of
// the least remaining one, odd rows ascending, even rows descending. A row
// stroke of a dot is its z long; a column stroke is strength / kFullStrength long.
// Points whose key is not finite belong to no row and are left out.
void RowStrokes(std::vector<GPoint> dots, const Frame& frame, bool columns, const Grade& grade, GLine& out);

// Scan lines through ellipses (x, y, width z, height strength / heightDivisor):
// lines at lo + pitch, lo + 2 pitch, ... below hi (stepwise: each line the one
// before plus pitch), each through the ellipses whose extent holds it strictly;
// lines that meet none take no number; odd lines ascending, even lines descending
// when alternate, else all ascending. No lines for a pitch that is not positive
// and finite, or more lines than the point limit.
struct ScanSettings {
    double heightDivisor = kFullStrength;
    bool columns = false;
    double lo = 0, hi = 0, pitch = 0;
    bool stepwise = false;
    bool alternate = true;
};
void ScanEllipses(std::vector<GPoint> dots, const Frame& frame, const ScanSettings& scan, GLine& out);

// One stroke per dash (x, y, direction z, half length strength / 1000).
void DashStrokes(const std::vector<GPoint>& dashes, GLine& out);

// A dot's box in view pixels, drawn when it meets the view: a pixel when it is one
// point, else a filled ellipse in the pen and brush selected.
void DrawDotBox(drawfilter::platform::DrawContext* dc, uint32_t colour, int64_t left, int64_t right, int64_t bottom,
                int64_t top, int32_t viewWidth, int32_t viewHeight);
// v + 0.5 truncated toward zero, pinned far outside any view (NaN 0).
int64_t ViewRound(double v);

} // namespace dotstroke
