/*
 * Holds one copied selection as an outline for the mouse and as SVG text for insertion. begin
 * makes both, moveTo shifts the outline, and drop inserts the text and removes the outline. The
 * text outlives the drop, so the same copy can be inserted again. Item and preview point at each
 * other, and whichever goes first clears the other's pointer.
 */
#include "app/PastePreview.h"

#include "svg/CSVGDocument.h"
#include "svg/CSVGElement.h"

#include <QBuffer>
#include <QClipboard>
#include <QGraphicsPathItem>
#include <QGuiApplication>
#include <QImage>
#include <QPen>

// The outline belongs to the scene that shows it; when that scene goes, the
// preview must not keep a pointer to the deleted item.
class PastePreview::OutlineItem : public QGraphicsPathItem
{
public:
    OutlineItem(PastePreview *owner, const QPainterPath &path) : QGraphicsPathItem(path), m_owner(owner) {}
    ~OutlineItem() override
    {
        // The test for this item matters because the preview may already have let go of it or hold
        // a newer one.
        if (m_owner && m_owner->m_item == this)
            m_owner->m_item = nullptr;
    }
    void release() { m_owner = nullptr; }

private:
    PastePreview *m_owner;
};

PastePreview::PastePreview() = default;

PastePreview::~PastePreview()
{
    // The item stays with its scene; it only forgets its owner.
    if (m_item)
        m_item->release();
}

QGraphicsPathItem *PastePreview::item() const
{
    return m_item;
}

void PastePreview::deleteItem()
{
    OutlineItem *item = m_item;
    // Cleared before the delete, so the item's destructor finds nothing left to reset. Deleting a
    // graphics item also takes it out of its scene.
    m_item = nullptr;
    delete item;
}

QGraphicsPathItem *PastePreview::begin(CSVGDocument &document)
{
    deleteItem();
    QPainterPath outline;
    for (CSVGElement *element : document.selectedElements()) {
        if (element->isShape())
            outline.addPath(CSVGDocument::elementOutline(element));
    }
    m_item = new OutlineItem(this, outline);
    QPen pen = m_item->pen();
    // Width 0 makes the pen cosmetic: the outline stays one pixel wide at every zoom.
    pen.setWidthF(0);
    m_item->setPen(pen);
    const QString text = document.selectionToSvgText();
    // A selection that yields no text leaves the earlier copy in place.
    if (!text.isEmpty())
        m_text = text;
    return m_item;
}

void PastePreview::moveTo(const QPointF &point)
{
    if (!m_item)
        return;
    QPainterPath path = m_item->path();
    // Centres the outline on the point: with its centre at (5, 10) and the mouse at (50, 50) it
    // shifts by (45, 40).
    path.translate(point - path.boundingRect().center());
    m_item->setPath(path);
}

void PastePreview::drop(CSVGDocument *document, const QPointF &point)
{
    if (!document)
        return;
    // With no copied text, a picture on the system clipboard is embedded as PNG data instead, one
    // user unit per pixel.
    if (m_text.isEmpty()) {
        const QImage image = QGuiApplication::clipboard()->image();
        if (!image.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            const QString element =
                QStringLiteral("<image x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                               "xlink:href=\"data:image/png;base64,%5\"/>")
                    .arg(QString::number(point.x(), 'g', 6), QString::number(point.y(), 'g', 6))
                    .arg(image.width())
                    .arg(image.height())
                    .arg(QString::fromLatin1(png.toBase64()));
            document->insertSvgFragment(element);
        }
    } else {
        document->importAtPosition(m_text, CSVGPoint(point.x(), point.y()));
    }
    deleteItem();
}
