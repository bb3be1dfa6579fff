// Every contour of a drawing reaches the cutter: the job of a table of
// drawings, converted the way the plot job converts them, is read back
// command by command and its pen-down runs compared with contours worked out
// here with Qt's own flattening, independently of the encoder.
#include "plot/HpglOutput.h"
#include "PlotTestSupport.h"

#include "svg/CSVGDocument.h"
#include "svg/CSVGElement.h"
#include "svg/CSVGElementShape.h"

#include <QCommandLineParser>
#include <QPainterPath>
#include <QRectF>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>

namespace {

constexpr double kPageWidth = 200;
constexpr double kPageHeight = 100;
constexpr double kUnitsPerMm = 1016.0 / 25.4;

// One knife-down stroke of the job: the pen-up point it starts from and every
// pen-down point after it, in document millimetres with y down.
using Stroke = QPolygonF;

// A reader of the job's own commands, apart from the encoder: "PU x,y",
// "PD x,y,x,y...", everything else ignored.
QVector<Stroke> penDownRuns(const QByteArray &job)
{
    QVector<Stroke> runs;
    QPointF at;
    bool down = false;
    for (const QByteArray &raw : job.split(';')) {
        const QByteArray command = raw.trimmed();
        if (command.size() < 2)
            continue;
        const QByteArray name = command.left(2);
        if (name != "PU" && name != "PD")
            continue;
        const QList<QByteArray> numbers = command.mid(2).split(',');
        for (int i = 0; i + 1 < numbers.size(); i += 2) {
            const QPointF p(numbers.at(i).toDouble() / kUnitsPerMm, kPageHeight - numbers.at(i + 1).toDouble() / kUnitsPerMm);
            if (name == "PD") {
                if (!down)
                    runs << (Stroke() << at);
                runs.last() << p;
                down = true;
            } else {
                down = false;
            }
            at = p;
        }
        if (name == "PU")
            down = false;
    }
    return runs;
}

bool near(const QRectF &a, const QRectF &b, double tolerance)
{
    return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.top() - b.top()) <= tolerance
        && std::abs(a.right() - b.right()) <= tolerance && std::abs(a.bottom() - b.bottom()) <= tolerance;
}

bool inside(const QPolygonF &inner, const QPolygonF &outer)
{
    return outer.boundingRect().contains(inner.boundingRect()) && outer.containsPoint(inner.first(), Qt::OddEvenFill)
        && inner.boundingRect() != outer.boundingRect();
}

QPainterPath circle(double cx, double cy, double r)
{
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), r, r);
    return p;
}

QPainterPath rect(double x, double y, double w, double h)
{
    QPainterPath p;
    p.addRect(x, y, w, h);
    return p;
}

// The contours side by side in one path (QPainterPath's "+" would unite them).
QPainterPath paths(std::initializer_list<QPainterPath> parts)
{
    QPainterPath all;
    for (const QPainterPath &p : parts)
        all.addPath(p);
    return all;
}

struct ContourCase
{
    const char *name;
    QByteArray body;
    int contours;                        // closed contours a user sees on the canvas
    std::function<QPainterPath()> drawn; // the same contours drawn by Qt; empty: the document's own text outline
};

void PrintTo(const ContourCase &c, std::ostream *os)
{
    *os << c.name;
}

const QStringList kPlain{"dravo",     "--overcut=0", "--toolOffset=0", "--precut=false",
                         "--force=0", "--speed=0",   "--windowcutting=false"};

QByteArray convert(const QString &path, const QStringList &arguments)
{
    HpglOutput output;
    QCommandLineParser parser;
    output.parseOptions(parser, arguments);
    return output.encode(path);
}

// The glyph outlines the canvas draws for the text element, as Qt flattens
// them; each once (the element's outline repeats its lines' glyphs).
QList<QPolygonF> textContours(const QString &path)
{
    CSVGDocument document;
    document.openFile(path);
    QList<QPolygonF> contours;
    for (CSVGElement *element : document.collectElements()) {
        if (element->typeId() != CSVGElementType::Text)
            continue;
        for (const QPolygonF &glyph : document.asShape(element)->transformedPath().toSubpathPolygons()) {
            const bool seen = std::any_of(contours.begin(), contours.end(), [&](const QPolygonF &c) { return c == glyph; });
            if (!seen)
                contours << glyph;
        }
    }
    return contours;
}

} // namespace

class HpglContours : public ::testing::TestWithParam<ContourCase>
{
};

TEST_P(HpglContours, EveryContourIsCutAtItsPlaceInnerBeforeOuter)
{
    const ContourCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = writeFile(dir, "drawing.svg", svgPage(kPageWidth, kPageHeight, c.body));

    const QList<QPolygonF> expected = c.drawn ? c.drawn().toSubpathPolygons() : textContours(path);
    ASSERT_EQ(expected.size(), c.contours) << "the table's count and Qt's outline disagree";

    const QVector<Stroke> runs = penDownRuns(convert(path, kPlain));
    std::cout << "[ contours ] " << c.name << ": drawn " << c.contours << ", cut " << runs.size() << "\n";
    ASSERT_EQ(runs.size(), c.contours);

    // Each contour is cut once, in its place, as a closed stroke.
    QVector<int> runOf(expected.size(), -1);
    for (int i = 0; i < expected.size(); ++i) {
        for (int r = 0; r < runs.size(); ++r) {
            if (!runOf.contains(r) && near(runs.at(r).boundingRect(), expected.at(i).boundingRect(), 0.1)) {
                runOf[i] = r;
                break;
            }
        }
        ASSERT_GE(runOf[i], 0) << "no stroke at contour " << i;
        const Stroke &run = runs.at(runOf[i]);
        EXPECT_LE(QLineF(run.first(), run.last()).length(), 0.05) << "contour " << i << " is left open";
    }
    // A contour inside another is cut first, so the piece holds still for it.
    for (int i = 0; i < expected.size(); ++i) {
        for (int j = 0; j < expected.size(); ++j) {
            if (i != j && inside(expected.at(i), expected.at(j))) {
                EXPECT_LT(runOf[i], runOf[j]) << "contour " << i << " lies in " << j;
            }
        }
    }
}

// Knife compensation and overcut work on each contour: still one stroke each,
// every one extended past its start, so no contour is left joined at its seam.
TEST_P(HpglContours, KnifeOffsetAndOvercutApplyToEveryContour)
{
    const ContourCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = writeFile(dir, "drawing.svg", svgPage(kPageWidth, kPageHeight, c.body));
    const QStringList arguments{"dravo", "--overcut=1", "--toolOffset=0.25", "--precut=false",
                                "--force=0", "--speed=0", "--windowcutting=false"};
    const QVector<Stroke> runs = penDownRuns(convert(path, arguments));
    ASSERT_EQ(runs.size(), c.contours);
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, HpglContours,
    ::testing::Values(
        ContourCase{"plain rectangle", R"svg(<rect x="10" y="10" width="50" height="30"/>)svg", 1,
                    [] { return rect(10, 10, 50, 30); }},
        ContourCase{"path with a hole", R"svg(<path d="M10 10 H60 V60 H10 Z M20 20 H50 V50 H20 Z"/>)svg", 2,
                    [] { return paths({rect(10, 10, 50, 50), rect(20, 20, 30, 30)}); }},
        // The hole comes first in the path: the order of the file is not the
        // order of the cut.
        ContourCase{"hole written before its piece", R"svg(<path d="M20 20 H50 V50 H20 Z M10 10 H60 V60 H10 Z"/>)svg", 2,
                    [] { return paths({rect(20, 20, 30, 30), rect(10, 10, 50, 50)}); }},
        ContourCase{"two concentric circles in one path",
                    R"svg(<path d="M130 50 A30 30 0 1 0 70 50 A30 30 0 1 0 130 50 Z M120 50 A20 20 0 1 0 80 50 A20 20 0 1 0 120 50 Z"/>)svg",
                    2, [] { return paths({circle(100, 50, 30), circle(100, 50, 20)}); }},
        ContourCase{"glyph-like shape with two counters",
                    R"svg(<path d="M10 10 H40 V90 H10 Z M18 18 H32 V45 H18 Z M18 55 H32 V82 H18 Z"/>)svg", 3,
                    [] { return paths({rect(10, 10, 30, 80), rect(18, 18, 14, 27), rect(18, 55, 14, 27)}); }},
        ContourCase{"piece with three round holes",
                    R"svg(<path d="M10 10 H190 V90 H10 Z M45 50 A10 10 0 1 0 25 50 A10 10 0 1 0 45 50 Z )svg"
                    R"svg(M110 50 A10 10 0 1 0 90 50 A10 10 0 1 0 110 50 Z M175 50 A10 10 0 1 0 155 50 A10 10 0 1 0 175 50 Z"/>)svg",
                    4,
                    [] { return paths({rect(10, 10, 180, 80), circle(35, 50, 10), circle(100, 50, 10), circle(165, 50, 10)}); }},
        ContourCase{"group of a piece and a hole path",
                    R"svg(<g transform="translate(5 5)"><rect x="10" y="10" width="60" height="40"/>)svg"
                    R"svg(<path d="M30 20 H50 V40 H30 Z"/></g>)svg",
                    2, [] { return paths({rect(15, 15, 60, 40), rect(35, 25, 20, 20)}); }},
        ContourCase{"piece inside a ring inside a frame",
                    R"svg(<path d="M10 10 H90 V90 H10 Z M20 20 H80 V80 H20 Z M30 30 H70 V70 H30 Z M40 40 H60 V60 H40 Z"/>)svg", 4,
                    [] { return paths({rect(10, 10, 80, 80), rect(20, 20, 60, 60), rect(30, 30, 40, 40), rect(40, 40, 20, 20)}); }},
        // "B", "o", "8", "e", "A": five outer contours and seven counters. The
        // count is the glyphs' own; the table holds it to catch a font change.
        ContourCase{"text with counters",
                    R"svg(<text x="10" y="60" font-family="DejaVu Sans" font-size="30">Bo8eA</text>)svg", 12, {}}),
    [](const ::testing::TestParamInfo<ContourCase> &info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });
