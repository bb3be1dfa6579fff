/*
 * Carries the gradient's geometry as unconverted strings, so a reader of the getters has to turn
 * them into numbers itself.
 */
#pragma once

#include "CSVGElementGradient.h"

// "radialGradient": centre, radius and focus kept as written.
class CSVGElementRadialGradient : public CSVGElementGradient
{
public:
    explicit CSVGElementRadialGradient(CSVGDocument *document);
    ~CSVGElementRadialGradient() override;

    void setAttribute(const QString &name, const QString &value, bool markModified) override;

    QString cx() const { return m_cx; }
    QString cy() const { return m_cy; }
    QString r() const { return m_r; }
    QString fx() const { return m_fx; }
    QString fy() const { return m_fy; }

private:
    // As text, a percentage keeps its sign, and a null string stays distinct from a written "0".
    QString m_cx;
    QString m_cy;
    QString m_r;
    QString m_fx;
    QString m_fy;
};
