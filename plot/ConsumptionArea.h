#pragma once

#include <QThread>

class CSVGDocument;

// Sums the areas of the drawing's shapes (every polygon of a shape, holes
// too) on a thread of its own. The document must not change while it runs.
class ConsumptionArea : public QThread
{
    Q_OBJECT

public:
    ConsumptionArea(CSVGDocument *document, QObject *parent);

    double total() const { return m_total; }

    // Half the absolute shoelace sum of the polygon, in its own units squared.
    static double polygonArea(const QPolygonF &polygon);

signals:
    // Square millimetres.
    void totalArea(double area);

protected:
    void run() override;

private:
    CSVGDocument *m_document;
    double m_total = 0.0;
};
