// A piece with a hole, grouped by the automatic grouping, goes through the
// intersection check, the cutting order, the cut-path preparation and plot
// output as one piece.

#include "edit/CSVGCutPreparation.h"
#include "edit/CSVGDataRepair.h"
#include "edit/CSVGIntersectionCheck.h"
#include "geometry/CSVGUtils.h"
#include "EditTestSupport.h"
#include "svg/PlotOutput.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Outline 100..300 with a hole 150..200, and a plain piece to its right.
struct GroupedDrawing
{
    GroupedDrawing(double pageWidth = 1000)
    {
        newDrawing(doc, pageWidth, 500);
        addRect(doc, 100, 100, 200, 200)->setAttribute("position_id", "7", true);
        addRect(doc, 150, 150, 50, 50)->setAttribute("position_id", "7", true);
        plain = addRect(doc, 400, 100, 100, 100);
        EXPECT_EQ(CSVGDataRepair::autoGroup(&doc), 1);
        for (CSVGElement *c : doc.rootElement()->children())
            if (c->tagName() == "g")
                group = c;
    }
    CSVGDocument doc;
    CSVGElement *plain = nullptr;
    CSVGElement *group = nullptr;
};

double boxArea(CSVGElement *e)
{
    const CSVGRect r = e->toShape()->bounds();
    return r.width * r.height;
}

// Bounding boxes of the "points" lists of a segment text.
QVector<QRectF> polylineBoxes(const QString &svg)
{
    QVector<QRectF> out;
    QRegularExpression re(QStringLiteral("points=\"([^\"]*)\""));
    for (auto it = re.globalMatch(svg); it.hasNext();) {
        const QStringList n = it.next().captured(1).split(QRegularExpression("[ ,]"), Qt::SkipEmptyParts);
        QPolygonF p;
        for (int i = 0; i + 1 < n.size(); i += 2)
            p << QPointF(n[i].toDouble(), n[i + 1].toDouble());
        out.append(p.boundingRect());
    }
    return out;
}

bool hasBox(const QVector<QRectF> &boxes, const QRectF &want)
{
    return std::any_of(boxes.begin(), boxes.end(), [&want](const QRectF &b) {
        return std::abs(b.left() - want.left()) < 1e-3 && std::abs(b.top() - want.top()) < 1e-3
            && std::abs(b.width() - want.width()) < 1e-3 && std::abs(b.height() - want.height()) < 1e-3;
    });
}

} // namespace

TEST(GroupedPiece, AutomaticGroupMakesOnePieceWithItsHole)
{
    GroupedDrawing d;
    ASSERT_TRUE(d.group);
    ASSERT_EQ(d.doc.rootElement()->childCount(), 2);
    ASSERT_TRUE(d.group->isShape());
    ASSERT_EQ(d.group->childCount(), 2);
    // The piece's outline in document coordinates holds the outer outline and the hole.
    const QList<QPolygonF> outlines = CSVGUtils::flattenPath(d.group->toShape()->transformedPath(), QTransform());
    EXPECT_EQ(outlines.size(), 2);
    const CSVGRect b = d.group->toShape()->bounds();
    EXPECT_NEAR(b.x, 100, 1e-9);
    EXPECT_NEAR(b.width, 200, 1e-9);
}

TEST(GroupedPiece, IntersectionCheckTakesTheGroupAsOnePiece)
{
    for (bool optimized : {false, true}) {
        GroupedDrawing d;
        ASSERT_TRUE(d.group);
        // The hole lies inside the outline, but both belong to the same piece.
        CSVGIntersectionCheck::checkIntersectionOptimized(&d.doc, optimized);
        EXPECT_TRUE(d.doc.intersectingIds().isEmpty()) << optimized;
        EditTestEnvironment::prompter.messages.clear();
        EXPECT_TRUE(PlotOutput::warnPiecesIntersect(&d.doc));
        EXPECT_TRUE(EditTestEnvironment::prompter.messages.isEmpty());

        // A piece over the group's outline is found together with the group.
        CSVGElement *over = addRect(d.doc, 280, 120, 40, 40);
        CSVGIntersectionCheck::checkIntersectionOptimized(&d.doc, optimized);
        EXPECT_TRUE(d.doc.intersectingIds().contains(d.group->getId())) << optimized;
        EXPECT_TRUE(d.doc.intersectingIds().contains(over->getId())) << optimized;
        EXPECT_FALSE(d.doc.intersectingIds().contains(d.plain->getId())) << optimized;
        EXPECT_EQ(d.doc.intersectingIds().size(), 2) << "group members are not pieces of their own";
        EXPECT_FALSE(PlotOutput::warnPiecesIntersect(&d.doc));
    }
}

TEST(GroupedPiece, TearLineGroupIsNoPieceButCrossingThePageStillWarns)
{
    GroupedDrawing d;
    // A tear line around everything: a group whose part carries the mark.
    CSVGElement *tear = addElement(d.doc, "g", {});
    addRect(d.doc, 90, 90, 420, 220, tear)->setAttribute("tear_line", "true", true);
    ASSERT_TRUE(tear->isTearLine());
    for (bool optimized : {false, true}) {
        CSVGIntersectionCheck::checkIntersectionOptimized(&d.doc, optimized);
        EXPECT_TRUE(d.doc.intersectingIds().isEmpty()) << optimized;
    }
    EXPECT_TRUE(PlotOutput::warnPiecesIntersect(&d.doc));

    // Tear lines are not pieces of the check, but one over the page border stops cutting.
    addRect(d.doc, 900, 90, 200, 50, tear)->setAttribute("tear_line", "true", true);
    CSVGIntersectionCheck::checkIntersectionOptimized(&d.doc, true);
    EXPECT_TRUE(d.doc.intersectingIds().isEmpty());
    EditTestEnvironment::prompter.messages.clear();
    EXPECT_FALSE(PlotOutput::warnPiecesIntersect(&d.doc));
    EXPECT_EQ(EditTestEnvironment::prompter.messages.size(), 1);
}

TEST(GroupedPiece, CuttingOrderPlacesTheGroupWithItsLargestChildLast)
{
    GroupedDrawing d;
    ASSERT_TRUE(d.group);
    CSVGElement *root = d.doc.rootElement();
    std::vector<CSVGElement *> top(root->children().begin(), root->children().end());
    const CuttingRecordSet set = buildPieceRecords(top, 0.5, 500);
    ASSERT_EQ(set.records.size(), 2);
    for (const CuttingRecord &r : set.records) {
        if (r.element != d.group)
            continue;
        // The record's outline is the outer outline, not the hole.
        EXPECT_EQ(r.bounds, QRectF(100, 100, 200, 200));
    }
    const std::vector<CSVGElement *> order = orderPiecesForCutting(set);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_NE(std::find(order.begin(), order.end(), d.group), order.end());

    // Put the outline first: ordering must move it behind its hole again.
    CSVGElement *outer = d.group->childAt(1);
    d.group->detachChild(outer);
    d.group->prependChild(outer, false, false);
    outer->updateMatrix(d.group, false);
    orderChildrenForCutting(root, 500, false);
    ASSERT_EQ(d.group->childCount(), 2);
    EXPECT_EQ(d.group->childAt(1), outer);
    EXPECT_GT(boxArea(d.group->childAt(1)), boxArea(d.group->childAt(0)));
}

TEST(GroupedPiece, CutPreparationCutsTheHoleAndTheOutline)
{
    GroupedDrawing d;
    ASSERT_TRUE(d.group);
    // Segments of 250: the hole lies in the first, the outline crosses into the second;
    // the plain piece's right side on x 500 reaches the third as well.
    const QVector<CutSegment> segments = CSVGCutPreparation::prepareCutDocument(&d.doc, 250, false);
    ASSERT_EQ(segments.size(), 3);
    for (const CutSegment &s : segments)
        ASSERT_FALSE(s.refused);
    const QVector<QRectF> first = polylineBoxes(segments[0].svgText);
    EXPECT_TRUE(hasBox(first, QRectF(150, 150, 50, 50))) << segments[0].svgText.toStdString();
    // The outline's part in the first window ends at the window's right edge.
    EXPECT_TRUE(hasBox(first, QRectF(100, 100, 150, 200))) << segments[0].svgText.toStdString();
    const QVector<QRectF> second = polylineBoxes(segments[1].svgText);
    EXPECT_TRUE(hasBox(second, QRectF(0, 100, 50, 200))) << segments[1].svgText.toStdString();
    EXPECT_EQ(d.doc.rootElement()->childCount(), 2) << "the drawing itself is untouched";
}

TEST(GroupedPiece, PlotOutputWritesTheGroupWholeWithTheOutlineLast)
{
    GroupedDrawing d;
    ASSERT_TRUE(d.group);
    CSVGIntersectionCheck::checkIntersection(&d.doc, true);
    const QString text = PlotOutput::exportSvgText(&d.doc, -1, 0, -1, -1, false);
    ASSERT_FALSE(text.isEmpty());

    CSVGDocument copy;
    ASSERT_TRUE(copy.loadFromText(text, false));
    CSVGElement *root = copy.rootElement();
    ASSERT_EQ(root->childCount(), 2);
    CSVGElement *group = nullptr;
    for (CSVGElement *c : root->children()) {
        c->updateMatrix(root, false);
        if (c->tagName() == "g")
            group = c;
    }
    ASSERT_TRUE(group);
    ASSERT_EQ(group->childCount(), 2);
    EXPECT_EQ(group->childAt(1)->toShape()->bounds().toQRectF(), QRectF(100, 100, 200, 200));
    EXPECT_EQ(group->childAt(0)->toShape()->bounds().toQRectF(), QRectF(150, 150, 50, 50));

    // A group that reaches over the page edge is not plotted, and stops the plot.
    GroupedDrawing narrow(250);
    EditTestEnvironment::prompter.messages.clear();
    EXPECT_TRUE(PlotOutput::exportSvgText(&narrow.doc, -1, 0, -1, -1, false).isEmpty());
    EXPECT_EQ(EditTestEnvironment::prompter.messages.size(), 1);

    // Frame bands cut the grouped piece into polylines of the kept frames.
    const QString banded = PlotOutput::exportSvgText(&d.doc, 250, 0, 0, 0, false);
    const QVector<QRectF> boxes = polylineBoxes(banded);
    EXPECT_TRUE(hasBox(boxes, QRectF(150, 150, 50, 50))) << banded.toStdString();
    EXPECT_TRUE(hasBox(boxes, QRectF(100, 100, 150, 200))) << banded.toStdString();
}

TEST(GroupedPiece, BuiltPathsAndCutPolylinesTakeTheCurrentDrawingDefaults)
{
    CSVGDocument doc;
    newDrawing(doc, 1000, 500);
    doc.setTextElement({"stroke", "stroke-width", "stroke-dasharray", "fill"}, {"#FF0000", "3", "5,5", "#00FF00"},
                       true);
    addRect(doc, 100, 100, 200, 200);
    addRect(doc, 150, 150, 50, 50);
    ASSERT_EQ(CSVGDataRepair::autoGroup(&doc), 1);
    CSVGElement *group = doc.rootElement()->childAt(doc.rootElement()->childCount() - 1);
    ASSERT_EQ(group->tagName(), "g");
    for (CSVGElement *path : group->children()) {
        EXPECT_EQ(path->getAttribute("stroke"), "#FF0000");
        EXPECT_EQ(path->getAttribute("stroke-width"), "3");
        EXPECT_EQ(path->getAttribute("stroke-dasharray"), "5,5");
    }

    const QVector<CutSegment> segments = CSVGCutPreparation::prepareCutDocument(&doc, 250, false);
    ASSERT_EQ(segments.size(), 2);
    for (const CutSegment &s : segments) {
        EXPECT_TRUE(s.svgText.contains("stroke=\"#FF0000\"")) << s.svgText.toStdString();
        EXPECT_TRUE(s.svgText.contains("stroke-dasharray=\"5,5\""));
        EXPECT_TRUE(s.svgText.contains("fill=\"#00FF00\""));
    }
}
