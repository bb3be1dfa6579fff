#include "EditTestSupport.h"
#include "OffsetOracle.h"

#include "edit/CSVGTearLine.h"

namespace {

QPolygonF outerRing(CSVGElement *element)
{
    return CSVGElementShape::largestPolygon(element->toShape()->transformedPath());
}

bool markedAsTearLine(CSVGElement *element)
{
    if (element->childCount() == 0)
        return element->getAttribute("tear_line") == "true";
    for (CSVGElement *child : element->children())
        if (!markedAsTearLine(child))
            return false;
    return true;
}

} // namespace

// Pieces closer than twice the separation share one tear line; a piece far
// away gets its own; a hole takes no part. The result equals the union of
// the pieces' outer rings buffered by the separation ("Separation" 5).
TEST(TearLine, EqualsTheUnionOfTheBufferedRings)
{
    CSVGDocument doc;
    newDrawing(doc);
    QVector<CSVGElement *> pieces = {
        addRect(doc, 0, 0, 20, 20), addRect(doc, 25, 5, 20, 30),
        addPath(doc, "M200 0 L260 0 L260 60 L200 60 Z M220 20 L220 40 L240 40 L240 20 Z"),
        addElement(doc, "circle", {{"cx", "80"}, {"cy", "80"}, {"r", "9"}})};
    const QList<CSVGElement *> added = CSVGTearLine::createTearLine(&doc, true);
    ASSERT_EQ(added.size(), 3);
    ASSERT_EQ(doc.rootElement()->childCount(), 7);
    QJsonArray rings, results;
    for (CSVGElement *p : pieces)
        rings.append(oracleRing(outerRing(p)));
    for (int i = 0; i < added.size(); ++i) {
        EXPECT_EQ(doc.rootElement()->childAt(4 + i), added.at(i));
        EXPECT_EQ(added.at(i)->tagName(), "path");
        EXPECT_TRUE(markedAsTearLine(added.at(i)));
        results.append(oracleRing(outerRing(added.at(i))));
    }
    EXPECT_TRUE(doc.hasTearLine());
    EXPECT_EQ(doc.history().size(), 0u);

    if (!shapelyAvailable())
        GTEST_SKIP() << "python3-shapely not installed";
    const QVector<QVector<double>> rows =
        runOffsetOracle({QJsonObject{{"op", "union"}, {"rings", rings}, {"d", 5.0}, {"results", results}}});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_LT(rows.at(0).at(0), 0.001);
    EXPECT_EQ(rows.at(0).at(1), rows.at(0).at(2));
}

// Only the selected pieces are surrounded; earlier tear lines are no pieces.
TEST(TearLine, SurroundsTheSelection)
{
    CSVGDocument doc;
    newDrawing(doc);
    CSVGElement *a = addRect(doc, 0, 0, 20, 20);
    addRect(doc, 100, 0, 20, 20);
    CSVGTearLine::createTearLine(&doc, true);
    ASSERT_EQ(doc.rootElement()->childCount(), 4);
    doc.selectElement(a, Qt::green);
    const QList<CSVGElement *> added = CSVGTearLine::createTearLine(&doc, true);
    ASSERT_EQ(added.size(), 1);
    const QRectF box = outerRing(added.first()).boundingRect();
    EXPECT_NEAR(box.left(), -5, 0.01);
    EXPECT_NEAR(box.right(), 25, 0.01);

    // Cancelling the second one removes only what it added.
    CSVGTearLine::removeTearLines(&doc, added);
    EXPECT_EQ(doc.rootElement()->childCount(), 4);
    EXPECT_TRUE(doc.hasTearLine());
}

// Removal takes tear-line parts at any depth in one pass: a user's piece
// grouped with a tear-line part stays, a group of nothing but tear-line
// parts goes whole, nothing is left marked.
TEST(TearLine, RemovalTakesOnlyTearLineParts)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(
        R"~(<svg xmlns="http://www.w3.org/2000/svg">)~"
        R"~(<rect id="piece" width="5" height="5"/>)~"
        R"~(<path id="top" d="M0 0 L9 0 L9 9 Z" tear_line="true"/>)~"
        R"~(<g id="mixed"><rect id="grouped" width="5" height="5"/><path d="M0 0 L9 0 L9 9 Z" tear_line="true"/></g>)~"
        R"~(<g id="outer"><g><path d="M0 0 L9 0 L9 9 Z" tear_line="true"/></g></g>)~"
        R"~(</svg>)~",
        false));
    CSVGTearLine::createTearLine(&doc, false);
    EXPECT_FALSE(doc.hasTearLine());
    QStringList ids;
    for (CSVGElement *e : doc.collectElements())
        ids << e->getId();
    EXPECT_TRUE(ids.contains("piece"));
    EXPECT_TRUE(ids.contains("mixed"));
    EXPECT_TRUE(ids.contains("grouped"));
    EXPECT_FALSE(ids.contains("top"));
    EXPECT_FALSE(ids.contains("outer"));
    ASSERT_NE(doc.getElementById("mixed"), nullptr);
    EXPECT_EQ(doc.getElementById("mixed")->childCount(), 1);
}
