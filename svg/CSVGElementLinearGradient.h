/*
 * Adds numeric end points to the attributes that the gradient base keeps as text; being no shape,
 * it has no path or bounds.
 */
#pragma once

#include "CSVGElementGradient.h"

// "linearGradient": its end points as numbers; never drawn itself.
class CSVGElementLinearGradient : public CSVGElementGradient
{
public:
    explicit CSVGElementLinearGradient(CSVGDocument *document);
    ~CSVGElementLinearGradient() override;

    void setAttribute(const QString &name, const QString &value, bool markModified) override;

    double x1() const { return m_x1; }
    double y1() const { return m_y1; }
    double x2() const { return m_x2; }
    double y2() const { return m_y2; }

private:
    // Plain numbers: a unit such as a percent sign is not kept here.
    double m_x1 = 0.0;
    double m_y1 = 0.0;
    double m_x2 = 0.0;
    double m_y2 = 0.0;
};
