#pragma once
#include <cstdint>
#include <memory>

#include "GEdgeOutline.h"

class GLine;

// Base of the dot patterns (light-guide plates, dot lattices): the four start
// corners 0 (least x, least y), 1 (least x, greatest y), 2 (greatest x, greatest y)
// and 3 (greatest x, least y), and the two caches of what is generated: the list
// of dots (a plate's dotLine, a lattice's speckLine) and the group of output lines
// (patternGroup, latticeGroup) with its built flag. Dot patterns do not rotate,
// shear, mirror or scale.
class GDotPattern : public GEdgeOutline {
public:
    void Move(double dx, double dy, double dz) override;
    int HitTest(const GPoint& pt, double& tolerance, uint32_t& flags, GPoint* nearest) const override;
    void SetDomain(GDomain* domain) override;
    void SetColor(uint32_t color) override;
    void SetLayerId(uint32_t layerId) override;
    void GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const override;
    void OrientFrom(uint32_t mode, const GPoint& pt, double angle, GPoint& start, GPoint& end, double& outAngle,
                    int allowReverse) override;
    void SetStartNear(const GPoint& pt) override;
    GGroup* GetGeometry() const override;
    void Rotate(const GPoint&, const double&) override {}
    void Shear(const GPoint&, double, double) override {}
    void Mirror(const GPoint&, const GPoint&) override {}
    void Scale(const GPoint&, double, double) override {}
    void Draw(double, DrawContext*, DrawContext*, DrawContext*, const GVector&, int32_t, int32_t, int32_t, int32_t,
              int32_t) override {}
    // Strictly inside the outline: crossing k-1 < x < crossing k for an odd k.
    int InsideOutline(const GPoint& p) const;
    // The corner nearest the point; ties keep the corner tried first (0, 1, 2, 3).
    uint32_t NearestCorner(const GPoint& pt) const;
    // The corner of the box nearest p, tried in the given order; ties keep the earlier one.
    static uint32_t NearestOf(const GBox& box, const GPoint& p, const uint32_t order[4]);
    static GPoint CornerPoint(const GBox& box, uint32_t corner);

    uint32_t start_corner = 2;
    GPoint center;

protected:
    // Out of line: the caches' owners need the complete types.
    GDotPattern();
    explicit GDotPattern(const uint8_t* record);
    ~GDotPattern() override;

    // A new output polyline: this object's layer, process and colour, open, no
    // direction arrow, the given flags word, work method and line type, and with
    // withDomain this object's domain.
    std::unique_ptr<GLine> MakeOutputLine(uint32_t flagsWord, uint32_t workMethod, uint32_t lineType, bool withDomain) const;
    // Drops the output group, and with points the dot list too.
    void DropOutput(bool points);
    // Draws with draw(originX, originY) at the view, then once more for each laser
    // head the object's layer selects when the drawing previews several heads.
    template <typename F>
    void DrawWithHeads(int32_t scale, double originX, double originY, F draw);
    // The first stage (Explode with Generate): the dots, or the finished hatch lines
    // handed to the target too; it writes only the caches.
    virtual void BuildGenerated(GGroup* target, Position after) const = 0;
    // The start of both patterns' Explode: true when the call ended here (an invalid
    // object, a copy handed on, the first stage, a mode with no output lines).
    bool ExplodeEndsBeforeOutput(GGroup* target, Position after, ExplodeMode mask);

    mutable std::unique_ptr<GLine> m_pointLine;
    mutable std::unique_ptr<GGroup> m_outputGroup;
    mutable uint32_t m_patternBuilt = 0;

private:
    static bool MultiHead(GGraph& g, uint32_t& laserWay, double& spacing, double& lift);
};

template <typename F>
void GDotPattern::DrawWithHeads(int32_t scale, double originX, double originY, F draw)
{
    draw(originX, originY);
    uint32_t laserWay = 0;
    double spacing = 0, lift = 0;
    if (!MultiHead(*this, laserWay, spacing, lift)) return;
    const double k = scale / 1000.0;
    for (int head = 0; head < 4; ++head)
        if (laserWay & (1u << head)) draw(originX + head * spacing * k, originY - 1.1 * lift * k);
}
