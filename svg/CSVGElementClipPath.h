#pragma once

#include "CSVGElementShape.h"

// "clipPath": its outline is the union of its shape children's outlines. It is not a shape
// for the refresh pass, hit tests or the writer's clip filter.
class CSVGElementClipPath : public CSVGElementShape
{
public:
    explicit CSVGElementClipPath(CSVGDocument *document);
    ~CSVGElementClipPath() override;

    bool isShape() const override { return false; }
    void buildPath() override;

    bool isPathBuilt() const { return m_pathBuilt; }

private:
    bool m_pathBuilt = false;
};
