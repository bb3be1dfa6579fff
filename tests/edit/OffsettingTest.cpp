#include "EditTestSupport.h"
#include "OffsetOracle.h"

#include <cmath>

#include "edit/CSVGOffsetting.h"
#include "svg/CSVGElementShape.h"

namespace {

QPolygonF outerRing(CSVGElement *element)
{
    return CSVGElementShape::largestPolygon(element->toShape()->transformedPath());
}

struct OffsetCase
{
    const char *name;
    QString markup; // the children of a fresh root; the piece is the first child
    double delta;
    int islands; // parts of the reference buffer
};

} // namespace

// Every fixture grows or shrinks the outer ring of its piece by the round
// buffer of shapely; the piece is replaced by one path, undone in one step.
// Arc tolerance 0.005: Clipper rounds the step count of a round join, so
// its last step sags up to twice the tolerance, and the path keeps its
// coordinates to 0.01.
TEST(Offsetting, FollowsTheRoundBufferOfTheOuterRing)
{
    if (!shapelyAvailable())
        GTEST_SKIP() << "python3-shapely not installed";
    const QVector<OffsetCase> cases = {
        {"rectangle", R"~(<rect x="10" y="10" width="40" height="20" position_id="7"/>)~", 5.0, 1},
        {"concave L", R"~(<path d="M0 0 L40 0 L40 10 L10 10 L10 40 L0 40 Z"/>)~", 5.0, 1},
        {"star", R"~(<path d="M50 0 L61 35 L98 35 L68 57 L79 91 L50 70 L21 91 L32 57 L2 35 L39 35 Z"/>)~", 3.0, 1},
        {"ring", R"~(<path d="M0 0 L60 0 L60 60 L0 60 Z M20 20 L20 40 L40 40 L40 20 Z"/>)~", 4.0, 1},
        {"circle", R"~(<circle cx="100" cy="100" r="20"/>)~", 5.0, 1},
        {"shrunk star", R"~(<path d="M50 0 L61 35 L98 35 L68 57 L79 91 L50 70 L21 91 L32 57 L2 35 L39 35 Z"/>)~", -2.0, 1},
        {"islands", R"~(<path d="M0 0 L50 0 L50 23 L60 23 L60 10 L90 10 L90 40 L60 40 L60 27 L50 27 L50 50 L0 50 Z"/>)~",
         -3.0, 2},
    };
    QJsonArray oracle;
    for (const OffsetCase &c : cases) {
        SCOPED_TRACE(c.name);
        CSVGDocument doc;
        ASSERT_TRUE(doc.loadFromText(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\">") + c.markup +
                                         QStringLiteral("</svg>"),
                                     false));
        CSVGElement *piece = doc.rootElement()->childAt(0);
        const QPolygonF ring = outerRing(piece);
        const QString before = doc.serialize();
        doc.selectElement(piece, Qt::green);
        const std::size_t steps = doc.history().size();
        CSVGOffsetting::offsetSelection(&doc, c.delta, 0.005);
        ASSERT_EQ(doc.history().size(), steps + 1);
        ASSERT_EQ(doc.rootElement()->childCount(), 1);
        CSVGElement *path = doc.rootElement()->childAt(0);
        ASSERT_EQ(path->tagName(), "path");
        EXPECT_EQ(path->getAttribute("position_id"), QString(c.name) == "rectangle" ? "7" : "");
        EXPECT_TRUE(doc.selectedElements().isEmpty());
        oracle.append(QJsonObject{{"op", "offset"}, {"ring", oracleRing(ring)}, {"d", c.delta},
                                  {"result", oracleRing(outerRing(path))}});
        const QString after = doc.serialize();
        doc.history().undo();
        EXPECT_EQ(doc.serialize(), before);
        doc.history().redo();
        EXPECT_EQ(doc.serialize(), after);
    }
    const QVector<QVector<double>> rows = runOffsetOracle(oracle);
    ASSERT_EQ(rows.size(), cases.size());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases.at(i).name);
        EXPECT_LT(rows.at(i).at(0), 0.02);
        EXPECT_EQ(rows.at(i).at(1), cases.at(i).islands);
    }
}

// In a transformed group only the largest member is replaced; its path,
// computed on the page, carries the inverse of the group's matrix and is
// the group's last child.
TEST(Offsetting, GroupMemberKeepsItsPlaceOnThePage)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(
        R"~(<svg xmlns="http://www.w3.org/2000/svg"><g transform="translate(30,20) rotate(30) scale(2)">)~"
        R"~(<rect x="0" y="0" width="30" height="20"/><rect x="40" y="0" width="5" height="5"/></g></svg>)~",
        false));
    CSVGElement *group = doc.rootElement()->childAt(0);
    CSVGElement *big = group->childAt(0);
    CSVGElement *small = group->childAt(1);
    const QPolygonF ring = outerRing(big);
    doc.selectElement(group, Qt::green);
    CSVGOffsetting::offsetSelection(&doc, 3.0, 0.005);
    ASSERT_EQ(group->childCount(), 2);
    EXPECT_EQ(group->childAt(0), small);
    CSVGElement *path = group->childAt(1);
    CSVGMatrix inverse = group->matrix();
    inverse.invert();
    EXPECT_EQ(path->getAttribute("transform"), inverse.toString());

    if (!shapelyAvailable())
        GTEST_SKIP() << "python3-shapely not installed";
    const QJsonArray oracle{QJsonObject{
        {"op", "offset"}, {"ring", oracleRing(ring)}, {"d", 3.0}, {"result", oracleRing(outerRing(path))}}};
    const QVector<QVector<double>> rows = runOffsetOracle(oracle);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_LT(rows.at(0).at(0), 0.02);
}

// Nothing to do leaves no undo step and the drawing as it was: a piece
// consumed by a negative distance, an offset of 0 (which would flatten the
// piece and drop its holes), a non-finite distance, a group whose matrix
// cannot be inverted.
TEST(Offsetting, ChangesNothingWithoutAnOutline)
{
    struct Case
    {
        const char *name;
        const char *markup;
        double delta;
    };
    const Case cases[] = {
        {"consumed", R"~(<rect x="0" y="0" width="10" height="10"/>)~", -6.0},
        {"zero", R"~(<path d="M0 0 L60 0 L60 60 L0 60 Z M20 20 L20 40 L40 40 L40 20 Z"/>)~", 0.0},
        {"nan", R"~(<rect x="0" y="0" width="10" height="10"/>)~", std::nan("")},
        {"singular group", R"~(<g transform="scale(0 1)"><rect x="0" y="0" width="10" height="10"/></g>)~", 2.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CSVGDocument doc;
        ASSERT_TRUE(doc.loadFromText(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\">") + c.markup +
                                         QStringLiteral("</svg>"),
                                     false));
        const QString before = doc.serialize();
        doc.selectElement(doc.rootElement()->childAt(0), Qt::green);
        const std::size_t steps = doc.history().size();
        CSVGOffsetting::offsetSelection(&doc, c.delta, 0.01);
        EXPECT_EQ(doc.history().size(), steps);
        EXPECT_EQ(doc.serialize(), before);
    }
}

// Undoing the replacement of many pieces puts them back in their places,
// findable by id and numbered in document order once the step has run.
TEST(Offsetting, UndoRestoresOrderAndIds)
{
    CSVGDocument doc;
    newDrawing(doc);
    QList<CSVGElement *> pieces;
    for (int i = 0; i < 6; ++i)
        pieces.append(addRect(doc, 30.0 * i, 0, 20, 20));
    CSVGElement *group = addElement(doc, "g", {});
    pieces.append(addRect(doc, 0, 50, 20, 20, group));
    doc.ensureIds();
    for (CSVGElement *e : doc.rootElement()->children())
        doc.selectElement(e, Qt::green);
    CSVGOffsetting::offsetSelection(&doc, 1.0, 0.01);
    ASSERT_EQ(doc.history().size(), 1u);
    doc.history().undo();
    QVector<CSVGElement *> all;
    doc.rootElement()->collectDescendants(all, true);
    for (int i = 1; i < all.size(); ++i)
        EXPECT_LT(all.at(i - 1)->orderNumber(), all.at(i)->orderNumber());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(doc.rootElement()->childAt(i), pieces.at(i));
    for (CSVGElement *e : pieces)
        EXPECT_EQ(doc.getElementById(e->getId()), e);
}
