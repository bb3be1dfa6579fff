/*
 * Checks which edit nodes and frame lines a highlight offers for several kinds of shape, and how a
 * list of highlights follows selection, picking, edits and deletion. Some tests drive the
 * document's own list through selectElement and deselectElement, others fill a separate list so
 * that selection plays no part. What comes back is read as HighlightNode values and compared by
 * position, index and control. A picked node keeps the position it was picked at until
 * updateHighlight is called for its element, so the order of edit, update and check matters.
 */
#include "svg/CSVGElementPolyline.h"
#include "svg/ElementHighlightList.h"
#include "ModelTestSupport.h"

namespace {
// control is -1 for a node on the outline itself; 0 and 1 mark the two control points shown while
// a path segment is being edited.
struct Expected {
    double x, y;
    int index, control;
};

// Order counts: node i is compared with entry i. The size check is an ASSERT so that a mismatch
// leaves before expected[i] could be read past its end, but it leaves only this helper and the
// calling test goes on.
void expectNodes(const QVector<HighlightNode> &nodes, const std::vector<Expected> &expected)
{
    ASSERT_EQ(nodes.size(), static_cast<int>(expected.size()));
    for (int i = 0; i < nodes.size(); ++i) {
        // Rotations use pi as 3.1415926, so rotated points are off by a few millionths.
        EXPECT_NEAR(nodes[i].position.x, expected[i].x, 1e-5) << "node " << i;
        EXPECT_NEAR(nodes[i].position.y, expected[i].y, 1e-5) << "node " << i;
        EXPECT_EQ(nodes[i].index, expected[i].index) << "node " << i;
        EXPECT_EQ(nodes[i].control, expected[i].control) << "node " << i;
    }
}

// Looks in the document's own list and compares by pointer. A nullptr result means the element has
// no highlight, which some tests expect, so others assert the result before using it.
ElementHighlight *highlightOf(CSVGDocument &doc, CSVGElement *e)
{
    for (ElementHighlight *h : doc.selection().highlights().highlights()) {
        if (h->element() == e)
            return h;
    }
    return nullptr;
}
} // namespace

TEST(Highlights, SelectingShapesGivesTheirNodesAndFrames)
{
    CSVGDocument doc;
    // Three commands give three nodes, one for each segment: the move, the cubic and the close.
    CSVGElement *path = addElement(doc, nullptr, QStringLiteral("path"), {{"d", "M0 0 C10 0 20 10 30 10 Z"}});
    CSVGElement *poly = addElement(doc, nullptr, QStringLiteral("polyline"), {{"points", "0,0 10,0 10,10 0,10 5,5"}});
    CSVGElement *rect = addElement(doc, nullptr, QStringLiteral("rect"),
                                   {{"x", "10"}, {"y", "20"}, {"width", "-4"}, {"height", "8"}, {"transform", "rotate(90)"}});
    // The handles are expected in rotated coordinates, so the matrix is brought in line with the
    // transform attribute before selection builds the highlight.
    rect->updateMatrix(nullptr, false);
    CSVGElement *circle = addElement(doc, nullptr, QStringLiteral("circle"), {{"cx", "5"}, {"cy", "5"}, {"r", "0"}});
    for (CSVGElement *e : {path, poly, rect, circle})
        doc.selectElement(e, QColor(Qt::green));
    ASSERT_EQ(doc.selection().highlights().highlights().size(), 4);

    ElementHighlight *hp = highlightOf(doc, path);
    ASSERT_TRUE(hp);
    const QVector<HighlightNode> pathNodes = hp->nodes();
    ASSERT_EQ(pathNodes.size(), 3);
    expectNodes(pathNodes.mid(0, 2), {{0, 0, 0, -1}, {30, 10, 1, -1}});
    // The node of the closing segment is checked by its index alone.
    EXPECT_EQ(pathNodes[2].index, 2);
    EXPECT_TRUE(hp->frameLines().isEmpty());

    // Editing the cubic segment shows its control point and the reflection, joined by a frame line.
    doc.selection().highlights().updateHighlight(path, 1);
    const QVector<HighlightNode> active = hp->nodes();
    ASSERT_EQ(active.size(), 5);
    // Reflecting the control point (20, 10) about the end point (30, 10) gives (2*30-20, 2*10-10)
    // = (40, 10). The reflection carries control 1 and the real point control 0, and both stand
    // before the node of the segment they belong to.
    expectNodes(active.mid(0, 4), {{0, 0, 0, -1}, {40, 10, 1, 1}, {20, 10, 1, 0}, {30, 10, 1, -1}});
    ASSERT_EQ(hp->frameLines().size(), 1);
    EXPECT_EQ(hp->frameLines()[0].first, CSVGPoint(40, 10));
    EXPECT_EQ(hp->frameLines()[0].second, CSVGPoint(20, 10));

    // A polyline gives one node per point, numbered in the order of the points attribute.
    expectNodes(highlightOf(doc, poly)->nodes(), {{0, 0, 0, -1}, {10, 0, 1, -1}, {10, 10, 2, -1}, {0, 10, 3, -1}, {5, 5, 4, -1}});

    // rotate(90) maps (x, y) to (-y, x); the negative width stays as it is.
    expectNodes(highlightOf(doc, rect)->nodes(), {{-20, 10, 10000, -1}, {-20, 8, 10001, -1}, {-20, 6, 10002, -1},
                                                  {-24, 6, 10003, -1}, {-28, 6, 10004, -1}, {-28, 8, 10005, -1},
                                                  {-28, 10, 10006, -1}, {-24, 10, 10007, -1}});
    EXPECT_TRUE(highlightOf(doc, rect)->frameLines().isEmpty());

    // A radius of zero still yields all eight handles, stacked on the centre, together with the
    // four frame lines; a shape without extent is not left without handles.
    ElementHighlight *hc = highlightOf(doc, circle);
    EXPECT_EQ(hc->nodes().size(), 8);
    for (const HighlightNode &n : hc->nodes())
        EXPECT_EQ(n.position, CSVGPoint(5, 5));
    EXPECT_EQ(hc->frameLines().size(), 4);

    doc.deselectElement(rect);
    EXPECT_EQ(highlightOf(doc, rect), nullptr);
    doc.clearSelection();
    EXPECT_TRUE(doc.selection().highlights().highlights().isEmpty());
}

TEST(Highlights, TextFramesAndGroups)
{
    // This list is separate from the one the document's selection uses, so what it holds comes
    // only from the calls made here.
    ElementHighlightList list;
    CSVGDocument doc;
    CSVGElement *group = addElement(doc, nullptr, QStringLiteral("g"), {});
    CSVGElement *line = addElement(doc, group, QStringLiteral("line"), {{"x1", "1"}, {"y1", "2"}, {"x2", "3"}, {"y2", "4"}});
    // The line is added ahead of its group, so it stays first in the list and its red can be told
    // from the blue passed for the group.
    list.addHighlight(line, QColor(Qt::red));
    ElementHighlight *hg = list.addHighlight(group, QColor(Qt::blue));
    EXPECT_TRUE(hg->nodes().isEmpty());
    EXPECT_TRUE(hg->frameLines().isEmpty());
    ASSERT_EQ(list.highlights().size(), 2);
    EXPECT_EQ(list.highlights()[0]->colour(), QColor(Qt::red)); // an existing highlight keeps its colour
    expectNodes(list.highlights()[0]->nodes(), {{1, 2, 0, -1}, {3, 4, 1, -1}});
    // Removing the group's highlight also takes that of the line inside it, so one call empties a
    // list of two.
    list.removeHighlight(group);
    EXPECT_TRUE(list.highlights().isEmpty());
}

// What gets selected is the group around the shape that was passed in, while picked() remembers
// the shape itself. The colour argument goes to the member that was not picked.
TEST(Highlights, PickingInsideAGroupSelectsTheGroupAndMarksThePickedShapeRed)
{
    CSVGDocument doc;
    CSVGElement *group = addElement(doc, nullptr, QStringLiteral("g"), {});
    CSVGElement *a = addElement(doc, group, QStringLiteral("rect"), {{"width", "10"}, {"height", "10"}});
    CSVGElement *b = addElement(doc, group, QStringLiteral("rect"), {{"x", "20"}, {"width", "10"}, {"height", "10"}});
    doc.selectElement(a, QColor(Qt::green));
    ASSERT_EQ(doc.selectedElements(), QList<CSVGElement *>{group});
    EXPECT_EQ(doc.selection().picked(), a);
    ASSERT_TRUE(highlightOf(doc, a));
    EXPECT_EQ(highlightOf(doc, a)->colour(), QColor(255, 0, 0));
    ASSERT_TRUE(highlightOf(doc, b));
    EXPECT_EQ(highlightOf(doc, b)->colour(), QColor(Qt::green));

    // Picking the other member moves the red mark; the group stays selected once.
    doc.selectElement(b, QColor(Qt::green));
    EXPECT_EQ(doc.selectedElements().size(), 1);
    EXPECT_EQ(doc.selection().picked(), b);
    EXPECT_EQ(highlightOf(doc, b)->colour(), QColor(255, 0, 0));
    ASSERT_TRUE(highlightOf(doc, a));
    EXPECT_EQ(highlightOf(doc, a)->colour(), QColor(Qt::green));
}

TEST(Highlights, HandleAtPrefersTheLastNodeThenTheEarliest)
{
    CSVGDocument doc;
    CSVGElement *a = addElement(doc, nullptr, QStringLiteral("polyline"), {{"points", "0,0 3,3 1,1"}});
    CSVGElement *b = addElement(doc, nullptr, QStringLiteral("polyline"), {{"points", "2,2"}});
    ElementHighlightList list;
    // With no highlights there is nothing to hit, and index -1 says so. The miss at the end of
    // this test is told by its null element.
    EXPECT_EQ(list.handleAt(CSVGPoint(0, 0), 5).index, -1);
    list.addHighlight(a, QColor(Qt::green));
    list.addHighlight(b, QColor(Qt::green));
    // All four nodes lie within 5 of (0, 0), and node 0 of the first polyline is an exact hit, yet
    // the answer is its node 2. The choice goes by order and not by distance: the last node of a
    // highlight wins over its others, and the highlight added first wins over the later one.
    const HighlightNode hit = list.handleAt(CSVGPoint(0, 0), 5);
    EXPECT_EQ(hit.element, a);
    EXPECT_EQ(hit.index, 2);
    // Node (3, 3) is about 7.07 away in a straight line but still hit, so the tolerance is a
    // square and its edge counts. The other nodes are 6, 7 and 8 away on each axis and drop out.
    const HighlightNode edge = list.handleAt(CSVGPoint(8, 8), 5);
    EXPECT_EQ(edge.index, 1); // exactly the tolerance away along both axes
    EXPECT_EQ(list.handleAt(CSVGPoint(8.01, 8), 5).element, nullptr);
}

TEST(Highlights, PickedNodesMoveWithTheGeometry)
{
    CSVGDocument doc;
    auto *poly = addElement<CSVGElementPolyline>(doc, nullptr, QStringLiteral("polyline"),
                                                 {{"points", "0,0 10,0 10,10 0,10"}});
    doc.selectElement(poly, QColor(Qt::green));
    ElementHighlightList &list = doc.selection().highlights();
    // The rectangle spans x from -1 to 11 and y from -1 to 1, which takes in (0, 0) and (10, 0)
    // but not the two points at y 10.
    list.pickNodesInRect(CSVGRect(-1, -1, 12, 2));
    QVector<HighlightNode> picked = list.pickedNodes();
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[0].index, 0);
    EXPECT_EQ(picked[1].index, 1);
    // Picking adds to what is picked and does not drop duplicates, so the same two nodes make
    // four. Without clearPicked before the next pick, the loop below would move each point by 10
    // instead of 5.
    list.pickNodesInRect(CSVGRect(-1, -1, 12, 2));
    EXPECT_EQ(list.pickedNodes().size(), 4);
    list.clearPicked();
    list.pickNodesInRect(CSVGRect(-1, -1, 12, 2));

    // Move the picked points down by 5, as the node editor does, through the attribute text.
    CSVGElementPolyline::PointList points = poly->pointList();
    // The index of a polyline node is the position of its point in pointList, so a pick can
    // address the point directly.
    for (const HighlightNode &n : list.pickedNodes())
        points[n.index].y += 5;
    poly->setAttribute(QStringLiteral("points"), CSVGElementPolyline::pointsText(points), true);
    // The points are now (0, 5), (10, 5), (10, 10) and (0, 10), so the box starts at y 5 and is 5
    // high.
    EXPECT_EQ(poly->localBounds().toQRectF(), QRectF(0, 5, 10, 5));

    list.rebuildAll();
    EXPECT_EQ(list.pickedNodes()[0].position, CSVGPoint(0, 0)); // a plain rebuild leaves picks alone
    // Updating this element carries the new positions into its picked nodes. Where the path test
    // passed 1 to edit a segment, -1 names none.
    list.updateHighlight(poly, -1);
    EXPECT_EQ(list.pickedNodes()[0].position, CSVGPoint(0, 5));
    EXPECT_EQ(list.pickedNodes()[1].position, CSVGPoint(10, 5));
}

TEST(Highlights, DeletedElementsLeaveNoHighlightBehind)
{
    CSVGDocument doc;
    CSVGElement *rect = addElement(doc, nullptr, QStringLiteral("rect"), {{"width", "10"}, {"height", "10"}});
    doc.selectElement(rect, QColor(Qt::green));
    doc.selection().highlights().pickNodesInRect(CSVGRect(-1, -1, 20, 20));
    // Without this guard the last check would also pass if nothing had been picked in the first
    // place.
    ASSERT_FALSE(doc.selection().highlights().pickedNodes().isEmpty());
    // The rect is deleted while still selected, so the highlights and the picks both have to let
    // go of it without a call to deselectElement.
    doc.rootElement()->deleteChild(rect);
    EXPECT_TRUE(doc.selection().highlights().highlights().isEmpty());
    EXPECT_TRUE(doc.selection().highlights().pickedNodes().isEmpty());
}

TEST(Highlights, RemovingAnElementWithoutHighlightKeepsThoseInside)
{
    CSVGDocument doc;
    CSVGElement *group = addElement(doc, nullptr, QStringLiteral("g"), {});
    CSVGElement *inner = addElement(doc, group, QStringLiteral("rect"), {{"width", "4"}, {"height", "4"}});
    ElementHighlightList list;
    list.addHighlight(inner, QColor(Qt::red));
    // The group has no highlight of its own, so the call changes nothing, even for the shape
    // inside it. A null element is ignored as well.
    list.removeHighlight(group);
    list.removeHighlight(nullptr);
    ASSERT_EQ(list.highlights().size(), 1);
    EXPECT_EQ(list.highlights().first()->element(), inner);

    // Updating an existing highlight does not visit the children; a new one does, in green.
    list.clear();
    ElementHighlight *hg = list.updateHighlight(group, -1);
    EXPECT_EQ(hg->colour(), QColor(0, 255, 0));
    EXPECT_EQ(list.highlights().size(), 2);
    // With this highlight gone, a visit to the children would bring the count back to two. Staying
    // at one shows that the update stopped at the group.
    list.removeHighlight(inner);
    list.updateHighlight(group, -1);
    EXPECT_EQ(list.highlights().size(), 1);
}
