/*
 * Checks that a shape hands out exactly the outline its build wrote, whether it is asked for
 * directly, written into a scratch path, transformed or copied to the calling thread. Each shape
 * class is wrapped so that it saves a plain copy during the build, and the tests compare what the
 * shape gives back with that copy. Shapes get their attributes first, then go into the tree and
 * have their matrix updated before an outline is requested. A separate shape class covers an
 * outline that the packed form cannot hold.
 */
#include "svg/CSVGElementCircle.h"
#include "svg/CSVGElementEllipse.h"
#include "svg/CSVGElementLine.h"
#include "svg/CSVGElementPath.h"
#include "svg/CSVGElementPolygon.h"
#include "svg/CSVGElementPolyline.h"
#include "svg/CSVGElementRect.h"
#include "svg/CSVGElementText.h"
#include "ModelTestSupport.h"
#include "tests/support/PathOfElements.h"


#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Equal element by element, each coordinate to the bit, with the same fill rule.
void expectSameOutline(const QPainterPath &got, const QPainterPath &want, const std::string &what)
{
    // The counts must agree before the loop starts, since it reads both paths up to the length of
    // the wanted one.
    ASSERT_EQ(got.elementCount(), want.elementCount()) << what;
    EXPECT_EQ(got.fillRule(), want.fillRule()) << what;
    for (int i = 0; i < want.elementCount(); ++i) {
        const QPainterPath::Element &g = got.elementAt(i), &w = want.elementAt(i);
        EXPECT_EQ(g.type, w.type) << what << " element " << i;
        // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 for equal.
        EXPECT_EQ(std::memcmp(&g.x, &w.x, sizeof(double)), 0) << what << " element " << i;
        EXPECT_EQ(std::memcmp(&g.y, &w.y, sizeof(double)), 0) << what << " element " << i;
    }
}

// A shape that keeps a copy of its outline as its build wrote it: the bounds are set
// after the outline is written and before it is kept.
template <class Shape>
class AsBuilt : public Shape
{
public:
    using Shape::Shape;
    // Works as a hook into the build: at this point painterPath() still holds what was just
    // written. The counter lets a test show that asking for the outline again does not build it
    // again.
    void updateBounds() override
    {
        Shape::updateBounds();
        built = this->painterPath();
        ++builds;
    }
    // A copy of its own, which stays as it is when the shape later drops or replaces its painter
    // path.
    QPainterPath built;
    int builds = 0;
};

// Hides the concrete shape class behind functions, so that cases of different classes fit into one
// vector. asBuilt and builds cast without a check, so they may only be given a shape that came
// from make of the same kind of case.
struct ShapeCase {
    std::string name;
    std::function<CSVGElementShape *(CSVGDocument &)> make;
    std::function<QPainterPath(CSVGElementShape *)> asBuilt;
    std::function<int(CSVGElementShape *)> builds;
};

template <class Shape>
ShapeCase shapeCase(const std::string &name, std::initializer_list<std::pair<const char *, const char *>> attributes,
                    const QString &text = QString())
{
    // The strings are copied here because the initializer list lives only as long as the call,
    // while make runs later and holds its own copy of them.
    std::vector<std::pair<QString, QString>> kept;
    for (const auto &a : attributes)
        kept.emplace_back(QString::fromUtf8(a.first), QString::fromUtf8(a.second));
    return {name,
            [kept, text](CSVGDocument &doc) -> CSVGElementShape * {
                auto *shape = new AsBuilt<Shape>(&doc);
                for (const auto &a : kept)
                    shape->setAttribute(a.first, a.second, true);
                doc.rootElement()->addChild(shape, true, false);
                // Only a text element has content to set; for other classes the text argument
                // keeps its empty default and is not used.
                if constexpr (std::is_same_v<Shape, CSVGElementText>)
                    shape->setText(text, true);
                shape->updateMatrix(nullptr, false);
                return shape;
            },
            [](CSVGElementShape *shape) { return static_cast<AsBuilt<Shape> *>(shape)->built; },
            [](CSVGElementShape *shape) { return static_cast<AsBuilt<Shape> *>(shape)->builds; }};
}

// The path cases mix absolute and relative commands, S and T with their reflected control points,
// arcs, several subpaths, data that starts without a move, and large coordinates with many
// decimals. The name "no data" is also compared in the test, so changing it here alone would break
// the check for empty outlines.
std::vector<ShapeCase> shapeCases()
{
    return {
        shapeCase<CSVGElementPath>("lines, open", {{"d", "M10 20L40 20L40 60"}}),
        shapeCase<CSVGElementPath>("lines, closed", {{"d", "M10 20 L40 20 L40 60 Z"}}),
        shapeCase<CSVGElementPath>("curves", {{"d", "M0 0C5 10 15 10 20 0S35 -10 40 0Q45 8 50 0T60 0Z"}}),
        shapeCase<CSVGElementPath>("arcs", {{"d", "M0 0A10 10 0 1 1 0 1M30 30a5 8 30 0 0 10 5"}}),
        shapeCase<CSVGElementPath>("several subpaths", {{"d", "M0 0h10v10zM20 20l5 0l0 5M40 40c1 1 2 2 3 0z"}}),
        shapeCase<CSVGElementPath>("lines first", {{"d", "L10 0 L10 10"}}),
        shapeCase<CSVGElementPath>("no data", {{"d", ""}}),
        shapeCase<CSVGElementPath>("a million and more",
                                   {{"d", "M1000000.123456 -999999.987654L1234567.891011 0.000001C1e6 2e6 -1e6 3e6 7 7Z"}}),
        shapeCase<CSVGElementPath>("moved", {{"d", "M1 2L30 4L7 19Z"}, {"transform", "rotate(33) scale(1.7 0.4) translate(3 -2)"}}),
        shapeCase<CSVGElementRect>("rectangle", {{"x", "1"}, {"y", "2"}, {"width", "30"}, {"height", "40"}}),
        shapeCase<CSVGElementRect>("rounded rectangle",
                                   {{"x", "1"}, {"y", "2"}, {"width", "30"}, {"height", "40"}, {"rx", "4"}, {"ry", "6"}}),
        shapeCase<CSVGElementCircle>("circle", {{"cx", "50"}, {"cy", "40"}, {"r", "12.5"}, {"transform", "skewX(20)"}}),
        shapeCase<CSVGElementEllipse>("ellipse", {{"cx", "50"}, {"cy", "40"}, {"rx", "12.5"}, {"ry", "3"}}),
        shapeCase<CSVGElementLine>("line", {{"x1", "0"}, {"y1", "0"}, {"x2", "5"}, {"y2", "7"}}),
        shapeCase<CSVGElementPolyline>("polyline", {{"points", "0,0 10,0 10,10 3,12"}}),
        shapeCase<CSVGElementPolygon>("polygon", {{"points", "0,0 10,0 10,10"}, {"transform", "translate(5 6)"}}),
        shapeCase<CSVGElementText>("text", {{"x", "10"}, {"y", "50"}, {"font-family", "DejaVu Sans"}},
                                   QStringLiteral("Outline & 8")),
    };
}


// An outline the packed form cannot give back: a move after a move.
class TwoMoves : public CSVGElementShape
{
public:
    explicit TwoMoves(CSVGDocument *doc) : CSVGElementShape(doc, QStringLiteral("path"), CSVGElementType::Path) {}
    void buildPath() override
    {
        // An outline that is still up to date is left alone, so a test has to mark the geometry
        // dirty to have it written.
        if (!isGeometryDirty())
            return;
        using E = QPainterPath::Element;
        // The elements are given one by one because QPainterPath::moveTo replaces a move that
        // directly precedes it, so ordinary calls would leave only one of the two.
        painterPath() = pathOfElements({E{0, 0, QPainterPath::MoveToElement}, E{3, 4, QPainterPath::MoveToElement},
                                        E{9, 4, QPainterPath::LineToElement}, E{9, 9, QPainterPath::LineToElement}},
                                        Qt::WindingFill);
        // Comes last, when the outline is complete.
        finishBuildPath();
    }
};

} // namespace

// Every kind of shape hands out, painted, hit or cut, the outline its build wrote,
// element for element, and moved by its transform as Qt moves that outline.
TEST(KeptOutline, EveryKindOfShapeGivesBackTheOutlineItsBuildWrote)
{
    CSVGDocument doc;
    for (const ShapeCase &c : shapeCases()) {
        CSVGElementShape *shape = c.make(doc);
        ASSERT_TRUE(shape) << c.name;
        const QPainterPath outline = shape->path();
        // Read after path(), because the copy is filled only while a build runs.
        const QPainterPath built = c.asBuilt(shape);
        expectSameOutline(outline, built, c.name);
        // Two empty outlines would also compare as equal, so this makes sure that no case except
        // the one without data is empty.
        EXPECT_EQ(c.name == "no data", built.isEmpty()) << c.name;
        // The children's outlines follow the shape's own (a text's lines).
        QPainterPath transformed = CSVGElementShape::toTransform(shape->matrix()).map(built);
        // A child's transformed outline already has its matrix applied, so it is added after the
        // shape's own outline was mapped and is not mapped again.
        for (CSVGElement *child : shape->children())
            transformed.addPath(child->toShape()->transformedPath());
        expectSameOutline(shape->transformedPath(), transformed, c.name + " transformed");
        // Asked again, the same, without building again; copied into this thread's
        // memory, the same.
        const int builds = c.builds(shape);
        expectSameOutline(shape->path(), built, c.name + " again");
        // Written into a path kept for it, over an outline of other kinds and then over
        // its own: the same.
        OutlineScratch scratch;
        // The curve fills the scratch path with a move and three curve elements, so the next write
        // meets leftover types and often a different count.
        QPainterPath other(QPointF(-1, -1));
        other.cubicTo(1, 2, 3, 4, 5, 6);
        scratch.write(PackedOutline::of(other));
        expectSameOutline(shape->pathInto(scratch), built, c.name + " written into a scratch path");
        expectSameOutline(shape->pathInto(scratch), built, c.name + " written over its own");
        shape->copyOutlineHere();
        expectSameOutline(shape->path(), built, c.name + " copied here");
        // The number was read before the repeated calls, so it covers them all: path(), both
        // writes into the scratch path and the copy must have managed without a build.
        EXPECT_EQ(c.builds(shape), builds) << c.name;
    }
}

TEST(KeptOutline, AnEditedPathHandsOutItsNewOutline)
{
    CSVGDocument doc;
    const ShapeCase c = shapeCase<CSVGElementPath>("edited", {{"d", "M0 0L10 0L10 10Z"}});
    CSVGElementShape *shape = c.make(doc);
    // The move, two lines and the line that closes the shape make four elements.
    ASSERT_EQ(shape->path().elementCount(), 4);
    shape->setAttribute(QStringLiteral("d"), QStringLiteral("M0 0C1 2 3 4 5 6"), true);
    const QPainterPath outline = shape->path();
    // One move and one cubic, which Qt stores as three elements, again make four. The count
    // therefore cannot tell the new outline from the old one, and the type of the second element
    // has to.
    EXPECT_EQ(outline.elementCount(), 4);
    EXPECT_EQ(outline.elementAt(1).type, QPainterPath::CurveToElement);
    expectSameOutline(outline, c.asBuilt(shape), "edited");
}

TEST(KeptOutline, AnOutlineThatCannotBePackedIsKeptAsBuilt)
{
    CSVGDocument doc;
    auto *shape = new TwoMoves(&doc);
    shape->setAttribute(QStringLiteral("transform"), QStringLiteral("translate(2 3) scale(2)"), true);
    doc.rootElement()->addChild(shape, true, false);
    shape->updateMatrix(nullptr, false);
    // buildPath returns at once unless the geometry is dirty, so this makes sure the two moves get
    // written.
    shape->markGeometryDirty();
    using E = QPainterPath::Element;
    const QPainterPath expected = pathOfElements({E{0, 0, QPainterPath::MoveToElement}, E{3, 4, QPainterPath::MoveToElement},
                                                  E{9, 4, QPainterPath::LineToElement}, E{9, 9, QPainterPath::LineToElement}},
                                                  Qt::WindingFill);
    // Guards the expected path itself: if one move had been dropped, both sides could be equally
    // short and the comparison would prove nothing.
    ASSERT_EQ(expected.elementCount(), 4);
    expectSameOutline(shape->path(), expected, "two moves");
    OutlineScratch scratch;
    expectSameOutline(shape->pathInto(scratch), expected, "two moves written into a scratch path");
    // The matrix doubles each point and then shifts it by (2, 3), so the second move goes from (3,
    // 4) to (8, 11). Both moves must survive the mapping too.
    expectSameOutline(shape->transformedPath(), CSVGElementShape::toTransform(shape->matrix()).map(expected),
                      "two moves transformed");
    // Copied into this thread's memory, still the same.
    shape->copyOutlineHere();
    expectSameOutline(shape->path(), expected, "two moves copied");
}
