/*
 * Aligns, spreads, resizes, moves and mirrors shapes of a document, for the most part by rewriting
 * their "transform" attribute. The usual path reads the bounds, works out a shift or scale, writes
 * the new matrices inside a transaction and closes it through endTransactionUnlessUnchanged(),
 * which takes an entry that changed nothing off the history again. resizeSelection() can leave its
 * transaction open between calls, and mirrorBottom() builds and pushes its own composite action
 * instead.
 */
#include "CSVGAlignment.h"

#include "CSVGIntersectionCheck.h"
#include "svg/CActionAttr.h"
#include "svg/CActionComposite.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const QColor kGreen(Qt::green);
const QString kTransform = QStringLiteral("transform");

// Null and elements that are no shape give a default rectangle, so callers that must not count
// those test isShape() first.
CSVGRect boundsOf(CSVGElement *element)
{
    CSVGElementShape *shape = element ? element->toShape() : nullptr;
    return shape ? shape->bounds() : CSVGRect();
}

// Writes the new "transform" and finishes it as every move does.
void setTransform(CSVGDocument *document, CSVGElement *element, const CSVGMatrix &m)
{
    element->setAttribute(kTransform, m.toString(), true);
    element->updateMatrix(nullptr, true);
    document->selection().highlights().addHighlight(element, kGreen);
}

// The translation applied after the element's own transform.
void moveStep(CSVGDocument *document, CSVGElement *element, double dx, double dy)
{
    // A shape already in place gets no write, hence no change to undo, and a shift from unusable
    // bounds cannot put NaN or infinity into the transform.
    if ((dx == 0.0 && dy == 0.0) || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    CSVGMatrix m = element->transformMatrix();
    m.translate(dx, dy);
    setTransform(document, element, m);
}

// Each selected shape moved by the shift its bounds ask for, in one step.
void moveEachShape(CSVGDocument *document, const std::function<QPointF(const CSVGRect &)> &shift)
{
    document->beginTransaction();
    for (CSVGElement *e : document->selectedElements()) {
        if (!e->isShape())
            continue;
        const QPointF d = shift(boundsOf(e));
        moveStep(document, e, d.x(), d.y());
    }
    CSVGAlignment::endTransactionUnlessUnchanged(document);
    document->setSceneDirty(true, false);
}

enum class Edge { Left, Right, Top, Bottom };

// The outermost edge among the selected shapes is the target. With left edges at 10 and 30 the
// reference becomes 10, the first shape shifts by 0 and the second by -20.
void alignEdge(CSVGDocument *document, Edge edge)
{
    const QList<CSVGElement *> selection = document->selectedElements();
    if (selection.size() < 2)
        return;
    // Start values far out on the opposite side, so that the first shape's edge replaces them. If
    // the selection holds no shape they remain, but moveEachShape() then moves nothing either.
    double reference = edge == Edge::Left ? 99999997952.0 : (edge == Edge::Top ? 1e10 : -1e10);
    for (CSVGElement *e : selection) {
        if (!e->isShape())
            continue;
        const CSVGRect b = boundsOf(e);
        switch (edge) {
        case Edge::Left: reference = std::min(reference, b.x); break;
        case Edge::Right: reference = std::max(reference, b.x + b.width); break;
        case Edge::Top: reference = std::min(reference, b.y); break;
        case Edge::Bottom: reference = std::max(reference, b.y + b.height); break;
        }
    }
    moveEachShape(document, [&](const CSVGRect &b) {
        switch (edge) {
        case Edge::Left: return QPointF(reference - b.x, 0);
        case Edge::Right: return QPointF(reference - (b.x + b.width), 0);
        case Edge::Top: return QPointF(0, reference - b.y);
        case Edge::Bottom: break;
        }
        return QPointF(0, reference - (b.y + b.height));
    });
}

// The first selected element is the anchor and keeps its place. For a horizontal line, a first
// shape at y 0 with height 40 gives 20; another at y 100 with height 20 has its centre at 110 and
// moves by -90.
void alignCentre(CSVGDocument *document, bool horizontalLine)
{
    const QList<CSVGElement *> selection = document->selectedElements();
    if (selection.size() < 2)
        return;
    const CSVGRect first = boundsOf(selection.first());
    const double reference = horizontalLine ? first.y + first.height * 0.5 : first.x + first.width * 0.5;
    moveEachShape(document, [&](const CSVGRect &b) {
        return horizontalLine ? QPointF(0, reference - (b.y + b.height * 0.5))
                              : QPointF(reference - (b.x + b.width * 0.5), 0);
    });
}

// Makes the gaps between neighbours equal while the outer two shapes stay, which takes at least
// three. A single element that is no shape cancels the whole operation, before anything is
// changed.
void distribute(CSVGDocument *document, bool horizontally)
{
    const QList<CSVGElement *> selection = document->selectedElements();
    const int n = selection.size();
    if (n < 3)
        return;
    struct Item
    {
        CSVGElement *element;
        double start, extent;
    };
    QVector<Item> items;
    for (CSVGElement *e : selection) {
        if (!e->isShape())
            return;
        const CSVGRect b = boundsOf(e);
        items.append({e, horizontally ? b.x : b.y, horizontally ? b.width : b.height});
    }
    // Each element keeps its own rectangle: shapes at equal positions must not swap sizes.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.start < b.start; });
    // Selecting again in sorted order also changes which element is first, the one alignCentre()
    // and sameExtent() take as reference. Equal starts keep their selection order and do not count
    // as reordered.
    bool reordered = false;
    for (int i = 0; i < n; ++i)
        reordered = reordered || items.at(i).element != selection.at(i);
    if (reordered) {
        document->clearSelection();
        for (const Item &item : items)
            document->selectElement(item.element, kGreen);
    }
    // Overlapping neighbours add a negative gap, so the common gap can be negative too.
    double total = 0.0;
    for (int i = 1; i < n; ++i)
        total += items.at(i).start - (items.at(i - 1).start + items.at(i - 1).extent);
    const double gap = total / (n - 1);
    document->beginTransaction();
    // Starts 0, 30, 100 with extents 10, 20, 10 leave gaps of 20 and 50, so the common gap is 35.
    // The second shape goes to 0 + 10 + 35 = 45, a shift of 15; the third is due at 45 + 20 + 35 =
    // 100, where it already is.
    double pos = items.at(0).start + items.at(0).extent + gap;
    for (int i = 1; i < n; ++i) {
        const double d = pos - items.at(i).start;
        moveStep(document, items.at(i).element, horizontally ? d : 0.0, horizontally ? 0.0 : d);
        pos += items.at(i).extent + gap;
    }
    CSVGAlignment::endTransactionUnlessUnchanged(document);
    document->setSceneDirty(true, false);
}

// Scales the other shapes to the first one's width, height or both; an axis not asked for keeps
// the factor 1.
void sameExtent(CSVGDocument *document, bool width, bool height)
{
    const QList<CSVGElement *> selection = document->selectedElements();
    if (selection.size() < 2)
        return;
    const CSVGRect reference = boundsOf(selection.first());
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes. A
    // bad reference ends the call, while a bad shape further on is only skipped.
    if ((width && !(reference.width > 0)) || (height && !(reference.height > 0)))
        return;
    document->beginTransaction();
    for (int i = 1; i < selection.size(); ++i) {
        CSVGElement *e = selection.at(i);
        if (!e->isShape())
            continue;
        const CSVGRect b = boundsOf(e);
        if ((width && !(b.width > 0)) || (height && !(b.height > 0)))
            continue;
        const double sx = width ? reference.width / b.width : 1.0;
        const double sy = height ? reference.height / b.height : 1.0;
        if (sx == 1.0 && sy == 1.0)
            continue;
        CSVGMatrix m = e->transformMatrix();
        // Scaling acts about the origin, so the top left corner is brought there and back to stay
        // fixed. For x 20, width 50 and a reference width of 100, the left edge goes 20, 0, 0, 20
        // and the right edge 70, 50, 100, 120.
        m.translate(-b.x, -b.y);
        m.scale(sx, sy);
        m.translate(b.x, b.y);
        setTransform(document, e, m);
    }
    CSVGAlignment::endTransactionUnlessUnchanged(document);
    document->setSceneDirty(true, false);
}

// Selects list and moves it once by the shift the union of its bounds asks for.
void moveListed(CSVGDocument *document, const QList<CSVGElement *> &list,
                const std::function<QPointF(const CSVGRect &)> &shift)
{
    document->clearSelection();
    QList<CSVGElement *> shapes;
    CSVGRect united;
    for (CSVGElement *e : list) {
        if (!e->isShape())
            continue;
        document->selectElement(e, kGreen);
        const QRectF b = boundsOf(e).toQRectF();
        // The first shape starts the union, so the initial value of united never counts.
        united.fromQRectF(shapes.isEmpty() ? b : united.toQRectF().united(b));
        shapes.append(e);
    }
    // The selection has been replaced by now, and stays so even if nothing needs to move.
    if (shapes.isEmpty())
        return;
    const QPointF d = shift(united);
    if ((d.x() == 0.0 && d.y() == 0.0) || !std::isfinite(d.x()) || !std::isfinite(d.y()))
        return;
    document->beginTransaction();
    for (CSVGElement *e : shapes) {
        CSVGMatrix m = e->matrix();
        m.translate(d.x(), d.y());
        setTransform(document, e, m);
    }
    CSVGAlignment::endTransactionUnlessUnchanged(document);
    document->setSceneDirty(true, false);
}

} // namespace

void CSVGAlignment::endTransactionUnlessUnchanged(CSVGDocument *document)
{
    // The shapes moved, the selection stayed: its kept bounds are stale.
    document->selection().resetBounds();
    // Fetched before the transaction ends, as afterwards it is no longer the open one.
    CActionComposite *composite = document->openComposite();
    document->endTransaction();
    CActionHistory &history = document->history();
    // Goes on only if this very composite is the latest entry of the history; otherwise dropLast()
    // would remove somebody else's step.
    if (!composite || history.index() == 0 || history.at(history.index() - 1) != composite)
        return;
    // One action of another kind, or one attribute whose value differs, keeps the entry. A
    // composite without actions passes the loop and is dropped as well.
    for (CActionBase *action : composite->actions()) {
        auto *attr = dynamic_cast<CActionAttr *>(action);
        if (!attr || attr->oldValue() != attr->newValue())
            return;
    }
    history.dropLast();
}

void CSVGAlignment::alignLeft(CSVGDocument *document) { alignEdge(document, Edge::Left); }
void CSVGAlignment::alignRight(CSVGDocument *document) { alignEdge(document, Edge::Right); }
void CSVGAlignment::alignTop(CSVGDocument *document) { alignEdge(document, Edge::Top); }
void CSVGAlignment::alignBottom(CSVGDocument *document) { alignEdge(document, Edge::Bottom); }
// The shared line is horizontal, so the shapes move only up or down.
void CSVGAlignment::alignHorizontalCenter(CSVGDocument *document) { alignCentre(document, true); }
void CSVGAlignment::alignVerticalCenter(CSVGDocument *document) { alignCentre(document, false); }
void CSVGAlignment::distributeHorizontally(CSVGDocument *document) { distribute(document, true); }
void CSVGAlignment::distributeVertically(CSVGDocument *document) { distribute(document, false); }
void CSVGAlignment::sameWidth(CSVGDocument *document) { sameExtent(document, true, false); }
void CSVGAlignment::sameHeight(CSVGDocument *document) { sameExtent(document, false, true); }
void CSVGAlignment::sameSize(CSVGDocument *document) { sameExtent(document, true, true); }

// Takes tear lines wherever they lie, other shapes only if inside the page, and moves them as one
// group. Its top left corner ends 1 unit inside the target's: with the target at x 0 and the group
// at 50 the shift is -49, which leaves it at 1.
void CSVGAlignment::movePiecesTopLeftTo(CSVGDocument *document, const CSVGRect &target)
{
    CSVGElement *root = document->rootElement();
    if (!root)
        return;
    QList<CSVGElement *> list;
    for (CSVGElement *child : root->children()) {
        if (child->isShape() && (child->isTearLine() || CSVGIntersectionCheck::isInsidePage(document, child)))
            list.append(child);
    }
    moveListed(document, list, [&](const CSVGRect &u) { return QPointF(target.x - u.x + 1.0, target.y - u.y + 1.0); });
}

void CSVGAlignment::moveSelectionBottomLeftTo(CSVGDocument *document, const CSVGRect &target)
{
    QList<CSVGElement *> list = document->selectedElements();
    if (list.isEmpty())
        return;
    CSVGElement *root = document->rootElement();
    if (root && document->hasTearLine()) {
        for (CSVGElement *child : root->children()) {
            // A tear line that is selected already must not be listed twice, or it would be
            // shifted twice.
            if (child->isTearLine() && !list.contains(child))
                list.append(child);
        }
    }
    moveListed(document, list, [&](const CSVGRect &u) {
        // With a target from y 0 to 200 and a group from 20 to 70, the shift is 200 - 20 - 50 - 1
        // = 129 and the group's bottom ends at 199, 1 unit above the target's.
        return QPointF(target.x - u.x + 1.0, (target.y + target.height) - u.y - u.height - 1.0);
    });
}

// With finish false the transaction stays open on return, and a later call with finish true closes
// it. A width or height below 1 resizes nothing, but finish is still honoured, so such a call can
// serve just to close.
void CSVGAlignment::resizeSelection(CSVGDocument *document, qint32 width, qint32 height, bool finish)
{
    const QList<CSVGElement *> selection = document->selectedElements();
    if (selection.isEmpty())
        return;
    if (width >= 1 && height >= 1) {
        document->beginTransaction();
        for (CSVGElement *e : selection) {
            CSVGElementShape *shape = e->toShape();
            if (!shape)
                continue;
            shape->resizeTo(width, height);
            document->selection().highlights().addHighlight(e, kGreen);
        }
        document->selection().resetBounds();
        document->setSceneDirty(true, false);
    }
    if (finish)
        endTransactionUnlessUnchanged(document);
}

// Works out the text only and changes nothing; an element that is no shape gives an empty string.
QString CSVGAlignment::mirroredTransformText(CSVGDocument *, CSVGElement *element)
{
    CSVGElementShape *shape = element ? element->toShape() : nullptr;
    if (!shape)
        return QString();
    const CSVGMatrix a = element->matrix();
    // A zero determinant means matrix() has no inverse. Returning the present text makes
    // mirrorBottom() skip the element.
    const double det = a.a * a.d - a.b * a.c;
    if (det == 0.0 || !std::isfinite(det) || !std::isfinite(a.e) || !std::isfinite(a.f))
        return element->getAttribute(kTransform);
    const CSVGRect b = shape->bounds();
    const double cx = b.x + b.width * 0.5, cy = b.y + b.height * 0.5;
    CSVGMatrix flip = a;
    // Mirrors top to bottom about the centre of the bounds, so the shape keeps its place. With y
    // 10 and height 40 the centre is 30, and the edges 10 and 50 change places.
    flip.translate(-cx, -cy);
    flip.scale(1.0, -1.0);
    flip.translate(cx, cy);
    CSVGMatrix inverse = a;
    inverse.invert();
    CSVGMatrix result = element->transformMatrix();
    // The mirror was worked out on matrix(), but the attribute holds the element's own transform;
    // the inverse takes the rest out again. Where both matrices are equal the first product is the
    // identity and the result is flip itself.
    result.multiply(inverse);
    result.multiply(flip);
    return result.toString();
}

// Each shape is mirrored about its own centre, not about that of the selection, and all of them
// form one undo step.
void CSVGAlignment::mirrorBottom(CSVGDocument *document)
{
    const QList<CSVGElement *> selection = document->selectedElements();
    if (selection.isEmpty())
        return;
    auto *composite = new CActionComposite(document);
    for (CSVGElement *e : selection) {
        const QString text = mirroredTransformText(document, e);
        if (text == e->getAttribute(kTransform))
            continue;
        // The order matters: the action is made before the attribute is written and records the
        // new state after it, so it holds both sides of the change.
        auto *action = new CActionAttr(document, e, kTransform);
        composite->add(action);
        e->setAttribute(kTransform, text, true);
        e->updateMatrix(nullptr, true);
        action->recordNewState();
        document->selection().highlights().addHighlight(e, kGreen);
    }
    // The composite is owned here until push() hands it to the history; without actions it is
    // deleted, so no empty undo step appears.
    if (composite->actions().empty()) {
        delete composite;
        return;
    }
    document->history().push(composite);
    document->selection().resetBounds();
    document->emitChanged();
    document->setSceneDirty(true, false);
}
