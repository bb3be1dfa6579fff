#pragma once
#include <cstdint>

#include "SList.h"
#include "SXmlDoc.h"

class GGraph;
class GGroup;
class GLayer;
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
struct ProjectLoadStatus;

// The drawing: layers, the root group, the unit and the drawing-wide values.
class GDomain {
public:
    using LayerPosition = GLayer**;

    struct ScanCompensation {
        double lower = 0.0;
        double upper = 5.0;
        double rowShift = 0.0;
        double constShift = 0.0;
    };

    GDomain();
    GDomain(const GDomain&) = delete;
    GDomain& operator=(const GDomain&) = delete;
    ~GDomain();

    uint32_t AddLayer(GLayer* layer);
    LayerPosition LayerById(uint32_t id) const;
    LayerPosition LayerByName(const char16_t* name) const;
    LayerPosition FirstLayer() const { return m_layers.GetHeadPosition(); }
    LayerPosition NextLayer(LayerPosition pos) const { return m_layers.GetNext(pos); }
    uint32_t LayerCount() const { return m_layers.GetCount(); }
    void SwapPriority(uint32_t id, uint32_t priority);

    double GetUnit() const { return m_unit; }
    void SetUnit(double unit) { m_unit = unit; }
    GGroup* GetRootGroup() const { return m_root; }
    GGroup* SetRootGroup(GGroup* group);

    GGraph** AddToGroup(GGroup* group, GGraph* graph);
    void SortAllLayers(GGroup* group);
    void ApplyLayerColours(GGroup* group);
    GGraph** FirstMemberAbovePriority(uint32_t layerId);
    GGraph** MergeDomain(GDomain& other);
    void ClearLayers();
    void Clear();

    const SXmlDoc& GetDocument() const { return m_readDoc; }
    void SetDocument(const SXmlDoc& doc) { m_readDoc = doc; }
    SXmlDoc& WriteDocument() { return m_writeDoc; }

    // Builds the FLAT stream in a new malloc'd buffer stored at *out (the caller frees it).
    // Returns FLAT_OK, or FLAT_FAILED when the buffer cannot be had.
    uint32_t WriteFlat(uint8_t** out);
    // Reads a FLAT stream of the given length. Layers whose id exists are kept; a root
    // group replaces the current one. A stream that breaks the size rules is refused with
    // FLAT_FAILED and changes nothing.
    uint32_t ReadFlat(const uint8_t* const* buffer, uint32_t length);

    // ---- project file (defined in filter/project) ----
    // Loads a project from a file's bytes; the buffer is changed in place.
    ProjectLoadStatus LoadProject(uint8_t* buffer, uint32_t length);
    // Builds the save document; the file's size, or 0 when it cannot be saved.
    uint32_t SaveProject();
    // Writes the file measured by the last SaveProject; the bytes written, 0 when size is short.
    uint32_t FillProjectBuffer(uint8_t* buffer, uint32_t size);
    // 1 when the buffer starts with the magic (the body is then unscrambled to its start).
    static int32_t CheckProjectHeader(uint8_t* buffer, const uint32_t* length);
    // Last id handed to a graph read from a project; never reset by loading.
    uint32_t GraphCounter() const { return m_graphCounter; }
    int32_t NextGraphId() { return int32_t(++m_graphCounter); }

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
    // Elements a load skipped or refused, and whether a save met a tree too deep to read back.
    struct ProjectCounts {
        uint32_t skipped = 0;
        uint32_t refused = 0;
        bool tooDeep = false;
    };
    ProjectCounts& ProjectTally() { return m_projectTally; }

    uint32_t MultiHeadPreview() const { return m_multiHead; }
    void SetMultiHeadPreview(uint32_t v) { m_multiHead = v; }
    double HeadSpacing() const { return m_headSpacing; }
    void SetHeadSpacing(double v) { m_headSpacing = v; }
    double ReservedLength() const { return m_reservedLength; }
    void SetReservedLength(double v) { m_reservedLength = v; }
    double HeadOffset() const { return m_headOffset; }
    void SetHeadOffset(double v) { m_headOffset = v; }
    uint32_t CornerKP() const { return m_cornerKP; }
    double FitError() const { return m_fitError; }
    double FitLenError() const { return m_fitLenError; }
    void SetFitting(uint32_t cornerKP, double fitError, double fitLenError)
    {
        m_cornerKP = cornerKP; m_fitError = fitError; m_fitLenError = fitLenError;
    }
    ScanCompensation GetScanCompensation(uint32_t i) const { return i < 10 ? m_scan[i] : ScanCompensation(); }
    void SetScanCompensation(uint32_t i, const ScanCompensation& s) { if (i < 10) m_scan[i] = s; }

private:
    void ApplyColoursTo(GGroup* group);

    SList<GLayer*> m_layers;
    [[maybe_unused]] uint32_t m_reserved1 = 0;
    [[maybe_unused]] uint32_t m_reserved2 = 0;
    double m_unit = 100.0;
    GGroup* m_root = nullptr;
    SXmlDoc m_readDoc;
    SXmlDoc m_writeDoc;
    uint32_t m_multiHead = 0;
    double m_headSpacing = 250000.0;
    double m_reservedLength = 1000000.0;
    double m_headOffset = 800000.0;
    uint32_t m_cornerKP = 3;
    double m_fitError = 0.1;
    double m_fitLenError = 0.003;
    ScanCompensation m_scan[10];
    uint32_t m_graphCounter = 0;
    ProjectCounts m_projectTally;
};
