/*
 * Holds a drawing as a tree of elements, with the document itself as the top node and m_root as
 * its svg element. Around the tree it keeps the selection, the id table, the shape index and the
 * undo history, which refer to the same elements and so must be brought up to date when elements
 * go away. Elements come from createElement() and join the tree when a caller adds them; editing
 * operations change the tree and push actions onto the history. Reading, writing and plotting are
 * passed on to helper classes. Order numbers are given on demand by ensureIds(), which operations
 * that depend on document order call first.
 */
#include "CSVGDocument.h"
#include "CActionAttr.h"
#include "CActionComposite.h"
#include "CActionGroup.h"
#include "CActionUnGroup.h"
#include "DocumentReader.h"
#include "svg/context/CSVGContext.h"
#include "CSVGElementStyle.h"
#include "CSVGElementStyleable.h"
#include "CSVGModelFactory.h"
#include "CSVGShapeFactory.h"
#include "DocumentWriter.h"
#include "PlotOutput.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

// Tags whose element classes carry their own type id; every other tag is a plain node of type 0.
bool hasOwnClass(int typeId)
{
    using namespace CSVGElementType;
    // createElement() consults this list once both factories have declined a type; a type missing
    // here becomes a plain node of type 0.
    static const int ids[] = {Cdata, Comment, Doctype, A, Circle, ClipPath, Defs, Ellipse, G, Image, Line,
                              LinearGradient, Path, Pattern, Polygon, Polyline, RadialGradient, Rect, Script,
                              Stop, Style, Svg, Switch, Symbol, Text, Tspan, Use, TextContent};
    return std::find(std::begin(ids), std::end(ids), typeId) != std::end(ids);
}

// Elements that are never drawn or hit on their own.
bool startsUnrendered(int typeId)
{
    using namespace CSVGElementType;
    static const int ids[] = {Defs, ClipPath, Symbol, Pattern, LinearGradient, RadialGradient, Tspan, TextContent};
    return std::find(std::begin(ids), std::end(ids), typeId) != std::end(ids);
}

// A node of the tree made by the factory; the element classes of the drawable kinds derive
// from CSVGElement themselves.
class CSVGPlainElement : public CSVGElement
{
public:
    CSVGPlainElement(CSVGDocument *doc, const QString &tag, quint16 typeId, bool rendered)
        : CSVGElement(doc, tag, typeId)
    {
        // Only the negative case is set; otherwise the state given by the base class stands.
        if (!rendered)
            setRendered(false);
    }
};
} // namespace

CSVGDocument::CSVGDocument() : CSVGElement(this, QStringLiteral("document"), CSVGElementType::Document)
{
    // The canvas size must be known before newDocument(), which writes it into the root's viewBox.
    const QSize canvas = CSVGContext::instance().canvasSize();
    m_canvasWidth = canvas.width();
    m_canvasHeight = canvas.height();
    newDocument();
}

CSVGDocument::~CSVGDocument()
{
    clear();
}

CSVGElement *CSVGDocument::ownerSVGElement()
{
    return m_root;
}

// Empties the document for reuse. Afterwards there is no root at all, so newDocument() or a reader
// has to supply one; methods that need the root check for null.
void CSVGDocument::clear()
{
    m_readTextLength = 0;
    // The drawing moves on first: the cells its elements keep are of the one
    // before, so the shape index goes whole and they leave it without visiting it.
    ++m_drawingGeneration;
    noteContentChange();
    m_shapeIndex.dropAll();
    // Selection and ids are emptied before the elements are deleted, so that neither is left
    // holding pointers to them.
    m_selection.clear();
    m_ids.clear();
    m_intersectingIds.clear();
    ++m_intersectingRevision;
    deleteAllChildren();
    m_referencesMade = false;
    // The root was one of the children deleted above, so only the pointer has to be reset.
    m_root = nullptr;
    // The open composite belongs to the history cleared next. A pointer left here would make
    // beginTransaction() believe that a transaction is still running.
    m_openComposite = nullptr;
    m_history.clear();
    emit cleared();
    // Reset after the signal, so that a change made by a listener does not leave the emptied
    // document marked as modified.
    m_modified = false;
    setSceneDirty(true, false);
}

// Adds a fresh svg root without clearing, so the document must be empty beforehand. A canvas of
// 300 by 200 gives the viewBox "0 0 300 200".
void CSVGDocument::newDocument()
{
    CSVGElement *root = createElement(QStringLiteral("svg"));
    root->setAttribute(QStringLiteral("viewBox"),
                       QStringLiteral("0 0 %1 %2").arg(m_canvasWidth).arg(m_canvasHeight), false);
    // Set before the root is added, so that code run by addChild() already finds it.
    m_root = root;
    addChild(root, true, false);
}

// Tries the shape factory, then the model factory, and falls back to a plain node, so any tag but
// an empty one yields an element. The result is not yet in the tree; the caller has to add it.
CSVGElement *CSVGDocument::createElement(const QString &tag)
{
    if (tag.isEmpty())
        return nullptr;
    const int typeId = CSVGContext::instance().tagId(tag);
    m_needsNumbering = true;
    if (CSVGElement *shape = createShapeElement(this, typeId))
        return shape;
    if (CSVGElement *element = createModelElement(this, typeId))
        return element;
    if (typeId >= CSVGElementType::Cdata && typeId <= CSVGElementType::TextContent && hasOwnClass(typeId))
        return new CSVGPlainElement(this, tag, static_cast<quint16>(typeId), !startsUnrendered(typeId));
    // An unknown tag still gets a node that keeps its tag name, with type 0.
    return new CSVGPlainElement(this, tag, 0, true);
}

// Does nothing while registration is switched off in the id table, or for a null element.
void CSVGDocument::registerId(CSVGElement *element, const QString &id)
{
    if (!m_ids.isRegistrationOn() || !element)
        return;
    // A style sheet that arrives with a pasted or imported subtree joins this document's list.
    if (element->typeId() == CSVGElementType::Style)
        addStyleElement(dynamic_cast<CSVGElementStyle *>(element));
    m_ids.enter(element, id);
}

bool CSVGDocument::openFile(const QString &path)
{
    return DocumentReader(*this).openFile(path);
}

bool CSVGDocument::loadFromText(const QString &text, bool ungroupSingleGroup)
{
    return DocumentReader(*this).loadFromText(text, ungroupSingleGroup);
}

bool CSVGDocument::parseXml(const QString &text, CSVGElement *parent)
{
    return DocumentReader(*this).parseXml(text, parent);
}

void CSVGDocument::unregisterElement(CSVGElement *element)
{
    m_ids.unregister(element);
}

CSVGElement *CSVGDocument::getElementById(const QString &id) const
{
    return m_ids.element(id);
}

// Numbers the collected elements from 1 upwards and returns them in that order, so that a caller
// can go on with the same list. Without a root the list is empty.
QVector<CSVGElement *> CSVGDocument::numberInDocumentOrder()
{
    QVector<CSVGElement *> all;
    if (!m_root)
        return all;
    m_root->collectDescendants(all, true);
    int counter = 0;
    for (CSVGElement *e : qAsConst(all))
        e->setOrderNumber(++counter);
    return all;
}

// Renumbers the tree, then gives an id to each element that has none; existing ids stay as they
// are. The cells are sorted last because their order rests on the new numbers.
void CSVGDocument::ensureIds()
{
    if (!m_root)
        return;
    for (CSVGElement *e : numberInDocumentOrder()) {
        if (e->getId().isEmpty())
            e->setAttribute(QStringLiteral("id"), m_ids.generate(e->tagName()), false);
    }
    // Cells keep document order for the hit test's top-down walk.
    m_shapeIndex.sortCells();
}

CSVGElementShape *CSVGDocument::asShape(CSVGElement *element) const
{
    return (element && element->isShape()) ? element->toShape() : nullptr;
}

// Removes an element from each place here that may keep a pointer to it: selection, shape index,
// paint listener and id table. The listener is optional.
void CSVGDocument::forgetElement(CSVGElement *element)
{
    m_selection.forget(element);
    m_shapeIndex.forget(element);
    if (m_paintListener)
        m_paintListener->forgetPaintedShape(element);
    m_ids.forget(element);
}

void CSVGDocument::selectElement(CSVGElement *element, const QColor &colour)
{
    // The signal is sent only when the selection reports a change.
    if (m_selection.select(element, colour, m_root))
        emit selectionChanged();
}

void CSVGDocument::deselectElement(CSVGElement *element)
{
    m_selection.deselect(element);
}

// Also ends an open transaction and resets the text cursor. Both selection signals are sent even
// if nothing was selected.
void CSVGDocument::clearSelection()
{
    // The loop works on its own list, so a listener that alters the selection while being notified
    // does not disturb it.
    const QList<CSVGElement *> selected = m_selection.elements();
    const bool quiet = restoresForTheCanvasPass();
    for (CSVGElement *e : selected) {
        if (quiet)
            notePaintChange(e);
        else
            e->emitChanged();
    }
    m_selection.clear();
    emit selectionCleared();
    // Works after the selection is emptied, because the open composite holds its own actions and
    // does not look at the selection.
    endTransaction();
    m_textCursor = -1;
    m_selection.resetBounds();
    emit selectionChanged();
}

// Selects the root's direct children that are shapes; elements nested deeper are not selected one
// by one.
void CSVGDocument::selectAll()
{
    clearSelection();
    if (!m_root)
        return;
    for (CSVGElement *child : m_root->children()) {
        if (child->isShape())
            selectElement(child, QColor(Qt::green));
    }
}

void CSVGDocument::clearHoverHighlight()
{
    m_selection.forgetPicked(m_root);
}

// Starts one undo step for moving the selected elements: an action on "transform" is made for each
// before the edit, and endTransaction() completes them afterwards. A second call while a step is
// open changes nothing, so the first starting state is kept.
void CSVGDocument::beginTransaction()
{
    if (m_openComposite)
        return;
    m_openComposite = new CActionComposite(this);
    // The composite enters the history at once and is filled there; m_openComposite merely points
    // to it until the step ends.
    m_history.push(m_openComposite);
    for (CSVGElement *e : m_selection.elements())
        m_openComposite->add(new CActionAttr(this, e, QStringLiteral("transform")));
}

void CSVGDocument::endTransaction()
{
    if (!m_openComposite)
        return;
    for (CActionBase *action : m_openComposite->actions()) {
        if (action->kind() == 4)
            action->recordNewState();
    }
    // Only the pointer is dropped; the action itself stays in the history.
    m_openComposite = nullptr;
}

// Compares the numbers given by numberInDocumentOrder(), so ensureIds() has to run before a sort.
// A null on either side compares as not less.
bool CSVGDocument::lessByOrder(const CSVGElement *a, const CSVGElement *b)
{
    return a && b && a->orderNumber() < b->orderNumber();
}

// Moves the selected elements into a new group under the root and selects that group. It needs at
// least two elements, and a root.
void CSVGDocument::groupSelection()
{
    if (m_selection.size() < 2 || !m_root)
        return;
    ensureIds(); // document order numbers for the sort
    // The children enter the group in document order, not in the order of selection: elements
    // numbered 7, 3 and 5 go in as 3, 5, 7. This keeps their stacking among themselves.
    m_selection.sort(lessByOrder);
    CSVGElement *group = createElement(QStringLiteral("g"));
    m_root->addChild(group, false, true);
    for (CSVGElement *e : m_selection.elements()) {
        // An element must leave its old parent before the group takes it, or it would be listed
        // under both.
        if (e->parent())
            e->parent()->detachChild(e);
        group->addChild(e, false, true);
    }
    group->updateMatrix(nullptr, true);
    clearSelection();
    selectElement(group, QColor(Qt::green));
    m_history.push(new CActionGroup(this, group));
    emitChanged();
    setSceneDirty(true, false);
}

// Copies paint values from a group to a child where the child has none: a red group turns a child
// without fill red, while a blue child stays blue. Without a composite the values are still set,
// but no undo action is kept.
void CSVGDocument::pushGroupStyle(CActionComposite *composite, CSVGElement *group, CSVGElement *child)
{
    if (!group || !child)
        return;
    static const char *const names[] = {"fill", "fill-opacity", "stroke", "stroke-opacity", "opacity"};
    for (const char *n : names) {
        const QString name = QString::fromLatin1(n);
        const QString groupValue = group->getAttribute(name);
        if (groupValue.isEmpty() || !child->getAttribute(name).isEmpty())
            continue;
        // The action is made before the value is set and records the new state after it, so that
        // it spans the change.
        auto *action = new CActionAttr(this, child, name);
        child->setAttribute(name, groupValue, true);
        action->recordNewState();
        if (composite)
            composite->add(action);
        else
            delete action;
    }
}

// Dissolves each selected group into its parent, as one undo step. Selected elements that are not
// groups are passed over and end up deselected, because the selection is rebuilt from the freed
// children.
void CSVGDocument::ungroupSelection()
{
    bool anyGroup = false;
    for (CSVGElement *e : m_selection.elements())
        anyGroup = anyGroup || e->typeId() == CSVGElementType::G;
    if (!anyGroup)
        return;
    auto *composite = new CActionComposite(this);
    m_history.push(composite);
    // Taken before clearSelection(), which empties the selection; the loop also adds to it while
    // running.
    const QList<CSVGElement *> selected = m_selection.elements();
    clearSelection();
    for (int i = selected.size() - 1; i >= 0; --i) {
        CSVGElement *group = selected.at(i);
        if (group->typeId() != CSVGElementType::G || !group->parent())
            continue;
        CSVGElement *parent = group->parent();
        // Paint given in the group's "style" reaches the children as plain values.
        if (group->isStyleable())
            static_cast<CSVGElementStyleable *>(group)->flattenStyleAttributes();
        // Made while the group still has its parent and children, before the loop below takes it
        // apart.
        composite->add(new CActionUnGroup(this, group));
        const CSVGMatrix groupMatrix = group->transformMatrix();
        const QVector<CSVGElement *> children = group->children();
        // Going backwards keeps the order, as each child is put directly behind the group. With A,
        // B, C the parent reads group, C, then group, B, C, then group, A, B, C.
        for (int c = children.size() - 1; c >= 0; --c) {
            CSVGElement *child = children.at(c);
            group->detachChild(child);
            parent->insertAfter(child, group, false);
            if (child->isShape()) {
                pushGroupStyle(composite, group, child);
                // The group's transform is folded into the child's, so the shape stays in place
                // once the group is gone. A group moved by 10 and a child moved by 5 along x give
                // a child moved by 15.
                CSVGMatrix m = groupMatrix;
                m.multiply(child->transformMatrix());
                child->setAttribute(QStringLiteral("transform"), m.toString(), true);
                child->updateMatrix(nullptr, true);
                selectElement(child, QColor(Qt::green));
            }
        }
        // The group goes last, since insertAfter() needs it as the anchor for its children.
        parent->removeChild(group, true);
    }
    emitChanged();
    setSceneDirty(true, false);
}

// Removals come before insertions, so an id given in both lists ends up marked. Two empty lists
// neither count as a flip nor send the signal.
void CSVGDocument::flipIntersectingIds(const QVector<QString> &off, const QVector<QString> &on)
{
    if (!off.isEmpty() || !on.isEmpty())
        ++m_intersectingFlips;
    for (const QString &id : off)
        m_intersectingIds.remove(id);
    for (const QString &id : on)
        m_intersectingIds.insert(id);
    // Listeners get both lists joined and have to look up which state each id now has.
    if (!off.isEmpty() || !on.isEmpty())
        emit intersectionMarksFlipped(off + on);
}

// The flag lives in the editing state; without one it is not stored, and isSceneDirty() reports
// false.
void CSVGDocument::setSceneDirty(bool dirty, bool notify)
{
    if (notify)
        emitChanged();
    if (m_editingState)
        m_editingState->setSceneDirty(dirty);
}

bool CSVGDocument::isSceneDirty() const
{
    return m_editingState && m_editingState->isSceneDirty();
}

int CSVGDocument::currentTool() const
{
    return m_editingState ? m_editingState->currentTool() : 0;
}

void CSVGDocument::setTool(int tool)
{
    if (m_editingState)
        m_editingState->setTool(tool);
}

bool CSVGDocument::isDrawingTool() const
{
    return m_editingState && m_editingState->isDrawingTool();
}

// The rectangle is remembered even without a root. An empty one still sets width and height, but
// leaves the viewBox unchanged.
void CSVGDocument::setPageRect(const QRectF &rect)
{
    m_pageRect = rect;
    if (!m_root)
        return;
    // Six significant digits are written, so a width of 1234.567 becomes "1234.57mm".
    m_root->setAttribute(QStringLiteral("width"), QStringLiteral("%1mm").arg(rect.width(), 0, 'g', 6), true);
    m_root->setAttribute(QStringLiteral("height"), QStringLiteral("%1mm").arg(rect.height(), 0, 'g', 6), true);
    // The drawing's units are millimetres: a viewBox left at the old size
    // would show the drawing scaled in every other SVG viewer.
    if (rect.width() > 0 && rect.height() > 0)
        m_root->setAttribute(QStringLiteral("viewBox"),
                             QStringLiteral("%1 %2 %3 %4")
                                 .arg(rect.x(), 0, 'g', 6)
                                 .arg(rect.y(), 0, 'g', 6)
                                 .arg(rect.width(), 0, 'g', 6)
                                 .arg(rect.height(), 0, 'g', 6),
                             true);
}

// Returns the root's text for "width" or "height", or the canvas size in its place. With a canvas
// height of 200, a height of "100%" gives "200".
QString CSVGDocument::pageSizeText(const QString &name) const
{
    if (!m_root)
        return QString();
    const QString text = m_root->getAttribute(name);
    // A root without a size of its own (only a viewBox), or with a percentage, is as large
    // as the canvas that the reader took from its viewBox.
    if (text.isEmpty() || text.contains(QLatin1Char('%')))
        return QString::number(name == QLatin1String("width") ? m_canvasWidth : m_canvasHeight);
    return text;
}

double CSVGDocument::documentWidth() const
{
    return m_root ? CSVGContext::textToNumber(pageSizeText(QStringLiteral("width"))) : 0.0;
}

double CSVGDocument::documentHeight() const
{
    return m_root ? CSVGContext::textToNumber(pageSizeText(QStringLiteral("height"))) : 0.0;
}

void CSVGDocument::setFilePath(const QString &path)
{
    // The folder is made absolute and ends in a slash, so a relative name can be appended
    // directly.
    m_baseFolder = QFileInfo(path).absolutePath() + QLatin1Char('/');
}

QVector<CSVGElement *> CSVGDocument::collectElements() const
{
    QVector<CSVGElement *> all;
    if (m_root)
        m_root->collectDescendants(all, true);
    return all;
}

namespace {
// The walk of hasTearLine, with the attribute's key looked up once: a drag's first
// step asks this of every element of the drawing.
bool tearLineBelow(const CSVGElement *element, quint16 key)
{
    // Goes depth first and stops at the first match. Elements that are not shapes are searched
    // too, since their children may be shapes.
    for (const CSVGElement *e : element->children()) {
        if (e->isShape() && e->isTearLine(key))
            return true;
        if (tearLineBelow(e, key))
            return true;
    }
    return false;
}
} // namespace

bool CSVGDocument::hasTearLine() const
{
    const int key = CSVGContext::instance().attributeId(QStringLiteral("tear_line"));
    // A negative key means that the attribute name is unknown, so the walk is skipped; the check
    // also has to precede the cast to an unsigned type.
    return key >= 0 && tearLineBelow(this, static_cast<quint16>(key));
}

// A non-empty clip selects plot output, divided by the frame arguments; with an empty clip those
// arguments are ignored and the whole drawing is written.
QString CSVGDocument::toSvgText(const CSVGRect &clip, int frameWidth, double frameOverlap, int firstFrame,
                                int lastFrame, bool plotEnd)
{
    if (!clip.isEmpty())
        return DocumentWriter::declaration() +
               PlotOutput::plotText(this, clip, frameWidth, frameOverlap, firstFrame, lastFrame, plotEnd);
    // The declaration goes first into the one text: appending the written
    // text to it would hold the whole drawing's text twice.
    return DocumentWriter(*this).text(DocumentWriter::declaration());
}

// Makes the same choice as toSvgText(), but returns the text without the leading declaration.
QString CSVGDocument::serialize(const CSVGRect &clip, int frameWidth, double frameOverlap, int firstFrame,
                                int lastFrame, bool plotEnd)
{
    if (!clip.isEmpty())
        return PlotOutput::plotText(this, clip, frameWidth, frameOverlap, firstFrame, lastFrame, plotEnd);
    return DocumentWriter(*this).text();
}

void CSVGDocument::writeRootNamespaces()
{
    DocumentWriter::writeRootNamespaces(m_root);
}
