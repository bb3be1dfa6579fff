#pragma once

#include "CSVGElementShape.h"

// "tspan": lines of a text element set on one baseline at its own position and offset.
class CSVGElementTspan : public CSVGElementShape
{
public:
    explicit CSVGElementTspan(CSVGDocument *document);
    ~CSVGElementTspan() override;

    void setAttribute(const QString &name, const QString &value, bool markModified) override;
    void setText(const QString &text, bool markModified) override;
    void updateBounds() override;

    void layout(double x, double y);

    double x() const { return m_x; }
    double y() const { return m_y; }
    double dx() const { return m_dx; }
    double dy() const { return m_dy; }

private:
    double m_x = 0.0;
    double m_y = 0.0;
    double m_dx = 0.0;
    double m_dy = 0.0;
    QString m_xText;
    QString m_yText;
    QString m_dxText;
    QString m_dyText;
};
