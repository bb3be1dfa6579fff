#pragma once

#include "CSVGElement.h"

// Base of the gradients: the attributes that linear and radial gradients share, kept as text.
class CSVGElementGradient : public CSVGElement
{
public:
    CSVGElementGradient(CSVGDocument *document, const QString &tag, quint16 typeId);
    ~CSVGElementGradient() override;

    void setAttribute(const QString &name, const QString &value, bool markModified) override;

    QString gradientUnits() const { return m_gradientUnits; }
    QString href() const { return m_href; }
    QString gradientTransform() const { return m_gradientTransform; }

private:
    QString m_gradientUnits;
    QString m_href;
    QString m_gradientTransform;
};
