#pragma once
#include <cstdint>
#include <memory>

#include "GDotPattern.h"
#include "LatticeParams.h"
#include "LatticeWorkMode.h"

class GLine;
class OutlineInsideTest;

// Dot lattice: an outline of straight edges filled with graded specks, graded
// hatch lines or rings of dashes. The laid specks and the output lines are
// caches built on demand and dropped when a parameter changes.
class GLattice : public GDotPattern {
public:
    static constexpr uint32_t kFixedSize = 2688;
    static constexpr uint32_t kEdgeSize = 72;

    GLattice();
    GLattice(const GLattice& other);
    GLattice& operator=(const GLattice& other) { CopyFrom(other); return *this; }
    ~GLattice() override;
    // Null when the record is shorter than its fixed part or not of type 15; reads
    // no more edges than the record holds.
    static GLattice* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GLattice& other);

    void GetParams(LatticeParams& p) const;
    void SetParams(const LatticeParams& p);
    void ClearEdges();

    void DrawSpecks(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                    int32_t viewHeight);

    // ---- virtual operations ----
    GGraph* Clone() const override;
    uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const override;
    void Explode(GGroup* target, Position after, ExplodeMode mask) override;
    void BuildGenerated(GGroup* target, Position after) const override;
    void DrawPreview(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                     int32_t viewHeight) override;

    GLine* SpeckLine() const { return m_pointLine.get(); }
    GGroup* LatticeGroup() const { return m_outputGroup.get(); }
    bool IsLatticeBuilt() const { return m_patternBuilt != 0; }
    double SpeckWidthMin() const { return m_speckWidthMin; }
    double SpeckWidthMax() const { return m_speckWidthMax; }
    // Work steps (circles, sides and specks) the last ring field took against the work limit.
    uint64_t WorkSteps() const { return m_workSteps; }

    uint32_t work_mode = kLatticeSpeckStrokes;   // a LatticeWorkMode, kept as stored
    uint32_t sweep_dir = 1;
    double sweep_prec = 1016.0;
    double speck_width_base = 100.0, speck_height_base = 100.0;
    double speck_width_grads = 0.0, speck_height_grads = 0.0;
    double urow_interval_base = 1000.0, urow_interval_grads = 100.0;
    double drow_interval_base = 1000.0, drow_interval_grads = 100.0;
    double lcolumn_interval_base = 1000.0, lcolumn_interval_grads = 100.0;
    double rcolumn_interval_base = 1000.0, rcolumn_interval_grads = 100.0;
    double center_offset_x = 0.0, center_offset_y = 0.0;
    uint32_t row_mismatch = 1, column_mismatch = 0, can_circle = 0;
    double radius = 0.0, rotate = 0.0;
    uint32_t edge = 1;
    // Not set by the construction the format describes; a new lattice takes these.
    double blank_base = 200.0, blank_grads = 0.0;
    double speck_base = 200.0, speck_grads = 0.0;
    double interval_base = 2000.0, interval_grads = 0.0;

private:
    explicit GLattice(const uint8_t* record);
    // GLatticeField.cpp
    void LaySpecks() const;
    void LayRings() const;
    // True when the rings out to the radius, their spacing, speck and blank graded
    // ring by ring, need more steps or specks than the work limit, so that laying
    // them would end empty anyway.
    bool RingsExceedLimit() const;
    std::unique_ptr<GLine> BuildOutput();
    // GLatticeHatch.cpp
    void BuildGradedHatch(GGroup* target, Position after) const;

    // What a build measures on the way; built with the caches, never stored.
    mutable double m_speckWidthMin = 100000.0, m_speckWidthMax = 0.0;
    mutable uint64_t m_workSteps = 0;
};
