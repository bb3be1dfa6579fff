#pragma once

#include "CSVGElementShape.h"

// "g": a container of shapes; hit tests and path builds go to its shape children.
class CSVGElementG : public CSVGElementShape
{
public:
    explicit CSVGElementG(CSVGDocument *document);
    CSVGElementG(CSVGDocument *document, const QString &tag, quint16 typeId);
    ~CSVGElementG() override;

    bool isGroup() const override { return true; }
    bool hitTestOutline(double x, int y, QString &groupId, QString &elementId) override;
    void buildPath() override;

    virtual bool anyChildIntersects(const CSVGRect &rect);
    // The group and its whole subtree, with no clip filter.
    virtual bool writeWhole(QString &out, int indent);
};
