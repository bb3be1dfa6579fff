#pragma once

#include <QPointF>
#include <QString>

class CSVGDocument;
class QGraphicsPathItem;

// The application-wide copy: the outline of the copied shapes that follows the
// mouse on the current canvas, and the SVG text that a click or "Paste" inserts.
// A copy taken in one tab can be placed in another.
class PastePreview
{
public:
    PastePreview();
    ~PastePreview();
    PastePreview(const PastePreview &) = delete;
    PastePreview &operator=(const PastePreview &) = delete;

    // The new outline item of the document's selection, for the caller's scene.
    QGraphicsPathItem *begin(CSVGDocument &document);
    bool isEmpty() const { return m_item == nullptr; }
    QGraphicsPathItem *item() const;
    QString text() const { return m_text; }
    void moveTo(const QPointF &point);
    void drop(CSVGDocument *document, const QPointF &point);

private:
    class OutlineItem;
    friend class OutlineItem;
    void deleteItem();

    OutlineItem *m_item = nullptr;
    QString m_text;
};
