#include "edit/CSVGCutPreparation.h"
#include "edit/CSVGIntersectionCheck.h"
#include "geometry/CSVGUtils.h"
#include "EditTestSupport.h"
#include "tests/support/XmlLint.h"
#include "svg/PlotOutput.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

namespace {

double polylineLength(const QPolygonF &p)
{
    double l = 0;
    for (int i = 1; i < p.size(); ++i)
        l += std::hypot(p[i].x() - p[i - 1].x(), p[i].y() - p[i - 1].y());
    return l;
}

// The "points" attributes of a segment text.
QVector<QPolygonF> polylinesOf(const QString &svg)
{
    QVector<QPolygonF> out;
    QRegularExpression re(QStringLiteral("points=\"([^\"]*)\""));
    for (auto it = re.globalMatch(svg); it.hasNext();) {
        const QStringList n = it.next().captured(1).split(' ', Qt::SkipEmptyParts);
        QPolygonF p;
        for (int i = 0; i + 1 < n.size(); i += 2)
            p << QPointF(n[i].toDouble(), n[i + 1].toDouble());
        out.append(p);
    }
    return out;
}

} // namespace

TEST(CutPreparation, LongDrawingBecomesSegmentsWithinTheirWindows)
{
    CSVGDocument doc;
    newDrawing(doc, 1500, 500);
    // 1200 mm of pieces: rectangles, a circle and a long bar across windows.
    addRect(doc, 10, 10, 100, 50);
    addRect(doc, 450, 100, 120, 60);
    addElement(doc, "circle", {{"cx", "800"}, {"cy", "200"}, {"r", "40"}});
    addRect(doc, 100, 300, 1100, 20);
    double expectedLength = 0;
    for (CSVGElement *c : doc.rootElement()->children())
        for (const QPolygonF &p : CSVGUtils::flattenPath(c->toShape()->transformedPath(), QTransform()))
            expectedLength += polylineLength(p);

    const QVector<CutSegment> segments = CSVGCutPreparation::prepareCutDocument(&doc, 500, false);
    ASSERT_EQ(segments.size(), 3);
    double total = 0;
    for (int k = 0; k < segments.size(); ++k) {
        EXPECT_FALSE(segments[k].refused);
        const QString &text = segments[k].svgText;
        ASSERT_FALSE(text.isEmpty());
        for (const QPolygonF &p : polylinesOf(text)) {
            total += polylineLength(p);
            for (const QPointF &pt : p) {
                // Each segment starts at x 0; points are written with 6 decimals.
                EXPECT_GE(pt.x(), -1e-5) << "segment " << k;
                EXPECT_LE(pt.x(), 500 + 1e-5) << "segment " << k;
            }
        }
        if (haveXmllint()) {
            EXPECT_TRUE(xmllintAccepts(text)) << text.left(300).toStdString();
        }
    }
    EXPECT_NEAR(total, expectedLength, 1e-3);
    EXPECT_EQ(doc.rootElement()->childCount(), 4) << "the drawing itself is untouched";

    EXPECT_TRUE(CSVGCutPreparation::prepareCutDocument(&doc, 0, false).isEmpty());
    EXPECT_TRUE(CSVGCutPreparation::prepareCutDocument(&doc, 1300, false).isEmpty()) << "fits in one segment";
    SKIP_WITHOUT_XMLLINT() << "; segments checked, well-formedness not";
}

// The plot dialog keeps its own copy for the next job: making the segments
// (cut-off marks, groups whose children are cut in another order) leaves it as
// it was, and the segments are the same each time.
TEST(CutPreparation, TheDrawingIsNeitherChangedNorReordered)
{
    CSVGDocument doc;
    newDrawing(doc, 1500, 500);
    addRect(doc, 900, 10, 100, 50);
    CSVGElement *group = addElement(doc, "g", {});
    addRect(doc, 100, 100, 400, 300, group);
    addRect(doc, 150, 150, 40, 40, group);
    addElement(doc, "circle", {{"cx", "700"}, {"cy", "200"}, {"r", "40"}});
    doc.setModified(false);
    const QString before = doc.toSvgText();

    const QVector<CutSegment> first = CSVGCutPreparation::prepareCutDocument(&doc, 400, true);
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(doc.toSvgText(), before);
    EXPECT_FALSE(doc.isModified());
    const QVector<CutSegment> second = CSVGCutPreparation::prepareCutDocument(&doc, 400, true);
    ASSERT_EQ(second.size(), first.size());
    for (int k = 0; k < first.size(); ++k)
        EXPECT_EQ(polylinesOf(second[k].svgText), polylinesOf(first[k].svgText)) << "segment " << k;
    // The marks end the last segment: two vertical lines right of the pieces.
    int marks = 0;
    for (const QPolygonF &p : polylinesOf(first.last().svgText))
        if (p.size() == 2 && p[0].x() == p[1].x())
            ++marks;
    EXPECT_EQ(marks, 2);
}

// A segment refused by the border test is told apart from an empty window.
TEST(CutPreparation, RefusedSegmentIsReported)
{
    CSVGDocument doc;
    newDrawing(doc, 1500, 500);
    addRect(doc, 10, 10, 100, 50);
    // Beyond the segment page's height (the canvas height, 1520): crosses its border.
    addRect(doc, 1100, 1500, 50, 100);
    EditTestEnvironment::prompter.messages.clear();
    const QVector<CutSegment> segments = CSVGCutPreparation::prepareCutDocument(&doc, 500, false);
    ASSERT_EQ(segments.size(), 3);
    EXPECT_FALSE(segments[0].refused);
    EXPECT_FALSE(segments[1].refused) << "an empty window is an empty page, not a refusal";
    EXPECT_FALSE(segments[1].svgText.isEmpty());
    EXPECT_TRUE(segments[2].refused);
    EXPECT_TRUE(segments[2].svgText.isEmpty());
    EXPECT_EQ(EditTestEnvironment::prompter.messages.size(), 1);
}

// Each segment is a page of the canvas size: its root carries that size, and
// a piece that reaches above y 0 or below the canvas height refuses its
// segment instead of sending the cutter off the material.
// The cutter flips y about the page height: a segment keeps the drawing's, so
// that it lands where the whole drawing would.
TEST(CutPreparation, SegmentsArePagesOfTheDrawingsHeight)
{
    const struct {
        const char *name;
        double y, height;
        bool refused;
    } cases[] = {
        {"inside", 100, 50, false},
        {"on the top and bottom edges", 0, 500, false},
        {"across the top", -20, 50, true},
        {"across the bottom", 480, 100, true},
        {"wholly above", -100, 50, true},
        {"wholly below", 600, 50, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CSVGDocument doc;
        newDrawing(doc, 1500, 500);
        addRect(doc, 10, 10, 100, 50);
        addRect(doc, 1100, c.y, 50, c.height);
        EditTestEnvironment::prompter.messages.clear();
        const QVector<CutSegment> segments = CSVGCutPreparation::prepareCutDocument(&doc, 500, false);
        ASSERT_EQ(segments.size(), 3);
        EXPECT_FALSE(segments[0].refused);
        EXPECT_EQ(segments[2].refused, c.refused);
        EXPECT_EQ(EditTestEnvironment::prompter.messages.size(), c.refused ? 1 : 0);
        for (const CutSegment &s : segments) {
            if (s.refused)
                continue;
            CSVGDocument page;
            ASSERT_TRUE(page.loadFromText(s.svgText, false));
            EXPECT_EQ(page.rootElement()->getAttribute("width"), "15000mm");
            EXPECT_EQ(page.rootElement()->getAttribute("height"), "500mm");
        }
    }
}

TEST(ExportSvgText, PiecesOnThePageInCuttingOrderWithEndLine)
{
    CSVGDocument doc;
    newDrawing(doc, 1000, 500);
    CSVGElement *right = addRect(doc, 600, 10, 50, 50);
    CSVGElement *leftLow = addRect(doc, 10, 300, 50, 50);
    CSVGElement *leftHigh = addRect(doc, 10, 10, 50, 50);
    addRect(doc, 1200, 10, 50, 50); // off the page
    right->setAttribute("position_id", "right", true);
    leftLow->setAttribute("position_id", "leftLow", true);
    leftHigh->setAttribute("position_id", "leftHigh", true);
    CSVGIntersectionCheck::checkIntersection(&doc, true);

    const QString text = PlotOutput::exportSvgText(&doc, -1, 0, -1, -1, true);
    ASSERT_FALSE(text.isEmpty());
    // First strip upwards (largest top first), then the next strip.
    const int a = text.indexOf("leftLow"), b = text.indexOf("leftHigh"), c = text.indexOf("\"right\"");
    ASSERT_GE(a, 0);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(text.count("<rect"), 3) << "the piece off the page is not plotted";
    // End line at the content's right edge plus "PlotEnd" (1), with a 1 mm gap at mid-height.
    EXPECT_TRUE(text.contains("M651.00 249.50 L651.00 0.00")) << text.toStdString();
    EXPECT_TRUE(text.contains("M651.00 250.50 L651.00 500.00"));
    if (haveXmllint()) {
        EXPECT_TRUE(xmllintAccepts(text));
    }

    // A piece crossing the border refuses the plot.
    addRect(doc, 990, 10, 50, 50);
    EditTestEnvironment::prompter.messages.clear();
    EXPECT_TRUE(PlotOutput::exportSvgText(&doc, -1, 0, -1, -1, false).isEmpty());
    EXPECT_EQ(EditTestEnvironment::prompter.messages.size(), 1);
    SKIP_WITHOUT_XMLLINT() << "; plot text checked, well-formedness not";
}

TEST(ExportSvgText, FrameBands)
{
    CSVGDocument doc;
    newDrawing(doc, 2000, 500);
    addRect(doc, 10, 10, 1190, 50);
    const QString banded = PlotOutput::exportSvgText(&doc, 1000, 0, 0, 1, false);
    EXPECT_GT(banded.count("<polyline"), 0);
    EXPECT_EQ(banded.count("<rect"), 0);
    CSVGDocument small;
    newDrawing(small, 2000, 500);
    addRect(small, 10, 10, 700, 50);
    const QString whole = PlotOutput::exportSvgText(&small, 1000, 0, 0, 1, false);
    EXPECT_EQ(whole.count("<polyline"), 0);
    EXPECT_EQ(whole.count("<rect"), 1);
}
