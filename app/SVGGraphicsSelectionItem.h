#pragma once

#include <QGraphicsRectItem>
#include <QObject>

class CSVGDocument;
class CSVGElement;
class EditSession;

// The dashed frame around the document's selection, with a mark at its centre.
class SVGGraphicsSelectionItem : public QObject, public QGraphicsRectItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    // The session, if any, is the canvas's: a drag it holds moves the frame.
    SVGGraphicsSelectionItem(CSVGDocument *document, const EditSession *session);

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public slots:
    void onItemChanged();

private:
    QRectF selectionBounds();

    CSVGDocument *m_document;
    const EditSession *m_session;
    QRectF m_bounds;
    QRectF m_united;
    int m_unitedCount = 0;
    CSVGElement *m_lastUnited = nullptr;
};
