/*
 * Checks how the model's groups, use elements, clip paths and markup nodes report their type,
 * visibility, bounds and hits, and how they behave when cloned or when they refer to each other in
 * a circle. Each test works on its own document, built element by element or loaded from text, so
 * no state passes between tests. Tests that edit a transform call updateMatrix before they measure
 * its effect. The cycle test also sends its text through the image renderer, a second path over
 * the same references.
 */
#include "svg/CSVGElementClipPath.h"
#include "svg/CSVGElementComment.h"
#include "svg/CSVGElementG.h"
#include "svg/CSVGElementUse.h"
#include "ModelTestSupport.h"
#include "app/DrawingImages.h"

#include <cmath>

namespace {
// Compares the four values one by one, so a failure names the one that is off. The tolerance suits
// plain sums and shifts; the rotated bounds below need a wider one and are compared on their own.
void expectRect(const CSVGRect &r, double x, double y, double w, double h)
{
    EXPECT_NEAR(r.x, x, 1e-9);
    EXPECT_NEAR(r.y, y, 1e-9);
    EXPECT_NEAR(r.width, w, 1e-9);
    EXPECT_NEAR(r.height, h, 1e-9);
}
} // namespace

// The type tests are independent of each other: symbol is a shape and a group yet not rendered,
// use is a shape but no group, and script counts as rendered without being a shape.
TEST(Groups, FactoryMakesTheClassesWithTheirTypeTests)
{
    struct Case {
        const char *tag;
        int typeId;
        bool shape, group, styleable, rendered;
    };
    const Case cases[] = {
        {"g", 60, true, true, true, true},           {"a", 12, true, true, true, true},
        {"symbol", 84, true, true, true, false},     {"switch", 83, true, true, true, true},
        {"use", 90, true, false, true, true},        {"clipPath", 21, false, false, true, false},
        {"defs", 25, false, false, false, false},    {"script", 78, false, false, false, true},
    };
    CSVGDocument doc;
    for (const Case &c : cases) {
        CSVGElement *e = doc.createElement(QString::fromLatin1(c.tag));
        ASSERT_TRUE(e) << c.tag;
        EXPECT_EQ(e->typeId(), c.typeId) << c.tag;
        EXPECT_EQ(e->isShape(), c.shape) << c.tag;
        EXPECT_EQ(e->isGroup(), c.group) << c.tag;
        EXPECT_EQ(e->isStyleable(), c.styleable) << c.tag;
        EXPECT_EQ(e->isRendered(), c.rendered) << c.tag;
        // An element made without an id gets one that starts with its tag and an underscore, such
        // as "clipPath_".
        EXPECT_TRUE(e->getId().startsWith(QString::fromLatin1(c.tag) + QLatin1Char('_'))) << c.tag;
        // The element was never added to the tree, so the test has to delete it.
        delete e;
    }
}

// Rendering depends on the parent as well as on the element: the same rect is rendered under a and
// switch but not under the other three containers.
TEST(Groups, ChildrenUnderSymbolDefsAndClipPathAreNotRendered)
{
    CSVGDocument doc;
    for (const char *tag : {"symbol", "defs", "clipPath", "a", "switch"}) {
        CSVGElement *container = addElement(doc, nullptr, QString::fromLatin1(tag), {});
        CSVGElement *rect = addElement(doc, container, QStringLiteral("rect"), {});
        // Wrapping the tag in a QByteArray compares the characters; two bare char pointers would
        // compare addresses.
        const bool expected = QByteArray(tag) == "a" || QByteArray(tag) == "switch";
        EXPECT_EQ(rect->isRendered(), expected) << tag;
    }
}

TEST(Groups, HitTestReportsFirstChildAndOutermostGroup)
{
    CSVGDocument doc;
    auto *outer = addElement<CSVGElementG>(doc, nullptr, QStringLiteral("g"), {{"id", "outer"}});
    auto *inner = addElement<CSVGElementG>(doc, outer, QStringLiteral("g"), {{"id", "inner"}});
    addElement(doc, inner, QStringLiteral("rect"), {{"id", "first"}, {"x", "0"}, {"y", "0"}, {"width", "50"}, {"height", "50"}});
    addElement(doc, inner, QStringLiteral("rect"), {{"id", "last"}, {"x", "10"}, {"y", "10"}, {"width", "50"}, {"height", "50"}});
    outer->updateMatrix(nullptr, false);
    QString groupId, elementId;
    // The point lies in both rectangles, which cover 0 to 50 and 10 to 60 on each axis. The first
    // child in document order wins, and the group reported is the outermost one, not inner, which
    // holds the rectangle.
    ASSERT_TRUE(outer->hitTestOutline(20, 20, groupId, elementId));
    EXPECT_EQ(elementId, QStringLiteral("first"));
    EXPECT_EQ(groupId, QStringLiteral("outer"));

    // A group holding only a defs and a comment has nothing to hit, and a miss must leave both
    // output strings empty.
    QString g2, e2;
    auto *empty = addElement<CSVGElementG>(doc, nullptr, QStringLiteral("g"), {});
    addElement(doc, empty, QStringLiteral("defs"), {});
    CSVGElement *comment = doc.createElement(QStringLiteral("comment_node"));
    empty->addChild(comment, true, false);
    EXPECT_FALSE(empty->hitTestOutline(0, 0, g2, e2));
    EXPECT_TRUE(g2.isEmpty() && e2.isEmpty());
}

TEST(Groups, UseBoundsFollowTheTargetMovedByXY)
{
    CSVGDocument doc;
    addElement(doc, nullptr, QStringLiteral("rect"),
               {{"id", "box"}, {"x", "5"}, {"y", "6"}, {"width", "30"}, {"height", "40"}, {"transform", "rotate(45)"}});
    auto *use = addElement<CSVGElementUse>(doc, nullptr, QStringLiteral("use"),
                                           {{"x", "10"}, {"y", "20"}, {"xlink:href", "#box"}});
    ASSERT_TRUE(use);
    // The target is shown under its own rotation, then moved: the corners (5, 6), (35, 6),
    // (5, 46) and (35, 46) turned by 45 degrees span x (-41, 29) / sqrt 2 and y (11, 81) / sqrt 2.
    const double r2 = std::sqrt(2.0);
    const CSVGRect b = use->localBounds();
    // The use's x and y are added after the rotation and so are not divided by the root of 2: left
    // is 10 - 28.99 = -18.99, top is 20 + 7.78 = 27.78, and both sides are 49.50.
    const double rotated[4] = {10 - 41 / r2, 20 + 11 / r2, 70 / r2, 70 / r2};
    const double got[4] = {b.x, b.y, b.width, b.height};
    // Angles turn into radians with the model's rounded pi.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], rotated[i], 1e-5) << i;

    // A reference written as url(#box) must resolve to the same element as the plain #box.
    auto *viaUrl = addElement<CSVGElementUse>(doc, nullptr, QStringLiteral("use"), {{"xlink:href", "url(#box)"}});
    EXPECT_EQ(viaUrl->target(), use->target());

    // With no target to measure, the bounds shrink to an empty rectangle at the use's own x and y.
    auto *missing = addElement<CSVGElementUse>(doc, nullptr, QStringLiteral("use"),
                                               {{"x", "10"}, {"y", "20"}, {"xlink:href", "#nothing"}});
    expectRect(missing->localBounds(), 10, 20, 0, 0);
}

// Measuring or moving a use leaves the shape it shows where it stands: its matrix,
// bounds and hit test stay its own.
TEST(Groups, MeasuringAUseLeavesItsTargetInPlace)
{
    CSVGDocument doc;
    CSVGElement *box = addElement(doc, nullptr, QStringLiteral("rect"),
                                  {{"id", "box"}, {"x", "5"}, {"y", "6"}, {"width", "30"}, {"height", "40"}});
    auto *use = addElement<CSVGElementUse>(doc, nullptr, QStringLiteral("use"),
                                           {{"x", "100"}, {"y", "20"}, {"xlink:href", "#box"}});
    ASSERT_TRUE(use);
    box->updateMatrix(nullptr, false);
    use->setAttribute(QStringLiteral("transform"), QStringLiteral("translate(7 3)"), true);
    use->updateMatrix(nullptr, false);
    CSVGElementShape *target = box->toShape();
    expectRect(target->bounds(), 5, 6, 30, 40);

    // The target's corner, the use's x and y and its translation add up: 5 + 100 + 7 = 112 and 6 +
    // 20 + 3 = 29. The size stays that of the target.
    expectRect(use->bounds(), 112, 29, 30, 40);
    EXPECT_TRUE(target->matrix().isIdentity());
    expectRect(target->bounds(), 5, 6, 30, 40);
    QString groupId, elementId;
    // This point is on the left edge of the box at its own place, far from the copy that starts at
    // x 112, so a target left displaced would miss it.
    EXPECT_TRUE(target->hitTestOutline(5, 20, groupId, elementId));

    // Moved, and measured again after the drawing changed.
    use->setAttribute(QStringLiteral("transform"), QStringLiteral("translate(50 3)"), true);
    use->updateMatrix(nullptr, false);
    // The new transform replaces the old one: 5 + 100 + 50 = 155. Had the earlier shift of 7 been
    // kept, the result would be 162.
    expectRect(use->bounds(), 155, 29, 30, 40);
    EXPECT_TRUE(target->matrix().isIdentity());
    expectRect(target->bounds(), 5, 6, 30, 40);
}

TEST(Groups, ClipPathOutlineFollowsEditsOfItsContent)
{
    CSVGDocument doc;
    CSVGElement *defs = addElement(doc, nullptr, QStringLiteral("defs"), {});
    auto *clip = addElement<CSVGElementClipPath>(doc, defs, QStringLiteral("clipPath"), {{"id", "c"}});
    CSVGElement *rect = addElement(doc, clip, QStringLiteral("rect"), {{"x", "0"}, {"y", "0"}, {"width", "10"}, {"height", "10"}});
    EXPECT_EQ(clip->path().boundingRect(), QRectF(0, 0, 10, 10));
    // From here on the outline is already built, so each edit below must show in the next call of
    // path() and not return the earlier shape.
    EXPECT_TRUE(clip->isPathBuilt());
    rect->setAttribute(QStringLiteral("width"), QStringLiteral("30"), true);
    EXPECT_EQ(clip->path().boundingRect(), QRectF(0, 0, 30, 10));
    rect->setAttribute(QStringLiteral("transform"), QStringLiteral("translate(5,0)"), true);
    // Brings the rectangle's matrix up to date with the new transform before the outline is read
    // again; the left edge then moves from 0 to 5 while the width stays 30.
    rect->updateMatrix(nullptr, false);
    EXPECT_EQ(clip->path().boundingRect(), QRectF(5, 0, 30, 10));
}

// Comments and CDATA sections must keep their type and text through both ways of cloning, and also
// when they are copied as the child of a cloned group.
TEST(Groups, MarkupNodesStayWhatTheyAreWhenCloned)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(svgText(QStringLiteral("<!-- note --><g><![CDATA[raw]]></g>")), false));
    CSVGElement *root = doc.rootElement();
    ASSERT_GE(root->childCount(), 2);
    CSVGElement *comment = root->childAt(0);
    ASSERT_EQ(comment->typeId(), CSVGElementType::Comment);
    for (bool byAttributes : {false, true}) {
        CSVGElement *copy = byAttributes ? comment->cloneByAttributes(true) : comment->clone(true);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->typeId(), CSVGElementType::Comment);
        EXPECT_TRUE(dynamic_cast<CSVGElementComment *>(copy));
        // The text of a comment node includes its delimiters, so writing it as markup must not add
        // them a second time.
        EXPECT_EQ(copy->text(), QStringLiteral("<!-- note -->"));
        QString markup;
        dynamic_cast<CSVGElementComment *>(copy)->appendMarkup(markup);
        EXPECT_EQ(markup, QStringLiteral("<!-- note -->"));
        // The copy was never put into a tree, so it is the test's to delete.
        delete copy;
    }
    CSVGElement *cdata = root->childAt(1)->childAt(0);
    ASSERT_TRUE(cdata);
    EXPECT_EQ(cdata->typeId(), CSVGElementType::Cdata);
    CSVGElement *cdataCopy = cdata->clone(true);
    EXPECT_EQ(cdataCopy->typeId(), CSVGElementType::Cdata);
    EXPECT_EQ(cdataCopy->text(), cdata->text());
    delete cdataCopy;

    CSVGElement *group = root->childAt(1)->clone(true);
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(group->childAt(0)->typeId(), CSVGElementType::Cdata);
    delete group;
}

// Here a holds ua, which shows b, which holds ub, which shows a again; self refers directly to
// itself.
TEST(Groups, ReferenceCyclesEndInsteadOfRecursing)
{
    const QString text = svgText(QStringLiteral("<g id=\"a\"><rect width=\"5\" height=\"5\"/><use id=\"ua\" xlink:href=\"#b\"/></g>"
                                                "<g id=\"b\"><use id=\"ub\" xlink:href=\"#a\"/></g>"
                                                "<use id=\"self\" xlink:href=\"#self\"/>"));
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(text, false));
    // Bounds are asked from every point of entry into the cycles. The values are not compared:
    // returning at all is the check, since endless recursion would exhaust the stack and end the
    // program.
    for (const char *id : {"a", "b", "ua", "ub", "self"}) {
        CSVGElement *e = doc.getElementById(QString::fromLatin1(id));
        ASSERT_TRUE(e) << id;
        e->toShape()->bounds();
    }
    int count = 0;
    // Drawing follows the same references, so it has to stop as well and still deliver an image of
    // the requested size.
    const QImage image = DrawingImages::renderToImage(&count, text, QStringLiteral("png"), 50, 50, nullptr, 0);
    EXPECT_EQ(image.size(), QSize(50, 50));
    EXPECT_EQ(count, 3);
}
