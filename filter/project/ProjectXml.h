#pragma once
#include <cstdint>

#include "ProjectLoadStatus.h"

class GDomain;
class GGraph;
class GGroup;
class SXmlDoc;
class SXmlElem;
class GEllipse;
class GGPath;
class GLine;
class GMix;
class GBezier;
class GNewBezier;
class GText;
class GBitmap;
class GBarcode;
class GRectangle;
class GPolygon;
class GDrill;
class GDelay;
class GArray;
class GFill;
class GLattice;
class GLightGuide;

// The project file of a drawing: the container, the layer and group lists and
// every element, read into and written from the drawing. One object serves one
// load or save; the documents stay with the drawing, so that a save keeps what
// the last load read and a fill writes what the last save built.
class ProjectXml {
public:
    explicit ProjectXml(GDomain& domain);
    ProjectXml(const ProjectXml&) = delete;
    ProjectXml& operator=(const ProjectXml&) = delete;

    // Loads a project from a file's bytes; the buffer is changed in place.
    ProjectLoadStatus LoadProject(uint8_t* buffer, uint32_t length);
    // Builds the save document; the file's size, or 0 when it cannot be saved.
    uint32_t SaveProject();
    // Writes the file measured by the last SaveProject; the bytes written, 0 when size is short.
    uint32_t FillProjectBuffer(uint8_t* buffer, uint32_t size);
    // 1 when the buffer starts with the magic (the body is then unscrambled to its start).
    static int32_t CheckProjectHeader(uint8_t* buffer, const uint32_t* length);

    void ReadLayerList(SXmlElem* root);
    void WriteLayerList(SXmlElem* root);
    void ReadGroupList(SXmlElem* root);
    void ReadGroupMembers(const SXmlElem* element, GGroup* group);
    void WriteGroupList(SXmlElem* root);
    void WriteGroupMembers(GGroup* group, SXmlElem* element);

    // Element readers take (element, enclosing group, new object), writers
    // (enclosing group, object, element); the enclosing group gives the defaults.
    void ReadLineElement(const SXmlElem* element, const GGraph* parent, GLine* line);
    void WriteLineElement(const GGraph* parent, GLine* line, SXmlElem* element);
    void ReadBezierElement(const SXmlElem* element, const GGraph* parent, GBezier* bezier);
    void WriteBezierElement(const GGraph* parent, GBezier* bezier, SXmlElem* element);
    void ReadNewBezierElement(const SXmlElem* element, const GGraph* parent, GNewBezier* bezier);
    void WriteNewBezierElement(const GGraph* parent, GNewBezier* bezier, SXmlElem* element);
    void ReadEllipseElement(const SXmlElem* element, const GGraph* parent, GEllipse* ellipse);
    void WriteEllipseElement(const GGraph* parent, GEllipse* ellipse, SXmlElem* element);
    void ReadMixElement(const SXmlElem* element, const GGraph* parent, GMix* mix);
    void WriteMixElement(const GGraph* parent, GMix* mix, SXmlElem* element);
    void ReadGGPathElement(const SXmlElem* element, const GGraph* parent, GGPath* path);
    void WriteGGPathElement(const GGraph* parent, GGPath* path, SXmlElem* element);
    void ReadTextElement(const SXmlElem* element, const GGraph* parent, GText* text);
    void WriteTextElement(const GGraph* parent, GText* text, SXmlElem* element);
    void ReadBitmapElement(const SXmlElem* element, const GGraph* parent, GBitmap* bitmap);
    void WriteBitmapElement(const GGraph* parent, GBitmap* bitmap, SXmlElem* element);
    void ReadBarcodeElement(const SXmlElem* element, const GGraph* parent, GBarcode* barcode);
    void WriteBarcodeElement(const GGraph* parent, GBarcode* barcode, SXmlElem* element);
    void ReadRectangleElement(const SXmlElem* element, const GGraph* parent, GRectangle* rectangle);
    void WriteRectangleElement(const GGraph* parent, GRectangle* rectangle, SXmlElem* element);
    void ReadPolygonElement(const SXmlElem* element, const GGraph* parent, GPolygon* polygon);
    void WritePolygonElement(const GGraph* parent, GPolygon* polygon, SXmlElem* element);
    void ReadDrillElement(const SXmlElem* element, const GGraph* parent, GDrill* drill);
    void WriteDrillElement(const GGraph* parent, GDrill* drill, SXmlElem* element);
    void ReadDelayElement(const SXmlElem* element, const GGraph* parent, GDelay* delay);
    void WriteDelayElement(const GGraph* parent, GDelay* delay, SXmlElem* element);
    void ReadArrayElement(const SXmlElem* element, const GGraph* parent, GArray* array);
    void WriteArrayElement(const GGraph* parent, GArray* array, SXmlElem* element);
    void ReadFillElement(const SXmlElem* element, const GGraph* parent, GFill* fill);
    void WriteFillElement(const GGraph* parent, GFill* fill, SXmlElem* element);
    void ReadLatticeElement(const SXmlElem* element, const GGraph* parent, GLattice* lattice);
    void WriteLatticeElement(const GGraph* parent, GLattice* lattice, SXmlElem* element);
    void ReadLightGuideElement(const SXmlElem* element, const GGraph* parent, GLightGuide* guide);
    void WriteLightGuideElement(const GGraph* parent, GLightGuide* guide, SXmlElem* element);

    // The colour step of a project reader: the colour of the first layer with the
    // graph's layer id, when there is one.
    void ApplyLayerColour(GGraph* graph) const;

private:
    // Elements a load skipped or refused, and whether a save met a tree too deep to read back.
    struct ProjectCounts {
        uint32_t skipped = 0;
        uint32_t refused = 0;
        bool tooDeep = false;
    };

    GDomain& m_domain;
    SXmlDoc& m_readDoc;  // the drawing's document of the last load
    SXmlDoc& m_writeDoc; // the drawing's document of the last save
    ProjectCounts m_projectTally;
};
