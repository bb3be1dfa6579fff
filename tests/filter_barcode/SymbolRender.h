/*
 * Turns a group's geometry into image files and reads symbols back from them with command-line
 * decoders. RenderSvg walks the group twice, first for its box and then for its shapes, and
 * RenderPng converts that page; RenderThroughContext starts from the same box but lets the group
 * draw itself into a raster. Both image renderers return the path of the file written, or an empty
 * string when there is none to give, and that path goes to one of the Read functions. Geometry has
 * y growing upward and images downward, so both routes flip it.
 */
#pragma once
// Draws generated barcode geometry as an SVG page (even-odd fill, light margin),
// turns it into a PNG with rsvg-convert and reads it with outside decoders.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "BarcodeTestSupport.h"
#include "filter/core/GGroup.h"
#include "filter/platform/RasterDrawContext.h"
#include "filter/shapes/DrillParams.h"
#include "filter/shapes/GDrill.h"
#include "filter/shapes/GLine.h"

namespace barcodetest {

struct RenderOptions {
    double margin = 4000;        // light margin around the geometry, units
    bool reversed = false;       // geometry marks the light area: draw it light on dark
    double strokeWidth = 0;      // open lines (spirals) are stroked this wide
    double drillRadius = 0;      // drill points become dots of this radius
    // Image pixels per geometry unit: the default margin of 4000 becomes 36 pixels.
    double pixelsPerUnit = 0.009;
};

// box and any carry the running result through the recursion, so the caller starts with any false.
// The first shape replaces box outright, which keeps its initial value out of the result. Groups
// are entered rather than measured.
inline void CollectBox(GGroup& g, GBox& box, bool& any)
{
    for (GGraph::Position pos = g.FirstMember(false); pos; pos = g.NextMember(pos, false)) {
        GGraph* m = *pos;
        if (!m) continue;
        if (m->Type() == GT_GROUP) {
            CollectBox(*static_cast<GGroup*>(m), box, any);
            continue;
        }
        GBox b;
        m->GetBoundRect(b);
        if (!any) {
            box = b;
            any = true;
        } else {
            box.min.x = std::min(box.min.x, b.min.x);
            box.min.y = std::min(box.min.y, b.min.y);
            box.max.x = std::max(box.max.x, b.max.x);
            box.max.y = std::max(box.max.y, b.max.y);
        }
    }
}

// Splits shapes by SVG treatment: closed lines are filled, open ones stroked, drills become
// circles. left and top are the page's corner in geometry units, so the box's upper left lands at
// (margin, margin). Members of other types are not drawn, though CollectBox still counts them.
inline void WriteShapes(GGroup& g, std::ostringstream& fills, std::ostringstream& strokes, std::ostringstream& dots,
                        const RenderOptions& o, double top, double left)
{
    for (GGraph::Position pos = g.FirstMember(false); pos; pos = g.NextMember(pos, false)) {
        GGraph* m = *pos;
        if (!m) continue;
        if (m->Type() == GT_GROUP) {
            WriteShapes(*static_cast<GGroup*>(m), fills, strokes, dots, o, top, left);
        } else if (m->Type() == GT_LINE) {
            GLine* line = static_cast<GLine*>(m);
            const auto v = line->Vertices();
            if (v.empty()) continue;
            // Closed lines all go into one path, which lets the even-odd rule cut an inner contour
            // out of an outer one held by another line. A vertex of strength 0 starts a new
            // subpath, so one line can hold several contours.
            std::ostringstream& out = line->IsClosed() ? fills : strokes;
            for (size_t i = 0; i < v.size(); ++i)
                out << ((i == 0 || v[i].strength == 0) ? 'M' : 'L') << (v[i].x - left) << ' ' << (top - v[i].y) << ' ';
            if (line->IsClosed()) out << "Z ";
        } else if (m->Type() == GT_DRILL) {
            DrillParams dp;
            static_cast<GDrill*>(m)->GetDrillParams(dp);
            dots << "<circle cx='" << dp.point.x - left << "' cy='" << top - dp.point.y << "' r='" << o.drillRadius
                 << "'/>";
        }
    }
}

// The SVG page of the group's geometry; the symbol box is the geometry's box.
inline std::string RenderSvg(GGroup& g, const RenderOptions& o)
{
    GBox box;
    bool any = false;
    CollectBox(g, box, any);
    const double left = box.min.x - o.margin, top = box.max.y + o.margin;
    // These sizes are in geometry units, for the viewBox; the page itself is sized in pixels. A
    // box 100000 units wide gives w = 108000 and a page 972 pixels wide.
    const double w = box.max.x - box.min.x + 2 * o.margin, h = box.max.y - box.min.y + 2 * o.margin;
    std::ostringstream fills, strokes, dots;
    WriteShapes(g, fills, strokes, dots, o, top, left);
    const char* ink = o.reversed ? "white" : "black";
    std::ostringstream svg;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w * o.pixelsPerUnit << "' height='"
        << h * o.pixelsPerUnit << "' viewBox='0 0 " << w << ' ' << h << "'>";
    svg << "<rect width='" << w << "' height='" << h << "' fill='white'/>";
    // Later elements paint over earlier ones, so the dark area must come after the white page and
    // before the white ink. It covers just the box, which keeps the margin light.
    if (o.reversed)
        svg << "<rect x='" << o.margin << "' y='" << o.margin << "' width='" << box.max.x - box.min.x << "' height='"
            << box.max.y - box.min.y << "' fill='black'/>";
    svg << "<path fill-rule='evenodd' fill='" << ink << "' d='" << fills.str() << "'/>";
    if (!strokes.str().empty())
        svg << "<path fill='none' stroke='" << ink << "' stroke-width='" << o.strokeWidth
            << "' stroke-linecap='square' d='" << strokes.str() << "'/>";
    svg << "<g fill='" << ink << "'>" << dots.str() << "</g></svg>";
    return svg.str();
}

inline std::string RenderPng(GGroup& g, const RenderOptions& o, const std::string& name)
{
    const std::string svgPath = TempPath(name + ".svg"), pngPath = TempPath(name + ".png");
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // rsvg-convert opens it.
    std::ofstream(svgPath) << RenderSvg(g, o);
    if (RunCommand("rsvg-convert -b white -o '" + pngPath + "' '" + svgPath + "' 2>&1", nullptr) != 0) return "";
    std::remove(svgPath.c_str());
    return pngPath;
}

// The group drawn, filled, by the library's own raster drawing context, saved as a
// binary PPM file (which the decoders read too).
inline std::string RenderThroughContext(GGroup& g, const RenderOptions& o, const std::string& name)
{
    GBox box;
    bool any = false;
    CollectBox(g, box, any);
    if (!any) return "";
    const double k = o.pixelsPerUnit;
    // Truncating and adding one makes room for a partial last pixel: 38100 units at 0.009 are
    // 342.9, giving 343.
    const int32_t w = int32_t((box.max.x - box.min.x + 2 * o.margin) * k) + 1;
    const int32_t h = int32_t((box.max.y - box.min.y + 2 * o.margin) * k) + 1;
    drawfilter::platform::RasterDrawContext dc(w, h);
    drawfilter::platform::Mapping m;
    m.scaleX = k;
    // Negative to turn upward y into downward rows; offsetY then puts the box's top edge margin *
    // k pixels below the first row.
    m.scaleY = -k;
    m.offsetX = (o.margin - box.min.x) * k;
    m.offsetY = (box.max.y + o.margin) * k;
    dc.setMapping(m);
    g.Draw(1.0, &dc, &dc, nullptr, GVector(0, 0), 0, 0, 0, 0, 1);
    const std::string path = TempPath(name + ".ppm");
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << ' ' << h << "\n255\n";
    const std::vector<uint8_t>& rgb = dc.image().rgb();
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    return path;
}

// The first text ZXingReader finds, empty when none.
inline std::string ReadZxing(const std::string& png, std::string* format = nullptr)
{
    std::string out;
    RunCommand("ZXingReader '" + png + "' 2>&1", &out);
    std::istringstream in(out);
    std::string line, text;
    while (std::getline(in, line)) {
        if (line.rfind("Text:", 0) == 0 && text.empty()) {
            const size_t a = line.find('"'), b = line.rfind('"');
            // Cutting at the first and the last quote keeps quotes that belong to the text. With
            // fewer than two quotes text stays empty.
            if (a != std::string::npos && b > a) text = line.substr(a + 1, b - a - 1);
        } else if (format && line.rfind("Format:", 0) == 0 && format->empty()) {
            *format = line.substr(line.find_first_not_of(' ', 7));
        }
    }
    return text;
}

inline std::string ReadZbar(const std::string& png)
{
    std::string out;
    // Messages are dropped so that they cannot mix with the decoded data; line ends after it are
    // cut off below.
    RunCommand("zbarimg -q --raw '" + png + "' 2>/dev/null", &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

inline std::string ReadDmtx(const std::string& png)
{
    std::string out;
    RunCommand("dmtxread -m 4000 '" + png + "' 2>/dev/null", &out);
    return out;
}

}  // namespace barcodetest
