/*
 * Produces the line that goes into a group when a line is exploded. Explode chooses by type: a
 * patterned line hands over its pattern points, a solid path is copied or refitted by FitArcs and
 * then given its leads, alternating rows are shifted by ScanCompensate, and other lines are
 * copied. The pattern is stored on the line by BuildContour, so it has to be built before Explode
 * reads it. A fit that yields no points leaves the group unchanged.
 */
#include "GLine.h"

#include <cmath>
#include <vector>

#include "filter/platform/ArcFitter.h"
#include "filter/core/GGroup.h"
#include "PolylineGeometry.h"
#include "filter/core/SPointList.h"
#include "ShapeDomain.h"

void GLine::Explode(GGroup* target, Position after, ExplodeMode mode)
{
    if (!IsValid())
        return;
    // A mode the line does not answer to still passes the line on, as a plain copy.
    if (!Answers(mode)) {
        if (target)
            target->Adopt(std::make_unique<GLine>(*this), after);
        return;
    }
    GBox box;
    GetBoundRect(box);
    const bool patterned = HasPattern(m_lineType);
    // The null target makes BuildContour stop once the pattern is stored. This happens even when
    // Explode itself was given no target.
    if (patterned && !m_patternValid && GetPointCount() != 0 && Shares(mode, ExplodeMode::Output)) {
        LineTypeParams own;
        GetLineType(own);
        BuildContour(nullptr, nullptr, &own);
    }
    if (GetPointCount() == 0 || !Shares(mode, ExplodeMode::Output) || !target)
        return;

    std::unique_ptr<GLine> out;
    if (patterned) {
        out = std::make_unique<GLine>();
        LineTypeParams own;
        GetLineType(own);
        out->SetLineType(own);
        out->SetLayerId(LayerId());
        out->SetColor(Color());
        out->SetProcess(Process());
        out->SetSelected(IsSelected());
        out->SetClosed(IsClosed());
        out->SetUnit(Unit());
        for (PointPos p = Nodes().pattern.GetHeadPosition(); p; p = Nodes().pattern.GetNext(p))
            out->AddPointValue(GPoint(**p));
    } else if (m_lineType == LineTypeCode::Solid && m_workMethod == LineWorkMethod::Path) {
        out = std::make_unique<GLine>();
        out->SetLayerId(LayerId());
        out->SetColor(Color());
        out->SetProcess(Process());
        out->SetSelected(IsSelected());
        out->SetClosed(IsClosed());
        out->SetUnit(Unit());
        out->SetDomain(target->Domain());
        if (mode == ExplodeMode::Exact) {
            out->CopyFrom(*this);
        } else if (m_setSelfCorner) {
            FitArcs(this, out.get(), int32_t(m_cornerKP), m_fitError, m_fitLenError);
        } else if (m_smoothDash == 0) {
            out->CopyFrom(*this);
        } else {
            uint32_t kp;
            double fe = m_fitError, fl = m_fitLenError;
            ShapeDomain::FitValues(Domain(), kp, fe, fl);
            FitArcs(this, out.get(), int32_t(m_cornerKP), fe, fl);
        }
        GPoint head;
        // FitArcs signals failure only by adding no points, so an empty result ends here with
        // nothing adopted.
        if (!out->GetHeadPoint(head))
            return;
        // Repeating the head closes the fitted contour before the leads are placed on it.
        if (IsClosed() && !out->IsClosed())
            out->AddPointValue(head);
        if (m_lead.head_lead || m_lead.tail_lead) {
            out->SetLeadParams(m_lead);
            SPointList in, tail;
            // trim is true, so a negative overlap cuts back out's tail rather than this line's.
            out->BuildLeadPaths(in, tail, nullptr, true);
            if (!in.IsEmpty()) {
                // AddHead puts each point in front, so walking backwards keeps the order: a, b is
                // added as b, then a. The new points pass to out.
                for (auto p = in.GetTailPosition(); p; p = in.GetPrev(p))
                    out->AddHead(new GPoint(*p));
                out->SetClosed(0);
            }
            if (!tail.IsEmpty()) {
                for (auto p = tail.GetHeadPosition(); p; p = tail.GetNext(p))
                    out->AddPointValue(GPoint(*p));
                out->SetClosed(0);
            }
            in.RemoveAll();
            tail.RemoveAll();
            // The leads are now ordinary points, so the flags are cleared to keep them from being
            // built a second time.
            out->m_lead.head_lead = 0;
            out->m_lead.tail_lead = 0;
        }
        LineTypeParams own;
        GetLineType(own);
        out->SetLineType(own);
    } else if (m_workMethod == LineWorkMethod::RowsAlternating) {
        // A copy has no drawing yet; the compensation table is the drawing's.
        out = std::make_unique<GLine>(*this);
        out->SetDomain(Domain() ? Domain() : target->Domain());
        out->ScanCompensate();
    } else {
        out = std::make_unique<GLine>(*this);
    }
    target->Adopt(std::move(out), after);
}

// Shifts alternate rows in opposite directions by half of entry[2], plus a common entry[3]. With
// 0.2 and 0.05, d is 200, halved to 100, and e is 50: the first row moves by -100 + 50 = -50, the
// second by 100 + 50 = 150. A first row running towards smaller x flips d, giving 150 and then
// -50.
void GLine::ScanCompensate()
{
    uint32_t speed = 0;
    if (!ShapeDomain::LayerSpeed(Domain(), LayerId(), speed))
        return;
    const double v = speed / 1000.0;
    double entry[4];
    bool found = false;
    for (int i = 0; i < 10; ++i) {
        if (!ShapeDomain::ScanEntry(Domain(), i, entry))
            return;
        // The first range that holds v wins, its upper bound excluded. An entry with an offset
        // near zero is passed over, and a later one may still match.
        if (entry[0] <= v && v < entry[1] && std::fabs(entry[2] * 1000) > 1e-5) {
            found = true;
            break;
        }
    }
    if (!found)
        return;
    double d = entry[2] * 1000;
    if (GetPointCount() == 0)
        return;
    // Packed points are shifted in place: positions are not needed for it.
    const uint32_t n = GetPointCount();
    auto x = [&](uint32_t i) -> double& { return m_packed.Data()[2 * i]; };
    auto y = [&](uint32_t i) { return m_packed.Y(i); };
    if (!IsPacked()) {
        PointPos head = Points().GetHeadPosition();
        PointPos second = Points().GetNext(head);
        if (second && (*head)->x > (*second)->x)
            d = -d;
    } else if (n > 1 && x(0) > x(1)) {
        d = -d;
    }
    d /= 2;
    const double e = entry[3] * 1000;
    bool flag = false;
    GPoint head;
    GetHeadPoint(head);
    double ref = head.y;
    auto shift = [&](double py, double& px) {
        // A change in y marks a new row, and ref follows it, so points on one row share a shift.
        if (std::fabs(py - ref) > 1e-5) {
            flag = !flag;
            ref = py;
        }
        px += flag ? d : -d;
        px += e;
    };
    if (IsPacked()) {
        for (uint32_t i = 0; i < n; ++i)
            shift(y(i), x(i));
    } else {
        for (PointPos p = Points().GetHeadPosition(); p; p = Points().GetNext(p))
            shift((*p)->y, (*p)->x);
    }
    // x was written straight into the points, so the boxes and the pattern still describe the old
    // places.
    InvalidateBoxes();
    DropPattern();
}

// The source supplies the geometry and owner the attributes; the copy is marked open whatever the
// source was.
std::unique_ptr<GLine> GLine::ContourCopy(const GLine& source, const GGraph& owner, const LineTypeParams& params)
{
    auto copy = std::make_unique<GLine>(source);
    copy->SetLayerId(owner.LayerId());
    copy->SetColor(owner.Color());
    copy->SetProcess(owner.Process());
    copy->SetSelected(owner.IsSelected());
    copy->SetUnit(owner.Unit());
    copy->SetClosed(0);
    copy->SetCombinationFlagBase(0);
    copy->SetMovable();
    copy->StoreExplodeMask(0xF0);
    copy->SetLineType(params);
    return copy;
}

void GLine::BuildContour(GGroup* target, Position after, const void* params32)
{
    if (!IsValid() || GetPointCount() == 0 || !params32)
        return;
    const LineTypeParams& params = *static_cast<const LineTypeParams*>(params32);
    const LineTypeCode wanted = LineTypeCode(params.line_type);
    // An existing pattern is kept, even if params asks for other lengths.
    if (!m_patternValid && HasPattern(wanted)) {
        std::vector<ShapeVertex> pat =
            wanted == LineTypeCode::Dashes
                ? PolylineGeometry::DashPattern(Vertices(), params.blank_length, params.segment_length,
                                                params.Smooth_Dash != 0)
                : PolylineGeometry::PointPattern(Vertices(), params.blank_length);
        for (const ShapeVertex& v : pat)
            Nodes().pattern.Adopt(std::make_unique<GPoint>(v.x, v.y, v.z, v.strength));
        m_patternValid = 1;
    }
    if (!target)
        return;
    target->Adopt(GLine::ContourCopy(*this, *this, params), after);
}

// Levels 1, 2, 4 and 5 have their own tolerance; 3 and unknown levels share 0.33.
double GLine::CornerTolerance(uint32_t kp)
{
    switch (kp) {
    case 1: return 0.05;
    case 2: return 0.15;
    case 4: return 0.5;
    case 5: return 0.6;
    default: return 0.33;
    }
}

void GLine::FitArcs(GLine* source, GLine* target, int32_t corner, double fitError, double fitLenError)
{
    if (!source || !target)
        return;
    uint32_t n = source->Points().GetCount();
    if (n < 2)
        return;
    if (n > 50000) {
        // This thins the source line itself, not a copy, so n is read again before the arrays are
        // sized from it.
        source->RemoveCollinear();
        n = source->Points().GetCount();
    }
    if (n == 2) {
        if (PointsEqual(**source->Points().GetHeadPosition(), **source->Points().GetTailPosition()))
            return;
        target->CopyFrom(*source);
        return;
    }
    std::vector<double> xs, ys, zs(n, 0.0);
    xs.reserve(n);
    ys.reserve(n);
    for (PointPos p = source->Points().GetHeadPosition(); p; p = source->Points().GetNext(p)) {
        // The fitter gets coordinates divided by 1000, so 12500 goes in as 12.5, and the results
        // are multiplied back below.
        xs.push_back((*p)->x / 1000.0);
        ys.push_back((*p)->y / 1000.0);
    }
    uint32_t kp = source->m_cornerKP;
    // -1 asks the domain for the level and falls back on the source's own; a positive value is the
    // level itself, and other values leave the source's.
    if (corner == -1) {
        uint32_t dkp;
        double fe, fl;
        if (ShapeDomain::FitValues(source->Domain(), dkp, fe, fl))
            kp = dkp;
    } else if (corner > 0) {
        kp = uint32_t(corner);
    }
    drawfilter::platform::ArcFitter fitter;
    fitter.Fit_AdvancedParam(fitError, fitLenError);
    GBox box;
    source->GetBoundRect(box);
    int16_t flag = 1;
    int64_t count = 1;
    int16_t rc = fitter.Fit_Adjust(1, xs.data(), ys.data(), zs.data(), int64_t(n), CornerTolerance(kp), 0,
                                   box.Width(), box.Height(), &flag, &count);
    if (rc != 0 || count <= 0)
        return;
    // Each fitted point takes three doubles, so a count of 4 needs 12. The third is not used: z is
    // set to 0.
    std::vector<double> result(size_t(count) * 3, 0.0);
    if (fitter.GetFitResult(result.data(), int64_t(result.size()), 0) != 0)
        return;
    target->StoreLayerId(source->LayerId());
    if (flag != 1)
        return;
    for (int64_t i = 0; i < count; ++i)
        target->AddPointValue(GPoint(result[size_t(i) * 3] * 1000.0, result[size_t(i) * 3 + 1] * 1000.0, 0, kFullStrength));
}
