/*
 * Builds a repeatable set of synthetic panels and turns it into a nesting request or a picture.
 * make() cycles through the shape builders with sizes drawn from one seeded generator and returns
 * each piece as cut, in mm. request() grows those outlines for the spacing and fills the engine's
 * request, while writeSvg() draws them ungrown. Every ring leaves its closing edge implied: the
 * last point does not repeat the first.
 */
#pragma once

#include "nesting/NestingRequest.h"
#include "nesting/OutlineGrowing.h"
#include "svg/context/Angles.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// Generated outlines for the nesting benchmarks: concave curved panels,
// crescents, bent bands, L and U shapes, rectangles and ovals with holes.
// make() takes a seed, so every run and the written SVG get equal outlines.
namespace FilmPanels {

using Outline = std::vector<nesting::NestPoint>;

// Serves twice: as the strip width of the request and as the column height of the SVG sheet.
constexpr double kWidth = 1490.0;  // mm
constexpr double kSpacing = 2.0;   // mm

// The loop starts at 1, so the start point a is not written and the caller must already have it in
// the ring; the last point lands on d. Curves can thus be chained without duplicate points.
inline void bezier(Outline &out, nesting::NestPoint a, nesting::NestPoint b, nesting::NestPoint c, nesting::NestPoint d, int steps)
{
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps, u = 1 - t;
        out.push_back({u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                       u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y});
    }
}

// A door skin: straight bottom and sides, a curved waist line on top.
inline Outline doorSkin(double w, double h, double sag)
{
    Outline o{{0, 0}};
    bezier(o, {0, 0}, {w / 3, -sag}, {2 * w / 3, sag}, {w, 0}, 24);
    o.push_back({w, h});
    bezier(o, {w, h}, {2 * w / 3, h + sag / 2}, {w / 3, h - sag / 2}, {0, h * 0.9}, 24);
    return o;
}

// A mirror cap: a crescent, concave towards its opening.
inline Outline mirrorCap(double w, double h)
{
    Outline o{{0, 0}};
    // Both curves peak at three quarters of their control height: the outer one at 0.975 h, the
    // inner one at 0.45 h, which leaves the crescent between them.
    bezier(o, {0, 0}, {0, h * 1.3}, {w, h * 1.3}, {w, 0}, 32);
    bezier(o, {w, 0}, {w * 0.8, h * 0.6}, {w * 0.2, h * 0.6}, {0, 0}, 32);
    // The second curve ends on the starting corner, so that repeat is dropped: 1 + 32 + 32 - 1 =
    // 64 points.
    o.pop_back();
    return o;
}

// A bumper strip: a long band bent along an arc.
inline Outline bumperStrip(double length, double band, double bend)
{
    Outline o;
    const int n = 40;
    for (int i = 0; i <= n; ++i) {
        const double x = length * i / n;
        o.push_back({x, bend * std::sin(kPi * i / n)});
    }
    // The upper edge runs backwards so that the ring goes round the band instead of crossing
    // itself. The band is measured vertically, so the strip is narrower across its sloping ends.
    for (int i = n; i >= 0; --i) {
        const double x = length * i / n;
        o.push_back({x, bend * std::sin(kPi * i / n) + band});
    }
    return o;
}

inline Outline lShape(double a, double b, double t)
{
    return {{0, 0}, {a, 0}, {a, t}, {t, t}, {t, b}, {0, b}};
}

inline Outline uShape(double w, double h, double g, double d)
{
    // Width of each arm. The gap g must stay below w and the depth d below h; make() draws at
    // least w = 200 with at most g = 120, so an arm keeps 40 mm.
    const double s = (w - g) / 2;
    return {{0, 0}, {w, 0}, {w, h}, {w - s, h}, {w - s, h - d}, {s, h - d}, {s, h}, {0, h}};
}

inline Outline oval(double rx, double ry)
{
    Outline o;
    for (int i = 0; i < 48; ++i)
        o.push_back({rx + rx * std::cos(2 * kPi * i / 48), ry + ry * std::sin(2 * kPi * i / 48)});
    return o;
}

inline double area(const Outline &o)
{
    double s = 0;
    for (std::size_t i = 0; i < o.size(); ++i) {
        // The previous vertex, wrapping from the first to the last; adding the size before
        // subtracting 1 keeps the unsigned index from going below zero.
        const auto &p = o[(i + o.size() - 1) % o.size()];
        s += p.x * o[i].y - o[i].x * p.y;
    }
    return std::fabs(s) / 2;
}

struct Piece
{
    Outline outline; // as cut
    Outline hole;    // ovals only; not nested
};

inline std::vector<Piece> make(int count, unsigned seed = 20261214u)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<Piece> pieces;
    // All pieces draw from the same generator in turn, so a smaller count gives a prefix of a
    // larger set, but one more draw in any case changes every later piece.
    for (int i = 0; i < count; ++i) {
        Piece p;
        switch (i % 7) {
        case 0: p.outline = doorSkin(300 + 300 * u(rng), 200 + 200 * u(rng), 20 + 40 * u(rng)); break;
        case 1: p.outline = mirrorCap(150 + 100 * u(rng), 80 + 60 * u(rng)); break;
        case 2: p.outline = bumperStrip(500 + 400 * u(rng), 60 + 60 * u(rng), 40 + 80 * u(rng)); break;
        case 3: p.outline = lShape(150 + 200 * u(rng), 150 + 200 * u(rng), 40 + 40 * u(rng)); break;
        case 4: p.outline = uShape(200 + 150 * u(rng), 150 + 100 * u(rng), 80 + 40 * u(rng), 80 + 40 * u(rng)); break;
        case 5: {
            const double w = 80 + 200 * u(rng), h = 40 + 150 * u(rng);
            p.outline = {{0, 0}, {w, 0}, {w, h}, {0, h}};
            break;
        }
        default: {
            const double rx = 60 + 80 * u(rng), ry = 40 + 60 * u(rng);
            p.outline = oval(rx, ry);
            // The small oval is centred at (rx/3, ry/3); moving it by two thirds of each radius
            // puts it on the outer centre (rx, ry).
            for (const auto &v : oval(rx / 3, ry / 3))
                p.hole.push_back({v.x + rx * 2 / 3, v.y + ry * 2 / 3});
        }
        }
        pieces.push_back(p);
    }
    return pieces;
}

// The pieces grown by half the spacing each, so neighbours keep the full spacing.
inline nesting::NestingRequest request(const std::vector<Piece> &pieces, double budget, int threads = 0)
{
    nesting::NestingRequest r;
    r.width = kWidth;
    r.budgetSeconds = budget;
    r.threads = threads;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::vector<Nubex::Placement::Point3D> points;
        for (const auto &v : pieces[i].outline)
            points.emplace_back(v.x, v.y);
        nesting::NestPiece n;
        n.id = int(i) + 1;
        for (const auto &v : Nubex::Placement::growOutline(points, kSpacing))
            n.outline.push_back({v.x, v.y});
        // The area is that of the ungrown outline, so the spacing margin is not counted as panel;
        // an oval's hole is not subtracted.
        n.area = area(pieces[i].outline);
        n.rotations = nesting::rotationsForStep(90);
        r.pieces.push_back(n);
    }
    return r;
}

inline void writeSvg(const std::vector<Piece> &pieces, const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        return;
    std::fprintf(f, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%gmm\" height=\"%gmm\" viewBox=\"0 0 %g %g\">\n",
                 20000.0, kWidth, 20000.0, kWidth);
    double x = 0, y = 0, row = 0;
    for (const Piece &p : pieces) {
        double w = 0, h = 0;
        for (const auto &v : p.outline) {
            w = std::max(w, v.x);
            h = std::max(h, v.y);
        }
        // Pieces stack down a column until the next would pass the sheet's height: at y = 1400 a
        // 100 mm piece reaches 1500 > 1490 and opens a new column, 10 mm beyond the widest piece
        // of the last one.
        if (y + h > kWidth) {
            x += row + 10;
            y = 0;
            row = 0;
        }
        std::fprintf(f, "<path fill=\"none\" stroke=\"black\" fill-rule=\"evenodd\" transform=\"translate(%g,%g)\" d=\"", x, y);
        for (const Outline *o : {&p.outline, &p.hole}) {
            for (std::size_t i = 0; i < o->size(); ++i)
                std::fprintf(f, "%s%.3f %.3f", i ? " L" : "M", (*o)[i].x, (*o)[i].y);
            if (!o->empty())
                std::fprintf(f, " Z");
        }
        std::fprintf(f, "\"/>\n");
        y += h + 10;
        row = std::max(row, w);
    }
    std::fprintf(f, "</svg>\n");
    std::fclose(f);
}

} // namespace FilmPanels
