/*
 * Holds a pattern's tile rectangle and content units for other code to read: setAttribute is the
 * way in declared here, the const getters the way out.
 */
#pragma once

#include "CSVGElementStyleable.h"

// "pattern": its tile rectangle as numbers; never drawn itself, nor its figures.
class CSVGElementPattern : public CSVGElementStyleable
{
public:
    explicit CSVGElementPattern(CSVGDocument *document);
    ~CSVGElementPattern() override;

    void setAttribute(const QString &name, const QString &value, bool markModified) override;

    double x() const { return m_x; }
    double y() const { return m_y; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    QString patternContentUnits() const { return m_patternContentUnits; }

private:
    double m_x = 0.0;
    double m_y = 0.0;
    double m_width = 0.0;
    double m_height = 0.0;
    // Stays text and starts as a null string, while the numbers above start at 0.0.
    QString m_patternContentUnits;
};
