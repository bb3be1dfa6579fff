#pragma once

#include "ElementHighlightList.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSet>

class CSVGElement;

// The selected elements of one drawing in selection order, the element picked inside a
// group, the highlights drawn over them and the cached bounds of the selection. It
// announces nothing itself: the document that owns it emits the selection's signals,
// and asks the elements' changes where the selection's rules want them.
class DocumentSelection
{
public:
    DocumentSelection() = default;
    DocumentSelection(const DocumentSelection &) = delete;
    DocumentSelection &operator=(const DocumentSelection &) = delete;

    // Selects the element, or for an element inside a group below root the outermost
    // shape holding it, which then is the picked element, marked red. The target is
    // highlighted in colour (an existing highlight keeps its colour). True when the
    // target newly joined the selection; a locked element is never selected.
    bool select(CSVGElement *element, const QColor &colour, const CSVGElement *root);
    // The element leaves the selection and loses its highlight; it emits changed() in every case.
    void deselect(CSVGElement *element);
    // Empties the selection, the picked element and every highlight, announcing nothing.
    void clear();
    // Drops a dying element from everything held here without touching it.
    void forget(const CSVGElement *element);

    const QList<CSVGElement *> &elements() const { return m_elements; }
    bool contains(const CSVGElement *element) const { return m_members.contains(element); }
    bool isEmpty() const { return m_elements.isEmpty(); }
    int size() const { return m_elements.size(); }
    // Puts the selection in the order of less; stable, so equal elements keep their order.
    void sort(bool (*less)(const CSVGElement *, const CSVGElement *));

    CSVGElement *picked() const { return m_picked; }
    // Forgets the picked element and drops its red mark: a member of a
    // selected group goes back to the group's colour.
    void forgetPicked(const CSVGElement *root);

    // The union of the selected shapes' bounds, kept until the selection or a shape of it
    // changes (the tools that move the selection call resetBounds()).
    QRectF bounds();
    void resetBounds() { m_boundsCache = QRectF(); }

    ElementHighlightList &highlights() { return m_highlights; }
    const ElementHighlightList &highlights() const { return m_highlights; }
    // Rebuilds every highlight; inside a highlight batch only notes that one is due.
    void rebuildHighlights();
    // A step of many actions (an undo or redo of a compound step) rebuilds the
    // highlights once at its end instead of once per action. Batches nest.
    void beginHighlightBatch() { ++m_highlightBatchDepth; }
    void endHighlightBatch();

    // While on, undone and redone attributes and texts are restored without selecting
    // their elements one by one (for steps that clear the selection afterwards).
    void setRestoringWithoutSelection(bool on) { m_restoringWithoutSelection = on; }
    bool isRestoringWithoutSelection() const { return m_restoringWithoutSelection; }
    // What selecting a restored element would clear of it: the cached geometry of the
    // element select() would mark, unless that one is selected already.
    void forgetMarksOfRestored(CSVGElement *element, const CSVGElement *root) const;

private:
    QList<CSVGElement *> m_elements;
    // The same elements, so that membership tests stay constant-time on large selections.
    QSet<const CSVGElement *> m_members;
    CSVGElement *m_picked = nullptr;
    ElementHighlightList m_highlights;
    int m_highlightBatchDepth = 0;
    bool m_highlightRebuildDue = false;
    QRectF m_boundsCache;
    bool m_restoringWithoutSelection = false;
};
