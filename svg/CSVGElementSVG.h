#pragma once

#include "CSVGElementShape.h"

// "svg": the root of a drawing. Keeps the page size, the namespaces and the viewBox
// as numbers beside their attribute texts; paints and bounds its content as a container.
class CSVGElementSVG : public CSVGElementShape
{
public:
    explicit CSVGElementSVG(CSVGDocument *document);
    ~CSVGElementSVG() override;

    void setAttribute(const QString &name, const QString &value, bool markModified) override;
    virtual void setRootAttribute(const QString &name, const QString &value, bool markModified);
    bool parseRootAttribute(const QString &name, const QString &value);

    double x() const { return m_x; }
    double y() const { return m_y; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    QString namespaceUri() const { return m_namespace; }
    QString linkNamespaceUri() const { return m_linkNamespace; }
    QString viewBoxText() const { return m_viewBoxText; }
    double viewBoxX() const { return m_viewBox[0]; }
    double viewBoxY() const { return m_viewBox[1]; }
    double viewBoxWidth() const { return m_viewBox[2]; }
    double viewBoxHeight() const { return m_viewBox[3]; }

private:
    double m_x = 0.0;
    double m_y = 0.0;
    double m_width = 0.0;
    double m_height = 0.0;
    QString m_namespace;
    QString m_linkNamespace;
    QString m_viewBoxText;
    double m_viewBox[4] = {0.0, 0.0, 0.0, 0.0};
};
