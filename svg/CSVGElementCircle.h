/*
 * Holds a circle as three numbers, the centre and the radius, and overrides the shape's handling
 * of attributes, path, bounds and hit tests for them.
 */
#pragma once

#include "CSVGElementShape.h"

// "circle": circle about (cx, cy).
class CSVGElementCircle : public CSVGElementShape
{
public:
    explicit CSVGElementCircle(CSVGDocument *document);
    ~CSVGElementCircle() override;

    void setAttribute(const QString &name, const QString &value, bool markModified) override;
    std::set<QString> attributeNames() const override;
    bool hitTestOutline(double x, int y, QString &groupId, QString &elementId) override;
    void buildPath() override;
    void updateBounds() override;

    double cx() const { return m_cx; }
    double cy() const { return m_cy; }
    double r() const { return m_r; }

private:
    // Zero is also SVG's value for a missing centre coordinate or radius.
    double m_cx = 0.0;
    double m_cy = 0.0;
    double m_r = 0.0;
};
