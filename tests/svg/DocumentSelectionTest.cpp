/*
 * Checks how a selection over an SVG drawing behaves: which element a pick adds, how it is
 * highlighted, when its bounds are recomputed, and what is left after deselecting, clearing,
 * deleting or undoing. Every test parses the same small markup into its own Drawing, so no state
 * passes between them. Most hand elements and the drawing's root to a freestanding
 * DocumentSelection. The tests of deletion, undo and the document's signal use the selection the
 * document owns, because there the document has to take part. Highlights are read back through
 * small helper functions that walk the selection's highlight list.
 */
#include "svg/CActionAttr.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/DocumentSelection.h"
#include "QtPrinters.h"
#include "tests/support/TempSettings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
// Three loose shapes and a group of two rectangles, each with an id.
const char *const kDrawing = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100">
<rect id="a" x="0" y="0" width="10" height="10"/>
<rect id="b" x="20" y="5" width="10" height="20"/>
<line id="c" x1="40" y1="0" x2="60" y2="30"/>
<g id="g"><rect id="m" x="100" y="0" width="5" height="5"/><rect id="n" x="110" y="0" width="5" height="5"/></g>
</svg>)";

// Declared before the DocumentSelection in each test that has one, so the selection is destroyed
// first, while the elements it points to still exist. A failed parse is recorded with EXPECT
// because gtest's ASSERT macros return from the function and cannot be used in a constructor.
struct Drawing {
    CSVGDocument doc;
    Drawing() { EXPECT_TRUE(doc.loadFromText(QString::fromLatin1(kDrawing), false)); }
    CSVGElement *get(const char *id) const { return doc.getElementById(QString::fromLatin1(id)); }
    CSVGElement *root() const { return doc.rootElement(); }
};

// Keeps the order of the highlight list, so comparisons check order as well as membership. A
// selected group shows up as itself and as its children, not as one entry.
QList<CSVGElement *> highlighted(const DocumentSelection &selection)
{
    QList<CSVGElement *> out;
    for (const ElementHighlight *h : selection.highlights().highlights())
        out.append(h->element());
    return out;
}

// Takes the first highlight of the element. Without one it returns a default QColor, which is
// invalid, so callers test isValid() to see that an element is unmarked.
QColor colourOf(const DocumentSelection &selection, const CSVGElement *element)
{
    for (const ElementHighlight *h : selection.highlights().highlights()) {
        if (h->element() == element)
            return h->colour();
    }
    return QColor();
}

// Gathers the nodes in highlight order, and gives an empty list for an element without a
// highlight. Tests compare positions to see whether a highlight was rebuilt after the geometry
// changed.
QList<CSVGPoint> nodePositions(const DocumentSelection &selection, const CSVGElement *element)
{
    QList<CSVGPoint> out;
    for (const ElementHighlight *h : selection.highlights().highlights()) {
        if (h->element() != element)
            continue;
        for (const HighlightNode &node : h->nodes())
            out.append(node.position);
    }
    return out;
}
} // namespace

TEST(DocumentSelection, KeepsTheOrderOfSelectingAndTakesEachTargetOnce)
{
    Drawing d;
    DocumentSelection selection;
    CSVGElement *a = d.get("a"), *b = d.get("b"), *c = d.get("c");
    // The order c, a, b differs from the document order a, b, c, so the list below can only come
    // from the order of the calls. The result is true when the selection gained a member.
    EXPECT_TRUE(selection.select(c, Qt::green, d.root()));
    EXPECT_TRUE(selection.select(a, Qt::blue, d.root()));
    EXPECT_TRUE(selection.select(b, Qt::green, d.root()));
    EXPECT_EQ(selection.elements(), QList<CSVGElement *>({c, a, b}));

    // Selected again: not a new member, its highlight keeps its colour.
    EXPECT_FALSE(selection.select(a, Qt::red, d.root()));
    EXPECT_EQ(selection.elements(), QList<CSVGElement *>({c, a, b}));
    EXPECT_EQ(colourOf(selection, a), QColor(Qt::blue));
    EXPECT_EQ(highlighted(selection), QList<CSVGElement *>({c, a, b}));
    EXPECT_TRUE(selection.contains(a));
    // These elements lie directly below the root, so each is selected as itself and no inner
    // member has to be remembered as picked.
    EXPECT_EQ(selection.picked(), nullptr);

    // Into document order, equal keys keeping their order.
    d.doc.numberInDocumentOrder();
    // The comparison relies on the numbers given by the call before it, so numbering has to come
    // first.
    selection.sort(CSVGDocument::lessByOrder);
    EXPECT_EQ(selection.elements(), QList<CSVGElement *>({a, b, c}));
}

TEST(DocumentSelection, AMemberOfAGroupSelectsTheGroupAndIsPickedInRed)
{
    Drawing d;
    DocumentSelection selection;
    CSVGElement *g = d.get("g"), *m = d.get("m"), *n = d.get("n");
    // The pick names m, but the member taken is g, the ancestor directly below the root passed in.
    // The green asked for goes to the rest of the group, while m gets red whatever colour was
    // passed.
    EXPECT_TRUE(selection.select(m, Qt::green, d.root()));
    EXPECT_EQ(selection.elements(), QList<CSVGElement *>({g}));
    EXPECT_EQ(selection.picked(), m);
    EXPECT_EQ(colourOf(selection, m), QColor(255, 0, 0));
    EXPECT_EQ(colourOf(selection, n), QColor(Qt::green));

    // The other member takes the red mark; the group stays one member.
    EXPECT_FALSE(selection.select(n, Qt::green, d.root()));
    EXPECT_EQ(selection.elements(), QList<CSVGElement *>({g}));
    EXPECT_EQ(selection.picked(), n);
    EXPECT_EQ(colourOf(selection, n), QColor(255, 0, 0));
    EXPECT_EQ(colourOf(selection, m), QColor(Qt::green));

    // Forgetting the picked member drops its red mark: it is the group's again.
    selection.forgetPicked(d.root());
    EXPECT_EQ(selection.picked(), nullptr);
    EXPECT_EQ(colourOf(selection, n), QColor(Qt::green));
    EXPECT_EQ(colourOf(selection, m), QColor(Qt::green));

    // A member whose mark was removed by its caller (locked) stays unmarked.
    selection.select(n, Qt::green, d.root());
    selection.highlights().removeHighlight(n);
    selection.forgetPicked(d.root());
    // Forgetting the pick recolours a mark that is still there and does not create one. With the
    // highlight of n already removed, the colour stays invalid.
    EXPECT_FALSE(colourOf(selection, n).isValid());
    selection.clear();

    // A locked element is never selected, and nothing of it is marked.
    CSVGElement *a = d.get("a");
    a->setLocked(true);
    EXPECT_FALSE(selection.select(a, Qt::green, d.root()));
    EXPECT_FALSE(selection.contains(a));
    EXPECT_FALSE(colourOf(selection, a).isValid());
    EXPECT_FALSE(selection.select(nullptr, Qt::green, d.root()));
}

TEST(DocumentSelection, DeselectDropsOneMemberAndItsHighlightAndAnnouncesTheElement)
{
    Drawing d;
    DocumentSelection selection;
    CSVGElement *a = d.get("a"), *b = d.get("b"), *c = d.get("c");
    for (CSVGElement *e : {a, b, c})
        selection.select(e, Qt::green, d.root());
    // The spy is made after the selecting, so it counts only what deselect() emits.
    QSignalSpy changedB(b, &CSVGElement::changed);
    selection.deselect(b);
    EXPECT_EQ(selection.elements(), QList<CSVGElement *>({a, c}));
    EXPECT_FALSE(selection.contains(b));
    EXPECT_EQ(highlighted(selection), QList<CSVGElement *>({a, c}));
    EXPECT_EQ(changedB.count(), 1);

    // An element not selected still announces its change; nothing else moves.
    selection.deselect(b);
    EXPECT_EQ(changedB.count(), 2);
    EXPECT_EQ(selection.elements(), QList<CSVGElement *>({a, c}));
    // Null is accepted and changes nothing: a and c remain, hence the size of 2.
    selection.deselect(nullptr);
    EXPECT_EQ(selection.size(), 2);
}

TEST(DocumentSelection, ClearEmptiesEverythingWithoutAnnouncing)
{
    Drawing d;
    DocumentSelection selection;
    CSVGElement *a = d.get("a"), *m = d.get("m");
    selection.select(a, Qt::green, d.root());
    selection.select(m, Qt::green, d.root());
    // a covers 0 to 10 both ways, and the group runs from x 100 to 115 with height 5, so the union
    // is 115 by 10. Asking here also fills the cached bounds, so the empty rectangle expected
    // later shows that clear() drops them.
    ASSERT_EQ(selection.bounds(), QRectF(0, 0, 115, 10)) << "the group of the picked member counts";
    QSignalSpy changedA(a, &CSVGElement::changed);
    selection.clear();
    EXPECT_TRUE(selection.isEmpty());
    EXPECT_FALSE(selection.contains(a));
    EXPECT_EQ(selection.picked(), nullptr);
    EXPECT_TRUE(selection.highlights().highlights().isEmpty());
    EXPECT_EQ(selection.bounds(), QRectF());
    EXPECT_EQ(changedA.count(), 0);

    // A cleared selection takes the same element anew.
    EXPECT_TRUE(selection.select(a, Qt::green, d.root()));
}

TEST(DocumentSelection, BoundsAreKeptUntilReset)
{
    Drawing d;
    DocumentSelection selection;
    CSVGElement *b = d.get("b"), *c = d.get("c");
    selection.select(b, Qt::green, d.root());
    selection.select(c, Qt::green, d.root());
    // b spans x 20 to 30 and y 5 to 25, c spans x 40 to 60 and y 0 to 30; together they make 40 by
    // 30 from (20, 0).
    EXPECT_EQ(selection.bounds(), QRectF(20, 0, 40, 30));

    b->setAttribute(QStringLiteral("transform"), QStringLiteral("translate(-20,0)"), true);
    b->updateMatrix(nullptr, true);
    EXPECT_EQ(selection.bounds(), QRectF(20, 0, 40, 30)) << "the cached union until the tools reset it";
    selection.resetBounds();
    // b now starts at x 0, so the union widens to 60.
    EXPECT_EQ(selection.bounds(), QRectF(0, 0, 60, 30));
    selection.deselect(c);
    // No reset is needed here, since deselecting drops the cached bounds itself. What remains is b
    // alone, moved to x 0 with its own y 5 and height 20.
    EXPECT_EQ(selection.bounds(), QRectF(0, 5, 10, 20));
}

TEST(DocumentSelection, ADyingElementIsForgottenEverywhere)
{
    Drawing d;
    CSVGElement *a = d.get("a"), *g = d.get("g"), *m = d.get("m");
    // Selected through the document, so that deleting an element from its tree reaches this
    // selection.
    d.doc.selectElement(a, Qt::green);
    d.doc.selectElement(m, Qt::green);
    DocumentSelection &selection = d.doc.selection();
    ASSERT_EQ(selection.picked(), m);
    // From here on m is dangling and may not be used; the checks below name only elements that
    // still exist.
    ASSERT_TRUE(g->deleteChild(m));
    EXPECT_EQ(selection.picked(), nullptr);
    // Only the highlight of m goes. The group stays selected and keeps its own highlight and that
    // of n.
    EXPECT_EQ(highlighted(selection), QList<CSVGElement *>({a, g, d.get("n")}));
    ASSERT_TRUE(d.root()->deleteChild(g));
    EXPECT_EQ(selection.elements(), QList<CSVGElement *>({a}));
    EXPECT_EQ(highlighted(selection), QList<CSVGElement *>({a}));
}

TEST(DocumentSelection, MarksOfARestoredElementGoUnlessWhatSelectingItMarksIsSelected)
{
    Drawing d;
    DocumentSelection selection;
    auto *m = d.get("m")->toShape();
    auto *a = d.get("a")->toShape();
    // Selecting the group's member would mark the group: while the group is selected
    // the member keeps the marks made since.
    selection.select(d.get("g"), Qt::green, d.root());
    // Large enough to take in every vertex of the drawing, so both shapes are sure to get marks.
    const CSVGRect all(-1, -1, 300, 300);
    for (CSVGElementShape *shape : {m, a})
        shape->markVerticesInRect(all);
    ASSERT_FALSE(m->markedVertices().isEmpty());
    ASSERT_FALSE(a->markedVertices().isEmpty());
    // Selecting m would lead to g, which is selected, so the marks stay. After clear() the same
    // call removes them, together with the marked area.
    selection.forgetMarksOfRestored(m, d.root());
    EXPECT_FALSE(m->markedVertices().isEmpty());
    selection.clear();
    selection.forgetMarksOfRestored(m, d.root());
    EXPECT_TRUE(m->markedVertices().isEmpty());
    EXPECT_TRUE(m->markedArea().isEmpty());

    // A locked element keeps its marks; nothing joins the selection in either case.
    a->setLocked(true);
    selection.forgetMarksOfRestored(a, d.root());
    EXPECT_FALSE(a->markedVertices().isEmpty());
    a->setLocked(false);
    selection.forgetMarksOfRestored(a, d.root());
    EXPECT_TRUE(a->markedVertices().isEmpty());
    EXPECT_TRUE(selection.isEmpty());
}

TEST(DocumentSelection, RestoredElementsAreSelectedAndHighlightedUnlessRestoringWithoutSelection)
{
    struct Case {
        bool withoutSelection;
        // A function rather than a list, because the elements exist only once the loop has built
        // the Drawing for its case.
        QList<CSVGElement *> (*expected)(const Drawing &);
    };
    const Case cases[] = {
        {false, [](const Drawing &d) { return QList<CSVGElement *>({d.get("g")}); }},
        {true, [](const Drawing &) { return QList<CSVGElement *>(); }},
    };
    for (const Case &c : cases) {
        Drawing d;
        CSVGElement *m = d.get("m");
        // The order matters: the action is made while x is still 100, then x becomes 150 and
        // recordNewState() follows, so undo() has the 100 to return to.
        auto *attr = new CActionAttr(&d.doc, m, QStringLiteral("x"));
        d.doc.history().push(attr);
        m->setAttribute(QStringLiteral("x"), QStringLiteral("150"), true);
        attr->recordNewState();
        m->toShape()->markVerticesInRect(CSVGRect(-1, -1, 300, 300));
        QSignalSpy selectionChanged(&d.doc, &CSVGDocument::selectionChanged);

        // Set only around the undo and taken back at once, as the flag lives in the selection and
        // would otherwise hold for later restores too.
        d.doc.selection().setRestoringWithoutSelection(c.withoutSelection);
        d.doc.history().undo();
        d.doc.selection().setRestoringWithoutSelection(false);

        SCOPED_TRACE(c.withoutSelection ? "restoring without selection" : "restoring");
        EXPECT_EQ(m->getAttribute(QStringLiteral("x")), QStringLiteral("100"));
        EXPECT_EQ(d.doc.selectedElements(), c.expected(d));
        EXPECT_EQ(selectionChanged.count(), c.withoutSelection ? 0 : 1);
        EXPECT_TRUE(m->toShape()->markedVertices().isEmpty());
        if (c.withoutSelection) {
            EXPECT_TRUE(d.doc.selection().highlights().highlights().isEmpty());
            EXPECT_EQ(d.doc.selection().picked(), nullptr);
        } else {
            // The restored member is picked, red, at its restored place.
            EXPECT_EQ(d.doc.selection().picked(), m);
            EXPECT_EQ(colourOf(d.doc.selection(), m), QColor(255, 0, 0));
            EXPECT_EQ(colourOf(d.doc.selection(), d.get("g")), QColor(Qt::green));
            // The corner at x 100 shows that the highlight was built after the attribute was
            // restored; built earlier it would have stood at 150.
            EXPECT_TRUE(nodePositions(d.doc.selection(), m).contains(CSVGPoint(100, 0)));
        }
    }
}

TEST(DocumentSelection, HighlightsAreRebuiltOnceAtTheEndOfNestedBatches)
{
    Drawing d;
    DocumentSelection selection;
    CSVGElement *c = d.get("c");
    selection.select(c, Qt::green, d.root());
    // A line's nodes are its two ends, so each later change of x2 or y2 shows in the second point
    // alone.
    ASSERT_EQ(nodePositions(selection, c), QList<CSVGPoint>({CSVGPoint(40, 0), CSVGPoint(60, 30)}));
    c->setAttribute(QStringLiteral("x2"), QStringLiteral("80"), true);
    c->updateMatrix(nullptr, true);

    // Two begins need two ends. The rebuild asked for inside is held over the first end and done
    // at the second, which moves the end point from x 60 to 80.
    selection.beginHighlightBatch();
    selection.beginHighlightBatch();
    selection.rebuildHighlights();
    selection.endHighlightBatch();
    EXPECT_EQ(nodePositions(selection, c), QList<CSVGPoint>({CSVGPoint(40, 0), CSVGPoint(60, 30)}))
        << "inside a batch the rebuild waits";
    selection.endHighlightBatch();
    EXPECT_EQ(nodePositions(selection, c), QList<CSVGPoint>({CSVGPoint(40, 0), CSVGPoint(80, 30)}));

    // Outside a batch it is done at once; an unmatched end does nothing.
    c->setAttribute(QStringLiteral("y2"), QStringLiteral("50"), true);
    c->updateMatrix(nullptr, true);
    selection.endHighlightBatch();
    // y2 is already 50 here, but the highlight still shows 30, so the unmatched end triggered no
    // rebuild.
    EXPECT_EQ(nodePositions(selection, c), QList<CSVGPoint>({CSVGPoint(40, 0), CSVGPoint(80, 30)}));
    selection.rebuildHighlights();
    EXPECT_EQ(nodePositions(selection, c), QList<CSVGPoint>({CSVGPoint(40, 0), CSVGPoint(80, 50)}));
}

TEST(DocumentSelection, TheDocumentAnnouncesNewMembersAndEveryClear)
{
    Drawing d;
    QSignalSpy selectionChanged(&d.doc, &CSVGDocument::selectionChanged);
    d.doc.selectElement(d.get("a"), Qt::green);
    d.doc.selectElement(d.get("a"), Qt::green);
    d.doc.selectElement(d.get("m"), Qt::green);
    d.doc.selectElement(d.get("n"), Qt::green);
    // a counts once and its repeat does not; m brings in g as the second; n leads to g again,
    // already a member. Deselecting a then adds nothing, while both clears signal, the second on
    // an empty selection too, giving 4.
    EXPECT_EQ(selectionChanged.count(), 2);
    EXPECT_EQ(d.doc.selectedElements(), QList<CSVGElement *>({d.get("a"), d.get("g")}));
    d.doc.deselectElement(d.get("a"));
    EXPECT_EQ(selectionChanged.count(), 2);
    d.doc.clearSelection();
    d.doc.clearSelection();
    EXPECT_EQ(selectionChanged.count(), 4);
    EXPECT_TRUE(d.doc.selection().isEmpty());

    d.doc.selectAll();
    EXPECT_EQ(d.doc.selectedElements(), QList<CSVGElement *>({d.get("a"), d.get("b"), d.get("c"), d.get("g")}));
    // Up from 4 by five: one signal for each of the four members, and one more from selectAll()
    // itself.
    EXPECT_EQ(selectionChanged.count(), 9);
}
