/*
 * Holds an ellipse as a centre and two separate radii, with its own attribute, path, bounds and
 * hit test overrides.
 */
#pragma once

#include "CSVGElementShape.h"

// "ellipse": ellipse about (cx, cy).
class CSVGElementEllipse : public CSVGElementShape
{
public:
    explicit CSVGElementEllipse(CSVGDocument *document);
    ~CSVGElementEllipse() override;

    // Unlike the circle and the line, this class has no attributeNames override, so the inherited
    // one answers.
    void setAttribute(const QString &name, const QString &value, bool markModified) override;
    bool hitTestOutline(double x, int y, QString &groupId, QString &elementId) override;
    void buildPath() override;
    void updateBounds() override;

    double rx() const { return m_rx; }
    double ry() const { return m_ry; }
    double cx() const { return m_cx; }
    double cy() const { return m_cy; }

private:
    double m_rx = 0.0;
    double m_ry = 0.0;
    double m_cx = 0.0;
    double m_cy = 0.0;
};
