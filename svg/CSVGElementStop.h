#pragma once

#include "CSVGElementStyleable.h"

// "stop" of a gradient: its offset as text; colour and opacity are style properties.
class CSVGElementStop : public CSVGElementStyleable
{
public:
    explicit CSVGElementStop(CSVGDocument *document);
    ~CSVGElementStop() override;

    void setAttribute(const QString &name, const QString &value, bool markModified) override;
    QString getAttribute(const QString &name) const override;

    QString offset() const { return m_offset; }

private:
    QString m_offset;
};
