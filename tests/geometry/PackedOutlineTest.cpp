#include "geometry/OutlineScratch.h"
#include "geometry/PackedOutline.h"
#include "tests/support/PathOfElements.h"


#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Equal element by element, each coordinate to the bit, with the same fill rule.
void expectSameOutline(const QPainterPath &got, const QPainterPath &want, const std::string &what)
{
    ASSERT_EQ(got.elementCount(), want.elementCount()) << what;
    EXPECT_EQ(got.fillRule(), want.fillRule()) << what;
    EXPECT_EQ(got.isEmpty(), want.isEmpty()) << what;
    for (int i = 0; i < want.elementCount(); ++i) {
        const QPainterPath::Element &g = got.elementAt(i), &w = want.elementAt(i);
        EXPECT_EQ(g.type, w.type) << what << " element " << i;
        EXPECT_EQ(std::memcmp(&g.x, &w.x, sizeof(double)), 0) << what << " element " << i << " x " << g.x << " " << w.x;
        EXPECT_EQ(std::memcmp(&g.y, &w.y, sizeof(double)), 0) << what << " element " << i << " y " << g.y << " " << w.y;
    }
}

struct OutlineCase {
    const char *name;
    std::function<QPainterPath()> make;
};

std::vector<OutlineCase> packableOutlines()
{
    return {
        {"open lines",
         [] {
             QPainterPath p(QPointF(1, 2));
             p.lineTo(10, 2);
             p.lineTo(10, 7.25);
             return p;
         }},
        {"closed lines",
         [] {
             QPainterPath p(QPointF(1, 2));
             p.lineTo(10, 2);
             p.lineTo(5, 9);
             p.closeSubpath();
             return p;
         }},
        {"curves and a quadratic",
         [] {
             QPainterPath p(QPointF(0, 0));
             p.cubicTo(1, 5, 6, 5, 7, 0);
             p.quadTo(9, -3, 12, 0.5);
             p.lineTo(12, 4);
             p.closeSubpath();
             return p;
         }},
        {"arcs",
         [] {
             QPainterPath p(QPointF(50, 50));
             p.arcTo(QRectF(10, 10, 80, 60), 30, 250);
             p.arcTo(QRectF(-5, 0, 20, 20), 0, -90);
             return p;
         }},
        {"several subpaths, closed and open",
         [] {
             QPainterPath p(QPointF(0, 0));
             p.lineTo(4, 0);
             p.lineTo(4, 4);
             p.closeSubpath();
             p.moveTo(10, 10);
             p.cubicTo(11, 14, 15, 14, 16, 10);
             p.moveTo(20, 20);
             p.lineTo(25, 21);
             p.closeSubpath();
             p.lineTo(30, 30); // after a close: the path moves to the start first
             return p;
         }},
        {"a move alone", [] { return QPainterPath(QPointF(3, 4)); }},
        {"the default first element", [] {
             QPainterPath p;
             p.reserve(4);
             return p;
         }},
        {"a million and beyond",
         [] {
             QPainterPath p(QPointF(1000000.123456789, -1000000.987654321));
             p.lineTo(1234567.891011121, 0.000000123);
             p.cubicTo(1e6, 1e6 + 0.5, -1e6, 2e6, 999999.9999999999, -0.0);
             p.closeSubpath();
             return p;
         }},
        {"winding fill",
         [] {
             QPainterPath p;
             p.setFillRule(Qt::WindingFill);
             p.addRect(0, 0, 10, 10);
             p.addRect(2, 2, 3, 3);
             return p;
         }},
        {"rectangle, ellipse, rounded rectangle",
         [] {
             QPainterPath p;
             p.addRect(1, 2, 30, 40);
             p.addEllipse(QPointF(50, 50), 20, 7.5);
             p.addRoundedRect(0, 100, 40, 20, 5, 3);
             return p;
         }},
        {"a close that snapped the last point",
         [] {
             QPainterPath p(QPointF(1, 1));
             p.lineTo(5, 1);
             p.lineTo(1 + 1e-14, 1 - 1e-14);
             p.closeSubpath();
             return p;
         }},
        {"a curve back to its start",
         [] {
             QPainterPath p(QPointF(2, 2));
             p.cubicTo(2, 2, 2, 2, 3, 3);
             p.cubicTo(3, 3, 2, 2, 2, 2);
             return p;
         }},
    };
}


std::vector<QTransform> mappings()
{
    QTransform rotated;
    rotated.translate(3.5, -2).rotate(33).scale(1.7, 0.4);
    QTransform sheared(1, 0.3, -0.7, 1, 5, 6);
    return {QTransform(), QTransform::fromTranslate(12.25, -7), QTransform::fromScale(3.78, -2.5),
            rotated, sheared, QTransform::fromScale(0, 1), QTransform(1, 0, 0.001, 0, 1, 0.002, 0, 0, 1)};
}

} // namespace

TEST(PackedOutline, BuildsBackEveryElementAsPacked)
{
    for (const OutlineCase &c : packableOutlines()) {
        const QPainterPath original = c.make();
        ASSERT_TRUE(PackedOutline::canPack(original)) << c.name;
        const PackedOutline packed = PackedOutline::of(original);
        ASSERT_FALSE(packed.isNull()) << c.name;
        EXPECT_EQ(packed.elementCount(), original.elementCount()) << c.name;
        const QPainterPath back = packed.path();
        expectSameOutline(back, original, c.name);
        EXPECT_EQ(back, original) << c.name;
        // Built to its size, with room for nothing more.
        EXPECT_EQ(back.capacity(), original.elementCount()) << c.name;
        // What a caller adds after lands as on the path it came from.
        QPainterPath grownBack = back, grown = original;
        grownBack.lineTo(77, 78);
        grown.lineTo(77, 78);
        expectSameOutline(grownBack, grown, std::string(c.name) + " grown");
        const PackedOutline copy = packed;
        expectSameOutline(copy.path(), original, std::string(c.name) + " copied");
    }
}

TEST(PackedOutline, MapsAsTheTransformMapsThePath)
{
    for (const OutlineCase &c : packableOutlines()) {
        const QPainterPath original = c.make();
        const PackedOutline packed = PackedOutline::of(original);
        int n = 0;
        for (const QTransform &t : mappings())
            expectSameOutline(packed.mapped(t), t.map(original), std::string(c.name) + " transform " + std::to_string(n++));
    }
}

TEST(PackedOutline, KeepsNoPathItCouldNotBuildBack)
{
    using E = QPainterPath::Element;
    const std::vector<std::pair<const char *, QPainterPath>> cases = {
        {"no elements", QPainterPath()},
        {"two moves", pathOfElements({E{0, 0, QPainterPath::MoveToElement}, E{1, 1, QPainterPath::MoveToElement},
                                    E{2, 1, QPainterPath::LineToElement}})},
        {"a line to where it stands", pathOfElements({E{0, 0, QPainterPath::MoveToElement}, E{1, 1, QPainterPath::LineToElement},
                                                    E{1, 1, QPainterPath::LineToElement}})},
        {"a curve of one point",
         pathOfElements({E{0, 0, QPainterPath::MoveToElement}, E{0, 0, QPainterPath::CurveToElement},
                       E{0, 0, QPainterPath::CurveToDataElement}, E{0, 0, QPainterPath::CurveToDataElement}})},
        {"a curve cut short", pathOfElements({E{0, 0, QPainterPath::MoveToElement}, E{5, 0, QPainterPath::CurveToElement},
                                            E{5, 5, QPainterPath::CurveToDataElement}})},
        {"curve data alone", pathOfElements({E{0, 0, QPainterPath::MoveToElement}, E{5, 0, QPainterPath::CurveToDataElement}})},
        {"a start that is no move", pathOfElements({E{0, 0, QPainterPath::LineToElement}, E{5, 0, QPainterPath::LineToElement}})},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(PackedOutline::canPack(c.second)) << c.first;
        const PackedOutline packed = PackedOutline::of(c.second);
        EXPECT_TRUE(packed.isNull()) << c.first;
        EXPECT_EQ(packed.bytes(), 0u) << c.first;
        EXPECT_TRUE(packed.path().isEmpty()) << c.first;
    }
}

// Sixteen bytes a point and two bits a kind, where the painter path spends 24 an element
// and a header of its own.
TEST(PackedOutline, TakesSixteenBytesAPointAndAQuarterOfAByteAKind)
{
    QPainterPath star(QPointF(0, 0));
    for (int k = 0; k < 16; ++k)
        star.cubicTo(k + 0.1, 1, k + 0.2, 2, k + 1, 0);
    ASSERT_EQ(star.elementCount(), 49);
    const PackedOutline packed = PackedOutline::of(star);
    EXPECT_EQ(packed.bytes(), 8u + 49u * 16u + 13u);
}

// Copies share the block; a copy made here has its own with the same outline; two
// packings of one path are equal, of another path not.
TEST(PackedOutline, CopiesShareTheBlockAndCompareByTheirPoints)
{
    for (const OutlineCase &c : packableOutlines()) {
        const QPainterPath original = c.make();
        PackedOutline packed = PackedOutline::of(original);
        const PackedOutline shared = packed;
        const PackedOutline own = packed.copiedHere();
        EXPECT_EQ(shared, packed) << c.name;
        EXPECT_EQ(own, packed) << c.name;
        EXPECT_EQ(PackedOutline::of(original), packed) << c.name;
        QPainterPath moved = original;
        moved.setElementPositionAt(0, original.elementAt(0).x + 0.5, original.elementAt(0).y);
        EXPECT_NE(PackedOutline::of(moved), packed) << c.name;
        QPainterPath otherRule = original;
        otherRule.setFillRule(original.fillRule() == Qt::WindingFill ? Qt::OddEvenFill : Qt::WindingFill);
        EXPECT_NE(PackedOutline::of(otherRule), packed) << c.name;
        // The copies outlive the one they came from.
        packed = PackedOutline();
        expectSameOutline(shared.path(), original, std::string(c.name) + " shared");
        expectSameOutline(own.path(), original, std::string(c.name) + " own");
    }
    EXPECT_EQ(PackedOutline(), PackedOutline());
}

// Outlines of the same kinds are built from one another's shape, their own points
// written in: interleaved, more kinds than are kept, each still builds its own.
TEST(PackedOutline, OutlinesOfTheSameKindsBuildTheirOwnPoints)
{
    std::vector<QPainterPath> originals;
    for (int n = 0; n < 24; ++n) {
        QPainterPath p(QPointF(n, -n));
        for (int k = 0; k <= n % 12; ++k) {
            if ((k + n) % 3 == 0)
                p.cubicTo(k + 0.5, n + 1, k + 1.5, n - 1, k + 2, n * 0.5);
            else
                p.lineTo(k * 3 + n * 0.25, k - n);
        }
        if (n % 2)
            p.closeSubpath();
        originals.push_back(p);
        originals.push_back(p.translated(0.125 * n, 7)); // the same kinds, other points
    }
    std::vector<PackedOutline> packed;
    for (const QPainterPath &p : originals)
        packed.push_back(PackedOutline::of(p));
    const QTransform turn = QTransform().rotate(17).scale(2, 3);
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < packed.size(); ++i) {
            const std::string what = "outline " + std::to_string(i) + " round " + std::to_string(round);
            const QPainterPath back = packed[i].path();
            expectSameOutline(back, originals[i], what);
            EXPECT_EQ(back.capacity(), originals[i].elementCount()) << what;
            expectSameOutline(packed[i].mapped(turn), turn.map(originals[i]), what + " mapped");
            expectSameOutline(packed[i].mapped(QTransform::fromScale(0, 0)), QTransform::fromScale(0, 0).map(originals[i]),
                              what + " collapsed");
        }
    }
}

// A path built from a template of the same kinds is its own: what one caller does with
// its path reaches neither the template nor the next path built.
TEST(PackedOutline, APathBuiltFromATemplateIsItsOwn)
{
    QPainterPath a(QPointF(1, 1));
    a.lineTo(5, 1);
    a.cubicTo(6, 2, 6, 4, 5, 5);
    a.closeSubpath();
    const QPainterPath b = a.translated(100, 50);
    const PackedOutline packedA = PackedOutline::of(a), packedB = PackedOutline::of(b);
    QPainterPath first = packedA.path(); // kept as the template of these kinds
    QPainterPath second = packedB.path(); // built from it
    QPainterPath third = packedA.path();
    expectSameOutline(second, b, "second");
    expectSameOutline(third, a, "third");
    // Written after: the others keep their points, and the next build its own.
    first.setElementPositionAt(1, -7, -7);
    second.setElementPositionAt(2, -8, -8);
    expectSameOutline(third, a, "third after the writes");
    expectSameOutline(packedB.path(), b, "built after the writes");
    expectSameOutline(packedA.path(), a, "built again after the writes");
    // Bounds measured on the built path are its own points'.
    EXPECT_EQ(packedB.path().boundingRect(), b.boundingRect());
    EXPECT_EQ(packedB.path().controlPointRect(), b.controlPointRect());
}

// Written into a path that holds an outline of the same kinds and fill rule, the
// outline lands over that path's points in its memory; into any other path, as path()
// builds it. Either way the path is the outline's to the bit, bounds included, and a
// copy taken of the path before keeps its own points. (Bounds are compared with the
// built path's: Qt's path begun at a point reports empty bounds until a point is written.)
TEST(PackedOutline, WritesIntoAPathOverItsPointsOrAnew)
{
    const std::vector<OutlineCase> cases = packableOutlines();
    for (size_t n = 0; n < cases.size(); ++n) {
        const QPainterPath original = cases[n].make();
        const PackedOutline packed = PackedOutline::of(original);
        QPainterPath sameKinds = original.translated(3.5, -2.25);
        sameKinds.reserve(original.elementCount() + 50);
        QPainterPath otherRule = sameKinds;
        otherRule.setFillRule(original.fillRule() == Qt::WindingFill ? Qt::OddEvenFill : Qt::WindingFill);
        const QPainterPath otherKinds = cases[(n + 1) % cases.size()].make();
        struct Target {
            std::string name;
            QPainterPath path;
            PackedOutline held;
        };
        const std::vector<Target> targets = {
            {"empty", QPainterPath(), PackedOutline()},
            {"other kinds", otherKinds, PackedOutline::of(otherKinds)},
            {"same kinds", sameKinds, PackedOutline::of(sameKinds)},
            {"the same outline", sameKinds, packed},
            {"same kinds, other fill rule", otherRule, PackedOutline::of(otherRule)},
            {"same kinds, held unknown", sameKinds, PackedOutline()},
        };
        for (const Target &target : targets) {
            const std::string what = std::string(cases[n].name) + " into " + target.name;
            QPainterPath into = target.path;
            const QPainterPath before = into;
            into.boundingRect(); // bounds measured before the write are measured again
            packed.writeInto(into, target.held);
            expectSameOutline(into, original, what);
            EXPECT_EQ(into.boundingRect(), packed.path().boundingRect()) << what;
            EXPECT_EQ(into.controlPointRect(), packed.path().controlPointRect()) << what;
            expectSameOutline(before, target.path, what + ", the copy taken before");
            if (target.name == "same kinds" || target.name == "the same outline") {
                EXPECT_EQ(into.capacity(), original.elementCount() + 50) << what << ": written in its own memory";
            }
        }
    }
}

// A painter's scratch path, written one outline after another, packed or not: each
// time the outline's own, to the bit.
TEST(OutlineScratch, HoldsEachOutlineWrittenInIt)
{
    const std::vector<OutlineCase> cases = packableOutlines();
    OutlineScratch scratch;
    for (int round = 0; round < 2; ++round) {
        for (const OutlineCase &c : cases) {
            const QPainterPath original = c.make();
            expectSameOutline(scratch.write(PackedOutline::of(original)), original, std::string(c.name) + " in the scratch");
            const QPainterPath moved = original.translated(1, 1);
            expectSameOutline(scratch.write(PackedOutline::of(moved)), moved, std::string(c.name) + " moved");
            const QPainterPath kept = scratch.path(); // a caller's copy
            QPainterPath unpacked = original;
            unpacked.lineTo(-5, -5);
            expectSameOutline(scratch.hold(unpacked), unpacked, std::string(c.name) + " held unpacked");
            expectSameOutline(kept, moved, std::string(c.name) + " the caller's copy");
            // Written after a held path of the same kinds: not over the caller's path.
            expectSameOutline(scratch.write(PackedOutline::of(unpacked)), unpacked, std::string(c.name) + " after held");
            expectSameOutline(unpacked, [&] { QPainterPath p = original; p.lineTo(-5, -5); return p; }(),
                              std::string(c.name) + " the held path untouched");
        }
    }
    // Nothing to write: the path is emptied.
    EXPECT_TRUE(scratch.write(PackedOutline()).isEmpty());
    EXPECT_EQ(scratch.path().elementCount(), 0);
}
