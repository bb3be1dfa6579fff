/*
 * Drives the undo history the way an editing command does: an action is made and pushed, the edit
 * is carried out on the tree, and an action that keeps a value or a place is then told to record
 * the state reached. Undo and redo are judged by child order, attribute values and id lookup.
 * Grouping, ungrouping and transactions go through the document, which fills the history itself.
 * The last tests follow who owns an element once it has left the tree.
 */
#include "svg/CActionAdd.h"
#include "svg/CActionAttr.h"
#include "svg/CActionComposite.h"
#include "svg/CActionDel.h"
#include "svg/CActionGroup.h"
#include "svg/CActionLayer.h"
#include "svg/CActionUnGroup.h"
#include "svg/CActionValue.h"
#include "svg/CSVGDocument.h"
#include "QtPrinters.h"
#include "tests/support/TempSettings.h"
#include "TestShape.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {
QStringList ids(CSVGElement *e)
{
    // Direct children only, in child order, so one comparison checks both which shapes are there
    // and how they are stacked.
    QStringList out;
    for (CSVGElement *c : e->children())
        out << c->getId();
    return out;
}

// A drawing with three top-level shapes a, b, c.
struct Drawing
{
    Drawing()
    {
        for (const char *id : {"a", "b", "c"}) {
            auto *s = new TestShape(&doc, "rect");
            s->setAttribute("id", id, false);
            doc.rootElement()->addChild(s, true, false);
        }
    }
    CSVGElement *root() { return doc.rootElement(); }
    CSVGElement *get(const char *id) { return doc.getElementById(id); }
    CSVGDocument doc;
};
} // namespace

TEST(Actions, AddUndoRedo)
{
    Drawing d;
    auto *e = new TestShape(&d.doc, "rect");
    e->setAttribute("id", "new", false);
    // The action is pushed while the shape is still outside the tree; the append after it is the
    // edit that undo takes back.
    d.doc.history().push(new CActionAdd(&d.doc, d.root(), e));
    d.root()->appendChild(e, true);
    EXPECT_EQ(ids(d.root()), QStringList({"a", "b", "c", "new"}));
    d.doc.history().undo();
    EXPECT_EQ(ids(d.root()), QStringList({"a", "b", "c"}));
    // Undo has to take the id out of the lookup as well as the shape out of the tree.
    EXPECT_EQ(d.doc.getElementById("new"), nullptr);
    d.doc.history().redo();
    EXPECT_EQ(ids(d.root()), QStringList({"a", "b", "c", "new"}));
    // Redo brings back the same object, not a copy, and leaves it selected.
    EXPECT_EQ(d.doc.getElementById("new"), e);
    EXPECT_TRUE(d.doc.selectedElements().contains(e));
}

TEST(Actions, DeleteReturnsToFormerPlace)
{
    // First, middle and last place each get a fresh drawing. Putting the shape back at the end
    // would pass for "c" alone.
    for (const char *victim : {"a", "b", "c"}) {
        Drawing d;
        CSVGElement *e = d.get(victim);
        // Pushed before the removal, while the shape's place among its siblings can still be read
        // from the tree.
        d.doc.history().push(new CActionDel(&d.doc, e));
        d.root()->removeChild(e, true);
        EXPECT_EQ(d.root()->childCount(), 2);
        d.doc.history().undo();
        EXPECT_EQ(ids(d.root()), QStringList({"a", "b", "c"})) << victim;
        d.doc.history().redo();
        EXPECT_FALSE(ids(d.root()).contains(victim));
    }
}

TEST(Actions, AttrAndValue)
{
    Drawing d;
    CSVGElement *a = d.get("a");
    a->setAttribute("fill", "red", false);
    // Made after "red" is set and before "blue", so the old value is the one found at
    // construction; recordNewState() supplies the value for redo.
    auto *attr = new CActionAttr(&d.doc, a, "fill");
    d.doc.history().push(attr);
    a->setAttribute("fill", "blue", true);
    attr->recordNewState();
    auto *value = new CActionValue(&d.doc, a);
    d.doc.history().push(value);
    a->setText("after", true);
    value->recordNewState();

    // Steps come back last first: the text goes, then the fill returns to "red".
    d.doc.history().undo();
    EXPECT_EQ(a->text(), "");
    d.doc.history().undo();
    EXPECT_EQ(a->getAttribute("fill"), "red");
    d.doc.history().redo();
    EXPECT_EQ(a->getAttribute("fill"), "blue");
    d.doc.history().redo();
    EXPECT_EQ(a->text(), "after");
    // With nothing left to redo the call returns an empty string and does no harm to the index.
    EXPECT_EQ(d.doc.history().redo(), QString());
}

TEST(Actions, LayerMove)
{
    Drawing d;
    CSVGElement *a = d.get("a");
    auto *layer = new CActionLayer(&d.doc, a);
    d.doc.history().push(layer);
    // Appending a shape that is already a child moves it, so the root still has three children.
    d.root()->appendChild(a, true); // bring to front
    layer->recordNewState();
    EXPECT_EQ(ids(d.root()), QStringList({"b", "c", "a"}));
    d.doc.history().undo();
    EXPECT_EQ(ids(d.root()), QStringList({"a", "b", "c"}));
    d.doc.history().redo();
    EXPECT_EQ(ids(d.root()), QStringList({"b", "c", "a"}));
}

TEST(Actions, GroupUndoRedoKeepsOrder)
{
    Drawing d;
    // Selected as c, then a, yet the group holds a, c: the order in the drawing counts, not the
    // order of selection.
    d.doc.selectElement(d.get("c"), Qt::green);
    d.doc.selectElement(d.get("a"), Qt::green);
    d.doc.groupSelection();
    ASSERT_EQ(d.root()->childCount(), 2);
    CSVGElement *group = d.root()->childAt(1);
    EXPECT_EQ(ids(group), QStringList({"a", "c"}));
    d.doc.history().undo();
    // The root was b, group, and the group's children return at the group's place. The result is
    // b, a, c and not the a, b, c from before grouping.
    EXPECT_EQ(ids(d.root()), QStringList({"b", "a", "c"}));
    // The undone group has no parent but stays alive, as redo fills the same object again.
    EXPECT_EQ(group->parent(), nullptr);
    d.doc.history().redo();
    EXPECT_EQ(d.root()->childCount(), 2);
    EXPECT_EQ(ids(group), QStringList({"a", "c"}));
    EXPECT_EQ(d.doc.getElementById("a"), d.get("a"));
}

TEST(Actions, UngroupUndoRestoresTransformsAndPlace)
{
    CSVGDocument doc;
    auto *first = new TestShape(&doc, "rect");
    first->setAttribute("id", "first", false);
    doc.rootElement()->addChild(first, true, false);
    auto *group = new TestShape(&doc, "g");
    group->setAttribute("id", "grp", false);
    group->setAttribute("transform", "translate(10,0)", false);
    group->setAttribute("fill", "red", false);
    auto *x = new TestShape(&doc, "rect");
    x->setAttribute("id", "x", false);
    x->setAttribute("transform", "scale(2)", false);
    auto *y = new TestShape(&doc, "rect");
    y->setAttribute("id", "y", false);
    y->setAttribute("fill", "blue", false);
    group->addChild(x, false, false);
    group->addChild(y, false, false);
    doc.rootElement()->addChild(group, true, false);

    doc.selectElement(group, Qt::green);
    doc.ungroupSelection();
    EXPECT_EQ(ids(doc.rootElement()), QStringList({"first", "x", "y"}));
    // The group's transform goes in front of the child's: translate(10,0) times scale(2) is
    // matrix(2,0,0,2,10,0), hence a = 2 and e = 10.
    CSVGMatrix m = x->transformMatrix();
    EXPECT_DOUBLE_EQ(m.a, 2);
    EXPECT_DOUBLE_EQ(m.e, 10);
    // x had no fill and takes the group's red; y keeps its own blue.
    EXPECT_EQ(x->getAttribute("fill"), "red");
    EXPECT_EQ(y->getAttribute("fill"), "blue");

    doc.history().undo();
    EXPECT_EQ(ids(doc.rootElement()), QStringList({"first", "grp"}));
    EXPECT_EQ(ids(group), QStringList({"x", "y"}));
    m = x->transformMatrix();
    EXPECT_NEAR(m.a, 2, 1e-9);
    EXPECT_NEAR(m.e, 0, 1e-9);
    // The fill handed down by ungrouping must be gone again, or x would no longer follow the
    // group's colour.
    EXPECT_EQ(x->getAttribute("fill"), "");

    doc.history().redo();
    EXPECT_EQ(ids(doc.rootElement()), QStringList({"first", "x", "y"}));
    EXPECT_DOUBLE_EQ(x->transformMatrix().e, 10);
}

TEST(Actions, CompositeHeldOpenByTransaction)
{
    Drawing d;
    CSVGElement *a = d.get("a");
    a->setAttribute("transform", "translate(1,0)", false);
    d.doc.selectElement(a, Qt::green);
    d.doc.beginTransaction();
    CActionComposite *open = d.doc.openComposite();
    ASSERT_NE(open, nullptr);
    // No action is added here for this step, yet undo ends at translate(1,0): the open composite
    // already covers the transform of the selected shape.
    a->setAttribute("transform", "translate(2,0)", true);
    auto *fill = new CActionAttr(&d.doc, a, "fill");
    open->add(fill);
    a->setAttribute("fill", "green", true);
    // A second attribute action on the same attribute: undone last-first, so the oldest value wins.
    auto *again = new CActionAttr(&d.doc, a, "transform");
    open->add(again);
    a->setAttribute("transform", "translate(3,0)", true);
    d.doc.endTransaction();
    EXPECT_EQ(d.doc.openComposite(), nullptr);
    // recordNewState() was not called on this action; ending the transaction has recorded the
    // value.
    EXPECT_EQ(fill->newValue(), "green");

    // One undo takes back all three changes, since they form a single step of the history.
    d.doc.history().undo();
    EXPECT_EQ(a->getAttribute("transform"), "translate(1,0)");
    EXPECT_EQ(a->getAttribute("fill"), "");
    d.doc.history().redo();
    EXPECT_EQ(a->getAttribute("transform"), "translate(3,0)");
    EXPECT_EQ(a->getAttribute("fill"), "green");
}

TEST(Actions, PushDropsActionsAboveIndexAndTheirElements)
{
    Drawing d;
    auto *e = new TestShape(&d.doc, "rect");
    // A QPointer turns null when its object is destroyed, which shows the moment of deletion
    // without touching freed memory.
    QPointer<CSVGElement> watch(e);
    d.doc.history().push(new CActionAdd(&d.doc, d.root(), e));
    d.root()->appendChild(e, true);
    auto *attr = new CActionAttr(&d.doc, d.get("a"), "fill");
    d.doc.history().push(attr);
    EXPECT_EQ(d.doc.history().size(), 2u);
    d.doc.history().undo();
    d.doc.history().undo(); // the added element is now owned by its action
    EXPECT_EQ(d.doc.history().index(), 0u);
    EXPECT_FALSE(watch.isNull());
    // Both actions lie above index 0, so this push discards them and leaves a size of 1.
    d.doc.history().push(new CActionAttr(&d.doc, d.get("b"), "fill"));
    EXPECT_EQ(d.doc.history().size(), 1u);
    EXPECT_EQ(d.doc.history().index(), 1u);
    EXPECT_TRUE(watch.isNull()); // died with the discarded action
    EXPECT_EQ(d.doc.history().redo(), QString());
    EXPECT_EQ(d.doc.history().index(), 1u);

    // Dropping the only action leaves nothing to undo, and undo() then returns an empty string.
    d.doc.history().dropLast();
    EXPECT_EQ(d.doc.history().size(), 0u);
    EXPECT_EQ(d.doc.history().undo(), QString());
}

TEST(Actions, ClearingHistoryDeletesOnlyDetachedElements)
{
    Drawing d;
    CSVGElement *b = d.get("b");
    QPointer<CSVGElement> watchB(b);
    QPointer<CSVGElement> watchA(d.get("a"));
    d.doc.history().push(new CActionDel(&d.doc, b));
    d.root()->removeChild(b, true);
    d.doc.history().push(new CActionAttr(&d.doc, d.get("a"), "fill"));
    // b is out of the tree and belongs to its delete action, so it goes with it. The action on a
    // merely refers to a shape the drawing still holds.
    d.doc.history().clear();
    EXPECT_TRUE(watchB.isNull());
    EXPECT_FALSE(watchA.isNull());
}
