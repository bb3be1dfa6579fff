/*
 * Holds a segment's two end points as numbers, with overrides that set them from attributes, list
 * the attribute names, and supply path, bounds and hit test.
 */
#pragma once

#include "CSVGElementShape.h"

// "line": straight segment from (x1, y1) to (x2, y2).
class CSVGElementLine : public CSVGElementShape
{
public:
    explicit CSVGElementLine(CSVGDocument *document);
    ~CSVGElementLine() override;

    void setAttribute(const QString &name, const QString &value, bool markModified) override;
    std::set<QString> attributeNames() const override;
    bool hitTestOutline(double x, int y, QString &groupId, QString &elementId) override;
    void buildPath() override;
    void updateBounds() override;

    double x1() const { return m_x1; }
    double y1() const { return m_y1; }
    double x2() const { return m_x2; }
    double y2() const { return m_y2; }

private:
    // Private with getters only, so other classes change them through setAttribute; 0 is SVG's
    // value for a missing coordinate.
    double m_x1 = 0.0;
    double m_y1 = 0.0;
    double m_x2 = 0.0;
    double m_y2 = 0.0;
};
