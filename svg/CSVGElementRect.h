/*
 * Describes a rectangle by six numbers, from which the shape base's build cycle gets an outline
 * and a box.
 */
#pragma once

#include "CSVGElementShape.h"

// "rect": rectangle, rounded when rx or ry is positive.
class CSVGElementRect : public CSVGElementShape
{
public:
    explicit CSVGElementRect(CSVGDocument *document);
    ~CSVGElementRect() override;

    void setAttribute(const QString &name, const QString &value, bool markModified) override;
    std::set<QString> attributeNames() const override;
    bool hitTestOutline(double x, int y, QString &groupId, QString &elementId) override;
    void buildPath() override;
    // Needed because the base version returns at once for an element without children. The base's
    // finishBuildPath calls it during a build, before the new outline is packed.
    void updateBounds() override;

    double x() const { return m_x; }
    double y() const { return m_y; }
    double rx() const { return m_rx; }
    double ry() const { return m_ry; }
    double width() const { return m_width; }
    double height() const { return m_height; }

private:
    double m_x = 0.0;
    double m_y = 0.0;
    double m_rx = 0.0;
    double m_ry = 0.0;
    double m_width = 0.0;
    double m_height = 0.0;
};
