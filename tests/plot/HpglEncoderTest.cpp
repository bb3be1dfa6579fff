/*
 * Checks the HPGL text that HpglEncoder makes from outlines, either as a bare body or framed as a
 * whole job. Inputs start from a neutral option set, get the options under test changed and are
 * encoded on a page 200 by 100 mm. A table of named cases covers moves, precut, knife offset and
 * window cutting, while single tests look at derived values, static helpers and failures. The
 * expected numbers rest on 40 units per millimetre and a flipped y, so document point (10,10)
 * comes out as 400,3600.
 */
#include "plot/HpglEncoder.h"
#include "plot/NoPathError.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Plain options: 40 units per millimetre, pen 1, nothing switched on.
HpglOptions plain()
{
    // Resolution, pen and flatness keep the values HpglOptions starts with. The expected texts
    // depend on them: 10 mm gives 400 units, the pen command is SP1, and the swivel arcs have a
    // fixed step.
    HpglOptions o;
    o.force = 0;
    o.speed = 0;
    o.overcut = 0;
    o.toolOffset = 0;
    o.precut = false;
    o.autoAlign = false;
    o.orientation = 0;
    o.windowcutting = false;
    return o;
}

// Outline in the cutter's y-up millimetres, handed to the encoder as the
// document (y down) on a page 100 mm high.
QPolygonF up(std::initializer_list<QPointF> pts)
{
    // The encoder turns y over once more, so the two flips cancel: an input y of 10 is stored as
    // 90 and is written as 10 * 40 = 400.
    QPolygonF p;
    for (const QPointF &q : pts)
        p << QPointF(q.x(), 100.0 - q.y());
    return p;
}

// Whole job text. The same options go to the encoder and to frameJob, because frameJob writes
// force and speed from the options it is given.
QByteArray job(const HpglOptions &o, const QVector<QPolygonF> &outlines)
{
    HpglEncoder enc(o, 200.0, 100.0);
    return HpglEncoder::frameJob(o, enc.encode(outlines));
}

// Text without the frame. It starts with a semicolon, which closes the last command of the prefix
// that frameJob puts before it.
QByteArray body(const HpglOptions &o, const QVector<QPolygonF> &outlines)
{
    HpglEncoder enc(o, 200.0, 100.0);
    return enc.encode(outlines);
}

// The 10 mm square from (10,10) to (20,20) in document coordinates.
QPolygonF square()
{
    // The fifth point repeats the first, which closes the outline; an open one gets no overcut.
    return QPolygonF() << QPointF(10, 10) << QPointF(20, 10) << QPointF(20, 20) << QPointF(10, 20) << QPointF(10, 10);
}

} // namespace

// The left edge 10 becomes 400 and the top edge 100 - 10 = 90 becomes 3600. With force and speed 0
// neither FS nor VS is written, and the space at the end of the job belongs to the expected text.
TEST(HpglEncoder, SquareWithoutOvercut)
{
    EXPECT_EQ(job(plain(), {square()}),
              QByteArray("IN;PU;SP1;PU400,3600;PD800,3600,800,3200,400,3200,400,3600;SP0;PU0,0;IN; "));
}

TEST(HpglEncoder, SquareWithOvercut)
{
    HpglOptions o = plain();
    o.overcut = 2.5;
    HpglEncoder enc(o, 200, 100);
    // This is 2.5 times 151.1811 units. The closed square is cut on along its first edge by that
    // much: 400 + 377.95 rounds to the 778 at the end of the PD list.
    EXPECT_NEAR(enc.overcutUnits(), 377.9528, 1e-4);
    EXPECT_EQ(HpglEncoder::frameJob(o, enc.encode({square()})),
              QByteArray("IN;PU;SP1;PU400,3600;PD800,3600,800,3200,400,3200,400,3600,778,3600;SP0;PU0,0;IN; "));
}

TEST(HpglEncoder, ForceAndSpeedFrameTheJob)
{
    HpglOptions o = plain();
    o.force = 24;
    o.speed = 20;
    EXPECT_TRUE(job(o, {square()}).startsWith("IN;FS24;VS20;PU;SP1;PU400,3600;"));
}

TEST(HpglEncoder, DerivedKnifeValues)
{
    HpglOptions o = plain();
    o.toolOffset = 0.25;
    HpglEncoder enc(o, 200, 100);
    // 0.25 times 151.1811, the same ratio as for the overcut. Rounded to whole units it is the 38
    // seen in the knife cases, such as 838 for 800.
    EXPECT_NEAR(enc.knifeOffset(), 37.7953, 1e-4);
    // An angle in radians. A quarter turn of 1.5708 holds it 10.99 times, so a square corner gets
    // ten points inside the arc and the arc's end as the eleventh.
    EXPECT_NEAR(enc.arcStep(), 0.142875, 1e-6);
}

// One row of the body table. The rows are filled by position, so a change in the order of the
// fields must be made in bodyCases() as well.
struct BodyCase
{
    // Shown in failure messages, since the generated test names carry just the row's index.
    const char *name;
    HpglOptions options;
    QVector<QPolygonF> outlines;
    // Full body text, or a start of it followed by three dots.
    QByteArray expected;
};

class HpglEncoderBody : public ::testing::TestWithParam<BodyCase>
{
};

// An expected text ending in "..." only fixes the start of the body.
TEST_P(HpglEncoderBody, Text)
{
    // GetParam() hands out the row of this test instance; each row is encoded by a fresh encoder
    // inside body().
    const QByteArray out = body(GetParam().options, GetParam().outlines);
    QByteArray expected = GetParam().expected;
    if (expected.endsWith("...")) {
        // Takes the three dots off, so that what is left can be compared as a plain prefix.
        expected.chop(3);
        EXPECT_TRUE(out.startsWith(expected)) << GetParam().name << "\n" << out.constData();
    } else {
        EXPECT_EQ(out, expected) << GetParam().name;
    }
}

namespace {

// Starts from plain() and lets the caller change what the case is about. A plain function pointer
// is taken, so the lambdas passed in must not capture anything.
HpglOptions with(void (*change)(HpglOptions &))
{
    HpglOptions o = plain();
    change(o);
    return o;
}

std::vector<BodyCase> bodyCases()
{
    std::vector<BodyCase> c;
    // The ends differ, so no overcut follows although 2.5 is set: the cut stops at 800,800.
    c.push_back({"open polyline gets no overcut", with([](HpglOptions &o) { o.overcut = 2.5; }),
                 {up({{10, 10}, {20, 10}, {20, 20}})},
                 ";PU;SP1;PU400,400;PD800,400,800,800"});
    c.push_back({"first point at the origin is dropped", plain(),
                 {up({{0, 0}, {10, 0}, {10, 10}})},
                 ";PU;SP1;PU400,0;PD400,400"});
    // 10.005 mm is 400.2 units and rounds to 400, the same position as the point before.
    // Duplicates are judged after rounding, not in millimetres.
    c.push_back({"point rounding to the previous one is dropped", plain(),
                 {up({{10, 10}, {10.005, 10.005}, {20, 10}})},
                 ";PU;SP1;PU400,400;PD800,400"});
    // -5 mm would be -200 and -3 mm would be -120; both are written as 0, while the other
    // coordinate of the point stays as it is.
    c.push_back({"negative coordinates become 0", plain(),
                 {up({{-5, 50}, {10, 50}, {10, -3}})},
                 ";PU;SP1;PU0,2000;PD400,2000,400,0"});
    // PU800,400 repeats the position of the PD before it but is kept, because the command differs.
    // Without it the second outline would not start with a pen-up move.
    c.push_back({"shared end and start keep both moves", plain(),
                 {up({{10, 10}, {20, 10}}), up({{20, 10}, {30, 10}})},
                 ";PU;SP1;PU400,400;PD800,400;PU800,400;PD1200,400"});
    c.push_back({"pen number from the options", with([](HpglOptions &o) { o.pen = 3; }),
                 {up({{10, 10}, {20, 10}})},
                 ";PU;SP3;PU400,400;PD800,400"});
    // The cut starts where the drawing starts even when the dry run ended
    // there with the same command.
    c.push_back({"first move survives a matching last dry-run move", plain(),
                 {up({{10, 10}, {20, 10}}), up({{10, 10}})},
                 ";PU;SP1;PU400,400;PD800,400;PU400,400"});
    c.push_back({"empty outlines are skipped", plain(),
                 {QPolygonF(), up({{10, 10}, {20, 10}}), QPolygonF()},
                 ";PU;SP1;PU400,400;PD800,400"});
    // The precut is a stroke of nine knife offsets, 9 * 37.795 = 340, up from the origin. It turns
    // the knife upwards, so the following pen-up move is shifted by one offset in y: 400 + 38 =
    // 438.
    c.push_back({"precut with knife offset", with([](HpglOptions &o) { o.toolOffset = 0.25; o.precut = true; }),
                 {up({{10, 10}, {20, 10}})},
                 ";PU;SP1;PU0,0;PD0,340;PU400,438;PD..."});
    // The stroke's length is derived from the offset, so with offset 0 the body equals the one
    // without precut.
    c.push_back({"precut without knife offset does nothing", with([](HpglOptions &o) { o.precut = true; }),
                 {up({{10, 10}, {20, 10}})},
                 ";PU;SP1;PU400,400;PD800,400"});
    // The square is 400 units wide, and half of that plus one offset gives 237.8, hence -238 on
    // both axes. The stroke then ends at -237.8 + 340.2 = 102. The outline itself still starts at
    // x 400, with y 3600 + 38.
    c.push_back({"centred precut from the drawing's own extents",
                 with([](HpglOptions &o) { o.toolOffset = 0.25; o.precut = true; o.center = true; o.autoAlign = true; }),
                 {square()},
                 ";PU;SP1;PU-238,-238;PD-238,102;PU400,3638;PD..."});
    // Knife offset 0.25 mm: each cut ends one offset further on, and the
    // corner gets a swivel arc around the corner point in steps of 0.142875.
    c.push_back({"swivel arc at a left turn", with([](HpglOptions &o) { o.toolOffset = 0.25; }),
                 {up({{10, 10}, {20, 10}, {20, 20}})},
                 ";PU;SP1;PU400,400;PD838,400,837,405,836,411,834,416,832,420,829,425,825,429,820,432,816,434,"
                 "811,436,805,437,800,438,800,838"});
    c.push_back({"swivel arc at a right turn", with([](HpglOptions &o) { o.toolOffset = 0.25; }),
                 {up({{10, 20}, {20, 20}, {20, 10}})},
                 ";PU;SP1;PU400,800;PD838,800,837,795,836,789,834,784,832,780,829,775,825,771,820,768,816,766,"
                 "811,764,805,763,800,762,800,362"});
    // Pen-up moves are shifted by the offset of the cut before them.
    c.push_back({"pen-up after a cut carries the knife offset", with([](HpglOptions &o) { o.toolOffset = 0.25; }),
                 {up({{10, 10}, {20, 10}}), up({{10, 20}, {20, 20}})},
                 ";PU;SP1;PU400,400;PD838,400;PU438,800;PD438,800,838,800"});
    // With flat 0 the corner is one straight step from 838,400 to 800,438, the two ends of the
    // arc. The overrun by the offset stays.
    c.push_back({"no arcs when the flatness gives no step", with([](HpglOptions &o) { o.toolOffset = 0.25; o.flat = 0; }),
                 {up({{10, 10}, {20, 10}, {20, 20}})},
                 ";PU;SP1;PU400,400;PD838,400,800,438,800,838"});
    // The cut ends on the corner itself, 800,400, with neither overrun nor arc.
    c.push_back({"negative knife offset means no compensation", with([](HpglOptions &o) { o.toolOffset = -0.25; }),
                 {up({{10, 10}, {20, 10}, {20, 20}})},
                 ";PU;SP1;PU400,400;PD800,400,800,800"});
    // Window cutting, run 20 mm and gap 0.2 mm, around a 50 by 30 rectangle:
    // runs carry over the corners until they reach 20 mm.
    c.push_back({"window cutting runs and gaps",
                 with([](HpglOptions &o) { o.windowcutting = true; o.CuttingLength = 20; o.CuttingGap = 0.2; }),
                 {up({{10, 10}, {60, 10}, {60, 40}, {10, 40}, {10, 10}})},
                 ";PU;SP1;PU400,400;PD1200,400;PU1208,400;PD2008,400;PU2016,400;PD2400,400,2400,816;"
                 "PU2400,824;PD2400,1600,2376,1600;PU2368,1600;PD1568,1600;PU1560,1600;PD760,1600;"
                 "PU752,1600;PD400,1600,400,1152;PU400,1144;PD400,400"});
    // A run that ends exactly on a corner is followed by the next run with
    // the knife still down: that edge is cut, not travelled over.
    c.push_back({"run ending on a corner goes on cutting",
                 with([](HpglOptions &o) { o.windowcutting = true; o.CuttingLength = 20; o.CuttingGap = 0.2; }),
                 {up({{10, 10}, {30, 10}, {30, 50}, {10, 50}, {10, 10}})},
                 ";PU;SP1;PU400,400;PD1200,400,1200,1200;PU1200,1208;PD1200,2000,1192,2000;PU1184,2000;"
                 "PD400,2000,400,1984;PU400,1976;PD400,1176;PU400,1168;PD400,400"});
    // 20.5 mm is 820 units: 400 to 1220, a gap of 8, 1228 to 2048, another gap, and the remaining
    // 344 units up to 2400. Cutting the length down to 20 would end the first run at 1200.
    c.push_back({"fractional run length is used",
                 with([](HpglOptions &o) { o.windowcutting = true; o.CuttingLength = 20.5; o.CuttingGap = 0.2; }),
                 {up({{10, 10}, {60, 10}})},
                 ";PU;SP1;PU400,400;PD1220,400;PU1228,400;PD2048,400;PU2056,400;PD2400,400"});
    c.push_back({"run length 0 turns window cutting off",
                 with([](HpglOptions &o) { o.windowcutting = true; o.CuttingLength = 0; o.CuttingGap = 0.2; }),
                 {up({{10, 10}, {60, 10}})},
                 ";PU;SP1;PU400,400;PD2400,400"});
    c.push_back({"negative run length turns window cutting off",
                 with([](HpglOptions &o) { o.windowcutting = true; o.CuttingLength = -5; o.CuttingGap = 0.2; }),
                 {up({{10, 10}, {60, 10}})},
                 ";PU;SP1;PU400,400;PD2400,400"});
    // Run and gap are set but windowcutting stays false, so the line is cut in one piece.
    c.push_back({"window cutting needs its switch",
                 with([](HpglOptions &o) { o.CuttingLength = 20; o.CuttingGap = 0.2; }),
                 {up({{10, 10}, {60, 10}})},
                 ";PU;SP1;PU400,400;PD2400,400"});
    return c;
}

} // namespace

// The rows are built when the tests are registered, and each becomes a test of its own numbered by
// its place. Adding a row in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, HpglEncoderBody, ::testing::ValuesIn(bodyCases()));

TEST(HpglEncoder, NothingToMeasureThrowsNoPathError)
{
    // No outlines at all and outlines without points fail alike, as neither gives any extents to
    // measure.
    EXPECT_THROW(body(plain(), {}), NoPathError);
    EXPECT_THROW(body(plain(), {QPolygonF(), QPolygonF()}), NoPathError);
    try {
        // Needs no failure after the call, because the first check above already demands that it
        // throws. Catching the base class shows that callers can handle it as a
        // std::runtime_error.
        body(plain(), {});
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "No paths found");
    }
}

// Equal neighbouring points have no direction, and extendSegment throws for them, so the encoder
// has to step around such pairs. After the first cut the pen-up move is shifted to 838; after the
// single point, which has no length, the next one goes to 800 unshifted.
TEST(HpglEncoder, CoincidentPointsInTheKnifeWindowDoNothing)
{
    HpglOptions o = plain();
    o.toolOffset = 0.25;
    o.overcut = 2.5;
    // Two one-point outlines on the end of the cut before them: the knife
    // window holds the same position three times.
    const QVector<QPolygonF> outlines{up({{10, 10}, {20, 10}}), up({{20, 10}}), up({{20, 10}}),
                                      up({{30, 10}, {40, 10}, {40, 20}})};
    QByteArray out;
    ASSERT_NO_THROW(out = body(o, outlines));
    EXPECT_TRUE(out.startsWith(";PU;SP1;PU400,400;PD838,400;PU838,400;PU800,400;PU1200,400;PD1238,400,1638,400"))
        << out.constData();
}

TEST(HpglEncoder, ExtendSegment)
{
    EXPECT_EQ(HpglEncoder::extendSegment({0, 0}, {10, 0}, 5), QPointF(15, 0));
    EXPECT_EQ(HpglEncoder::extendSegment({0, 0}, {10, 0}, -4), QPointF(6, 0));
    // Shortening by more than the length stops at the start point; it does not run out on the
    // other side.
    EXPECT_EQ(HpglEncoder::extendSegment({0, 0}, {10, 0}, -40), QPointF(0, 0));
    try {
        HpglEncoder::extendSegment({3, 3}, {3, 3}, 1);
        FAIL() << "no exception";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "The length between the two points cannot be zero.");
    }
}

TEST(HpglEncoder, SplitForWindowsMarksGapsClosed)
{
    const auto segs = HpglEncoder::splitForWindows(QPolygonF() << QPointF(0, 0) << QPointF(50, 0), 20, 0.2);
    // move, run, gap start, gap end, move, run, gap start, gap end, move, run
    ASSERT_EQ(segs.size(), 10);
    const int kinds[] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    // False marks the pairs that belong to a gap; kind alone does not tell a gap from a run.
    const bool open[] = {true, true, false, false, true, true, false, false, true, true};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(segs[i].kind, kinds[i]) << i;
        EXPECT_EQ(segs[i].open, open[i]) << i;
    }
    EXPECT_NEAR(segs[1].length, 20, 1e-9);
    EXPECT_NEAR(segs[5].length, 20, 1e-9);
    EXPECT_NEAR(segs[9].length, 9.6, 1e-9);
    EXPECT_NEAR(segs[3].points.last().x(), 20.2, 1e-6);
    EXPECT_NEAR(segs[9].points.last().x(), 50, 1e-6);
}

// The encoder holds a copy of the options: setting pen 7 in the caller's record afterwards leaves
// SP1 in the output.
TEST(HpglEncoder, EachEncoderKeepsItsOwnOptions)
{
    HpglOptions o = plain();
    HpglEncoder enc(o, 200, 100);
    o.pen = 7;
    EXPECT_EQ(enc.options().pen, 1);
    EXPECT_EQ(enc.encode({square()}), QByteArray(";PU;SP1;PU400,3600;PD800,3600,800,3200,400,3200,400,3600"));
}
