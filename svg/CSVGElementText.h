#pragma once

#include "CSVGElementShape.h"

// "text": lines held by textcontent children, directly or inside tspans, laid out into one
// outline of glyph paths from the computed font properties.
class CSVGElementText : public CSVGElementShape
{
public:
    explicit CSVGElementText(CSVGDocument *document);
    ~CSVGElementText() override;

    void setAttribute(const QString &name, const QString &value, bool markModified) override;
    QString text() const override;
    // Replaces every child by one line holding the text.
    void setText(const QString &text, bool markModified) override;
    bool hitTestOutline(double x, int y, QString &groupId, QString &elementId) override;
    void buildPath() override;
    void updateBounds() override;

    double x() const { return m_x; }
    double y() const { return m_y; }

private:
    double m_x = 0.0;
    double m_y = 0.0;
};
