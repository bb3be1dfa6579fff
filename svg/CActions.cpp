// Undo actions of element additions, deletions, attribute and text changes, z-order moves,
// grouping and ungrouping.
#include "CActionAdd.h"
#include "CActionAttr.h"
#include "CActionComposite.h"
#include "CActionDel.h"
#include "CActionGroup.h"
#include "CActionLayer.h"
#include "CActionUnGroup.h"
#include "CActionValue.h"
#include "CSVGDocument.h"

#include <QHash>
#include <QSet>

namespace {
const QColor kSelectColour(Qt::green);

void markScene(CSVGDocument *doc)
{
    if (doc)
        doc->setSceneDirty(true, false);
}

// Documents inside a compound step, and those whose ids and order numbers
// are due once it has run: restoring thousands of deleted elements in one
// step numbers the drawing once, not once per element.
QHash<CSVGDocument *, int> g_batchDepth;
QSet<CSVGDocument *> g_idsDue;

// Numbers the drawing at once, or leaves it to the end of the outermost compound step. The set
// holds a document once, however many elements ask.
void ensureIdsNowOrAtBatchEnd(CSVGDocument *doc)
{
    if (g_batchDepth.value(doc) > 0)
        g_idsDue.insert(doc);
    else
        doc->ensureIds();
}

// Holds the document's highlight rebuilds until a compound step has run.
class HighlightBatch
{
public:
    explicit HighlightBatch(CSVGDocument *doc) : m_doc(doc)
    {
        if (m_doc) {
            // Composites can nest, so a depth is counted: an outer step with one inside goes 1, 2,
            // 1, 0, and the ids are numbered only at 0.
            ++g_batchDepth[m_doc];
            m_doc->selection().beginHighlightBatch();
        }
    }
    ~HighlightBatch()
    {
        if (!m_doc)
            return;
        if (--g_batchDepth[m_doc] == 0) {
            // The entry goes before the ids are numbered, so the document no longer counts as
            // being inside a step.
            g_batchDepth.remove(m_doc);
            if (g_idsDue.remove(m_doc))
                m_doc->ensureIds();
        }
        m_doc->selection().endHighlightBatch();
    }
    HighlightBatch(const HighlightBatch &) = delete;
    HighlightBatch &operator=(const HighlightBatch &) = delete;

private:
    CSVGDocument *m_doc;
};

// Deletes an element an action owns, unless something put it back into a tree meanwhile.
void releaseOwned(CSVGElement *&owned)
{
    // An element with a parent belongs to its tree again, and deleting it here would leave that
    // tree with a dangling pointer.
    if (owned && !owned->parent())
        delete owned;
    owned = nullptr;
}
} // namespace

void CActionBase::selectRestored(CSVGElement *element) const
{
    CSVGDocument *doc = document();
    // A command that clears the selection afterwards has no use for selecting each element and
    // rebuilding the highlights, so only the old marks are dropped.
    if (doc->selection().isRestoringWithoutSelection()) {
        doc->selection().forgetMarksOfRestored(element, doc->rootElement());
        return;
    }
    doc->selectElement(element, kSelectColour);
    doc->rebuildHighlights();
}

// --- composite ---

CActionComposite::CActionComposite(CSVGDocument *document) : CActionBase(1, document) {}

CActionComposite::~CActionComposite()
{
    // Children may own elements that are out of the tree; their own destructors release them.
    for (CActionBase *action : m_actions)
        delete action;
    m_actions.clear();
}

QString CActionComposite::undo()
{
    const HighlightBatch batch(document());
    // Last first, so that each child finds the tree as its own change left it. If A and then B
    // were removed, B comes back first, next to the siblings it had when A was already gone.
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it)
        (*it)->undo();
    return QString();
}

QString CActionComposite::redo()
{
    const HighlightBatch batch(document());
    for (CActionBase *action : m_actions)
        action->redo();
    return QString();
}

void CActionComposite::add(CActionBase *action)
{
    // Takes ownership of the action; null is ignored, so the loops above need no check.
    if (action)
        m_actions.push_back(action);
}

// --- add ---

CActionAdd::CActionAdd(CSVGDocument *document, CSVGElement *parent, CSVGElement *element)
    : CActionBase(2, document), m_element(element), m_parent(parent)
{
}

CActionAdd::~CActionAdd()
{
    releaseOwned(m_owned);
}

QString CActionAdd::undo()
{
    if (!m_element)
        return QString();
    // Deselected while it is still in the tree, before it is taken out.
    document()->deselectElement(m_element);
    markScene(document());
    m_element->removeFromParent(true);
    // Out of the tree nothing else holds the element, so the action keeps it for redo or deletes
    // it with itself.
    m_owned = m_element;
    return QString();
}

QString CActionAdd::redo()
{
    if (!m_element || !m_parent)
        return QString();
    m_parent->appendChild(m_element, true);
    document()->selectElement(m_element, kSelectColour);
    markScene(document());
    // The parent holds the element again, so the action gives up its claim.
    m_owned = nullptr;
    return QString();
}

// --- delete ---

CActionDel::CActionDel(CSVGDocument *document, CSVGElement *element)
    : CActionBase(0, document), m_previousSibling(element ? element->previousSibling() : nullptr),
      m_element(element), m_parent(element ? element->parent() : nullptr), m_owned(element)
{
}

CActionDel::~CActionDel()
{
    releaseOwned(m_owned);
}

QString CActionDel::undo()
{
    if (!m_parent || !m_element)
        return QString();
    // No previous sibling was recorded when the element was the first child, so there is nothing
    // to insert after.
    if (m_previousSibling)
        m_parent->insertAfter(m_element, m_previousSibling, true);
    else
        m_parent->insertBefore(m_element, nullptr, true, true);
    // In a compound step this only notes the document, and the numbering follows once all the
    // elements are back.
    ensureIdsNowOrAtBatchEnd(document());
    document()->selectElement(m_element, kSelectColour);
    document()->rebuildHighlights();
    markScene(document());
    m_owned = nullptr;
    return QString();
}

QString CActionDel::redo()
{
    if (!m_element)
        return QString();
    document()->deselectElement(m_element);
    m_element->removeFromParent(true);
    markScene(document());
    document()->rebuildHighlights();
    // Owned again, as after construction, so that dropping the action also deletes the element.
    m_owned = m_element;
    return QString();
}

// --- attribute ---

CActionAttr::CActionAttr(CSVGDocument *document, CSVGElement *element, const QString &attributeName)
    : CActionBase(4, document), m_element(element), m_name(attributeName)
{
    // Reads the value before the change. Both fields start alike, and recordNewState() later
    // replaces the new one: for red turned to blue, old is red and new is blue.
    if (m_element)
        m_oldValue = m_newValue = m_element->getAttribute(m_name);
}

void CActionAttr::apply(const QString &value)
{
    if (!m_element)
        return;
    m_element->setAttribute(m_name, value, true);
    // The matrix is brought up to date after the attribute, since the attribute may be the
    // transform itself. The second argument is false while the document restores for the canvas
    // pass.
    m_element->updateMatrix(nullptr, !document()->restoresForTheCanvasPass());
    selectRestored(m_element);
    markScene(document());
}

QString CActionAttr::undo()
{
    apply(m_oldValue);
    return QString();
}

QString CActionAttr::redo()
{
    apply(m_newValue);
    return QString();
}

void CActionAttr::recordNewState()
{
    if (m_element)
        m_newValue = m_element->getAttribute(m_name);
}

// --- text ---

CActionValue::CActionValue(CSVGDocument *document, CSVGElement *element)
    : CActionBase(5, document), m_element(element)
{
    // As with attributes, the text is read before the change and the new text filled in by
    // recordNewState().
    if (m_element)
        m_oldText = m_newText = m_element->text();
}

void CActionValue::apply(const QString &text)
{
    if (!m_element)
        return;
    m_element->setText(text, true);
    m_element->updateMatrix(nullptr, true);
    selectRestored(m_element);
    markScene(document());
}

QString CActionValue::undo()
{
    apply(m_oldText);
    return QString();
}

QString CActionValue::redo()
{
    apply(m_newText);
    return QString();
}

void CActionValue::recordNewState()
{
    if (m_element)
        m_newText = m_element->text();
}

// --- layer ---

CActionLayer::CActionLayer(CSVGDocument *document, CSVGElement *element)
    : CActionBase(0, document), m_element(element), m_parent(element ? element->parent() : nullptr)
{
    // Both places start as the current one; recordNewState() reads the second after the move. With
    // A, B, C and C moved behind A, the places are B and A, so undo inserts C after B again.
    m_previousBefore = m_previousAfter = previousInParent();
}

CSVGElement *CActionLayer::previousInParent() const
{
    if (!m_parent || !m_element)
        return nullptr;
    const QVector<CSVGElement *> &children = m_parent->children();
    // Starts at 1 because the first child has no predecessor; it gets null, as does an element no
    // longer among the children.
    for (int i = 1; i < children.size(); ++i) {
        if (children.at(i) == m_element)
            return children.at(i - 1);
    }
    return nullptr;
}

void CActionLayer::placeAfter(CSVGElement *previous)
{
    if (!m_parent || !m_element)
        return;
    if (previous)
        m_parent->insertAfter(m_element, previous, true);
    else
        m_parent->insertBefore(m_element, nullptr, true, true);
    // The order of the siblings has changed, so ids and order numbers are brought up to date.
    ensureIdsNowOrAtBatchEnd(document());
    markScene(document());
}

QString CActionLayer::undo()
{
    placeAfter(m_previousBefore);
    return QString();
}

QString CActionLayer::redo()
{
    placeAfter(m_previousAfter);
    return QString();
}

void CActionLayer::recordNewState()
{
    m_previousAfter = previousInParent();
}

// --- group ---

CActionGroup::CActionGroup(CSVGDocument *document, CSVGElement *group)
    : CActionBase(0, document), m_group(group), m_parent(group ? group->parent() : nullptr)
{
}

CActionGroup::~CActionGroup()
{
    releaseOwned(m_owned);
}

QString CActionGroup::undo()
{
    if (!m_group || !m_parent)
        return QString();
    document()->deselectElement(m_group);
    document()->clearHoverHighlight();
    m_children.clear();
    // A copy of the list, because the loop takes children out of the group while walking it.
    const QVector<CSVGElement *> children = m_group->children();
    for (CSVGElement *child : children) {
        m_group->detachChild(child);
        m_parent->appendChild(child, true);
        // Remembered in order, so that redo can gather the same children into the group again.
        m_children.push_back(child);
        document()->selectElement(child, kSelectColour);
    }
    // The emptied group is kept for redo, which puts it back into the parent and clears this.
    m_owned = m_group;
    m_group->removeFromParent(true);
    return QString();
}

QString CActionGroup::redo()
{
    if (!m_group || !m_parent)
        return QString();
    // Uses the list filled by the last undo; before any undo it is empty.
    for (CSVGElement *child : m_children) {
        document()->deselectElement(child);
        child->removeFromParent(true);
        m_group->appendChild(child, true);
    }
    m_parent->appendChild(m_group, true);
    m_children.clear();
    document()->selectElement(m_group, kSelectColour);
    m_owned = nullptr;
    return QString();
}

// --- ungroup ---

CActionUnGroup::CActionUnGroup(CSVGDocument *document, CSVGElement *group)
    : CActionBase(0, document), m_group(group), m_parent(group ? group->parent() : nullptr),
      m_nextSibling(group ? group->nextSibling() : nullptr), m_owned(group)
{
    // The children are listed while they are still in the group, since the list is what undo
    // gathers them from.
    if (group) {
        for (CSVGElement *child : group->children())
            m_children.push_back(child);
    }
}

CActionUnGroup::~CActionUnGroup()
{
    releaseOwned(m_owned);
}

QString CActionUnGroup::undo()
{
    if (!m_group || !m_parent)
        return QString();
    // The recorded sibling is used only if it is still in the same parent; otherwise the group
    // goes to the end.
    if (m_nextSibling && m_nextSibling->parent() == m_parent)
        m_parent->insertBefore(m_group, m_nextSibling, true, true);
    else
        m_parent->appendChild(m_group, true);
    // Ungrouping multiplied the group's transform into each child, so undo multiplies by its
    // inverse. With a group moved by 10 and a child by 5, the freed child has 15, and -10 brings
    // back 5.
    CSVGMatrix inverseGroup = m_group->transformMatrix();
    inverseGroup.invert();
    for (CSVGElement *child : m_children) {
        // A child may be in the parent, elsewhere or still in the group; it is taken out of the
        // first two, and a child already in the group is not appended twice.
        if (child->parent() == m_parent)
            m_parent->detachChild(child);
        else if (child->parent() && child->parent() != m_group)
            child->removeFromParent(true);
        if (child->parent() != m_group)
            m_group->appendChild(child, true);
        if (child->isShape()) {
            CSVGMatrix m = inverseGroup;
            m.multiply(child->transformMatrix());
            child->setAttribute(QStringLiteral("transform"), m.toString(), true);
            child->updateMatrix(nullptr, true);
        }
    }
    document()->selectElement(m_group, kSelectColour);
    m_owned = nullptr;
    return QString();
}

QString CActionUnGroup::redo()
{
    // Redo needs the group back in its parent, as undo leaves it, because the group is the first
    // anchor.
    if (!m_group || !m_parent || m_parent->childCount() == 0 || m_group->parent() != m_parent)
        return QString();
    CSVGElement *anchor = m_group;
    // Walks last to first, each child going in before the one placed just before it. For A, B, C,
    // C goes before the group, B before C and A before B, which keeps their order.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        CSVGElement *child = *it;
        // Children that are not shapes, or are no longer in this group, are left where they are.
        if (!(child->isShape() && m_group->isShape()) || child->parent() != m_group)
            continue;
        m_group->removeChild(child, true);
        // The group's transform is put in front of the child's own, so the child stays in place
        // without the group.
        CSVGMatrix m = m_group->transformMatrix();
        m.multiply(child->transformMatrix());
        child->setAttribute(QStringLiteral("transform"), m.toString(), true);
        m_parent->insertBefore(child, anchor, true, true);
        child->updateMatrix(nullptr, true);
        anchor = child;
        document()->selectElement(child, kSelectColour);
    }
    // Only now, since the group served as the anchor and the source of the transform; children
    // left inside go with it.
    m_group->removeFromParent(true);
    m_owned = m_group;
    return QString();
}
