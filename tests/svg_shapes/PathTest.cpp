/*
 * Checks how path elements read their "d" text, hold it as segments, write it back and turn it
 * into outlines, bounds and hit tests. The table kCases feeds two tests: one compares bounds with
 * Oracle, which parses the same text by itself and samples the curves, and the other writes the
 * segments out and reads them back. The remaining tests use short literal paths whose results can
 * be worked out by hand. They also fix when segments and outlines are rebuilt after a change to
 * the attribute or to a segment. Paths are made through makePath in a document local to the test.
 */
#include "svg/context/CSVGContext.h"
#include "svg/CSVGElementPath.h"
#include "svg/CSVGPathSegArc.h"
#include "svg/CSVGPathSegClosePath.h"
#include "svg/CSVGPathSegCurvetoCubic.h"
#include "svg/CSVGPathSegCurvetoCubicSmooth.h"
#include "svg/CSVGPathSegCurvetoQuadratic.h"
#include "svg/CSVGPathSegCurvetoQuadraticSmooth.h"
#include "svg/CSVGPathSegLineto.h"
#include "svg/CSVGPathSegMoveto.h"
#include "geometry/CSVGUtils.h"
#include "QStringPrinter.h"
#include "ShapeTestSupport.h"
#include "svg/context/Angles.h"

#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

// ---- An independent reading of path data, sampled densely, as the oracle of the bounds ----
// Quadratic pieces are sampled as true quadratics, and the smooth reflection point follows
// the model's rules (kept across lines and arcs).

struct Pt
{
    double x, y;
};

// Grows a box around points it computes from path text, sharing no curve or bounds code with the
// class under test. Use a fresh object for each path, because the box only ever grows.
struct Oracle
{
    // The matrix in SVG order: x' = a*x + c*y + e and y' = b*x + d*y + f. The bounds test fills
    // these from PathCase::m in one copy, so the declaration order has to match that array.
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // The extremes start inverted, so the first point added sets all four.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;

    // Transforms the point before comparing it. Transforming a finished box instead would give too
    // large a result for rotated or skewed curves.
    void add(Pt p)
    {
        const double X = a * p.x + c * p.y + e, Y = b * p.x + d * p.y + f;
        minX = std::min(minX, X);
        maxX = std::max(maxX, X);
        minY = std::min(minY, Y);
        maxY = std::max(maxY, Y);
    }
    // Evaluates the curve at 4001 parameter values, both ends included. The samples can fall short
    // of a true extreme, but at this density by far less than the 0.01 the bounds test allows.
    void cubic(Pt p0, Pt p1, Pt p2, Pt p3)
    {
        for (int i = 0; i <= 4000; ++i) {
            const double t = i / 4000.0, u = 1 - t;
            add({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                 u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
        }
    }
    // Uses the three quadratic weights directly instead of converting to a cubic, so a mistake in
    // such a conversion in the path class cannot repeat itself here.
    void quad(Pt p0, Pt q, Pt p2)
    {
        for (int i = 0; i <= 4000; ++i) {
            const double t = i / 4000.0, u = 1 - t;
            add({u * u * p0.x + 2 * u * t * q.x + t * t * p2.x, u * u * p0.y + 2 * u * t * q.y + t * t * p2.y});
        }
    }
    // SVG's endpoint parameterisation of an elliptical arc, sampled on the true ellipse.
    void arc(Pt p0, double rx, double ry, double deg, bool large, bool sweep, Pt p)
    {
        // An arc with a zero radius or with both ends on the same point adds nothing to the box.
        if (rx == 0 || ry == 0 || (p0.x == p.x && p0.y == p.y))
            return;
        rx = std::fabs(rx);
        ry = std::fabs(ry);
        const double phi = deg * kPi / 180, cs = std::cos(phi), sn = std::sin(phi);
        const double dx = (p0.x - p.x) / 2, dy = (p0.y - p.y) / 2;
        // Half the chord between the end points, turned into the ellipse's own axes.
        const double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        // A value above 1 means the radii are too small to reach both ends, so they grow by its
        // square root. For A5 5 from (0,0) to (40,0), lambda is 400 / 25 = 16 and both radii
        // become 20.
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        // Once the radii have been scaled this should be exactly zero, but rounding can leave it
        // slightly negative, and the square root would then be NaN.
        if (num < 0)
            num = 0;
        double k = std::sqrt(num / (rx * rx * y1 * y1 + ry * ry * x1 * x1));
        // Two ellipses of this size pass through both ends; equal flags select the centre on the
        // other side of the chord.
        if (large == sweep)
            k = -k;
        const double cxp = k * rx * y1 / ry, cyp = -k * ry * x1 / rx;
        const double cx = cs * cxp - sn * cyp + (p0.x + p.x) / 2, cy = sn * cxp + cs * cyp + (p0.y + p.y) / 2;
        auto ang = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        const double t1 = ang(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
        double dt = ang((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
        // atan2 gives the turn between minus and plus half a circle, whatever the flags say. A
        // full turn is taken off or added where its sign disagrees with the sweep flag, which
        // stands for increasing angles.
        if (!sweep && dt > 0)
            dt -= 2 * kPi;
        if (sweep && dt < 0)
            dt += 2 * kPi;
        for (int i = 0; i <= 4000; ++i) {
            const double t = t1 + dt * i / 4000.0;
            add({cx + rx * cs * std::cos(t) - ry * sn * std::sin(t), cy + rx * sn * std::cos(t) + ry * cs * std::sin(t)});
        }
    }

    // Splits the text into letters and numbers, then carries out the commands while tracking the
    // current point, the subpath start and the reflection point. It expects well-formed data, so
    // odd input belongs in ReaderEdgeCases and not in kCases.
    void run(const std::string &data)
    {
        // A number takes its exponent with it, so the e in 1.5e+1 is not mistaken for a command.
        // Arc flags are read as ordinary numbers too, so the table has to keep them apart with
        // spaces.
        static const std::regex token(R"([A-Za-z]|[-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][-+]?[0-9]+)?)");
        std::vector<std::string> toks;
        for (auto it = std::sregex_iterator(data.begin(), data.end(), token); it != std::sregex_iterator(); ++it)
            toks.push_back(it->str());
        Pt cur{0, 0}, start{0, 0}, refl{0, 0};
        bool open = false;
        size_t i = 0;
        char cmd = 0;
        auto more = [&] { return i < toks.size() && !std::isalpha(static_cast<unsigned char>(toks[i][0])); };
        // Each call consumes a token, so x must be read before y. The braced initialisers below
        // guarantee left-to-right evaluation; function arguments in parentheses would not.
        auto n = [&] { return std::stod(toks[i++]); };
        while (i < toks.size()) {
            // When the next token is a number, cmd keeps its value and the previous command
            // repeats.
            if (std::isalpha(static_cast<unsigned char>(toks[i][0])))
                cmd = toks[i++][0];
            const bool rel = std::islower(static_cast<unsigned char>(cmd));
            // Relative coordinates are offset by the current point as it was before the command,
            // so every pair of a c, s or q command shares the same origin.
            const Pt o = rel ? cur : Pt{0, 0};
            switch (std::toupper(static_cast<unsigned char>(cmd))) {
            case 'M': {
                Pt p{n() + o.x, n() + o.y};
                add(p);
                cur = start = p;
                // Just the move that opens a subpath sets the reflection point; a further move
                // before a Z leaves it alone.
                if (!open) {
                    refl = p;
                    open = true;
                }
                // Further pairs after a move are read as lines, relative or absolute like the move
                // itself.
                cmd = rel ? 'l' : 'L';
                break;
            }
            case 'L': {
                Pt p{n() + o.x, n() + o.y};
                add(cur);
                add(p);
                cur = p;
                break;
            }
            case 'H': {
                Pt p{n() + o.x, cur.y};
                add(p);
                cur = p;
                break;
            }
            case 'V': {
                Pt p{cur.x, n() + o.y};
                add(p);
                cur = p;
                break;
            }
            case 'C': {
                Pt c1{n() + o.x, n() + o.y}, c2{n() + o.x, n() + o.y}, p{n() + o.x, n() + o.y};
                cubic(cur, c1, c2, p);
                // The second control point mirrored through the end point, ready for a following
                // S.
                refl = {2 * p.x - c2.x, 2 * p.y - c2.y};
                cur = p;
                break;
            }
            case 'S': {
                Pt c2{n() + o.x, n() + o.y}, p{n() + o.x, n() + o.y};
                cubic(cur, refl, c2, p);
                refl = {2 * p.x - c2.x, 2 * p.y - c2.y};
                cur = p;
                break;
            }
            case 'Q': {
                Pt q{n() + o.x, n() + o.y}, p{n() + o.x, n() + o.y};
                quad(cur, q, p);
                refl = {2 * p.x - q.x, 2 * p.y - q.y};
                cur = p;
                break;
            }
            case 'T': {
                Pt p{n() + o.x, n() + o.y};
                // The control point is the stored reflection, which is then mirrored again. In M0
                // 0 Q25 -40 50 0 T100 0 T150 10 the first T uses (75,40) and the second (125,-40).
                quad(cur, refl, p);
                refl = {2 * p.x - refl.x, 2 * p.y - refl.y};
                cur = p;
                break;
            }
            case 'A': {
                const double rx = n(), ry = n(), ang = n();
                const bool large = n() != 0, sweep = n() != 0;
                Pt p{n() + o.x, n() + o.y};
                arc(cur, rx, ry, ang, large, sweep, p);
                cur = p;
                break;
            }
            case 'Z':
                // Drawing goes on from the subpath start, and clearing the flag lets the next move
                // set the reflection point again.
                cur = start;
                open = false;
                break;
            }
            (void)more;
        }
    }
};

struct PathCase
{
    const char *data;
    const char *transform;
    // The same transform as the text beside it, worked out by hand for the oracle; the two have to
    // be changed together. For "translate(-5,10) scale(0.8)" the scale acts first, so the offsets
    // stay at -5 and 10.
    double m[6];
};

// Defined ahead of kCases because the table uses them, and objects in one source file are
// initialised in the order they are defined.
const double kCos30 = std::cos(30 * kPi / 180), kSin30 = std::sin(30 * kPi / 180);

const PathCase kCases[] = {
    {"M10 20 L40 25 H60 V80 L15 70 Z", "", {1, 0, 0, 1, 0, 0}},
    {"m10 20 l30 5 h20 v55 l-45 -10 z", "", {1, 0, 0, 1, 0, 0}},
    {"M0 0 C10 -30 40 40 50 0 S90 -40 100 10", "", {1, 0, 0, 1, 0, 0}},
    {"m5 5 c10 -30 40 40 50 0 s40 -40 50 10", "translate(3,4)", {1, 0, 0, 1, 3, 4}},
    {"M0 0 Q25 -40 50 0 T100 0 T150 10", "", {1, 0, 0, 1, 0, 0}},
    {"M0 0 q25 -40 50 0 t50 0 t50 10", "scale(1.2)", {1.2, 0, 0, 1.2, 0, 0}},
    {"M10 50 A20 20 0 0 1 50 50", "", {1, 0, 0, 1, 0, 0}},
    {"M10 50 A20 20 0 1 1 50 50", "", {1, 0, 0, 1, 0, 0}},
    {"M10 50 A20 20 0 0 0 50 50", "", {1, 0, 0, 1, 0, 0}},
    {"M10 50 A20 20 0 1 0 50 50", "", {1, 0, 0, 1, 0, 0}},
    {"M10 50 a20 10 30 1 1 30 15 z", "rotate(30)", {kCos30, kSin30, -kSin30, kCos30, 0, 0}},
    {"M0 0 A5 5 0 0 1 40 0", "", {1, 0, 0, 1, 0, 0}},
    {"M5 5 L20 5 M30 30 L45 30 l5 5", "matrix(1,0.2,-0.3,1.1,7,-2)", {1, 0.2, -0.3, 1.1, 7, -2}},
    {"M-1e1 2E1 L+5 -.5e1 l1.5e+1 0", "", {1, 0, 0, 1, 0, 0}},
    {"M0 0 L10 0 Q20 20 30 0 T50 0 A10 15 45 0 1 70 10 C75 20 80 -10 90 0 S100 20 110 5 H120 V-10 Z",
     "translate(-5,10) scale(0.8)", {0.8, 0, 0, 0.8, -5, 10}},
};

CSVGElementPath *makePath(CSVGDocument &doc, const char *data, const char *transform)
{
    return addShape<CSVGElementPath>(doc, QStringLiteral("path"), {{"d", data}, {"transform", transform}});
}

// Segments with repeated closes dropped, as the writer drops them.
QPointF segmentEnd(const CSVGPathSeg *seg)
{
    switch (seg->segType()) {
    case CSVGPathSeg::Moveto: {
        const auto *s = static_cast<const CSVGPathSegMoveto *>(seg);
        return {s->x, s->y};
    }
    case CSVGPathSeg::Lineto: {
        const auto *s = static_cast<const CSVGPathSegLineto *>(seg);
        return {s->x, s->y};
    }
    case CSVGPathSeg::CurvetoCubic: {
        const auto *s = static_cast<const CSVGPathSegCurvetoCubic *>(seg);
        return {s->x, s->y};
    }
    case CSVGPathSeg::CurvetoQuadratic: {
        const auto *s = static_cast<const CSVGPathSegCurvetoQuadratic *>(seg);
        return {s->x, s->y};
    }
    case CSVGPathSeg::Arc: {
        const auto *s = static_cast<const CSVGPathSegArc *>(seg);
        return {s->x, s->y};
    }
    case CSVGPathSeg::CurvetoCubicSmooth: {
        const auto *s = static_cast<const CSVGPathSegCurvetoCubicSmooth *>(seg);
        return {s->x, s->y};
    }
    case CSVGPathSeg::CurvetoQuadraticSmooth: {
        const auto *s = static_cast<const CSVGPathSegCurvetoQuadraticSmooth *>(seg);
        return {s->x, s->y};
    }
    default:
        return {};
    }
}

// Keeps the first of several closes in a row. The reader can hold two where the text shows one: M0
// 0 L10 0 Z M5 5 has five segments but is written with a single Z.
std::vector<const CSVGPathSeg *> meaningfulSegments(const CSVGElementPath *p)
{
    std::vector<const CSVGPathSeg *> out;
    for (int i = 0; i < p->segmentCount(); ++i) {
        const CSVGPathSeg *s = p->segmentAt(i);
        if (!out.empty() && out.back()->segType() == CSVGPathSeg::ClosePath && s->segType() == CSVGPathSeg::ClosePath)
            continue;
        out.push_back(s);
    }
    return out;
}

} // namespace

TEST(PathData, BoundsAgreeWithDenseSampling)
{
    CSVGDocument doc;
    for (const PathCase &c : kCases) {
        CSVGElementPath *path = makePath(doc, c.data, c.transform);
        ASSERT_NE(path, nullptr);
        Oracle o;
        std::copy(c.m, c.m + 6, &o.a);
        o.run(c.data);
        const CSVGRect b = path->bounds();
        EXPECT_NEAR(b.x, o.minX, 0.01) << c.data;
        EXPECT_NEAR(b.y, o.minY, 0.01) << c.data;
        EXPECT_NEAR(b.x + b.width, o.maxX, 0.01) << c.data;
        EXPECT_NEAR(b.y + b.height, o.maxY, 0.01) << c.data;
    }
}

TEST(PathData, WrittenTextReadsBackToTheSameSegments)
{
    CSVGDocument doc;
    for (const PathCase &c : kCases) {
        CSVGElementPath *first = makePath(doc, c.data, "");
        // The transform is left out here because this test is about the data text alone.
        const QString text = first->pathDataText();
        CSVGElementPath *second = makePath(doc, text.toUtf8().constData(), "");
        // Text that has already been rounded to two decimals must come out unchanged the second
        // time.
        EXPECT_EQ(second->pathDataText(), text) << c.data;
        const auto a = meaningfulSegments(first), b = meaningfulSegments(second);
        ASSERT_EQ(a.size(), b.size()) << c.data;
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i]->segType(), b[i]->segType()) << c.data << " segment " << i;
            // A close has no coordinates of its own to compare.
            if (a[i]->segType() == CSVGPathSeg::ClosePath)
                continue;
            const QPointF pa = segmentEnd(a[i]), pb = segmentEnd(b[i]);
            // Two written decimals can move a coordinate by at most half of the last digit, which
            // is 0.005.
            EXPECT_NEAR(pa.x(), pb.x(), 0.005) << c.data;
            EXPECT_NEAR(pa.y(), pb.y(), 0.005) << c.data;
        }
    }
}

TEST(PathData, SmoothQuadraticIsWrittenAndReadBack)
{
    CSVGDocument doc;
    CSVGElementPath *p = makePath(doc, "M0 0 Q10 10 20 0 T40 0.126", "");
    ASSERT_EQ(p->segmentCount(), 3);
    EXPECT_EQ(p->segmentAt(2)->segType(), CSVGPathSeg::CurvetoQuadraticSmooth);
    // The smooth form must survive as T rather than turn into a Q with its control point spelled
    // out, and 0.126 is rounded to 0.13.
    EXPECT_EQ(p->pathDataText(), QStringLiteral("M0.00 0.00 Q10.00 10.00 20.00 0.00 T40.00 0.13"));
    CSVGElementPath *q = makePath(doc, p->pathDataText().toUtf8().constData(), "");
    ASSERT_EQ(q->segmentCount(), 3);
    const auto *t = static_cast<const CSVGPathSegCurvetoQuadraticSmooth *>(q->segmentAt(2));
    EXPECT_EQ(t->segType(), CSVGPathSeg::CurvetoQuadraticSmooth);
    EXPECT_DOUBLE_EQ(t->x, 40.0);
    EXPECT_DOUBLE_EQ(t->y, 0.13);
}

TEST(PathData, SignedExponentsAndPlusSignsAreOneNumber)
{
    CSVGDocument doc;
    // A sign directly after an exponent's digits starts a new number, so l-1e+1-2e-1 is the pair
    // -10 and -0.2. A sign right after the e belongs to the exponent.
    CSVGElementPath *p = makePath(doc, "M1e+2 +5 L2E-3,+.5 l-1e+1-2e-1", "");
    ASSERT_EQ(p->segmentCount(), 3);
    const auto *m = static_cast<const CSVGPathSegMoveto *>(p->segmentAt(0));
    EXPECT_DOUBLE_EQ(m->x, 100.0);
    EXPECT_DOUBLE_EQ(m->y, 5.0);
    const auto *l = static_cast<const CSVGPathSegLineto *>(p->segmentAt(1));
    EXPECT_DOUBLE_EQ(l->x, 0.002);
    EXPECT_DOUBLE_EQ(l->y, 0.5);
    const auto *r = static_cast<const CSVGPathSegLineto *>(p->segmentAt(2));
    // Relative to the previous point (0.002, 0.5). The addition may round, hence a tolerance here
    // and exact checks above.
    EXPECT_NEAR(r->x, 0.002 - 10.0, 1e-12);
    EXPECT_NEAR(r->y, 0.5 - 0.2, 1e-12);
}

// Each number of the path data reads exactly as the general number reader reads it
// alone: the quick way for plain decimals must not change a single bit.
TEST(PathData, NumbersReadAsTheGeneralReaderReadsThem)
{
    CSVGDocument doc;
    const char *tokens[] = {
        "0", "-0", "+0", "7", "-7", "12.5", "-12.345", "+.5", "-.25", ".", "-", "0.1", "0.3",
        "123.456789", "1.000009", "99999.99999", "0.00001", "0.000001", "123456789012",
        "1234567890123", "-98765432109876.5", "12345678901234567890", "1e3", "2.5E-2", "-3e+1",
        "1e", "4e2e1", "000000000000042.5", "3.14159265358979",
    };
    for (const char *token : tokens) {
        const QString t = QString::fromLatin1(token);
        // "M" with two numbers: the same token once at the start, once after a separator.
        CSVGElementPath *p = makePath(doc, ("M" + t + " " + t + " L1 2").toUtf8().constData(), "");
        ASSERT_GE(p->segmentCount(), 1) << token;
        const auto *m = static_cast<const CSVGPathSegMoveto *>(p->segmentAt(0));
        // The leading plus is taken off before the general reader gets the token; the path reader
        // receives it with the plus.
        const QString bare = t.startsWith(QLatin1Char('+')) ? t.mid(1) : t;
        // An absolute coordinate is the number plus 0, which turns -0 into 0.
        const double expected = CSVGContext::textToNumber(bare) + 0.0;
        // Comparing bytes also tells -0 from 0 and catches a difference in the last bit, which an
        // ordinary comparison of doubles with a tolerance would let through.
        EXPECT_EQ(std::memcmp(&m->x, &expected, sizeof expected), 0) << token << " " << m->x << " " << expected;
        EXPECT_EQ(std::memcmp(&m->y, &expected, sizeof expected), 0) << token << " " << m->y << " " << expected;
    }
}

TEST(PathData, ReaderEdgeCases)
{
    CSVGDocument doc;
    struct Case
    {
        const char *data;
        const char *written;
        // Segments held after reading, which can be more than the written text shows because
        // repeated closes are written once.
        int count;
    };
    // Among the rules fixed here: missing numbers read as 0, a second decimal point starts a new
    // number (0.5.5 is 0.5 and .5), and an unknown command is dropped with its numbers. A move
    // after drawn segments first closes the open subpath. As arc flags, 0.5 counts as 0 and -1 as
    // 1. After Z, h5 starts from the subpath start, so from (10,10) it ends at (15,10).
    const Case cases[] = {
        {"M5", "M5.00 0.00", 1},
        {"M", "M0.00 0.00", 1},
        {"M0 0 L Z", "M0.00 0.00 L0.00 0.00 Z", 3},
        {"M10 20 l5,5 h-5 z", "M10.00 20.00 L15.00 25.00 L10.00 25.00 Z", 4},
        {"M0 0 L10 0 M20 20 L30 20", "M0.00 0.00 L10.00 0.00 Z M20.00 20.00 L30.00 20.00", 5},
        {"M0 0 L10 0 Z M5 5", "M0.00 0.00 L10.00 0.00 Z M5.00 5.00", 5},
        {"M10-20", "M10.00 -20.00", 1},
        {"M0 0 0.5.5", "M0.00 0.00 L0.50 0.50", 2},
        {"A5 5 0 1 10 0", "A5.00 5.00 0.00 1 0 10.00 0.00", 1},
        {"M0 0 A5 5 0 0.5 -1 10 0", "M0.00 0.00 A5.00 5.00 0.00 0 1 10.00 0.00", 2},
        {"M10 10 L20 10 Z h5 v5", "M10.00 10.00 L20.00 10.00 Z L15.00 10.00 L15.00 15.00", 5},
        {"", "", 0},
        {"K1 2 L3 4", "L3.00 4.00", 1},
    };
    for (const Case &c : cases) {
        CSVGElementPath *p = makePath(doc, c.data, "");
        EXPECT_EQ(p->segmentCount(), c.count) << c.data;
        EXPECT_EQ(p->pathDataText(), QString::fromUtf8(c.written)) << c.data;
    }
}

TEST(PathData, SegmentGeometry)
{
    // A quarter circle is two cubic pieces (the piece angle is a little below a right angle).
    EXPECT_EQ(CSVGElementPath::arcToCubics(10, 0, 10, 10, 0, false, true, 0, 10).size(), 2);
    // Arcs that have no extent or no radius yield no pieces: both radii zero, equal end points,
    // and a single zero radius.
    EXPECT_TRUE(CSVGElementPath::arcToCubics(0, 0, 0, 0, 0, false, true, 10, 0).isEmpty());
    EXPECT_TRUE(CSVGElementPath::arcToCubics(5, 5, 3, 3, 0, false, true, 5, 5).isEmpty());
    EXPECT_TRUE(CSVGElementPath::arcToCubics(0, 0, 0, 5, 0, false, true, 10, 0).isEmpty());

    CSVGDocument doc;
    // A smooth quadratic adds no point to the sampled outline: the element's own box stays narrow.
    CSVGElementPath *p = makePath(doc, "M0 0 L10 0 T100 50", "");
    EXPECT_DOUBLE_EQ(p->localBounds().width, 10.0);
    EXPECT_GT(p->bounds().width, 99.0);
    CSVGElementPath *empty = makePath(doc, "", "");
    EXPECT_TRUE(empty->pathDataText().isEmpty());
    // A path without segments reports a box of zero size, not one built from untouched extremes.
    const CSVGRect e = empty->localBounds();
    EXPECT_EQ(e.width, 0.0);
    EXPECT_EQ(e.height, 0.0);
}

TEST(PathData, QuadraticApexIsHalfwayToTheControlPoint)
{
    // A quadratic reaches half the height of its control point above the chord; a cubic with
    // both controls on that point would reach three quarters of it.
    struct Case
    {
        const char *data;
        double top, bottom; // extremes of y along the drawn outline
        double apexX;       // x where the outline is lowest
    };
    // For Q30 60 60 0 the middle of the curve is at half the control height, 0.5 * 60 = 30, and at
    // x = 0.5 * 30 + 0.25 * 60 = 30. A cubic with both controls there would reach 0.75 * 60 = 45.
    // In the smooth cases the mirrored control point is (45,-30), which gives the top of -15.
    const Case cases[] = {
        {"M0 0 Q30 60 60 0", 0, 30, 30},
        {"m0 0 q30 60 60 0", 0, 30, 30},
        {"M0 0 L60 0 Z Q30 60 60 0", 0, 30, 30}, // drawn from the subpath start after the close
        {"M0 0 Q15 30 30 0 T60 0", -15, 15, 15}, // the smooth piece mirrors the control point
        {"M0 0 Q15 30 30 0 T60 0 T90 0", -15, 15, 15},
    };
    CSVGDocument doc;
    for (const Case &c : cases) {
        CSVGElementPath *p = makePath(doc, c.data, "");
        const CSVGRect b = p->bounds();
        EXPECT_NEAR(b.y, c.top, 1e-9) << c.data;
        EXPECT_NEAR(b.y + b.height, c.bottom, 1e-9) << c.data;

        double minY = 1e300, maxY = -1e300, xAtMax = 0;
        for (const QPolygonF &poly : CSVGUtils::flattenPath(p->path(), QTransform(), 0.05)) {
            for (const QPointF &q : poly) {
                minY = std::min(minY, q.y());
                // The strict comparison keeps the first of several equal low points. The last case
                // needs that, since its third piece reaches 15 again at x = 75.
                if (q.y() > maxY) {
                    maxY = q.y();
                    xAtMax = q.x();
                }
            }
        }
        EXPECT_NEAR(minY, c.top, 0.05) << c.data;
        EXPECT_NEAR(maxY, c.bottom, 0.05) << c.data;
        // Flattening may miss the apex by a little, as the check above allows, but its points lie
        // on the curve and so must not pass beyond it.
        EXPECT_LE(maxY, c.bottom + 1e-9) << c.data;
        EXPECT_NEAR(xAtMax, c.apexX, 1.0) << c.data;
    }

    // The sampled point cache (bounds and hit tests of the element itself) follows the same curve.
    CSVGElementPath *q = makePath(doc, "M0 0 Q30 60 60 0", "");
    const CSVGRect local = q->localBounds();
    EXPECT_DOUBLE_EQ(local.height, 30.0);
    EXPECT_DOUBLE_EQ(local.width, 60.0);
    QString group, id;
    // One unit either side of the apex at y = 30, so an outline following a steeper or flatter
    // curve would fail one of the two checks.
    EXPECT_TRUE(q->hitTestOutline(30, 29, group, id));
    EXPECT_FALSE(q->hitTestOutline(30, 31, group, id));
    // The data text keeps the quadratic form.
    EXPECT_EQ(q->pathDataText(), QStringLiteral("M0.00 0.00 Q30.00 60.00 60.00 0.00"));
}

TEST(PathData, HitTestAndSegmentList)
{
    CSVGDocument doc;
    CSVGElementPath *p = makePath(doc, "M0 0 L20 0 L20 20 L0 20 Z", "translate(100,0)");
    p->path(); // the hit test reads the outline of the last rebuild
    QString group, id;
    // The translation puts the square at x 100 to 120. The point (10,10) tested further down would
    // be a hit if the transform were left out.
    EXPECT_TRUE(p->hitTestOutline(110, 10, group, id));
    EXPECT_EQ(id, p->getId());
    EXPECT_TRUE(group.isEmpty());
    // Cleared so that the check after the miss cannot be met or broken by the id of the earlier
    // hit.
    id.clear();
    EXPECT_FALSE(p->hitTestOutline(10, 10, group, id));
    EXPECT_TRUE(id.isEmpty());

    // Counts back from the last segment, starting at 0. With five segments, 4 from the end is the
    // first one, and an index outside 0 to 4 in segmentAt gives null.
    EXPECT_EQ(p->segmentFromEnd(0)->segType(), CSVGPathSeg::ClosePath);
    EXPECT_EQ(p->segmentFromEnd(4), p->segmentAt(0));
    EXPECT_EQ(p->segmentAt(5), nullptr);
    EXPECT_EQ(p->segmentAt(-1), nullptr);
    p->removeSegment(p->segmentFromEnd(0));
    p->appendLineto(5, 5);
    EXPECT_EQ(p->pathDataText(), QStringLiteral("M0.00 0.00 L20.00 0.00 L20.00 20.00 L0.00 20.00 L5.00 5.00"));
    // Segment changes alone leave the attribute and outline as they were.
    EXPECT_EQ(p->getAttribute(QStringLiteral("d")), QStringLiteral("M0 0 L20 0 L20 20 L0 20 Z"));

    CSVGElementPath *snap = makePath(doc, "M0.004 1.006 L2.5 3", "");
    // Rewrites the attribute itself at two decimals, unlike the segment edits above: 0.004 becomes
    // 0.00 and 1.006 becomes 1.01.
    snap->normalizeTransform();
    EXPECT_EQ(snap->getAttribute(QStringLiteral("d")), QStringLiteral("M0.00 1.01 L2.50 3.00"));
}

TEST(PathData, OverlongCoordinatesAreWrittenWhole)
{
    CSVGDocument doc;
    CSVGElementPath *p = makePath(doc, "M0 0", "");
    // In plain decimal notation 1e250 has 251 digits before the point, far more than an ordinary
    // coordinate. The ending shows that the decimals and the second number were not cut off.
    p->appendLineto(1e250, 1);
    const QString text = p->pathDataText();
    EXPECT_TRUE(text.endsWith(QStringLiteral(".00 1.00"))) << text.right(20).toStdString();
    EXPECT_GT(text.size(), 250);
}

TEST(PathData, CopyAndLaterDataChangeKeepTheOutlineInStep)
{
    CSVGDocument doc;
    CSVGElementPath *path = makePath(doc, "M0 0 L10 0 L10 5 Z", "");
    auto *copy = dynamic_cast<CSVGElementPath *>(path->clone(false));
    // clone() hands back a more general type, so this also confirms that the copy is still a path.
    ASSERT_NE(copy, nullptr);
    doc.rootElement()->addChild(copy, true, false);
    copy->updateMatrix(nullptr, false);
    EXPECT_EQ(copy->segmentCount(), path->segmentCount());
    EXPECT_EQ(copy->pathDataText(), path->pathDataText());
    EXPECT_NEAR(copy->bounds().width, 10.0, 1e-9);

    // Data set again after the segments were read is read anew.
    path->setAttribute(QStringLiteral("d"), QStringLiteral("M0 0 L20 0 L20 8"), true);
    // Three and not seven: the new data replaces the four old segments instead of being added to
    // them.
    EXPECT_EQ(path->segmentCount(), 3);
    EXPECT_NEAR(path->bounds().width, 20.0, 1e-9);
    EXPECT_NEAR(path->bounds().height, 8.0, 1e-9);
}

// A build lets go of segments it read from the "d" text only for itself; they
// are read again when asked for. Segments someone asked for stay through later
// builds, with the edits made through them.
TEST(PathData, SegmentsAskedForOutliveBuildsAndOthersAreReadAgain)
{
    CSVGDocument doc;
    CSVGElementPath *path = makePath(doc, "M0 0 L10 0 C12 0 12 5 10 5 Z", "");
    // Asking for the bounds builds the outline before anyone has asked for a segment, so the count
    // below needs the segments read again. The curve bulges to 0.25 * 10 + 0.75 * 12 = 11.5
    // halfway along.
    EXPECT_NEAR(path->bounds().width, 11.5, 1e-9);
    ASSERT_EQ(path->segmentCount(), 4);
    auto *line = static_cast<CSVGPathSegLineto *>(path->segmentAt(1));
    ASSERT_EQ(line->segType(), CSVGPathSeg::Lineto);
    EXPECT_EQ(line->x, 10.0);

    line->x = 20;
    // Writing to a segment's field does not tell the path, so the outline has to be marked for
    // rebuilding by hand.
    path->markGeometryDirty();
    EXPECT_NEAR(path->bounds().width, 20.0, 1e-9);
    // The same object must still be there after the rebuild; a pointer handed out earlier would
    // otherwise dangle and the edit would be lost.
    EXPECT_EQ(path->segmentAt(1), line);
    EXPECT_EQ(line->x, 20.0);
    EXPECT_TRUE(path->pathDataText().contains(QStringLiteral("20"))) << path->pathDataText().toStdString();
    EXPECT_FALSE(path->flattenedPoints().isEmpty());
}

// An outline holds the room for its elements and no more: a drawing of a
// million small paths otherwise carries twice their outlines' memory.
TEST(PathData, OutlinesTakeTheRoomTheyNeed)
{
    CSVGDocument doc;
    const struct {
        const char *data;
        // A move or a line takes one element and a cubic three; a quadratic is stored as a cubic.
        // The first case is 1 + 1 + 3 + 1, plus 1 for the line the close draws back to the start,
        // so 7. The second has no move, and an implied one at the origin makes it 3.
        int elements;
    } cases[] = {
        {"M17 2L24 2C27 2 27 7 24 7L17 12Z", 7},
        {"L10 0 L10 10", 3},
        {"M0 0 Q5 5 10 0 T20 0 S25 5 30 0 H40 V10", 12},
        {"M0 0 A10 10 0 0 1 1 1", 4},
    };
    for (const auto &c : cases) {
        const QPainterPath &outline = makePath(doc, c.data, "")->path();
        EXPECT_EQ(outline.elementCount(), c.elements) << c.data;
        // Capacity equal to the count means the outline reserved exactly what it uses, so a wrong
        // estimate in either direction shows here.
        EXPECT_EQ(outline.capacity(), c.elements) << c.data;
    }
    // The same outline as one built the ordinary way.
    QPainterPath expected;
    expected.moveTo(17, 2);
    expected.lineTo(24, 2);
    expected.cubicTo(27, 2, 27, 7, 24, 7);
    expected.lineTo(17, 12);
    expected.closeSubpath();
    EXPECT_EQ(makePath(doc, cases[0].data, "")->path(), expected);
    // An arc of several pieces still gets them all.
    EXPECT_EQ(makePath(doc, "M0 0 A10 10 0 1 1 0 1", "")->path().elementCount(), 13);

    auto *line = addShape(doc, QStringLiteral("line"), {{"x1", "0"}, {"y1", "0"}, {"x2", "5"}, {"y2", "5"}});
    auto *polygon = addShape(doc, QStringLiteral("polygon"), {{"points", "0,0 10,0 10,10"}});
    // The exact fit is expected of the simpler shapes too, not just of path elements.
    for (CSVGElementShape *shape : {line, polygon})
        EXPECT_EQ(shape->path().capacity(), shape->path().elementCount());
}
