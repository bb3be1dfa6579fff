#pragma once

#include "CSVGElementShape.h"

#include <QFont>

// "textcontent": one line of a text element, laid out by its text element or tspan.
class CSVGElementTextContent : public CSVGElementShape
{
public:
    explicit CSVGElementTextContent(CSVGDocument *document);
    ~CSVGElementTextContent() override;

    void setText(const QString &text, bool markModified) override;
    bool intersectsRect(const CSVGRect &rect) override;

    void updateFont();
    CSVGRect measure(const QString &text, double x, double y);
    void layout(double x, double y);

    QString fontFamily() const { return m_fontFamily; }
    int pixelSize() const { return m_pixelSize; }
    bool isBold() const { return m_bold; }
    bool isItalic() const { return m_italic; }
    bool isUnderline() const { return m_underline; }
    // The font that lays the line out.
    QFont font() const;

    // Pixel size of a "font-size" value: points converted, pixels as they stand; fallback when empty.
    static int pixelSizeOf(const QString &fontSize, int fallback);
    // A font of the family when it is installed; otherwise the family is kept and the
    // platform's font matching (fontconfig) chooses a substitute that has the glyphs.
    static QFont makeFont(const QString &family, int pixelSize, bool bold, bool italic, bool underline);

private:
    QString m_fontFamily = QStringLiteral("SimSun");
    int m_pixelSize;
    bool m_underline = false;
    bool m_bold = false;
    bool m_italic = false;
};
