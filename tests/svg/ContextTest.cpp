/*
 * Checks the shared name vocabulary and the value arithmetic that reading and writing a drawing
 * rest on. The context is one instance for the whole program, so attribute names entered by one
 * test remain for the next, and counts are compared with a starting value. Numbers are followed
 * into text and back, and matrices build on that same text form. The geometry tests dwell on
 * degenerate input: coinciding points, singular matrices, empty outlines and touching edges.
 */
#include "svg/context/CSVGContext.h"
#include "QtPrinters.h"
#include "svg/context/CSVGElementType.h"
#include "svg/context/CSVGMatrix.h"
#include "svg/context/CSVGNameTable.h"
#include "svg/context/CSVGRect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <thread>
#include <vector>

TEST(Vocabulary, TagIds)
{
    CSVGContext &ctx = CSVGContext::instance();
    // A tag outside the vocabulary gives -1. The other numbers are fixed positions, so a tag
    // inserted ahead of one of them shifts it and fails here.
    EXPECT_EQ(ctx.tagId("foreignObject"), -1);
    EXPECT_EQ(ctx.tagId("textPath"), -1);
    EXPECT_EQ(ctx.tagId("clipPath"), 21);
    EXPECT_EQ(ctx.tagId("svg"), 82);
    EXPECT_EQ(ctx.tagId("vxlayout"), 96);
}

// The named type ids are the vocabulary's positions.
TEST(Vocabulary, ElementTypeIdsNameTheirTags)
{
    using namespace CSVGElementType;
    const struct {
        Id id;
        const char *tag;
    } cases[] = {{Cdata, "[CDATA["}, {Comment, "comment_node"}, {Doctype, "DOCTYPE"}, {A, "a"},
                 {ClipPath, "clipPath"}, {G, "g"}, {LinearGradient, "linearGradient"}, {Path, "path"},
                 {Style, "style"}, {Svg, "svg"}, {Text, "text"}, {Tspan, "tspan"}, {Use, "use"},
                 {TextContent, "textcontent"}, {VxLayout, "vxlayout"}};
    CSVGContext &ctx = CSVGContext::instance();
    for (const auto &c : cases) {
        // Checked in both directions, so that an id and its tag cannot drift apart. The table also
        // has entries that are no element names, such as "[CDATA[".
        EXPECT_EQ(ctx.tagId(c.tag), c.id) << c.tag;
        EXPECT_EQ(ctx.tagName(c.id), c.tag);
    }
}

TEST(Vocabulary, StyleProperties)
{
    CSVGContext &ctx = CSVGContext::instance();
    EXPECT_TRUE(ctx.isStyleProperty(0));
    EXPECT_TRUE(ctx.isStyleProperty(68));
    // The answer is no plain range check: 26 and 28 lie between 0 and 68 and are not style
    // properties. Larger ids answer false whether or not a name has been entered for them.
    EXPECT_FALSE(ctx.isStyleProperty(26));
    EXPECT_FALSE(ctx.isStyleProperty(28));
    EXPECT_FALSE(ctx.isStyleProperty(255));
    EXPECT_FALSE(ctx.isStyleProperty(1000));
}

TEST(Vocabulary, AttributeGrowthIsStableAndThreadSafe)
{
    CSVGContext &ctx = CSVGContext::instance();
    // Taken first because earlier tests may have entered names. The sums below also need
    // "test-attr-a" and the "thread-attr-" names to be new, so no other test may use them.
    const int before = ctx.attributeCount();
    const int a = ctx.attributeId("test-attr-a");
    EXPECT_GE(a, 69);
    EXPECT_EQ(ctx.attributeId("test-attr-a"), a);
    EXPECT_EQ(ctx.attributeName(a), "test-attr-a");
    EXPECT_EQ(ctx.attributeName(-1), "");
    // The count is one past the last id; asking for its name gives an empty string, as -1 does.
    EXPECT_EQ(ctx.attributeName(ctx.attributeCount()), "");
    EXPECT_EQ(ctx.attributeCount(), before + 1);

    // Eight threads learn the same 200 names: each name gets exactly one id.
    std::vector<std::thread> threads;
    // Sized before the threads start, and each thread appends to its own vector, so the test needs
    // no lock here.
    std::vector<std::vector<int>> ids(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                ids[t].push_back(ctx.attributeId(QStringLiteral("thread-attr-%1").arg(i)));
        });
    for (auto &th : threads)
        th.join();
    for (int t = 1; t < 8; ++t)
        EXPECT_EQ(ids[t], ids[0]);
    // The 1600 requests add 200 names, not one for each request.
    EXPECT_EQ(ctx.attributeCount(), before + 1 + 200);
}

// A name is found alike held as UTF-16 or as Latin-1 bytes (the reader of a 7-bit file
// looks its names up in place): every name of both vocabularies, and names that differ
// from one only by a character, its case or its length are found in neither form.
TEST(Vocabulary, NamesAreFoundAlikeHeldWideOrAsBytes)
{
    CSVGContext &ctx = CSVGContext::instance();
    for (int id = 0; id < CSVGElementType::Count; ++id) {
        const QString name = ctx.tagName(id);
        // QLatin1String only points at these bytes, so the array has to outlive the lookups.
        const QByteArray bytes = name.toLatin1();
        EXPECT_EQ(ctx.tagId(name), id) << bytes.constData();
        EXPECT_EQ(ctx.tagId(QStringView(name)), id) << bytes.constData();
        EXPECT_EQ(ctx.tagId(QLatin1String(bytes)), id) << bytes.constData();
    }
    // Entered at run time, so that the loop below meets a learned name as well as the built-in
    // ones.
    const int entered = ctx.attributeId(QStringLiteral("entered-by-the-test"));
    ASSERT_GE(entered, 0);
    for (int id = 0; id < ctx.attributeCount(); ++id) {
        const QString name = ctx.attributeName(id);
        const QByteArray bytes = name.toLatin1();
        EXPECT_EQ(ctx.knownAttributeId(name), id) << bytes.constData();
        EXPECT_EQ(ctx.knownAttributeId(QLatin1String(bytes)), id) << bytes.constData();
    }
    // These go through knownAttributeId(), which only looks; attributeId() would enter each miss
    // as a new name.
    for (const char *miss : {"", "d ", "D", "fil", "filll", "Fill", "strokewidth", "xlink:hreF", "entered-by-the-tes"}) {
        EXPECT_EQ(ctx.knownAttributeId(QString::fromLatin1(miss)), -1) << miss;
        EXPECT_EQ(ctx.knownAttributeId(QLatin1String(miss)), -1) << miss;
        EXPECT_EQ(ctx.tagId(QLatin1String(miss)), -1) << miss;
    }
    // A name read past Latin-1 is no name of the vocabulary.
    EXPECT_EQ(ctx.knownAttributeId(QStringLiteral("f\u0169ll")), -1);
}

// The name of an id, once given, is read without the lock from where it was put: more
// names entered meanwhile (several blocks of them) neither move nor change it.
TEST(Vocabulary, AnEnteredNameStaysWhereItIsWhileMoreAreEntered)
{
    CSVGContext &ctx = CSVGContext::instance();
    const int first = ctx.attributeId(QStringLiteral("stays-put-0"));
    // Keeps the address, not a copy, because the test is about the string staying in place.
    const QString *where = &ctx.attributeName(first);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            const int count = ctx.attributeCount();
            // Reads the newest name while the other thread is adding more. If the count went up
            // before its name was in place, this would be empty.
            const QString &last = ctx.attributeName(count - 1);
            EXPECT_FALSE(last.isEmpty());
            EXPECT_EQ(ctx.knownAttributeId(last), count - 1);
        }
    });
    for (int i = 1; i < 600; ++i)
        ctx.attributeId(QStringLiteral("stays-put-%1").arg(i));
    // Must come before join(), as the reader loops until it sees the flag.
    done = true;
    reader.join();
    EXPECT_EQ(&ctx.attributeName(first), where);
    EXPECT_EQ(*where, QStringLiteral("stays-put-0"));
    EXPECT_EQ(ctx.knownAttributeId(QLatin1String("stays-put-599")), ctx.knownAttributeId(QStringLiteral("stays-put-599")));
    // The comparison above would also hold if both lookups failed with -1; reading the name back
    // rules that out.
    EXPECT_EQ(ctx.attributeName(ctx.knownAttributeId(QLatin1String("stays-put-321"))), QStringLiteral("stays-put-321"));
}

// The table itself: grown past its first size every name is found, and a name entered
// again takes its new id, as the program's names did in a hash.
TEST(Vocabulary, NameTableFindsEveryNameItGrewTo)
{
    CSVGNameTable table;
    for (int i = 0; i < 3000; ++i)
        table.add(QStringLiteral("name-%1").arg(i), quint16(i));
    EXPECT_EQ(table.size(), 3000);
    for (int i = 0; i < 3000; ++i) {
        const QString name = QStringLiteral("name-%1").arg(i);
        EXPECT_EQ(table.find(name), i);
        // The temporary byte array lives until the end of the full expression, long enough for the
        // lookup.
        EXPECT_EQ(table.find(QLatin1String(name.toLatin1())), i);
    }
    EXPECT_EQ(table.find(QStringLiteral("name-3000")), -1);
    // Entering "name-7" again replaces its id 7 with 4000 and adds no entry, so the size stays
    // 3000.
    table.add(QStringLiteral("name-7"), 4000);
    EXPECT_EQ(table.find(QStringLiteral("name-7")), 4000);
    EXPECT_EQ(table.size(), 3000);
    EXPECT_EQ(CSVGNameTable().find(QStringLiteral("any")), -1);
}

TEST(ValueText, NumberToText)
{
    // A tiny remainder above the whole part is dropped: 10.00009 becomes "10". The whole part is
    // cut, not rounded, so 2.99999 leaves 0.99999 over and is written with six decimals. -0.00005
    // becomes "0", with no minus sign.
    const struct { double in; const char *out; } cases[] = {
        {10, "10"}, {10.00009, "10"}, {10.0002, "10.000200"}, {-3.5, "-3.500000"}, {0.99999, "0.999990"},
        {3.00005, "3"}, {-0.00005, "0"}, {2.99999, "2.999990"},
        // Never non-finite or wrapped 32-bit text.
        {std::nan(""), "0"}, {std::numeric_limits<double>::infinity(), "0"}, {-std::numeric_limits<double>::infinity(), "0"},
        {5e9, "5000000000"}, {-3e10, "-30000000000"}, {4294967296.5, "4294967296.500000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CSVGContext::numberToText(c.in), QString::fromLatin1(c.out)) << c.in;
}

TEST(ValueText, TextToNumber)
{
    const double pt = CSVGContext::instance().pointsToPixels();
    // An inch is 96 and an em 16, while mm, px and ex leave the number as it is. Units are
    // case-sensitive, so "5Em" is 5. An exponent counts only when no unit follows: "1.5e3" is 1500
    // but "1e3px" is 1. Extra decimals are cut, not rounded, and a value too large for a double
    // gives 0.
    const struct { const char *in; double out; } cases[] = {
        {"", 0}, {"  -4.25", -4.25}, {"+4", 4}, {".5", 0.5}, {"1.2345678", 1.23456}, {"12in", 1152},
        {"50%", 0.5}, {"1.5e3", 1500}, {"1e-2", 0.01}, {"1e+5", 100000}, {"2em", 32}, {"12mm", 12},
        {"12px", 12}, {"1e3px", 1}, {"5ex", 5}, {"5Em", 5}, {"abc", 0}, {"1e999", 0},
        {"99999999999999999999999", 1e23},
    };
    // The tolerance grows with the value: 1e-9 up to 1, but 1e14 for 1e23, where doubles lie far
    // apart.
    for (const auto &c : cases)
        EXPECT_NEAR(CSVGContext::textToNumber(QString::fromLatin1(c.in)), c.out, 1e-9 * std::max(1.0, std::fabs(c.out))) << c.in;
    // The factor comes from the context, so the expected value is built from it and not written as
    // a number.
    EXPECT_DOUBLE_EQ(CSVGContext::textToNumber("3pt"), 3 * pt);
}

namespace {
bool sameBits(double a, double b)
{
    // Comparing bytes tells 0.0 from -0.0, which == does not, and lets a NaN equal itself.
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

// A number written and read back is known without the text: the same value to the
// bit, near integers, at the rounding of the sixth decimal, on halves and far out.
TEST(ValueText, NumberAsWrittenIsTheNumberReadBack)
{
    std::vector<double> cases = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 0.0001, -0.0001, 0.00010001, 0.99995,
                                 0.99999949, 0.9999995, 0.9999996, 1.0000004, 1.0000006, 12.3456785, 12.3456775,
                                 0.0078125, -0.0078125, 1.0 / 3.0, -2.0 / 3.0, 0.70710678118654757, 0.1 + 0.2,
                                 999999.999999, 999999.9999996, 1e6 + 0.25, -1e6 - 0.5, 123456789.123456,
                                 2147483647.0, -2147483648.0, 3e9 + 0.5, 1e15, -1e16, 4.9e-324, 1e-7,
                                 std::numeric_limits<double>::infinity(), std::nan("")};
    // Offsets a drag gives on a canvas: sums of quarter pixels at odd zooms.
    std::uint64_t seed = 88172645463325252ull;
    // The generator starts from a fixed value, so a failure comes back with the same numbers. The
    // state must not be zero, since the shifts would keep it there.
    for (int i = 0; i < 200000; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        const double unit = static_cast<double>(seed % 1000003) / 1000003.0;
        // The power runs from -2 to 6, so sizes reach from below 0.01 up to a million; the lowest
        // bit of the state picks the sign.
        const double scale = std::pow(10.0, static_cast<int>(seed % 9) - 2);
        cases.push_back((seed & 1 ? -1 : 1) * unit * scale);
        // Right at the sixth decimal's halves.
        cases.push_back(static_cast<double>(seed % 100000000) / 1e6 + 5e-7);
    }
    for (double x : cases) {
        // The way through the text is the reference that the shortcut has to match.
        const double read = CSVGContext::textToNumber(CSVGContext::numberToText(x));
        ASSERT_TRUE(sameBits(CSVGContext::numberAsWritten(x), read))
            << std::setprecision(17) << x << " reads back as " << read;
    }
}

TEST(Matrix, AsWrittenIsTheMatrixReadBackFromItsText)
{
    CSVGMatrix rotated;
    rotated.rotate(33.3);
    rotated.translate(20.0 / 3.0, -0.00004);
    const CSVGMatrix cases[] = {CSVGMatrix(), CSVGMatrix(1, 0, 0, 1, 20.25, -7.5), rotated,
                                CSVGMatrix(1.5, 0.1234567, -0.9999996, 2.0000004, 1e7 + 0.3, 0.0000001)};
    for (const CSVGMatrix &m : cases) {
        CSVGMatrix read;
        // Going through the text is what saving and loading again would do to the matrix.
        read.setFromTransformList(m.toString());
        const CSVGMatrix written = m.asWritten();
        for (auto [x, y] : {std::pair{written.a, read.a}, {written.b, read.b}, {written.c, read.c},
                            {written.d, read.d}, {written.e, read.e}, {written.f, read.f}})
            EXPECT_TRUE(sameBits(x, y)) << m.toString().toStdString();
    }
}

TEST(ValueText, SplitReplaceUrl)
{
    // Empty pieces are left out: "a,,b," gives two parts, not four.
    EXPECT_EQ(CSVGContext::split("a,,b,", ","), QStringList({"a", "b"}));
    EXPECT_TRUE(CSVGContext::split(",,", ",").isEmpty());
    // The replacement contains the text searched for, so a search that went over its own output
    // would never end.
    EXPECT_EQ(CSVGContext::replaceAll("aXbX", "X", "XX"), "aXXbXX");
    EXPECT_EQ(CSVGContext::urlTarget("url(#a1)"), "a1");
    EXPECT_EQ(CSVGContext::urlTarget("#g"), "g");
    // Text that is neither url(#...) nor #... comes back as it is.
    EXPECT_EQ(CSVGContext::urlTarget("none"), "none");
    const QString id1 = CSVGContext::instance().makeTimeStampId();
    const QString id2 = CSVGContext::instance().makeTimeStampId();
    EXPECT_EQ(id1.size() >= 11, true);
    // Two ids asked for one right after the other must still differ.
    EXPECT_NE(id1, id2);
}

TEST(Geometry, QuadrantOffsetAndPolygon)
{
    // Coinciding points have no direction: the quadrant is 0, and the offset below is (0, 0), not
    // the point itself.
    EXPECT_EQ(CSVGContext::quadrant({1, 1}, {1, 1}), 0);
    EXPECT_EQ(CSVGContext::offsetPoint({1, 1}, {1, 1}, 5, true), CSVGPoint(0, 0));
    // On a vertical line x does not change, so a slope worked out as dy / dx would divide by zero.
    const CSVGPoint vertical = CSVGContext::offsetPoint({0, 0}, {0, 10}, 2, true);
    EXPECT_TRUE(std::isfinite(vertical.x) && std::isfinite(vertical.y));
    QVector<CSVGPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The same outline the other way round: the direction of drawing must not decide what is
    // inside.
    QVector<CSVGPoint> reversed(square.rbegin(), square.rend());
    EXPECT_FALSE(CSVGContext::pointInPolygon({}, {1, 1}));
    EXPECT_TRUE(CSVGContext::pointInPolygon(square, {5, 5}));
    EXPECT_TRUE(CSVGContext::pointInPolygon(reversed, {5, 5}));
    EXPECT_FALSE(CSVGContext::pointInPolygon(square, {15, 5}));
}

static CSVGMatrix parsed(const char *text)
{
    // Starts as the identity, which is also what a list with nothing usable in it leaves behind.
    CSVGMatrix m;
    m.setFromTransformList(QString::fromLatin1(text));
    return m;
}

static void expectMaps(const CSVGMatrix &m, CSVGPoint in, CSVGPoint out)
{
    // Judges a matrix by where it sends a point, so the expected values can be worked out by hand
    // from the transform list.
    const CSVGPoint p = m.map(in);
    EXPECT_NEAR(p.x, out.x, 1e-5);
    EXPECT_NEAR(p.y, out.y, 1e-5);
}

TEST(Matrix, TransformLists)
{
    EXPECT_TRUE(parsed("").isIdentity());
    expectMaps(parsed("translate(5)"), {0, 0}, {5, 0});
    expectMaps(parsed("scale(3)"), {1, 1}, {3, 3});
    // A second factor of 0 does not flatten the shape: y is scaled by 2, like x.
    expectMaps(parsed("scale(2 0)"), {1, 1}, {2, 2});
    // A minus sign does not separate two numbers here, and the shift in y comes out as 0.
    expectMaps(parsed("translate(10-5)"), {0, 0}, {10, 0});
    // The rightmost transform acts first: (1,1) is doubled to (2,2), then moved to (12,22). In the
    // other order it is moved to (11,21), then doubled to (22,42).
    expectMaps(parsed("translate(10,20) scale(2)"), {1, 1}, {12, 22});
    expectMaps(parsed("scale(2) translate(10,20)"), {1, 1}, {22, 42});
    expectMaps(parsed("translate(10,20)scale(2)"), {1, 1}, {12, 22});
    expectMaps(parsed("translate(10,20), scale(2)"), {1, 1}, {12, 22});
    // The seventh number is ignored: x = 1*1 + 5 = 6 and y = 2*1 + 6 = 8.
    expectMaps(parsed("matrix(1 2 3 4 5 6 7)"), {1, 0}, {6, 8});
    // Without its closing bracket the transform is dropped whole, while an unknown name, as in the
    // next case, is skipped and the rest still applies.
    EXPECT_TRUE(parsed("translate(10 20").isIdentity());
    expectMaps(parsed("foo(1) translate(1 2)"), {0, 0}, {1, 2});
    expectMaps(parsed("translate(+3, 1e+1)"), {0, 0}, {3, 10});
    // rotate about a centre keeps the centre fixed
    expectMaps(parsed("rotate(90 10 10)"), {10, 10}, {10, 10});
    // Seen from the centre the point is at (10,0); a quarter turn takes it to (0,10), which is
    // (10,20) in the drawing.
    expectMaps(parsed("rotate(90 10 10)"), {20, 10}, {10, 20});
    expectMaps(parsed("skewX(45)"), {0, 1}, {1, 1});
    expectMaps(parsed("skewY(45)"), {1, 0}, {1, 1});
    // cos 90 truncates to 0; sin 90 lies just below 1, so it keeps six decimals.
    EXPECT_EQ(parsed("rotate(90)").toString(), "matrix(0,1.000000,-1.000000,0,0,0)");
    EXPECT_EQ(CSVGMatrix().toString(), "matrix(1,0,0,1,0,0)");
}

TEST(Matrix, StepsAndInversion)
{
    CSVGMatrix outer(1, 0, 0, 1, 10, 0);
    // rotate() turns the shift already in the matrix as well, taking (10,0) to (0,10).
    // rotateLocal() below acts inside it and leaves the shift alone.
    outer.rotate(90);
    EXPECT_NEAR(outer.e, 0, 1e-5);
    EXPECT_NEAR(outer.f, 10, 1e-5);
    CSVGMatrix local(1, 0, 0, 1, 10, 0);
    local.rotateLocal(90);
    EXPECT_NEAR(local.e, 10, 1e-9);
    EXPECT_NEAR(local.f, 0, 1e-9);

    CSVGMatrix m = parsed("translate(3,4) scale(2)");
    CSVGMatrix inv = m;
    inv.invert();
    inv.multiply(m);
    expectMaps(inv, {7, 9}, {7, 9});

    CSVGMatrix singular(0, 0, 0, 0, 5, 5);
    // A matrix without an inverse becomes the identity, and its shift of (5,5) goes too.
    singular.invert();
    EXPECT_TRUE(singular.isIdentity());
    EXPECT_EQ(singular.toString(), "matrix(1,0,0,1,0,0)");
    CSVGMatrix huge(1e308, 0, 0, 1e308, 0, 0);
    // 1e308 times 10 is past the range of a double, yet the text must hold plain numbers that can
    // be read again.
    huge.scale(10, 10);
    EXPECT_EQ(huge.toString().contains("nan") || huge.toString().contains("inf"), false);
}

TEST(Rect, EdgesAndTransform)
{
    // A width of 4e-7 counts as none, whatever the height. A negative width is not taken as empty.
    EXPECT_TRUE(CSVGRect(0, 0, 4e-7, 10).isEmpty());
    EXPECT_FALSE(CSVGRect(0, 0, -1, 10).isEmpty());
    const CSVGRect a(0, 0, 10, 10), b(10, 0, 5, 5);
    // The two share only the line x = 10: touching edges count as meeting, and points on an edge
    // as inside.
    EXPECT_TRUE(a.intersects(b));
    EXPECT_TRUE(a.contains(a));
    EXPECT_TRUE(a.contains(CSVGPoint(10, 5)));
    CSVGMatrix r;
    r.rotate(45);
    const CSVGRect t = a.transformed(r);
    // The corners turn to (0,0), (7.071,7.071), (0,14.142) and (-7.071,7.071); the result is the
    // upright box around them.
    EXPECT_NEAR(t.x, -7.071, 1e-3);
    EXPECT_NEAR(t.y, 0, 1e-3);
    EXPECT_NEAR(t.width, 14.142, 1e-3);
    EXPECT_NEAR(t.height, 14.142, 1e-3);
    // In this form width and height hold the right and bottom edges: 1 + 3 = 4 and 2 + 4 = 6.
    const CSVGRect e = CSVGRect(1, 2, 3, 4).edges();
    EXPECT_EQ(e.width, 4);
    EXPECT_EQ(e.height, 6);
}
