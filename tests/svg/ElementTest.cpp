/*
 * Checks the element tree and the document around it: ids and their lookup table, child lists,
 * attribute writing, transforms, selection and grouping. The tests build a document, put elements
 * into it by hand or by loading text, and compare what the tree then reports. An element enters
 * the id table when it is created, before it has a parent, so lookups work on loose elements too.
 * Elements that never join a tree, or are taken out of it, are deleted by the test itself, while
 * attached ones are left to the document. The id counter and the attribute vocabulary outlive a
 * single document, so generated ids are read back from the elements and never written as fixed
 * numbers.
 */
#include "svg/context/CSVGContext.h"
#include "svg/context/KnownAttributeKey.h"
#include "svg/CSVGElementShape.h"
#include "svg/CSVGDocument.h"
#include "QtPrinters.h"
#include "tests/support/TempSettings.h"
#include "TestShape.h"

#include <QSignalSpy>

#include <memory>

#include <gtest/gtest.h>

namespace {
// Returns the children's ids, not their tags, in child order, so one list comparison checks both
// membership and order.
QStringList childTags(CSVGElement *e)
{
    QStringList ids;
    for (CSVGElement *c : e->children())
        ids << c->getId();
    return ids;
}
} // namespace

TEST(Element, IdsAreUniqueAndContinueAcrossDocuments)
{
    CSVGDocument doc;
    CSVGElement *r = doc.createElement("rect");
    CSVGElement *g = doc.createElement("g");
    // The number follows the prefix: five characters for "rect_" and "path_", two for "g_".
    const int nr = r->getId().mid(5).toInt();
    const int ng = g->getId().mid(2).toInt();
    EXPECT_TRUE(r->getId().startsWith("rect_"));
    // One counter serves all tags: after rect_7 the next group is g_8, not g_1.
    EXPECT_EQ(ng, nr + 1);
    CSVGDocument other;
    CSVGElement *p = other.createElement("path");
    // Only a greater number is asked for, so it does not matter how many ids the second document
    // takes while it is built.
    EXPECT_GT(p->getId().mid(5).toInt(), ng);
    EXPECT_EQ(doc.getElementById(r->getId()), r);
    delete r;
    delete g;
    delete p;
}

TEST(Element, DocumentHasNoIdAndNewDocumentHasRoot)
{
    CSVGDocument doc;
    EXPECT_TRUE(doc.getAttribute("id").isEmpty());
    ASSERT_EQ(doc.childCount(), 1);
    EXPECT_EQ(doc.rootElement()->tagName(), "svg");
    EXPECT_EQ(doc.rootElement()->getAttribute("viewBox"), "0 0 15000 1520");
    CSVGElement *title = doc.createElement("title");
    // A tag without a class of its own still gives an element: it has the generic type and keeps
    // its tag name. An empty tag gives null.
    EXPECT_EQ(title->typeId(), CSVGElementType::ElementNode);
    EXPECT_EQ(title->tagName(), "title");
    EXPECT_EQ(doc.createElement(""), nullptr);
    delete title;
}

TEST(Element, AttributesOrderAndWriting)
{
    CSVGDocument doc;
    CSVGElement *e = doc.createElement("rect");
    e->setAttribute("transform", "translate(1,2)", false);
    e->setAttribute("id", "r1", false);
    e->setAttribute("fill", "red", false);
    e->setAttribute("stroke", "", false);
    // Set as transform, id, fill but written as fill, id, transform, so output order does not
    // follow setting order. The empty stroke is left out altogether. The tag stays open here
    // because only the full write knows whether "/>" or text and an end tag follow.
    EXPECT_EQ(e->startTag(), "<rect fill=\"red\" id=\"r1\" transform=\"translate(1,2)\"");
    // Removing an attribute that was never set counts as success.
    EXPECT_TRUE(e->removeAttribute("never-set"));
    QString out;
    // The second argument is the indent: 1 puts one space before the tag, 0 none.
    e->writeXml(out, 1, CSVGRect());
    EXPECT_EQ(out, " <rect fill=\"red\" id=\"r1\" transform=\"translate(1,2)\"/>\n");
    // Text turns the self-closed form into a start and an end tag, and quotes are escaped in it as
    // well as the angle bracket and the ampersand.
    e->setText("a<b & \"c\"", false);
    out.clear();
    e->writeXml(out, 0, CSVGRect());
    EXPECT_EQ(out, "<rect fill=\"red\" id=\"r1\" transform=\"translate(1,2)\">a&lt;b &amp; &quot;c&quot;</rect>\n");
    delete e;
}

TEST(Element, ChildOperations)
{
    CSVGDocument doc;
    CSVGElement *root = doc.rootElement();
    CSVGElement *a = doc.createElement("rect");
    CSVGElement *b = doc.createElement("rect");
    CSVGElement *c = doc.createElement("rect");
    a->setAttribute("id", "a", false);
    b->setAttribute("id", "b", false);
    c->setAttribute("id", "c", false);
    EXPECT_FALSE(root->addChild(nullptr, true, false));
    root->addChild(a, true, false);
    root->addChild(b, true, false);
    // A null reference means the front of the list, so c lands before a and b.
    root->insertBefore(c, nullptr, true, false);
    EXPECT_EQ(childTags(root), QStringList({"c", "a", "b"}));
    // c is already a child, so this moves it: c, a, b becomes a, b, c without a second entry.
    root->insertAfter(c, b, true);
    EXPECT_EQ(childTags(root), QStringList({"a", "b", "c"}));
    // Appending the child that is already last succeeds and changes nothing, whereas an element
    // appended to itself is refused.
    EXPECT_TRUE(root->appendChild(c, false));
    EXPECT_EQ(childTags(root), QStringList({"a", "b", "c"}));
    EXPECT_FALSE(root->appendChild(root, false));
    EXPECT_EQ(root->childAt(3), nullptr);
    // The cast turns -1 into 4294967295, so a caller's "not found" index reads as past the end and
    // gives null.
    EXPECT_EQ(root->childAt(static_cast<quint32>(-1)), nullptr);
    EXPECT_EQ(b->nextSibling(), c);
    EXPECT_EQ(b->previousSibling(), a);

    // A reference that is not a child never loses the child.
    CSVGElement *stranger = doc.createElement("g");
    // The call still succeeds, and a goes to the end of the list: a, b, c becomes b, c, a.
    EXPECT_TRUE(root->insertAfter(a, stranger, true));
    EXPECT_EQ(a->parent(), root);
    EXPECT_EQ(childTags(root), QStringList({"b", "c", "a"}));
    // An ancestor cannot move below its own descendant.
    CSVGElement *g = doc.createElement("g");
    root->appendChild(g, false);
    g->appendChild(b, false);
    // b now sits inside g, so putting g below b would close a loop cut off from the root.
    EXPECT_FALSE(b->appendChild(g, false));
    delete stranger;
}

TEST(Element, RemovingUnregistersWholeSubtree)
{
    CSVGDocument doc;
    CSVGElement *g = doc.createElement("g");
    CSVGElement *inner = doc.createElement("rect");
    g->setAttribute("id", "grp", false);
    inner->setAttribute("id", "inner", false);
    // The inner element joins while its group is still outside the tree, so the append below
    // brings in a subtree of two.
    g->addChild(inner, false, false);
    doc.rootElement()->appendChild(g, true);
    ASSERT_EQ(doc.getElementById("inner"), inner);
    // Removing takes the whole subtree's ids out of the table but leaves the elements alive, which
    // is why g can be appended again and both ids come back.
    EXPECT_TRUE(doc.rootElement()->removeChild(g, true));
    EXPECT_EQ(doc.getElementById("grp"), nullptr);
    EXPECT_EQ(doc.getElementById("inner"), nullptr);
    doc.rootElement()->appendChild(g, true);
    EXPECT_EQ(doc.getElementById("inner"), inner);
    // This destroys g and inner, so from here on they may only be asked for by id, not through the
    // pointers.
    EXPECT_TRUE(doc.rootElement()->deleteChild(g));
    EXPECT_EQ(doc.getElementById("grp"), nullptr);
    EXPECT_EQ(doc.getElementById("inner"), nullptr);

    // A changed id drops the old entry; deleting drops the current one.
    CSVGElement *r = doc.createElement("rect");
    // Kept before the rename, as the element no longer knows its generated id afterwards.
    const QString generated = r->getId();
    r->setAttribute("id", "named", false);
    EXPECT_EQ(doc.getElementById(generated), nullptr);
    EXPECT_EQ(doc.getElementById("named"), r);
    delete r;
    EXPECT_EQ(doc.getElementById("named"), nullptr);
}

TEST(Element, IdCounterSkipsIdsTakenInDocument)
{
    CSVGDocument doc;
    CSVGElement *probe = doc.createElement("path");
    const int next = probe->getId().mid(5).toInt() + 1;
    CSVGElement *holder = doc.createElement("g");
    // With a probe of path_7, next is 8. The holder is created as g_8 and then renamed path_9, the
    // very id the following path would otherwise be given.
    holder->setAttribute("id", QStringLiteral("path_%1").arg(next + 1), false);
    doc.rootElement()->appendChild(holder, false);
    // the counter is now at least next+1 (holder took one); the path must skip the taken id
    CSVGElement *p = doc.createElement("path");
    EXPECT_NE(p->getId(), holder->getId());
    EXPECT_EQ(doc.getElementById(holder->getId()), holder);
    delete probe;
    delete p;
}

TEST(Element, RenderedFlagAndMatrix)
{
    CSVGDocument doc;
    CSVGElement *defs = doc.createElement("defs");
    CSVGElement *r = doc.createElement("rect");
    defs->addChild(r, false, false);
    EXPECT_FALSE(r->isRendered());
    // Detached first, so that r belongs to the root by the time defs is deleted.
    defs->detachChild(r);
    doc.rootElement()->addChild(r, false, false);
    // Leaving defs does not switch the flag on by itself: r was added with false as the second
    // argument and stays unrendered under the root.
    EXPECT_FALSE(r->isRendered());
    delete defs;

    CSVGElement *g = doc.createElement("g");
    CSVGElement *c = doc.createElement("rect");
    g->setAttribute("transform", "scale(2)", false);
    c->setAttribute("transform", "translate(10,0)", false);
    g->addChild(c, false, false);
    doc.rootElement()->addChild(g, true, false);
    g->updateMatrix(nullptr, false);
    const CSVGMatrix m = c->matrix();
    EXPECT_DOUBLE_EQ(m.a, 2);
    EXPECT_DOUBLE_EQ(m.d, 2);
    // The child's translation is applied first and the group's scale after it: x becomes 2 * (x +
    // 10) = 2x + 20, hence 20. The reverse order would give 10.
    EXPECT_DOUBLE_EQ(m.e, 20);
    EXPECT_DOUBLE_EQ(m.f, 0);
    g->normalizeTransform();
    // The child's transform is rewritten in matrix form with its own offset of 10; the group's
    // scale is not folded into it.
    EXPECT_EQ(c->getAttribute("transform"), "matrix(1,0,0,1,10,0)");
}

TEST(Element, TearLineAndClones)
{
    CSVGDocument doc;
    CSVGElement *g = doc.createElement("g");
    CSVGElement *a = doc.createElement("path");
    CSVGElement *b = doc.createElement("path");
    g->addChild(a, false, false);
    g->addChild(b, false, false);
    b->setAttribute("tear_line", "TRUE", false);
    // The value is compared with case, so "TRUE" does not count.
    EXPECT_FALSE(g->isTearLine());
    b->setAttribute("tear_line", "true", false);
    // One marked child is enough: a has no mark, yet the group answers true.
    EXPECT_TRUE(g->isTearLine());

    a->setAttribute("fill", "red", false);
    CSVGElement *copy = g->clone(true);
    EXPECT_EQ(copy->childCount(), 2);
    // A deep clone carries attributes and children but no id, so it cannot clash with its source.
    // The copy by attributes below does keep the id.
    EXPECT_TRUE(copy->getId().isEmpty());
    EXPECT_EQ(copy->childAt(0)->getAttribute("fill"), "red");
    CSVGElement *same = a->cloneByAttributes(false);
    EXPECT_EQ(same->getId(), a->getId());
    delete copy;
    delete same;
    delete g;
}

TEST(Document, SelectionAndSignals)
{
    CSVGDocument doc;
    QSignalSpy selectionSpy(&doc, &CSVGDocument::selectionChanged);
    auto *g = new TestShape(&doc, "g");
    auto *r = new TestShape(&doc, "rect");
    g->addChild(r, false, false);
    doc.rootElement()->addChild(g, true, false);

    r->setLocked(true);
    doc.selectElement(r, Qt::green);
    // A locked element is refused without a signal.
    EXPECT_TRUE(doc.selectedElements().isEmpty());
    EXPECT_EQ(selectionSpy.count(), 0);
    r->setLocked(false);

    doc.selectElement(r, Qt::green);
    // Picking the rectangle selects the group that holds it below the root, while picked()
    // remembers the element actually hit.
    EXPECT_EQ(doc.selectedElements(), QList<CSVGElement *>({g}));
    EXPECT_EQ(doc.selection().picked(), r);
    EXPECT_EQ(selectionSpy.count(), 1);
    doc.selectElement(r, Qt::green);
    // Selecting the same element again is no change, so no second signal is sent.
    EXPECT_EQ(selectionSpy.count(), 1);
    doc.deselectElement(g);
    // Deselecting one element sends no selectionChanged; the count rises only with the clear that
    // follows.
    EXPECT_EQ(selectionSpy.count(), 1);
    doc.clearSelection();
    EXPECT_EQ(selectionSpy.count(), 2);

    // A deleted element leaves the selection.
    doc.selectElement(g, Qt::green);
    doc.rootElement()->deleteChild(g);
    EXPECT_TRUE(doc.selectedElements().isEmpty());
}

TEST(Document, TransactionsAndGrouping)
{
    CSVGDocument doc;
    doc.beginTransaction();
    doc.beginTransaction();
    // The second begin joins the open transaction instead of adding another history entry.
    EXPECT_EQ(doc.history().size(), 1u);
    doc.clearSelection();
    // Clearing the selection closes the open transaction, and its entry stays in the history.
    EXPECT_EQ(doc.openComposite(), nullptr);
    EXPECT_EQ(doc.history().size(), 1u);

    TestShape *shapes[3];
    const char *ids[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        shapes[i] = new TestShape(&doc, "rect");
        shapes[i]->setAttribute("id", ids[i], false);
        doc.rootElement()->addChild(shapes[i], true, false);
    }
    doc.selectElement(shapes[0], Qt::green);
    doc.groupSelection();
    // A single selected shape is not grouped, so the root still has its three children.
    EXPECT_EQ(doc.rootElement()->childCount(), 3);
    doc.selectElement(shapes[2], Qt::green);
    doc.selectElement(shapes[0], Qt::green);
    doc.selectElement(shapes[1], Qt::green);
    doc.groupSelection();
    ASSERT_EQ(doc.rootElement()->childCount(), 1);
    CSVGElement *group = doc.rootElement()->childAt(0);
    EXPECT_EQ(group->tagName(), "g");
    // c is picked before b, yet the group holds a, b, c: children keep their drawing order, not
    // the order of picking.
    EXPECT_EQ(childTags(group), QStringList({"a", "b", "c"}));
}

TEST(Document, PageRectAndIdCounter)
{
    CSVGDocument doc;
    doc.setPageRect(QRectF(0, 0, 1234.5, 100));
    EXPECT_EQ(doc.rootElement()->getAttribute("width"), "1234.5mm");
    doc.setPageRect(QRectF(0, 0, 1234567, 100));
    // Lengths are written with six significant digits: 1234.5 fits unchanged, 1234567 is rounded
    // and takes the exponent form.
    EXPECT_EQ(doc.rootElement()->getAttribute("width"), "1.23457e+06mm");
    EXPECT_DOUBLE_EQ(doc.documentHeight(), 100);
    doc.clearSelection();
}

// The factory gives each class of element the type id of its tag.
TEST(Element, FactoryTypeIdsAreTheVocabularys)
{
    CSVGContext &ctx = CSVGContext::instance();
    CSVGDocument doc;
    for (const char *tag : {"g", "path", "text", "use", "polyline", "svg"}) {
        // The elements never join the tree, so the pointer frees them at the end of each round.
        std::unique_ptr<CSVGElement> e(doc.createElement(tag));
        ASSERT_TRUE(e) << tag;
        EXPECT_EQ(e->typeId(), ctx.tagId(tag)) << tag;
    }
}

// A child moved within its drawing keeps its subtree's ids entered: the table does
// not change, as it does when the child leaves the drawing.
TEST(Element, RemovedKeepingIdsStaysFoundAndGoesBackWithoutEntering)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(QStringLiteral("<svg><g id=\"outer\"><g id=\"inner\"><rect id=\"leaf\"/></g></g>"
                                                "<g id=\"other\"/></svg>"),
                                 false));
    CSVGElement *outer = doc.getElementById(QStringLiteral("outer"));
    CSVGElement *inner = doc.getElementById(QStringLiteral("inner"));
    CSVGElement *other = doc.getElementById(QStringLiteral("other"));
    CSVGElement *leaf = doc.getElementById(QStringLiteral("leaf"));
    // Taken after loading. Lookups alone would also pass if the ids were dropped and entered
    // again; an unchanged generation shows that the table was not touched.
    const quint64 generation = doc.ids().generation();

    ASSERT_TRUE(outer->removeChildKeepingIds(inner, false));
    EXPECT_EQ(inner->parent(), nullptr);
    EXPECT_EQ(outer->childCount(), 0);
    ASSERT_TRUE(other->addChild(inner, false, false));
    EXPECT_EQ(inner->parent(), other);
    EXPECT_EQ(doc.getElementById(QStringLiteral("inner")), inner);
    EXPECT_EQ(doc.getElementById(QStringLiteral("leaf")), leaf);
    EXPECT_EQ(doc.ids().generation(), generation);
    EXPECT_FALSE(outer->removeChildKeepingIds(inner, false)); // not its child

    // Removed for good, the subtree leaves the table.
    ASSERT_TRUE(other->removeChild(inner, false));
    EXPECT_EQ(doc.getElementById(QStringLiteral("inner")), nullptr);
    EXPECT_EQ(doc.getElementById(QStringLiteral("leaf")), nullptr);
    // removeChild only lets go of the subtree, so it is deleted here, after the lookups.
    delete inner;
}

// A name looked up by a kept key answers as getAttribute does by name: held by name
// while the vocabulary lacks it, by id on elements set after it was entered, the key
// finding the id once the vocabulary grew.
TEST(Element, AttributeByKeptKeyAnswersAsByName)
{
    // The name must be one the vocabulary does not hold yet, or the key would have an id from the
    // start and the by-name case would go untested.
    const QString name = QStringLiteral("kept_key_probe_name");
    const KnownAttributeKey key(name);
    EXPECT_EQ(key.id(), -1);
    CSVGDocument doc;
    CSVGElement *byName = doc.createElement("path");
    byName->setAttribute(name, "held by name", false);
    CSVGElement *without = doc.createElement("rect");
    EXPECT_EQ(byName->plainAttribute(key), "held by name");
    EXPECT_EQ(without->plainAttribute(key), QString());

    // Asking for the id enters the name. byName was set before this point and byId is set after
    // it, which gives the two ways of holding the value.
    const int id = CSVGContext::instance().attributeId(name);
    ASSERT_GE(id, 0);
    EXPECT_EQ(key.id(), id);
    CSVGElement *byId = doc.createElement("circle");
    byId->setAttribute(name, "held by id", false);
    // Setting another attribute after the vocabulary grew must not lose the value still held by
    // name.
    byName->setAttribute("fill", "red", false);
    for (CSVGElement *e : {byName, byId, without})
        EXPECT_EQ(e->plainAttribute(key), e->getAttribute(name)) << e->tagName().toStdString();
    EXPECT_EQ(byId->plainAttribute(key), "held by id");
    EXPECT_EQ(byName->plainAttribute(key), "held by name");
}

// The position mark read through its kept key: the value as written, "-1" for none.
TEST(Element, PositionMarkIsThePositionIdAsWritten)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(QStringLiteral("<svg><rect id=\"a\" width=\"3\" height=\"2\" position_id=\"7\"/>"
                                                "<rect id=\"b\" width=\"3\" height=\"2\" position_id=\"-1\"/>"
                                                "<rect id=\"c\" width=\"3\" height=\"2\"/></svg>"),
                                 false));
    // toShape() is used unchecked, so the ids passed in must belong to shapes.
    auto mark = [&doc](const char *id) { return doc.getElementById(id)->toShape()->positionMark(); };
    EXPECT_EQ(mark("a"), "7");
    EXPECT_EQ(mark("b"), QString());
    EXPECT_EQ(mark("c"), QString());
    // The mark was already read as empty for c; the next read gives the new value, so an earlier
    // answer does not stick.
    doc.getElementById("c")->setAttribute("position_id", "12", false);
    EXPECT_EQ(mark("c"), "12");
}
