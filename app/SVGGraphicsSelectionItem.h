#pragma once

#include <QGraphicsRectItem>
#include <QObject>

class CSVGDocument;
class CSVGElement;

// The dashed frame around the document's selection, with a mark at its centre.
class SVGGraphicsSelectionItem : public QObject, public QGraphicsRectItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    explicit SVGGraphicsSelectionItem(CSVGDocument *document);

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public slots:
    void onItemChanged();

private:
    QRectF selectionBounds();

    CSVGDocument *m_document;
    QRectF m_bounds;
    QRectF m_united;
    int m_unitedCount = 0;
    CSVGElement *m_lastUnited = nullptr;
};
