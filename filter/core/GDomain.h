#pragma once
#include <cstdint>
#include <memory>

#include "SList.h"
#include "SOwnedList.h"
#include "SXmlDoc.h"

class GGraph;
class GGroup;
class GLayer;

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
    GGroup* GetRootGroup() const { return m_root.get(); }
    GGroup* SetRootGroup(GGroup* group);

    GGraph** AddToGroup(GGroup* group, GGraph* graph);
    void SortAllLayers(GGroup* group);
    void ApplyLayerColours(GGroup* group);
    GGraph** FirstMemberAbovePriority(uint32_t layerId);
    GGraph** MergeDomain(GDomain& other);
    void ClearLayers();
    void Clear();

    // The document of the last project load, kept for the next save, and the one a save builds.
    const SXmlDoc& GetDocument() const { return m_readDoc; }
    void SetDocument(const SXmlDoc& doc) { m_readDoc = doc; }
    SXmlDoc& ReadDocument() { return m_readDoc; }
    SXmlDoc& WriteDocument() { return m_writeDoc; }

    // Builds the FLAT stream in a new malloc'd buffer stored at *out (the caller frees it).
    // Returns FLAT_OK, or FLAT_FAILED when the buffer cannot be had.
    uint32_t WriteFlat(uint8_t** out);
    // Reads a FLAT stream of the given length. Layers whose id exists are kept; a root
    // group replaces the current one. A stream that breaks the size rules is refused with
    // FLAT_FAILED and changes nothing.
    uint32_t ReadFlat(const uint8_t* const* buffer, uint32_t length);

    // Last id handed to a graph read from a project; never reset by loading.
    uint32_t GraphCounter() const { return m_graphCounter; }
    int32_t NextGraphId() { return int32_t(++m_graphCounter); }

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

    SOwnedList<GLayer> m_layers;
    [[maybe_unused]] uint32_t m_reserved1 = 0;
    [[maybe_unused]] uint32_t m_reserved2 = 0;
    double m_unit = 100.0;
    std::unique_ptr<GGroup> m_root;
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
};
