/*
 * Builds small drawings in memory and checks what the document derives from them: selection
 * bounds, outlines, sort orders, ungrouping, the ids that are referenced, and the highlights left
 * by undo and redo. A second group of tests attaches an EditSession to a document with follow()
 * and checks what passes between the two and what remains once either is gone. The undo tests set
 * the current state up first, recording it in actions on the history, and then step back and
 * forth. Text dumps of the selection let two separate documents be compared.
 */
#include "svg/CActionComposite.h"
#include "svg/CActionDel.h"
#include "svg/CActionAttr.h"
#include "svg/ElementHighlight.h"
#include "svg/EditSession.h"
#include "../svg_model/ModelTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainterPath>

#include <memory>

namespace {
// The numbers travel as attribute text, so a shape gets its geometry through the same attributes a
// file would supply. The byte arrays behind constData() are temporaries that live until the end of
// the return expression, which covers the whole addElement() call.
CSVGElementShape *rect(CSVGDocument &doc, double x, double y, double w, double h, CSVGElement *parent = nullptr)
{
    return addElement<CSVGElementShape>(doc, parent, "rect",
                                        {{"x", QByteArray::number(x).constData()},
                                         {"y", QByteArray::number(y).constData()},
                                         {"width", QByteArray::number(w).constData()},
                                         {"height", QByteArray::number(h).constData()}});
}
} // namespace

TEST(SelectionBounds, UnionOfSelectedShapesCachedUntilTheSelectionChanges)
{
    CSVGDocument doc;
    auto *a = addElement(doc, nullptr, "line", {{"x1", "10"}, {"y1", "20"}, {"x2", "50"}, {"y2", "20"}});
    auto *b = addElement(doc, nullptr, "line", {{"x1", "30"}, {"y1", "60"}, {"x2", "90"}, {"y2", "60"}});
    auto *defs = addElement(doc, nullptr, "defs", {});
    // With nothing selected the bounds are a null rectangle.
    EXPECT_TRUE(doc.selectionBounds().isNull());
    doc.selectElement(a, Qt::green);
    doc.selectElement(b, Qt::green);
    // A defs element is no shape, so selecting it must leave the union as the two lines give it: x
    // from 10 to 90 and y from 20 to 60, which is 80 by 40.
    doc.selectElement(defs, Qt::green);
    // Two lines of zero height: the box covers both.
    EXPECT_EQ(doc.selectionBounds(), QRectF(10, 20, 80, 40));
    // Moving a selected shape keeps the cached box until the tools reset it.
    b->setAttribute("transform", "translate(100,0)", true);
    b->updateMatrix(nullptr, false);
    EXPECT_EQ(doc.selectionBounds(), QRectF(10, 20, 80, 40));
    // Dropping the cached box makes the next call measure again. The second line now runs from x
    // 130 to 190, so the union grows from 10 to 190 and is 180 wide.
    doc.selection().resetBounds();
    EXPECT_EQ(doc.selectionBounds(), QRectF(10, 20, 180, 40));
    // Changing the selection drops the cache without a call to resetBounds(). The remaining line
    // gives a box of zero height, which still has to come back with its place and width.
    doc.deselectElement(b);
    EXPECT_EQ(doc.selectionBounds(), QRectF(10, 20, 40, 0));
    doc.clearSelection();
    EXPECT_TRUE(doc.selectionBounds().isNull());
}

TEST(ElementOutline, EachDescendantOnceInDocumentCoordinates)
{
    CSVGDocument doc;
    auto *g = addElement(doc, nullptr, "g", {{"transform", "translate(100,0)"}});
    rect(doc, 0, 0, 10, 10, g);
    auto *inner = addElement(doc, g, "g", {});
    rect(doc, 20, 0, 10, 10, inner);
    // Brings the matrices up to date from the group downwards. The outline is expected in document
    // coordinates, so the translate must have reached both rectangles before it is taken.
    g->updateMatrix(nullptr, false);
    const QPainterPath outline = CSVGDocument::elementOutline(g);
    // Two rectangles at different depths give two subpaths. If the nested one were added once
    // through its own group and again through the outer one, there would be three.
    EXPECT_EQ(outline.toSubpathPolygons().size(), 2);
    // The rectangles cover x 0 to 10 and 20 to 30; shifted by 100, their joint box runs from 100
    // to 130.
    EXPECT_EQ(outline.boundingRect(), QRectF(100, 0, 30, 10));
    EXPECT_TRUE(CSVGDocument::elementOutline(nullptr).isEmpty());
}

TEST(ShapeOrder, AreaAndPositionOrderings)
{
    CSVGDocument doc;
    auto *big = rect(doc, 0, 50, 3, 3);
    auto *small = rect(doc, 100, 0, 1, 1);
    auto *middle = rect(doc, 0.0005, 10, 2, 2);
    QList<CSVGElementShape *> list{big, small, middle};
    CSVGDocument::sortByArea(list);
    // Smallest area first: 1, then 4, then 9.
    EXPECT_EQ(list, (QList<CSVGElementShape *>{small, middle, big}));

    // The expected answers for lessByLeft, lessByTop and lessByPosition on one ordered pair. The
    // first two compare a single edge strictly, so 0 is left of 0.0005. The third compares left
    // edges first, but with a tolerance, and then falls back on the top edge. That is why big and
    // middle answer true for left and false for position.
    struct Case {
        CSVGElement *a, *b;
        bool left, top, position;
    } cases[] = {
        {big, small, true, false, true},
        {small, big, false, true, false},
        // Left edges 0.0005 apart count as one column: the top edge decides.
        {middle, big, false, true, true},
        {big, middle, true, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CSVGDocument::lessByLeft(c.a, c.b), c.left);
        EXPECT_EQ(CSVGDocument::lessByTop(c.a, c.b), c.top);
        EXPECT_EQ(CSVGDocument::lessByPosition(c.a, c.b), c.position);
    }
    auto *defs = addElement(doc, nullptr, "defs", {});
    // A pair with a non-shape in it answers false in the single-edge orderings, whichever side it
    // stands on.
    EXPECT_FALSE(CSVGDocument::lessByLeft(defs, big));
    EXPECT_FALSE(CSVGDocument::lessByTop(big, defs));
    // Shapes before everything else, so sorting mixed lists stays well defined.
    EXPECT_TRUE(CSVGDocument::lessByPosition(big, defs));
    EXPECT_FALSE(CSVGDocument::lessByPosition(defs, big));
    // An element is not less than itself, not even a non-shape. Standard sorting requires this of
    // a comparison.
    EXPECT_FALSE(CSVGDocument::lessByPosition(defs, defs));
}

TEST(Ungroup, GroupStyleReachesTheChildrenAsPlainValues)
{
    CSVGDocument doc;
    // The group's paint is given as style text, while the children can only end up with separate
    // fill and stroke attributes, so ungrouping has to split the declarations.
    auto *g = addElement(doc, nullptr, "g", {{"style", "fill:#ff0000;stroke:#0000ff"}});
    auto *plain = rect(doc, 0, 0, 10, 10, g);
    auto *own = addElement(doc, g, "rect", {{"width", "5"}, {"height", "5"}, {"fill", "#00ff00"}});
    doc.selectElement(g, Qt::green);
    doc.ungroupSelection();
    // The children move up to the group's own parent, here the root. The test stops if that
    // failed, since the values checked below would then say nothing about ungrouping.
    ASSERT_EQ(plain->parent(), doc.rootElement());
    EXPECT_EQ(plain->getAttribute("fill"), "#ff0000");
    EXPECT_EQ(plain->getAttribute("stroke"), "#0000ff");
    // A value the child sets itself wins over the group's, just as it did while the child was
    // inheriting.
    EXPECT_EQ(own->getAttribute("fill"), "#00ff00");
    const QString text = doc.serialize();
    EXPECT_TRUE(text.contains("fill=\"#ff0000\"")) << text.toStdString();
    // Undo brings the group back with its children.
    doc.history().undo();
    EXPECT_EQ(plain->parent(), g);
}

TEST(References, CollectedFromPaintLinksAndClassRules)
{
    CSVGDocument doc;
    // Each used id is reached in its own way: lg from a style attribute, cp from a clip-path
    // attribute, sym from a link, and rg from a class rule. No element has class k, so the rule
    // alone is enough to count rg as referenced.
    ASSERT_TRUE(doc.loadFromText(
        svgText("<defs><linearGradient id=\"lg\"/><radialGradient id=\"rg\"/><linearGradient id=\"unused\"/>"
                "<symbol id=\"sym\"/><clipPath id=\"cp\"/></defs>"
                "<style>.k{fill:url(#rg)}</style>"
                "<rect width=\"5\" height=\"5\" style=\"stroke:url(#lg)\" clip-path=\"url(#cp)\"/>"
                "<use xlink:href=\"#sym\"/>"),
        false));
    // Nothing is written in this test, so the collection has to be asked for before
    // isReferencedId() is queried.
    doc.collectReferences();
    for (const char *id : {"lg", "rg", "sym", "cp"})
        EXPECT_TRUE(doc.isReferencedId(id)) << id;
    EXPECT_FALSE(doc.isReferencedId("unused"));
}

// Writing collects the references as the computed styles give them, inherited ones
// included, without computing the style of a shape that declares none of its own:
// the same ids as with every style computed first, and such shapes left to compute.
TEST(References, WritingFindsWhatComputedStylesGiveWithoutComputingThem)
{
    // Both documents are asked about each of these ids. For inPattern and inClipPath only
    // agreement between the two is required; no fixed answer is set for them.
    const char *const ids[] = {"fromGroupStyle", "fromClassStroke", "inheritedHref", "ownClip", "ownFill",
                               "inPattern",      "sym",             "rootFill",      "inClipPath", "unused"};
    const QString body = QStringLiteral(
        "<defs><linearGradient id=\"fromGroupStyle\"/><linearGradient id=\"fromClassStroke\"/>"
        "<symbol id=\"inheritedHref\"/><clipPath id=\"ownClip\"><rect id=\"inClipPath\" width=\"1\" height=\"1\"/></clipPath>"
        "<linearGradient id=\"ownFill\"/><linearGradient id=\"inPattern\"/><symbol id=\"sym\"/>"
        "<linearGradient id=\"rootFill\"/><linearGradient id=\"unused\"/>"
        "<pattern id=\"p\" fill=\"url(#inPattern)\"><rect id=\"patternRect\" width=\"2\" height=\"2\"/></pattern></defs>"
        "<style>.k{stroke:url(#fromClassStroke)}</style>"
        "<g id=\"styled\" style=\"fill:url(#fromGroupStyle)\"><g><rect id=\"plain\" width=\"5\" height=\"5\"/></g></g>"
        "<g class=\"k\"><g><circle r=\"2\"/></g></g>"
        "<g style=\"xlink:href:#inheritedHref\"><rect width=\"1\" height=\"1\"/></g>"
        "<path d=\"M0 0L5 5\" clip-path=\"url(#ownClip)\" fill=\"url(#ownFill)\"/>"
        "<use xlink:href=\"#sym\"/>");
    // Puts a paint on the root element itself, so that one reference comes from the outermost
    // level of inheritance. The replacement relies on svgText() writing the root tag as "<svg "
    // followed by attributes.
    const QString text = svgText(body).replace(QStringLiteral("<svg "), QStringLiteral("<svg fill=\"url(#rootFill)\" "));

    CSVGDocument written;
    ASSERT_TRUE(written.loadFromText(text, false));
    // Only the side effect matters here: serializing collects the references, so the returned text
    // is dropped.
    written.serialize();

    // As before: every style computed, in document order, then collected.
    CSVGDocument computed;
    ASSERT_TRUE(computed.loadFromText(text, false));
    // Asking each shape for its computed style first gives the reference result, against which the
    // shortcut taken while writing is measured.
    for (CSVGElement *e : computed.collectElements()) {
        if (CSVGElementShape *shape = e->toShape())
            shape->computedStyle();
    }
    computed.collectReferences();

    for (const char *id : ids)
        EXPECT_EQ(written.isReferencedId(id), computed.isReferencedId(id)) << id;
    // Agreement alone would also hold if both ways missed the same id, so the clear cases are
    // pinned to fixed answers as well.
    for (const char *id : {"fromGroupStyle", "fromClassStroke", "ownClip", "ownFill", "sym", "rootFill"})
        EXPECT_TRUE(written.isReferencedId(id)) << id;
    // A declaration's name ends at its first colon: "xlink:href" in a style is none.
    for (const char *id : {"inheritedHref", "unused"})
        EXPECT_FALSE(written.isReferencedId(id)) << id;

    // The shape declaring nothing is still to be computed; the group with a style was
    // computed, its declaration read into its values as before.
    auto *plain = written.getElementById("plain")->toShape();
    // This has to come before styleValue() is called on the same shape, because that call computes
    // the style and would clear the very state being checked.
    EXPECT_TRUE(plain->isStyleDirty());
    EXPECT_EQ(written.getElementById("styled")->getAttribute("fill"), "url(#fromGroupStyle)");
    // Computed later it gives what it inherits.
    EXPECT_EQ(plain->styleValue("fill"), "url(#fromGroupStyle)");
}

namespace {
// Stands in for a real rotation object and reports its own destruction, so the test can see when
// the session deletes it.
class FakeRotation : public QObject
{
public:
    // The flag is borrowed and written in the destructor, so it must outlive the object. The test
    // therefore declares its flags outside the session's block.
    explicit FakeRotation(bool *deleted) : m_deleted(deleted) {}
    ~FakeRotation() override { *m_deleted = true; }

private:
    bool *m_deleted;
};
} // namespace

TEST(Rotation, OwnedByTheEditSession)
{
    bool first = false, second = false;
    {
        EditSession session;
        // Before a rotation is set, the typed lookup gives null.
        EXPECT_EQ(session.rotation<FakeRotation>(), nullptr);
        session.setRotation(new FakeRotation(&first));
        // Setting a second rotation deletes the one held before, so a caller must not keep using a
        // pointer it handed over earlier.
        session.setRotation(new FakeRotation(&second));
        EXPECT_TRUE(first);
        EXPECT_FALSE(second);
        EXPECT_NE(session.rotation<FakeRotation>(), nullptr);
    }
    // The end of the block destroyed the session, and the rotation it still held went with it.
    EXPECT_TRUE(second);
}

TEST(EditSessionLink, DisplayChangesAreTheDocumentsUntilTheSessionIsTakenAway)
{
    EditSession session;
    CSVGDocument doc;
    int announced = 0;
    // Counts on the document's signal, not the session's: a display change made through the
    // session has to be announced by the drawing it follows.
    QObject::connect(&doc, &CSVGDocument::stateChanged, [&] { ++announced; });
    session.follow(&doc);
    session.setShowGrid(false);
    session.setShowComment(true);
    EXPECT_EQ(announced, 2);
    // A drawing imported anew shows grid and ruler again, without an announcement.
    doc.importSvgFile(QByteArrayLiteral("<svg><rect width=\"5\" height=\"5\"/></svg>"));
    EXPECT_TRUE(session.isGridShown());
    EXPECT_EQ(announced, 2);
    // Once the session has let go, its settings can still change, but the document no longer
    // announces them, so the count stays at 2.
    session.follow(nullptr);
    session.setShowRule(false);
    EXPECT_EQ(announced, 2);
}

TEST(EditSessionLink, PaintChangesReachOnlyATrackingSession)
{
    CSVGDocument doc;
    auto *a = rect(doc, 0, 0, 10, 10);
    // No session: edits, clearing and the flags' defaults need none.
    a->setAttribute(QStringLiteral("x"), QStringLiteral("3"), true);
    EditSession session;
    session.follow(&doc);
    a->setAttribute(QStringLiteral("x"), QStringLiteral("4"), true);
    // Following a document is not enough to record changes; tracking starts switched off.
    EXPECT_TRUE(session.takePaintChanges().shapes.isEmpty());
    session.setPaintChangeTracking(true);
    a->setAttribute(QStringLiteral("x"), QStringLiteral("5"), true);
    // Taking the record also empties it. The later checks depend on this, since each expects only
    // what happened after the previous take.
    const EditSession::PaintChanges changes = session.takePaintChanges();
    EXPECT_TRUE(changes.shapes.contains(a));
    // One attribute edit names its shape and must not be widened into a repaint of the whole
    // drawing.
    EXPECT_FALSE(changes.everything);
    // A removed shape leaves the record with the drawing.
    a->setAttribute(QStringLiteral("x"), QStringLiteral("6"), true);
    // The edit just made has put the shape into the record. Clearing has to take it out again, or
    // the next take would hand over a pointer to a shape that has left the drawing.
    doc.clear();
    EXPECT_TRUE(session.takePaintChanges().shapes.isEmpty());
    // Tracking turned off, or a drawing no longer followed, records nothing.
    doc.newDocument();
    // A fresh shape is used from here on, because the earlier one went with the cleared drawing.
    auto *b = rect(doc, 0, 0, 10, 10);
    // Discards whatever creating the shape recorded, so the empty result below can only come from
    // tracking being off.
    session.takePaintChanges();
    session.setPaintChangeTracking(false);
    b->setAttribute(QStringLiteral("x"), QStringLiteral("7"), true);
    EXPECT_TRUE(session.takePaintChanges().shapes.isEmpty());
    session.setPaintChangeTracking(true);
    // Tracking stays on while nothing is followed: an edit must go unrecorded, yet following again
    // below records without the flag being set once more.
    session.follow(nullptr);
    b->setAttribute(QStringLiteral("x"), QStringLiteral("8"), true);
    EXPECT_TRUE(session.takePaintChanges().shapes.isEmpty());
    // Tracking asked for before the drawing is followed starts with the following.
    session.follow(&doc);
    b->setAttribute(QStringLiteral("x"), QStringLiteral("9"), true);
    EXPECT_TRUE(session.takePaintChanges().shapes.contains(b));
}

TEST(EditSessionLink, TheToolAndSceneStateAreTheFollowingSessionsAlone)
{
    CSVGDocument doc;
    {
        EditSession session;
        session.follow(&doc);
        int toolChanges = 0;
        QObject::connect(&doc, &CSVGDocument::toolChanged, [&] { ++toolChanges; });
        // The tool can be set from either side. Here the document passes it to the session, and
        // further down the session sets it and the document reads it back. Each change raises the
        // document's signal once, which gives the count of 2.
        doc.setTool(27);
        EXPECT_EQ(session.currentTool(), 27);
        EXPECT_TRUE(doc.isDrawingTool());
        session.setTool(0);
        EXPECT_EQ(doc.currentTool(), 0);
        EXPECT_EQ(toolChanges, 2);
        doc.setSceneDirty(false, false);
        EXPECT_FALSE(session.isSceneDirty());
        doc.setSceneDirty(true, false);
        EXPECT_TRUE(session.isSceneDirty());
        // Another session taking the drawing over leaves this one's state alone.
        EditSession next;
        next.follow(&doc);
        // By now the document belongs to the other session, so this late release must not detach
        // it. The next tool change proves the link is intact: it reaches the new session, while
        // this one keeps tool 0.
        session.follow(nullptr);
        doc.setTool(11);
        EXPECT_EQ(next.currentTool(), 11);
        EXPECT_EQ(session.currentTool(), 0);
        next.follow(nullptr);
    }
    // The drawing outlives its sessions: it forwards to nothing, and clearing it,
    // which announces the clearing, reaches no session that has gone.
    doc.setTool(11);
    // Without a session a tool change is dropped, and the getters answer with their defaults, 0
    // and not dirty.
    EXPECT_EQ(doc.currentTool(), 0);
    EXPECT_FALSE(doc.isSceneDirty());
    rect(doc, 0, 0, 5, 5);
    doc.clear();
    EXPECT_FALSE(doc.isSceneDirty());
}

TEST(EditSessionLink, ClearingTheDrawingEndsTheGestureAndClearingTheSelectionItsHandle)
{
    CSVGDocument doc;
    auto *a = rect(doc, 0, 0, 10, 10);
    EditSession session;
    session.follow(&doc);
    // The handles and the started element hold plain pointers to the shape, so they must be reset
    // at the latest when the shape goes.
    HighlightNode handle;
    handle.element = a;
    handle.index = 2;
    session.toolState().activeHandle = handle;
    session.toolState().hoverHandle = handle;
    session.toolState().startedElement = a;
    doc.selectElement(a, QColor(Qt::green));
    doc.clearSelection();
    EXPECT_EQ(session.toolState().activeHandle.element, nullptr);
    // Clearing the selection ends only the active handle. The hovered one may belong to a shape
    // that still exists, so it stays until the drawing itself is cleared.
    EXPECT_EQ(session.toolState().hoverHandle.element, a);
    doc.clear();
    EXPECT_EQ(session.toolState().startedElement, nullptr);
    EXPECT_EQ(session.toolState().hoverHandle.element, nullptr);
    // A drawing read anew shows the grid and ruler the user had hidden.
    session.setShowGrid(false);
    session.setShowRule(false);
    // The process id in the name keeps test runs that go on side by side from writing to the same
    // file.
    const QString path = QDir::temp().filePath(QStringLiteral("edit-session-link-%1.svg").arg(QCoreApplication::applicationPid()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\" height=\"5\"/></svg>");
    // Closing flushes the text to disk before the document opens the file by its path.
    file.close();
    ASSERT_TRUE(doc.openFile(path));
    QFile::remove(path);
    EXPECT_TRUE(session.isGridShown());
    EXPECT_TRUE(session.isRulerShown());
}

TEST(EditSessionLink, ASessionGoingBeforeItsDrawingTakesItselfAway)
{
    CSVGDocument doc;
    auto *a = rect(doc, 0, 0, 10, 10);
    {
        EditSession session;
        session.follow(&doc);
        session.setPaintChangeTracking(true);
        // The block ends without follow(nullptr), so the session's destructor has to undo the
        // link. Otherwise the calls below would reach a destroyed object.
        doc.setTool(27);
    }
    // Changes, the quiet restoring path and the clearing find no session.
    a->setAttribute(QStringLiteral("x"), QStringLiteral("4"), true);
    EXPECT_FALSE(doc.restoresForTheCanvasPass());
    EXPECT_EQ(doc.currentTool(), 0);
    doc.clear();
    // And a drawing going before its session leaves the session nothing to take away.
    auto later = std::make_unique<CSVGDocument>();
    EditSession session;
    session.follow(later.get());
    session.setPaintChangeTracking(true);
    // Destroys the document while the session still follows it. The session must notice and forget
    // its pointer, so that switching tracking off afterwards touches no document.
    later.reset();
    EXPECT_EQ(session.document(), nullptr);
    session.setPaintChangeTracking(false);
}

TEST(UndoHighlights, AttributeUndoAndRedoLeaveThePickedChildsNodesCurrent)
{
    CSVGDocument doc;
    auto *g = addElement(doc, nullptr, "g", {});
    auto *r = rect(doc, 0, 0, 10, 10, g);
    // The child is selected, but the action below changes its parent. Undo and redo therefore have
    // to refresh highlights of descendants too, not just of the element named in the action.
    doc.selectElement(r, Qt::green);
    // The action is created before the change, while the old transform is still there to be kept,
    // and recordNewState() follows after it. Swapping these steps would leave undo and redo with
    // the wrong values.
    auto *action = new CActionAttr(&doc, g, "transform");
    doc.history().push(action);
    g->setAttribute("transform", "translate(100,0)", true);
    g->updateMatrix(nullptr, true);
    action->recordNewState();
    doc.history().undo();
    doc.history().redo();
    const ElementHighlight *picked = nullptr;
    for (const ElementHighlight *h : doc.selection().highlights().highlights()) {
        if (h->element() == r)
            picked = h;
    }
    // Stops the test before the pointer is used if no highlight for the rectangle survived.
    ASSERT_TRUE(picked);
    ASSERT_FALSE(picked->nodes().isEmpty());
    // The picked rectangle's first node moved with the group.
    EXPECT_EQ(picked->nodes().first().position, CSVGPoint(100, 0));
}

namespace {
// The selection in order and every highlight with its colour, nodes and frame lines.
QStringList selectionState(CSVGDocument &doc)
{
    QStringList out;
    // Elements are named by id, not by pointer, so the states of two separately loaded documents
    // can be compared. The list keeps the selection's order, so a difference in order alone fails
    // the comparison too.
    for (CSVGElement *e : doc.selectedElements())
        out << QStringLiteral("selected %1").arg(e->getId());
    for (const ElementHighlight *h : doc.selection().highlights().highlights()) {
        QString line = QStringLiteral("highlight %1 %2:").arg(h->element()->getId(), h->colour().name());
        // The index is written beside the position, so nodes in the right places but with changed
        // numbering still count as different.
        for (const HighlightNode &n : h->nodes())
            line += QStringLiteral(" %1,%2#%3").arg(n.position.x).arg(n.position.y).arg(n.index);
        for (const ElementHighlight::FrameLine &f : h->frameLines())
            line += QStringLiteral(" [%1,%2-%3,%4]").arg(f.first.x).arg(f.first.y).arg(f.second.x).arg(f.second.y);
        out << line;
    }
    return out;
}

// A group with a picked member and five shapes; one compound step moves four
// shapes and the group and deletes a fifth shape.
struct CompoundStep
{
    // Loads the drawing, selects one group member and the ellipse, then performs the step for real
    // while recording it. Two instances are built the same way, so they can be undone by different
    // routes and compared.
    CompoundStep()
    {
        doc.loadFromText(QStringLiteral("<svg width=\"300mm\" height=\"200mm\" viewBox=\"0 0 300 200\">"
                                        "<g id=\"g\"><rect id=\"m\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
                                        "<circle id=\"n\" cx=\"30\" cy=\"5\" r=\"5\"/></g>"
                                        "<rect id=\"a\" x=\"20\" y=\"20\" width=\"10\" height=\"10\"/>"
                                        "<ellipse id=\"b\" cx=\"60\" cy=\"60\" rx=\"8\" ry=\"4\"/>"
                                        "<line id=\"c\" x1=\"0\" y1=\"90\" x2=\"40\" y2=\"95\"/>"
                                        "<path id=\"d\" d=\"M100 100L120 100C130 100 130 110 120 110Z\"/>"
                                        "<rect id=\"e\" x=\"150\" y=\"150\" width=\"5\" height=\"5\"/></svg>"),
                         false);
        doc.selectElement(doc.getElementById("m"), Qt::green);
        doc.selectElement(doc.getElementById("b"), Qt::green);
        step = new CActionComposite(&doc);
        // The step is on the history before its actions are added; they are filled in through the
        // pointer kept in the struct.
        doc.history().push(step);
        for (const char *id : {"g", "a", "b", "c", "d"}) {
            CSVGElement *e = doc.getElementById(id);
            auto *action = new CActionAttr(&doc, e, "transform");
            e->setAttribute("transform", "translate(7,3)", true);
            e->updateMatrix(nullptr, true);
            action->recordNewState();
            step->add(action);
        }
        CSVGElement *gone = doc.getElementById("e");
        // The delete action is made while the shape is still in the tree, so that its place can be
        // recorded before it is removed.
        step->add(new CActionDel(&doc, gone));
        gone->removeFromParent(true);
    }
    CSVGDocument doc;
    // Points to the step that was pushed onto the history of doc. It is kept so that a test can
    // run the step's actions singly.
    CActionComposite *step = nullptr;
};
} // namespace

TEST(UndoHighlights, CompoundStepLeavesTheSameSelectionAsItsActionsOneByOne)
{
    CompoundStep batched;
    CompoundStep single;
    // The comparison below means something only if both copies start out equal.
    ASSERT_EQ(selectionState(batched.doc), selectionState(single.doc));

    batched.doc.history().undo();
    const std::vector<CActionBase *> &actions = single.step->actions();
    // Undo runs backwards: the deleted shape returns first, then the transforms are taken back
    // from the last to the first. Redo below runs forwards.
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        (*it)->undo();
    const QStringList afterUndo = selectionState(single.doc);
    EXPECT_EQ(selectionState(batched.doc), afterUndo);
    // Every shape of the step is selected again, back in its old place.
    EXPECT_EQ(batched.doc.selectedElements().size(), 6);
    // The rectangle at 20,20 with size 10 has eight nodes, its corners and the middles of its
    // sides, clockwise from the top left and numbered from 10000. These literal places show that
    // the shift by 7,3 is gone, which comparing two equally wrong states would not.
    EXPECT_TRUE(afterUndo.contains(QStringLiteral("highlight a #00ff00: 20,20#10000 25,20#10001 30,20#10002 "
                                                  "30,25#10003 30,30#10004 25,30#10005 20,30#10006 20,25#10007")));

    batched.doc.history().redo();
    for (CActionBase *action : actions)
        action->redo();
    EXPECT_EQ(selectionState(batched.doc), selectionState(single.doc));
    EXPECT_FALSE(batched.doc.selectedElements().contains(batched.doc.getElementById("e")));
    EXPECT_TRUE(batched.doc.selectedElements().contains(batched.doc.getElementById("d")));
}
