#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "filter/core/SList.h"
#include "filter/core/SOwnedList.h"
#include "filter/core/SPointList.h"
#include "GOutlineShape.h"
#include "LeadParams.h"
#include "PathElement.h"

// General path: typed elements (segments, arcs, full circles) and a lead block.
// Its outline is one polyline with arcs as chords and the leads joined on.
class GGPath : public GOutlineShape {
public:
    using ElementList = SOwnedList<PathElement>;
    using ElementPos = ElementList::Position;

    static constexpr uint32_t kFlatBaseSize = 2568;   // + 64 per element

    GGPath();
    GGPath(const GGPath& other);
    GGPath& operator=(const GGPath& other) { CopyFrom(other); return *this; }
    ~GGPath() override;
    // Null unless the size is exactly 2568 + 64 n for the declared n elements.
    static GGPath* FromFlat(const uint8_t* record, uint32_t size, int depth = 0);
    void CopyFrom(const GGPath& other);

    // ---- elements (the path takes them) ----
    ElementPos AddElement(PathElement* e);
    ElementPos InsertElementBefore(ElementPos pos, PathElement* e);
    ElementPos InsertElementAfter(ElementPos pos, PathElement* e);
    ElementPos RemoveElement(ElementPos pos, bool free);
    const ElementList& Elements() const { return m_elements; }
    std::vector<PathElement> ElementValues() const;

    void SetLeadParams(const LeadParams& p);
    void GetLeadParams(LeadParams& p) const { p = m_lead; }
    SPointList* LeadInPoints();
    SPointList* LeadOutPoints();
    void UpdateLength();
    const GPoint& CenterPoint() const { return m_center; }
    // Angular step of the chords of an arc of radius r and the given sweep.
    static double ArcStep(double unit, double radius, double sweep);

    // ---- virtual operations ----
    GGraph* Clone() const override;
    void Move(double dx, double dy, double dz) override;
    void Rotate(const GPoint& centre, const double& angle) override;
    void Shear(const GPoint& centre, double kx, double ky) override;
    void Mirror(const GPoint&, const GPoint&) override {}
    void Scale(const GPoint&, double, double) override {}
    uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const override;
    std::unique_ptr<GLine> MakeOutline() const override;
    int HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* nearest) const override;
    void DrawHandles(int32_t scale, DrawContext* dc, double originX, double originY, int32_t viewWidth,
                     int32_t viewHeight, int32_t mode, uint32_t background, const double query[4]) override;
    void GetBoundRect(GBox& box) const override;
    void SetUnit(double unit) override;
    void GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const override;
    void OrientFrom(uint32_t mode, const GPoint& pt, double angle, GPoint& start, GPoint& end, double& outAngle,
                    int allowReverse) override;
    void SetStartNear(const GPoint& pt) override;

private:
    GGPath(const uint8_t* record, uint32_t count);
    void ElementsChanged();
    void AppendOutline(GLine& line) const;

    ElementList m_elements;
    mutable GPoint m_center;   // follows the box whenever it is measured
    LeadParams m_lead;
    // the lead paths of the cached outline, made with it
    mutable std::unique_ptr<SPointList> m_leadIn;
    mutable std::unique_ptr<SPointList> m_leadOut;
};
