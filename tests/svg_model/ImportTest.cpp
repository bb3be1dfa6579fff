/*
 * Checks what bringing SVG text into a document does to ids, classes, references, placement,
 * selection and undo. Most tests load or build a drawing, call importSvgFile, insertSvgFragment or
 * importAtPosition, and then look at the tree and the history. The remaining ones cover
 * groupTopLevelElements and the numbering of new ids, where an id once used is not handed out
 * again. Since generated ids are not known beforehand, imported elements are found by tag name or
 * by following a reference.
 */
#include "svg/CSVGElementStyle.h"
#include "svg/CSVGStyleRule.h"
#include "ModelTestSupport.h"

#include <QRegularExpression>

namespace {
// The drawing that is imported into. It shares the id rect_1 and the class st0 with the imported
// file, and st0 has a different fill there, so both kinds of clash occur.
const char *const kTarget =
    "<style><![CDATA[.st0{fill:#00FF00}]]></style>"
    "<rect id=\"rect_1\" class=\"st0\" x=\"20\" y=\"0\" width=\"30\" height=\"100\"/>";

// Holds each form of reference the test follows: url(#id) in an attribute, in a style attribute
// and in a style rule, and a bare #id in xlink:href. At the top level there are five elements:
// defs, style, rect, path and use.
const char *const kImported =
    "<defs><linearGradient id=\"grad\"><stop offset=\"0\" stop-color=\"#FF0000\"/></linearGradient>"
    "<clipPath id=\"clip\"><rect x=\"0\" y=\"0\" width=\"5\" height=\"5\"/></clipPath>"
    "<marker id=\"arrow\"><path d=\"M0 0 L1 1\"/></marker></defs>"
    "<style><![CDATA[.st0{fill:url(#grad)}\n.st1{stroke:#0000FF}]]></style>"
    "<rect id=\"rect_1\" class=\"st0 st1\" x=\"5\" y=\"0\" width=\"10\" height=\"10\" fill=\"url(#grad)\" "
    "stroke=\"url(#grad)\" clip-path=\"url(#clip)\"/>"
    "<path id=\"p\" d=\"M5 0 L15 10\" marker-end=\"url(#arrow)\" style=\"stroke:url(#grad)\"/>"
    "<use id=\"u\" xlink:href=\"#p\"/>";

// An element without an id adds an empty string, so two of them would count as a duplicate in the
// uniqueness check.
QStringList idsOf(CSVGElement *root)
{
    QVector<CSVGElement *> all;
    root->collectDescendants(all, false);
    QStringList ids;
    for (CSVGElement *e : all)
        ids << e->getId();
    return ids;
}

// skip counts only elements of the wanted tag, because the name is compared before skip is
// lowered: skip 2 gives the third match in the order of collectDescendants. With too few matches
// the result is nullptr.
CSVGElement *byTag(CSVGElement *root, const QString &tag, int skip = 0)
{
    QVector<CSVGElement *> all;
    root->collectDescendants(all, false);
    for (CSVGElement *e : all) {
        if (e->tagName() == tag && skip-- == 0)
            return e;
    }
    return nullptr;
}
} // namespace

TEST(Import, FileGetsFreshIdsRenamedClassesAndReferencesAndIsOneUndoStep)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(svgText(QString::fromUtf8(kTarget)), false));
    CSVGElement *original = doc.getElementById(QStringLiteral("rect_1"));
    ASSERT_TRUE(original);
    // Taken after loading, so that the comparison at the end covers the whole drawing as text and
    // not just the number of children.
    const QString before = doc.toSvgText();
    const int childrenBefore = doc.rootElement()->childCount();
    const QStringList oldIds = {QStringLiteral("grad"), QStringLiteral("clip"), QStringLiteral("arrow"), QStringLiteral("p"),
                                QStringLiteral("u")};

    ASSERT_TRUE(doc.importSvgFile(svgText(QString::fromUtf8(kImported)).toUtf8()));
    CSVGElement *root = doc.rootElement();
    EXPECT_EQ(root->childCount(), childrenBefore + 5);
    EXPECT_EQ(doc.getElementById(QStringLiteral("rect_1")), original);
    for (const QString &old : oldIds)
        EXPECT_EQ(doc.getElementById(old), nullptr) << old.toStdString();
    const QStringList ids = idsOf(root);
    // A set drops duplicates, so equal sizes mean that no id occurs twice among the old and new
    // elements together.
    EXPECT_EQ(ids.size(), QSet<QString>(ids.begin(), ids.end()).size()) << ids.join(',').toStdString();
    // A generated id is the tag name, an underscore and a number, such as linearGradient_12. An id
    // of another form does not match, which leaves the capture empty and fails the comparison with
    // the tag name.
    const QRegularExpression generated(QStringLiteral("^(.+)_\\d+$"));
    // Imported elements are appended after the existing children, so everything from
    // childrenBefore on came from the file.
    for (CSVGElement *e : root->children().mid(childrenBefore)) {
        QVector<CSVGElement *> sub;
        e->collectDescendants(sub, true);
        for (CSVGElement *s : sub)
            EXPECT_EQ(generated.match(s->getId()).captured(1), s->tagName()) << s->getId().toStdString();
    }

    CSVGElement *gradient = byTag(root, QStringLiteral("linearGradient"));
    CSVGElement *clip = byTag(root, QStringLiteral("clipPath"));
    CSVGElement *marker = byTag(root, QStringLiteral("marker"));
    CSVGElement *rect = byTag(root, QStringLiteral("rect"), 2); // original, clip's rect, imported
    // mid(1) drops the leading #. Finding the path through the use element also shows that its
    // href was rewritten, as the old id p no longer finds anything.
    CSVGElement *path = doc.getElementById(byTag(root, QStringLiteral("use"))->getAttribute(QStringLiteral("xlink:href")).mid(1));
    ASSERT_TRUE(gradient && clip && marker && rect && path);
    EXPECT_TRUE(gradient->getId().startsWith(QStringLiteral("linearGradient_")));
    const QString gradUrl = QStringLiteral("url(#") + gradient->getId() + QLatin1Char(')');
    EXPECT_EQ(rect->getAttribute(QStringLiteral("fill")), gradUrl);
    EXPECT_EQ(rect->getAttribute(QStringLiteral("stroke")), gradUrl);
    EXPECT_EQ(rect->getAttribute(QStringLiteral("clip-path")), QStringLiteral("url(#") + clip->getId() + QLatin1Char(')'));
    EXPECT_EQ(path->tagName(), QStringLiteral("path"));
    EXPECT_EQ(path->getAttribute(QStringLiteral("marker-end")), QStringLiteral("url(#") + marker->getId() + QLatin1Char(')'));
    EXPECT_FALSE(path->getAttribute(QStringLiteral("style")).contains(QStringLiteral("url(#grad)")));

    // Both imported classes are renamed, each one of the list; the target's rule stays.
    const QStringList classes = rect->getAttribute(QStringLiteral("class")).split(QLatin1Char(' '));
    ASSERT_EQ(classes.size(), 2);
    for (const QString &c : classes) {
        // The old names st0 and st1 have three characters, so a name longer than four cannot be
        // one of them.
        EXPECT_TRUE(c.startsWith(QStringLiteral("st")) && c.size() > 4) << c.toStdString();
        ASSERT_TRUE(doc.findStyleRule(c)) << c.toStdString();
    }
    // The class list keeps its order, so the first entry is what was st0 in the file. Its rule
    // must point at the gradient's new id.
    EXPECT_EQ(doc.findStyleRule(classes[0])->bodyText(), QStringLiteral("fill:") + gradUrl);
    EXPECT_EQ(original->getAttribute(QStringLiteral("class")), QStringLiteral("st0"));
    EXPECT_EQ(doc.findStyleRule(QStringLiteral("st0"))->bodyText(), QStringLiteral("fill:#00FF00"));

    // Placed below the drawing, left edges aligned.
    const CSVGRect placed = rect->toShape()->bounds();
    // The drawing covers x 20 to 50 and y 0 to 100. The imported left edge moves from 5 to 20, and
    // the top from 0 to 110, which leaves a gap of 10 below the old content.
    EXPECT_NEAR(placed.x, 20, 1e-6);
    EXPECT_NEAR(placed.y, 110, 1e-6);

    // A single undo has to take back the new elements, the added rules and the placement together.
    doc.history().undo();
    EXPECT_EQ(root->childCount(), childrenBefore);
    EXPECT_EQ(doc.toSvgText(), before);
}

TEST(Import, DrawingOfOnlyHorizontalLinesIsAddedToNotReplaced)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(svgText(QStringLiteral("<line id=\"keep\" x1=\"0\" y1=\"10\" x2=\"100\" y2=\"10\"/>")), false));
    // The line has bounds without height. This makes sure the case is really met: judged by the
    // area of its bounds the drawing would look empty, and replacing it would lose the line.
    ASSERT_EQ(doc.contentBounds().height(), 0.0);
    doc.importSvgFile(svgText(QStringLiteral("<rect x=\"0\" y=\"0\" width=\"5\" height=\"5\"/>")).toUtf8());
    EXPECT_TRUE(doc.getElementById(QStringLiteral("keep")));
    EXPECT_EQ(doc.rootElement()->childCount(), 2);
}

TEST(Import, EmptyDrawingIsReplacedByTheFile)
{
    CSVGDocument doc;
    doc.importSvgFile(svgText(QStringLiteral("<rect id=\"r\" x=\"0\" y=\"0\" width=\"5\" height=\"5\"/>")).toUtf8());
    // The file's own id is kept here, while an import into a filled drawing gives out new ones.
    EXPECT_TRUE(doc.getElementById(QStringLiteral("r")));
}

TEST(Import, NewIdsStartAtTheCounter)
{
    CSVGDocument doc;
    doc.ids().setCounter(40);
    const QString first = doc.newUniqueId(QStringLiteral("path"));
    EXPECT_EQ(first, QStringLiteral("path_40"));
    EXPECT_EQ(doc.newUniqueId(QStringLiteral("path")), QStringLiteral("path_41"));
    // The counter has moved up to 41, the last number given, so the rect does not start at 40. It
    // still gets 41 because a number is taken only together with its tag name: path_41 is used,
    // rect_41 is not.
    EXPECT_EQ(doc.newUniqueId(QStringLiteral("rect")), QStringLiteral("rect_41"));
}

TEST(Import, FragmentIsWrappedInsertedSelectedAndUndoable)
{
    CSVGDocument doc;
    const int before = doc.rootElement()->childCount();
    doc.insertSvgFragment(QStringLiteral("<rect x=\"0\" y=\"0\" width=\"20\" height=\"10\"/>"));
    ASSERT_EQ(doc.rootElement()->childCount(), before + 1);
    ASSERT_EQ(doc.selectedElements().size(), 1);
    // The selected element is the rect itself and not something wrapped around it.
    EXPECT_EQ(doc.selectedElements().first()->tagName(), QStringLiteral("rect"));
    doc.history().undo();
    EXPECT_EQ(doc.rootElement()->childCount(), before);
}

TEST(Import, AtPositionCentresTheInsertedShapes)
{
    CSVGDocument doc;
    doc.importAtPosition(QStringLiteral("<rect x=\"0\" y=\"0\" width=\"20\" height=\"10\"/>"), CSVGPoint(100, 100));
    ASSERT_EQ(doc.selectedElements().size(), 1);
    const CSVGRect b = doc.selectedElements().first()->toShape()->bounds();
    // The shape is 20 wide and 10 high, so centring it on (100, 100) puts its corner at 100-10 =
    // 90 and 100-5 = 95.
    EXPECT_NEAR(b.x, 90, 1e-6);
    EXPECT_NEAR(b.y, 95, 1e-6);
    EXPECT_EQ(doc.history().size(), 2u);
}

TEST(Import, PasteIntoEditedTextGoesToTheCaret)
{
    CSVGDocument doc;
    CSVGElement *text = addElement(doc, nullptr, QStringLiteral("text"), {{"font-family", "DejaVu Sans"}});
    text->setText(QStringLiteral("abcdef"), true);
    doc.selectElement(text, QColor(Qt::green));
    // Caret 3 lies between c and d. Inserting two characters there moves it on to 5, behind the
    // pasted text.
    doc.setTextCursor(3);
    doc.insertSvgFragment(QStringLiteral("XY"));
    EXPECT_EQ(text->text(), QStringLiteral("abcXYdef"));
    EXPECT_EQ(doc.textCursor(), 5);
    doc.history().undo();
    EXPECT_EQ(text->text(), QStringLiteral("abcdef"));
}

TEST(Import, GroupTopLevelElements)
{
    CSVGDocument one;
    addElement(one, nullptr, QStringLiteral("rect"), {});
    const int n = one.rootElement()->childCount();
    // With fewer than two top level elements nothing is wrapped. The condition limits the check to
    // a new document that starts without children of its own.
    if (n < 2) {
        one.groupTopLevelElements();
        EXPECT_EQ(one.rootElement()->childAt(0)->tagName(), QStringLiteral("rect"));
    }
    CSVGDocument three;
    ASSERT_TRUE(three.loadFromText(svgText(QStringLiteral("<rect id=\"a\"/><circle id=\"b\"/><path id=\"c\"/>")), false));
    three.groupTopLevelElements();
    ASSERT_EQ(three.rootElement()->childCount(), 1);
    // The group keeps the children in their old order, which in SVG is also the order of painting.
    CSVGElement *g = three.rootElement()->childAt(0);
    EXPECT_EQ(g->tagName(), QStringLiteral("g"));
    ASSERT_EQ(g->childCount(), 3);
    EXPECT_EQ(g->childAt(0)->getId(), QStringLiteral("a"));
    EXPECT_EQ(g->childAt(2)->getId(), QStringLiteral("c"));
}

TEST(Import, IdsOfRenamedAndDeletedElementsStayUsed)
{
    CSVGDocument doc;
    doc.loadFromText(svgText(QStringLiteral("<path id=\"path_7\" d=\"M0 0L1 1\"/><path id=\"path_8\" d=\"M0 0L1 1\"/>"
                                            "<path id=\"path_9\" d=\"M0 0L1 1\"/>")),
                     false);
    CSVGElement *renamed = doc.getElementById(QStringLiteral("path_7"));
    CSVGElement *deleted = doc.getElementById(QStringLiteral("path_8"));
    ASSERT_TRUE(renamed && deleted);
    renamed->setAttribute(QStringLiteral("id"), QStringLiteral("own"), true);
    EXPECT_EQ(doc.getElementById(QStringLiteral("path_7")), nullptr);
    EXPECT_EQ(doc.getElementById(QStringLiteral("own")), renamed);
    // The element is taken out of its parent before it is deleted, and its id must then find
    // nothing while still counting as used.
    deleted->parent()->removeChild(deleted, true);
    delete deleted;
    EXPECT_EQ(doc.getElementById(QStringLiteral("path_8")), nullptr);

    const QSet<QString> used = doc.ids().usedIds();
    for (const char *id : {"path_7", "path_8", "path_9", "own"}) {
        EXPECT_TRUE(used.contains(QLatin1String(id))) << id;
        EXPECT_TRUE(doc.ids().isUsed(QLatin1String(id))) << id;
    }
    // Setting the counter back makes the search run over the old numbers: 7 and 8 belong to no
    // element any more but stay reserved, 9 is held, so 10 is the first one free.
    doc.ids().setCounter(7);
    EXPECT_EQ(doc.newUniqueId(QStringLiteral("path")), QStringLiteral("path_10"));
}

// A generated id steps over one that an element holds already, also when that
// id was given ahead of the numbers handed out so far.
TEST(Import, GeneratedIdsStepOverIdsGivenAhead)
{
    CSVGDocument doc;
    CSVGElement *root = doc.rootElement();
    ASSERT_TRUE(root);
    CSVGElement *first = doc.createElement(QStringLiteral("path"));
    root->appendChild(first, false);
    // Reads the number behind the last underscore. The check that follows also catches an id
    // without a number, since toULongLong gives 0 for it.
    const quint64 n = first->getId().section(QLatin1Char('_'), -1).toULongLong();
    ASSERT_GT(n, 0u);
    const auto pathId = [n](quint64 step) { return QStringLiteral("path_%1").arg(n + step); };

    // path_(n+1) and path_(n+3) are held before the counter reaches them.
    first->setAttribute(QStringLiteral("id"), pathId(1), false);
    CSVGElement *rect = doc.createElement(QStringLiteral("rect")); // takes number n+1
    root->appendChild(rect, false);
    rect->setAttribute(QStringLiteral("id"), pathId(3), false);

    // With n = 5, path_6 is held by the first path and path_8 by the rect. The second path steps
    // over 6 and gets path_7, the third steps over 8 and gets path_9. That path_8 sits on a rect
    // makes no difference, as the whole id is what counts.
    CSVGElement *second = doc.createElement(QStringLiteral("path"));
    root->appendChild(second, false);
    CSVGElement *third = doc.createElement(QStringLiteral("path"));
    root->appendChild(third, false);
    EXPECT_EQ(second->getId(), pathId(2));
    EXPECT_EQ(third->getId(), pathId(4));
    EXPECT_EQ(doc.getElementById(pathId(1)), first);
    EXPECT_EQ(doc.getElementById(pathId(3)), rect);
}
