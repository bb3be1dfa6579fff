// Plot files drawn two ways: imported and rasterised here, and rendered by
// `hp2xx -m png` at the same scale. Their ink must agree within one pixel:
// every inked pixel of one picture has an inked pixel of the other at most
// one pixel away.
#include "filter/reader/PltReader.h"

#include "Hp2xx.h"

#include "filter/core/GBox.h"
#include "filter/core/GGroup.h"
#include "filter/core/GraphType.h"
#include "filter/shapes/GBezier.h"
#include "filter/shapes/GEllipse.h"
#include "filter/shapes/GLine.h"

#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> ink; // 1 where inked

    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && ink[y * width + x]; }
    void Set(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < width && y < height) ink[y * width + x] = 1;
    }
};

bool ReadPng(const std::string& path, Picture* pic)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> gray(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr)) return false;
    pic->width = static_cast<int>(image.width);
    pic->height = static_cast<int>(image.height);
    pic->ink.assign(gray.size(), 0);
    for (size_t i = 0; i < gray.size(); ++i) pic->ink[i] = gray[i] < 128;
    return true;
}

// hp2xx's placement with -t and a manual range: one pixel of border, y up,
// positions truncated.
struct Scale {
    double x0, y0, perUnit; // pixels per plot unit
    int height;
    void Map(double x, double y, int* px, int* py) const
    {
        *px = 1 + static_cast<int>(std::floor((x - x0) * perUnit));
        *py = height - 2 - static_cast<int>(std::floor((y - y0) * perUnit));
    }
};

void DrawSegment(Picture* pic, int x0, int y0, int x1, int y1)
{
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    for (;;) {
        pic->Set(x0, y0);
        if (x0 == x1 && y0 == y1) return;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void DrawVertices(Picture* pic, const Scale& s, const std::vector<ShapeVertex>& v)
{
    for (size_t i = 0; i < v.size(); ++i) {
        int x1, y1;
        s.Map(v[i].x, v[i].y, &x1, &y1);
        if (i == 0) {
            pic->Set(x1, y1);
            continue;
        }
        int x0, y0;
        s.Map(v[i - 1].x, v[i - 1].y, &x0, &y0);
        DrawSegment(pic, x0, y0, x1, y1);
    }
}

void Draw(Picture* pic, const Scale& s, GGroup* g)
{
    for (GGraph::Position p = g->FirstMember(); p; p = g->NextMember(p)) {
        GGraph* m = *p;
        switch (m->Type()) {
        case GT_LINE: DrawVertices(pic, s, static_cast<GLine*>(m)->Vertices()); break;
        case GT_ELLIPSE:
            if (GLine* l = static_cast<GEllipse*>(m)->GeneratedLine()) DrawVertices(pic, s, l->Vertices());
            break;
        case GT_BEZIER:
            if (GLine* l = static_cast<GBezier*>(m)->GeneratedLine()) DrawVertices(pic, s, l->Vertices());
            break;
        case GT_GROUP: Draw(pic, s, static_cast<GGroup*>(m)); break;
        default: break; // labels: hp2xx draws its own stroke font
        }
    }
}

// Pixels of a that have no pixel of b within one pixel.
int Unmatched(const Picture& a, const Picture& b, std::string* where)
{
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (!a.At(x, y)) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = b.At(x + dx, y + dy);
            if (!near && n++ < 5) *where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    return n;
}

std::unique_ptr<GGroup> Import(const std::string& plt)
{
    std::vector<char> text(plt.begin(), plt.end());
    text.push_back(';');
    PltReader::Options o;
    o.unit = 1; // plot units as they stand
    PltReader reader(o, nullptr, nullptr, {});
    EXPECT_EQ(PltReader::Finished, reader.Scan(text.data(), plt.size()));
    return std::unique_ptr<GGroup>(reader.TakeRoot());
}

std::string Temp(const std::string& name)
{
    return std::string(::testing::TempDir()) + "/" + std::to_string(getpid()) + "_" + name;
}

// Renders the plot file both ways over the union of both extents and
// compares the ink.
// dashed: the file draws some lines dashed (LT), which the import keeps
// solid; then only hp2xx's ink is checked against ours.
void CompareInk(const std::string& path, const std::string& name, bool dashed = false)
{
    std::string plt = hp2xx::Slurp(path);
    std::unique_ptr<GGroup> root = Import(plt);
    ASSERT_FALSE(root->IsEmpty());
    GBox ours, theirs;
    root->GetBoundRect(ours);
    ASSERT_TRUE(hp2xx::Range(path, &theirs));
    double x0 = std::min(ours.min.x, theirs.min.x), x1 = std::max(ours.max.x, theirs.max.x);
    double y0 = std::min(ours.min.y, theirs.min.y), y1 = std::max(ours.max.y, theirs.max.y);
    double margin = 0.05 * std::max(x1 - x0, y1 - y0) + 10;
    x0 -= margin;
    y0 -= margin;
    x1 += margin;
    y1 += margin;
    // About 300 pixels across the larger side; 1016 plot units per inch.
    int dpi = std::max(1, static_cast<int>(300.0 * 1016.0 / std::max(x1 - x0, y1 - y0)));
    std::string png = Temp(name + ".png");
    char cmd[1024];
    std::snprintf(cmd, sizeof cmd, "hp2xx -q -m png -t -d %d -x %.0f -X %.0f -y %.0f -Y %.0f -f '%s' '%s' 2>&1", dpi,
                  x0, x1, y0, y1, png.c_str(), path.c_str());
    hp2xx::Shell(cmd);
    Picture theirsPic;
    ASSERT_TRUE(ReadPng(png, &theirsPic)) << cmd;
    std::remove(png.c_str());

    Picture oursPic;
    oursPic.width = theirsPic.width;
    oursPic.height = theirsPic.height;
    oursPic.ink.assign(theirsPic.ink.size(), 0);
    Scale s{std::round(x0), std::round(y0), dpi / 1016.0, theirsPic.height};
    Draw(&oursPic, s, root.get());

    int inkOurs = static_cast<int>(std::count(oursPic.ink.begin(), oursPic.ink.end(), 1));
    int inkTheirs = static_cast<int>(std::count(theirsPic.ink.begin(), theirsPic.ink.end(), 1));
    ASSERT_GT(inkTheirs, 0);
    std::string missing, extra;
    SCOPED_TRACE(cmd);
    EXPECT_EQ(0, Unmatched(theirsPic, oursPic, &missing)) << "ink of hp2xx that we lack at" << missing;
    if (!dashed) {
        EXPECT_EQ(0, Unmatched(oursPic, theirsPic, &extra)) << "ink of ours that hp2xx lacks at" << extra;
    }
    EXPECT_GT(inkOurs, 0);
}

bool HaveHp2xx() { return hp2xx::Have("hp2xx"); }

} // namespace

// Every drawing command with several pairs, pen up and down, PA and PR,
// arcs followed by lines, labels and line breaks.
TEST(PltRender, CommandTableAgreesWithHp2xx)
{
    if (!HaveHp2xx()) GTEST_SKIP() << "hp2xx not installed";
    struct Case {
        const char* name;
        const char* plt;
    } cases[] = {
        {"pd_pairs", "PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU1000,1000;PD3000,3000,3000,1000;PU;"},
        {"pu_pairs", "PU0,0,1000,3000,2000,500;PD4000,500,4000,3000;PU;"},
        {"pa_up_down", "PA;PU500,500;PD;PA3500,500,3500,3500;PU;PA500,3500,800,3600;PD;PA500,2000,1500,2500;PU;"},
        {"pr_up_down", "PU1000,1000;PD;PR1000,0,0,1000,-1000,0;PU;PR0,1500,500,0;PD;PR2000,0,0,500;PU;"},
        {"pd_relative", "PU500,500;PR;PD1000,0,0,1000;PU500,0;PD1000,0,0,-1000;PA;PU;"},
        {"line_breaks", "PU0,0;PD1000,0;PU;\nPD1000,1000;PU;\r\nPD2000,1000,2000,2000;\nPU;\nPD3000,2000;PU;\n"},
        {"aa_then_line", "PU3000,2000;PD;AA2000,2000,90;PD2000,4000,0,4000;PU;"},
        {"aa_clockwise", "PU3000,2000;PD;AA2000,2000,-135;PD0,0;PU;"},
        {"ar_then_line", "PU1000,1000;PD2000,1000;AR0,1000,180;PD0,3500;PU;"},
        // hp2xx draws only clockwise three-point arcs right, and RT moves its
        // pen twice: the line after RT is absolute.
        {"at_then_line", "PU2500,1500;PD;AT3200,800,2500,100;PD1000,100,1000,1500;PU;"},
        {"rt_then_line", "PU2500,1500;PD;RT700,-700,0,-1400;PD1000,100,1000,1500;PU;"},
        {"circle_then_line", "PU2000,2000;CI1000;PD2000,3500,3500,3500;PU;"},
        {"blank_label", "PU500,500;PD1500,500;PU;\nLB   \003\nPU2000,2000;PD3000,3000;PU;\n"},
        {"pens", "SP2;PU0,0;PD1000,0;SP3;PD1000,1000;PU;SP1;PU2000,0;PD3000,1000;PU;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Temp(std::string(c.name) + ".plt");
        std::ofstream(path) << "IN;SP1;" << c.plt << "\nSP0;\n";
        CompareInk(path, c.name);
        std::remove(path.c_str());
    }
}

// hp2xx's own sample files whose coordinates are not scaled by IP or SC and
// that draw nothing we draw otherwise: no labels, fills, wedges, symbols,
// pen widths or Bézier curves (the import keeps only their end points).
// inter.hp draws some lines dashed.
TEST(PltRender, Hp2xxSamplesAgree)
{
    if (!HaveHp2xx()) GTEST_SKIP() << "hp2xx not installed";
    const std::string dir = "/usr/share/doc/hp2xx/hp-tests/";
    struct Sample {
        const char* name;
        bool dashed;
    } samples[] = {{"at.hpg", false}, {"colors.hp", false}, {"inter.hp.gz", true}};
    int compared = 0;
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        std::string path = dir + sample.name;
        if (access(path.c_str(), R_OK) != 0) continue;
        std::string plain = path;
        std::string base(sample.name);
        if (base.size() > 3 && base.compare(base.size() - 3, 3, ".gz") == 0) {
            plain = Temp(base.substr(0, base.size() - 3));
            hp2xx::Shell("gzip -dc '" + path + "' > '" + plain + "'");
        }
        CompareInk(plain, base, sample.dashed);
        if (plain != path) std::remove(plain.c_str());
        ++compared;
    }
    if (compared == 0) GTEST_SKIP() << "hp2xx sample files not installed";
}
