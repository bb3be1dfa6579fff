#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "GDotPattern.h"
#include "LightGuideParams.h"

class GBezier;
class GLine;

// Light-guide plate: a boundary of straight edges and a plate about a centre whose
// seven grading curves and nine area percentages give the size and spacing of a
// field of dots, elliptical dots, rings of dashes or hatch lines.
class GLightGuide : public GDotPattern {
public:
    static constexpr uint32_t kFixedSize = 2624;
    static constexpr uint32_t kPointSize = 32;
    enum Curve { CurveSizeX, CurveSizeY, CurveIntervalX, CurveIntervalY, CurveSize, CurveBlank, CurveInterval };

    GLightGuide();
    GLightGuide(const GLightGuide& other);
    GLightGuide& operator=(const GLightGuide& other) { CopyFrom(other); return *this; }
    ~GLightGuide() override;
    // Null when the record is shorter than its fixed part, not of type 17, or its
    // points do not fit its size.
    static GLightGuide* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GLightGuide& other);
    void Release();

    void GetParams(LightGuideParams& p) const;
    void SetParams(const LightGuideParams& p);
    void RebuildCurves();

    // ---- dot field ----
    double CurveValue(int axis, int which, double position) const;
    double AreaFactor(double dx, double dy) const;
    int IsInside(const GPoint& p) const;
    void DrawDots(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                  int32_t viewHeight);

    // ---- virtual operations ----
    GGraph* Clone() const override;
    uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const override;
    void Explode(GGroup* target, Position after, ExplodeMode mask) override;
    void BuildGenerated(GGroup* target, Position after) const override;
    void DrawPreview(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                     int32_t viewHeight) override;

    GBezier* CurveAt(int i) const { return (i >= 0 && i < 7) ? m_curves[i].get() : nullptr; }
    GLine* FlatCurveAt(int i) const { return (i >= 0 && i < 7) ? m_flatCurves[i].get() : nullptr; }
    GBezier* curveSizeX() const { return m_curves[CurveSizeX].get(); }
    GBezier* curveSizeY() const { return m_curves[CurveSizeY].get(); }
    GBezier* curveIntervalX() const { return m_curves[CurveIntervalX].get(); }
    GBezier* curveIntervalY() const { return m_curves[CurveIntervalY].get(); }
    GBezier* curveSize() const { return m_curves[CurveSize].get(); }
    GBezier* curveBlank() const { return m_curves[CurveBlank].get(); }
    GBezier* curveInterval() const { return m_curves[CurveInterval].get(); }
    GLine* DotLine() const { return m_pointLine.get(); }
    // Work steps the last dot field or hatch took against the work limit.
    uint64_t WorkSteps() const { return m_workSteps; }
    GGroup* PatternGroup() const { return m_outputGroup.get(); }
    bool IsPatternBuilt() const { return m_patternBuilt != 0; }
    double MinDotSize() const { return m_minDotSize; }
    double MaxDotSize() const { return m_maxDotSize; }

    uint32_t work_mode = 0;
    double width = 100000.0, height = 100000.0;
    double sizex = 2000.0, sizey = 2000.0;
    double intervalx = 5000.0, intervaly = 5000.0;
    uint32_t row_mismatch = 1, column_mismatch = 0;
    uint32_t area_ld = 100, area_dc = 100, area_rd = 100, area_lc = 100, area_c = 100, area_rc = 100, area_lu = 100,
             area_uc = 100, area_ru = 100;
    uint32_t can_circle = 0;
    double radius = 50000.0, size = 2000.0, blank = 2000.0, interval = 5000.0;

private:
    explicit GLightGuide(const uint8_t* record);
    void DefaultCurves();
    void CopyValuesFrom(const LightGuideParams& p);

    // GLightGuideField.cpp
    // What one reading of a curve adds to a position's step against the work
    // limit: nothing for a curve read by binary search, its point count for one
    // whose x falls somewhere (read by a walk over its points).
    uint64_t CurveWork(int i) const;
    void BuildDots() const;
    void BuildGradedDots(bool elliptical) const;
    void BuildRings() const;
    // Lowest and highest value a curve gives at positions within -reach..reach;
    // false when a value is not finite.
    bool CurveRange(int i, double fallback, double reach, double& lo, double& hi) const;
    // True when the field's curves, box or radius make it need more steps or dots
    // than the work limit, so that generating would end empty anyway.
    bool GradedDotsExceedLimit(bool elliptical) const;
    // Whether no dot of the walk can be larger than the plate is wide (the graded walk
    // then never leaves out a half row for the size of the dot before it).
    bool DotsFitThePlate(bool elliptical) const;
    // Lowest and highest value a size curve gives within -reach..reach.
    struct SizeRange {
        double lo = 0, hi = 0, reach = 0;
    };
    bool SizeXRange(double reach, SizeRange& sx) const;
    // Lowest and highest area factor at |dx| <= fxHi * width / 2 and fy in fyLo..fyHi, over
    // the upper and (or) lower quadrants.
    void AreaFactorRange(double fxHi, double fyLo, double fyHi, bool upper, bool lower, double& lo, double& hi) const;
    // Lowest and highest graded dot size for x sizes sx (over its reach) and y sizes sy.
    bool GradedDotRange(const SizeRange& sx, const SizeRange& sy, double fyLo, double fyHi, bool upper, bool lower,
                        double& lo, double& hi) const;
    // The stretch |x| <= reach that holds every position the graded walk can reach, with the
    // least and greatest dot there; false when no such stretch can be told.
    bool GradedWalkReach(double& reach, double& dotLo, double& dotHi) const;
    // Least steps of the graded walk, counted row by row up to just past limit.
    double GradedRowsLeastSteps(double limit) const;
    bool RingsExceedLimit() const;
    // Least steps one set of hatch lines takes (every scan position tests every
    // edge); 0 when the walk cannot be foreseen.
    double HatchLeastSteps(bool columns) const;
    void BuildHatchLines(GGroup* target, Position after) const;
    std::unique_ptr<GLine> BuildOutput();
    void HandOutHatch(GGroup* target, Position after, ExplodeMode mask);

    std::unique_ptr<GBezier> m_curves[7];
    std::unique_ptr<GLine> m_flatCurves[7];
    // The flattened curves as (x, value) pairs, and whether their x never falls.
    std::vector<double> m_curveX[7], m_curveY[7];
    bool m_curveRising[7] = {};
    // What a build measures on the way; built with the caches, never stored.
    mutable double m_minDotSize = 100000.0, m_maxDotSize = 0.0;
    mutable uint64_t m_workSteps = 0;
};
