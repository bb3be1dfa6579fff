#include "PltReader.h"

#include "PltScan.h"

#include "filter/shapes/ArcParams.h"
#include "filter/platform/CodePage.h"
#include "filter/core/FilterText.h"
#include "filter/shapes/GBezier.h"
#include "filter/core/GBox.h"
#include "filter/core/GraphType.h"
#include "filter/shapes/GEllipse.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/GText.h"
#include "filter/text/TextOutlineHook.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "filter/core/NumberCast.h"
#include "filter/core/FilterAngles.h"

namespace {

// Longest arc sweep taken, in degrees: a larger one draws the same circle.
constexpr double kMaxSweep = 360.0;

bool Finite(const GPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

GGraph* LastGraph(GGroup* g)
{
    GGraph::Position p = g->LastMember();
    return p ? *p : nullptr;
}

// Hands each full group of N numbers of a parameter list to fn; characters
// that are no number are stepped over, a short last group is dropped.
template <size_t N, typename Fn>
void ForEachGroup(const char* p, const char* end, Fn fn)
{
    double group[N];
    size_t k = 0;
    while (p < end) {
        double v;
        uint32_t l;
        if (!PltScan::ParseNumber(p, end, &v, &l)) {
            ++p;
            continue;
        }
        p += l;
        group[k++] = v;
        if (k == N) {
            k = 0;
            fn(group);
        }
    }
}

} // namespace

PltReader::PltReader(const Options& options, const LimitSets* limits, Hooks* hooks,
                     std::vector<uint32_t> existingLayers)
    : options_(options), limits_(limits), hooks_(hooks), knownLayers_(std::move(existingLayers))
{
    factor_ = options_.unit ? 1.0 : 25400.0 / options_.precision;
    TextOutlineHook::Install();
    // |font height 96| × 25400 / 96 in integers.
    baseHeight_ = 96u * 25400u / 96u;
}

PltReader::~PltReader()
{
    for (GGroup* g : openGroups_) delete g;
    delete root_;
}

GGroup* PltReader::TakeRoot()
{
    GGroup* r = root_;
    root_ = nullptr;
    return r;
}

// ---------------------------------------------------------------- helpers

double PltReader::ConvX(double v) const { return scaleX_ * v * factor_; }
double PltReader::ConvY(double v) const { return scaleY_ * v * factor_; }

GPoint PltReader::Absolute(double u, double v) const { return GPoint(ConvX(u) + offsetX_, ConvY(v) + offsetY_); }

GPoint PltReader::Relative(double u, double v) const
{
    return GPoint(cur_.x + offsetX_ + ConvX(u), cur_.y + offsetY_ + ConvY(v));
}

uint32_t PltReader::ParamsEnd(size_t pos) const
{
    return PltScan::ParamTextLength(text_ + pos, end_);
}

uint32_t PltReader::Numbers(const char* p, const char* end, double* out, uint32_t max)
{
    uint32_t n = 0;
    while (p < end && n < max) {
        double v;
        uint32_t len;
        if (PltScan::ParseNumber(p, end, &v, &len)) {
            out[n++] = v;
            p += len;
        } else {
            ++p;
        }
    }
    return n;
}

GGroup* PltReader::CurrentGroup() const { return openGroups_.empty() ? root_ : openGroups_.back(); }

bool PltReader::HasLayer(uint32_t id) const
{
    if (std::find(knownLayers_.begin(), knownLayers_.end(), id) != knownLayers_.end()) return true;
    for (const LayerRequest& r : layers_)
        if (r.id == id) return true;
    return false;
}

void PltReader::NeedLayer(uint32_t id, bool fromPen)
{
    if (!HasLayer(id)) layers_.push_back(LayerRequest{id, fromPen});
}

void PltReader::AddObject(GGraph* g) { CurrentGroup()->AddTail(g); }

// Drops every reference the reader holds to an object about to be destroyed.
void PltReader::Forget(GGraph* g)
{
    if (object_ == g) object_ = nullptr;
    if (lastClassified_ == g) lastClassified_ = nullptr;
    if (line_ == g) line_ = nullptr;
}

void PltReader::Classify(GGraph* g)
{
    std::memset(lastMnemonic_, 1, 3);
    ApplyLayerLimits("LB", g);
}

void PltReader::ApplyLayerLimits(const char* mnemonic, GGraph* object)
{
    if (!limits_ || dry_) return;
    limits_->Refresh(&limitSnap_);
    if (limitSnap_.highest < 0 || !object || !mnemonic) return;
    if (lastMnemonic_[0] == 0) return;
    if (std::memcmp(mnemonic, lastMnemonic_, 2) == 0 && lastMnemonic_[2] == 0) return;
    if (object == lastClassified_) return;

    GBox box;
    object->GetBoundRect(box);
    double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
    bool matched = false;
    uint32_t target = 0;
    for (int32_t i = 0; i <= limitSnap_.highest && i < 3; ++i) {
        const LimitSets::Entry& e = limitSnap_.entries[i];
        if (w <= e.maximum * 1000 && h <= e.maximum * 1000 && w > e.minimum * 1000 && h > e.minimum * 1000) {
            matched = true;
            target = e.layerId;
            break;
        }
    }
    // A layer id that no group can hold would lose the object: such a set is ignored.
    if (matched && target != 0 && target < 256 && target != object->LayerId()) {
        NeedLayer(target, false);
        GGroup* owner = object->Owner();
        if (owner) {
            GGraph* neighbour = owner->NextGraph(object);
            if (neighbour == object) neighbour = nullptr;
            owner->Remove(object->GetPosition(), 0);
            object->SetLayerId(target);
            if (neighbour)
                owner->InsertAfterMember(neighbour, object);
            else
                owner->AddTail(object);
        } else {
            object->SetLayerId(target);
        }
    }
    std::memset(lastMnemonic_, 0, 3);
    lastClassified_ = object;
}

// ---------------------------------------------------------------- lines

void PltReader::OpenLine(size_t points)
{
    if (dry_) {
        lineOpen_ = 1;
        linePoints_ = pendingStart_ ? 1 : 0;
        lineLast_ = cur_;
        return;
    }
    // The line before has its points: no room kept for more.
    if (line_) line_->CompactPoints();
    GLine* line = new GLine();
    line->SetLayerId(pen_);
    // One block for the start and the points of the command that opens it.
    line->ReservePoints(static_cast<uint32_t>(std::min<size_t>(points + 1, UINT32_MAX)));
    if (pendingStart_) line->AddPointValue(cur_);
    AddObject(line);
    lineOpen_ = 1;
    lastMnemonic_[0] = 'P';
    lastMnemonic_[1] = 'D';
    lastMnemonic_[2] = 0;
    line_ = line;
    object_ = line;
}

void PltReader::PointRule(const GPoint& pt)
{
    if (!Finite(pt)) return;
    if (ApproxEqual(pt.x, cur_.x) && ApproxEqual(pt.y, cur_.y) && ApproxEqual(pt.z, cur_.z)) {
        // The new line starts where the drawing already is: continue the
        // previous line instead, when the group's last member is this empty
        // line and the member before it is a line. Nothing else is destroyed.
        if (line_ && line_->GetPointCount() == 0 && !pendingStart_) {
            GGroup* g = CurrentGroup();
            if (g->MemberCount() >= 2 && LastGraph(g) == line_) {
                GLine* empty = line_;
                g->Remove(empty->GetPosition(), 0);
                GGraph* before = LastGraph(g);
                if (before && before->Type() == GT_LINE) {
                    Forget(empty);
                    delete empty;
                    line_ = static_cast<GLine*>(before);
                    object_ = line_;
                } else {
                    g->AddTail(empty); // back where it was
                }
            }
        }
        return;
    }
    if (dry_) {
        ++linePoints_;
        lineLast_ = pt;
    } else if (line_) {
        line_->AddPointValue(pt);
    }
    cur_ = pt;
}

void PltReader::DropEmptyLine()
{
    if (dry_) {
        if (lineOpen_ && linePoints_ == 0) lineOpen_ = 0;
        return;
    }
    if (line_ && line_->GetPointCount() == 0) {
        GLine* empty = line_;
        if (GGroup* owner = empty->Owner()) owner->Remove(empty->GetPosition(), 0);
        Forget(empty);
        delete empty;
        lineOpen_ = 0;
    }
}

// Every pair of the parameters, in the mode given (1 absolute, 0 relative,
// -1 the mode in force), is a point of a new or the open line.
size_t PltReader::CmdDraw(size_t pos, int mode)
{
    const char* p = text_ + pos + 2;
    uint32_t len = ParamsEnd(pos + 2);
    const char* end = p + len;
    penDown_ = true;
    // All numbers first, so that the line makes room for its points at once.
    numbers_.clear();
    while (p < end) {
        double x;
        uint32_t l;
        if (PltScan::ParseNumber(p, end, &x, &l)) {
            numbers_.push_back(x);
            p += l;
        } else {
            ++p;
        }
    }
    const size_t pairs = numbers_.size() / 2;
    // PA and PR without a pair only set the mode.
    if (mode >= 0 && pairs == 0) return pos + 2 + len;
    if (!lineOpen_)
        OpenLine(pairs);
    else if (!dry_ && line_ && pairs > 1)
        line_->ReservePoints(static_cast<uint32_t>(pairs));
    const bool absolute = mode < 0 ? absolute_ != 0 : mode == 1;
    for (size_t i = 0; i < pairs; ++i) {
        double u = numbers_[2 * i], v = numbers_[2 * i + 1];
        PointRule(absolute ? Absolute(u, v) : Relative(u, v));
    }
    DropEmptyLine();
    return pos + 2 + len;
}

// The pen goes through every pair without drawing. The next line starts
// where it stops, unless that is the open line's end, which then goes on.
size_t PltReader::CmdMove(size_t pos, bool absolute)
{
    uint32_t len = ParamsEnd(pos + 2);
    const char* p = text_ + pos + 2;
    const char* end = p + len;
    bool moved = false;
    ForEachGroup<2>(p, end, [&](const double* pair) {
        GPoint pt = absolute ? Absolute(pair[0], pair[1]) : Relative(pair[0], pair[1]);
        if (Finite(pt)) cur_ = pt;
        moved = true;
    });
    if (moved) MovedTo();
    return pos + 2 + len;
}

// A command ends the open line where the pen is: the next line starts there.
void PltReader::CloseLine()
{
    if (!lineOpen_) return;
    lineOpen_ = 0;
    pendingStart_ = 1;
}

bool PltReader::OpenLineEnd(GPoint* out) const
{
    if (!lineOpen_) return false;
    if (dry_) {
        *out = lineLast_;
        return linePoints_ != 0;
    }
    return line_ && line_->GetTailPoint(*out);
}

void PltReader::MovedTo()
{
    GPoint last;
    if (OpenLineEnd(&last) && PointsEqual(last, cur_)) {
        pendingStart_ = 0;
    } else {
        pendingStart_ = 1;
        lineOpen_ = 0;
    }
}

size_t PltReader::CmdPU(size_t pos, bool* skipped)
{
    *skipped = false;
    if (text_[pos + 2] == ';' && text_[pos + 3] == 'P' && text_[pos + 4] == 'D') {
        *skipped = true;
        return pos + 3;
    }
    penDown_ = false;
    uint32_t len = ParamsEnd(pos + 2);
    double v[2];
    if (Numbers(text_ + pos + 2, text_ + pos + 2 + len, v, 2) == 2) return CmdMove(pos, absolute_ != 0);
    // No pair: the pen stays where the open line ends, so a later PD goes on
    // with that line; elsewhere the next line starts at the pen.
    GPoint last;
    if (OpenLineEnd(&last)) {
        cur_ = last;
        pendingStart_ = 0;
    } else {
        pendingStart_ = 1;
        lineOpen_ = 0;
    }
    return pos + 2 + len;
}

size_t PltReader::CmdPA(size_t pos, bool relative)
{
    absolute_ = relative ? 0 : 1;
    return penDown_ ? CmdDraw(pos, absolute_) : CmdMove(pos, !relative);
}

size_t PltReader::CmdSP(size_t pos)
{
    uint32_t len = ParamsEnd(pos + 2);
    double n;
    uint32_t l;
    double id = 0.0;
    if (PltScan::ParseNumber(text_ + pos + 2, text_ + pos + 2 + len, &n, &l)) {
        // Remainder of a double, so that no value overflows an integer.
        id = std::fmod(std::trunc(n) - 1.0, 256.0);
        if (!(id >= 0.0)) return pos + 2 + len;   // negative, or not a number (infinite input)
    }
    uint32_t layer = static_cast<uint32_t>(id);
    NeedLayer(layer, true);
    pen_ = layer;
    return pos + 2 + len;
}

void PltReader::CmdGS()
{
    if (dry_) {
        ++dryGroups_;
        return;
    }
    GGroup* g = new GGroup();
    g->SetLayerId(pen_);
    openGroups_.push_back(g);
}

void PltReader::CmdGE()
{
    if (dry_) {
        if (dryGroups_) --dryGroups_;
        return;
    }
    if (openGroups_.empty()) return;
    GGroup* g = openGroups_.back();
    openGroups_.pop_back();
    GBox box;
    g->GetBoundRect(box);
    g->SetLabelPoint(GPoint((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, 0, kFullStrength));
    root_->AddTail(g);
}

void PltReader::Rescale()
{
    double dx = xmax_ - xmin_, dy = ymax_ - ymin_;
    if (dx == 0.0 || dy == 0.0) return; // no range: the scaling stays
    double sx = (p2x_ - p1x_) / dx, sy = (p2y_ - p1y_) / dy;
    double ox = p1x_ - xmin_ * sx, oy = p1y_ - ymin_ * sy;
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(ox) || !std::isfinite(oy)) return;
    scaleX_ = sx;
    scaleY_ = sy;
    offsetX_ = ox;
    offsetY_ = oy;
}

size_t PltReader::CmdIR(size_t pos)
{
    uint32_t len = ParamsEnd(pos + 2);
    double v[4];
    uint32_t n = Numbers(text_ + pos + 2, text_ + pos + 2 + len, v, 4);
    if (n >= 2) {
        p1x_ = cur_.x + v[0];
        p1y_ = cur_.y + v[1];
    }
    if (n == 4) {
        p2x_ = cur_.x + v[2];
        p2y_ = cur_.y + v[3];
        if (xmax_ != xmin_) Rescale();
    }
    CloseLine();
    return pos + 2 + len;
}

size_t PltReader::CmdSC(size_t pos)
{
    uint32_t len = ParamsEnd(pos + 2);
    double v[4];
    uint32_t n = Numbers(text_ + pos + 2, text_ + pos + 2 + len, v, 4);
    double* targets[4] = {&xmin_, &xmax_, &ymin_, &ymax_};
    for (uint32_t i = 0; i < n; ++i) *targets[i] = v[i];
    if (n == 4 && p2x_ != p1x_) Rescale();
    CloseLine();
    return pos + 2 + len;
}

size_t PltReader::CmdSI(size_t pos, bool relative)
{
    uint32_t len = ParamsEnd(pos + 2);
    double v[2];
    uint32_t n = Numbers(text_ + pos + 2, text_ + pos + 2 + len, v, 2);
    double h0 = baseHeight_;
    if (n >= 1) {
        double w = relative ? std::fabs(p2x_ - p1x_) * (v[0] / 100.0) / h0 : v[0] * 10000.0 / h0;
        if (std::isfinite(w)) widthFactor_ = w;
    }
    if (n >= 2) {
        double h = relative ? std::fabs(p2y_ - p1y_) * (v[1] / 100.0) / h0 : v[1] * 10000.0 / h0;
        if (std::isfinite(h)) heightFactor_ = h;
    }
    CloseLine();
    return pos + 2 + len;
}

size_t PltReader::CmdDI(size_t pos)
{
    uint32_t len = ParamsEnd(pos + 2);
    double v[2];
    if (Numbers(text_ + pos + 2, text_ + pos + 2 + len, v, 2) == 2) {
        double run = v[0], rise = v[1];
        if (!ApproxEqual(run, 0.0)) {
            if (run < 0)
                direction_ = ApproxEqual(rise, 0.0) ? kPi : std::atan(rise / run) + kPi;
            else
                direction_ = ApproxEqual(rise, 0.0) ? 0.0 : std::atan(rise / run);
        } else {
            direction_ = rise <= 0 ? 3 * kPi / 2 : kPi / 2;
        }
    }
    CloseLine();
    return pos + 2 + len;
}

size_t PltReader::CmdLB(size_t pos)
{
    const char* start = text_ + pos + 2;
    uint32_t rest = static_cast<uint32_t>(std::min<size_t>(end_ - start, 0xFFFFFFFFu));
    uint32_t n = PltScan::LabelTextLength(start, end_, rest, terminator_);
    if (!dry_ && !(n == 1 && start[0] == ' ')) {
        TextParams params;
        InitHpglTextAttr(&params);
        // At most 1023 code units and the terminator; a longer label is cut.
        drawfilter::platform::CodePage().toUtf16(std::string_view(start, n), params.content, 1024);
        double w = baseHeight_ * widthFactor_, h = baseHeight_ * heightFactor_;
        double x = cur_.x, y = cur_.y;
        params.adjust[0] = GPoint(x, y);
        params.adjust[1] = GPoint(x + w, y);
        params.adjust[2] = GPoint(x + w, y + h);
        params.adjust[3] = GPoint(x, y + h);
        params.center = GPoint(x + baseHeight_ * n * widthFactor_, y + h, cur_.z, cur_.strength);
        GText* text = new GText();
        text->SetTextParams(params);
        text->SetLayerId(pen_);
        double angle = direction_;
        text->Rotate(cur_, angle);
        Classify(text);
        AddObject(text);
    }
    CloseLine();
    // The character that ended the label is stepped over with it.
    return pos + 2 + n + 1;
}

void PltReader::CmdCI(size_t pos)
{
    double n;
    uint32_t l;
    if (!PltScan::ParseNumber(text_ + pos + 2, end_, &n, &l)) return;
    double r = std::fabs(ConvX(n));
    if (dry_ || !std::isfinite(r)) return;
    ArcParams a;
    a.center = cur_;
    a.radius_a = r;
    a.radius_b = r;
    a.rotate = 0.0;
    a.angle1 = kPi / 4;
    a.angle2 = 9 * kPi / 4;
    a.deasil = 0;
    GEllipse* e = new GEllipse();
    e->SetArc(a);
    e->SetLayerId(pen_);
    Classify(e);
    AddObject(e);
}

size_t PltReader::CmdBZ(size_t pos, bool relative)
{
    uint32_t len = ParamsEnd(pos + 2);
    if (dry_) return pos + 2 + len; // the pen stays
    const char* p = text_ + pos + 2;
    const char* end = p + len;
    GBezier* b = new GBezier();
    b->SetLayerId(pen_);
    b->AddPoint(new GPoint(cur_));
    GPoint origin = cur_;
    ForEachGroup<6>(p, end, [&](const double* group) {
        GPoint pt = relative ? GPoint(origin.x + offsetX_ + ConvX(group[4]), origin.y + offsetY_ + ConvY(group[5]))
                             : Absolute(group[4], group[5]);
        if (Finite(pt)) b->AddPoint(new GPoint(pt));
    });
    Classify(b);
    AddObject(b);
    return pos + 2 + len;
}

size_t PltReader::CmdAA(size_t pos, bool relative)
{
    uint32_t len = ParamsEnd(pos + 2);
    double v[3];
    if (Numbers(text_ + pos + 2, text_ + pos + 2 + len, v, 3) == 3) {
        GPoint c = relative ? Relative(v[0], v[1]) : Absolute(v[0], v[1]);
        double sweep = std::max(-kMaxSweep, std::min(kMaxSweep, v[2]));
        double dx = cur_.x - c.x, dy = cur_.y - c.y;
        double radius = std::sqrt(dx * dx + dy * dy);
        // No radius or no sweep draws nothing: such an arc would come out as a
        // full circle or a dot at the centre, and the pen stays where it is.
        if (Finite(c) && std::isfinite(radius) && radius > 0.0 && sweep != 0.0) {
            double start;
            if (dx == 0.0)
                start = dy < 0 ? 3 * kPi / 2 : kPi / 2;
            else if (dx < 0)
                start = std::atan(dy / dx) + kPi;
            else
                start = std::atan(dy / dx) + (dy < 0 ? 2 * kPi : 0.0);
            ArcParams a;
            a.center = GPoint(c.x, c.y, 0, kFullStrength);
            a.radius_a = radius;
            a.radius_b = radius;
            a.rotate = 0.0;
            a.angle1 = start;
            a.angle2 = start + sweep * kPi / 180.0;
            a.deasil = sweep < 0 ? 1 : 0;
            if (!dry_) {
                GEllipse* e = new GEllipse();
                e->SetArc(a);
                e->SetLayerId(pen_);
                Classify(e);
                AddObject(e);
            }
            // The pen ends where the arc does.
            GPoint to(c.x + radius * std::cos(a.angle2), c.y + radius * std::sin(a.angle2));
            if (Finite(to)) {
                cur_ = to;
                MovedTo();
            }
        }
    }
    return pos + 2 + len;
}

size_t PltReader::CmdAT(size_t pos, bool relative)
{
    uint32_t len = ParamsEnd(pos + 2);
    double v[4];
    if (Numbers(text_ + pos + 2, text_ + pos + 2 + len, v, 4) == 4) {
        GPoint mid = relative ? Relative(v[0], v[1]) : Absolute(v[0], v[1]);
        GPoint end = relative ? Relative(v[2], v[3]) : Absolute(v[2], v[3]);
        double x0 = cur_.x, y0 = cur_.y, x1 = mid.x, y1 = mid.y, x2 = end.x, y2 = end.y;
        double dxn = 2 * (x1 - x0) * (y2 - y0) - 2 * (x2 - x0) * (y1 - y0);
        double dyn = 2 * (y1 - y0) * (x2 - x0) - 2 * (y2 - y0) * (x1 - x0);
        // Collinear points have no circle: no arc is made.
        if (dxn != 0.0 && dyn != 0.0) {
            double cx = ((y1 * y1 - y0 * y0 + x1 * x1 - x0 * x0) * (y2 - y0) +
                         (y0 * y0 - y2 * y2 + x0 * x0 - x2 * x2) * (y1 - y0)) / dxn;
            double cy = ((x1 * x1 - x0 * x0 + y1 * y1 - y0 * y0) * (x2 - x0) +
                         (x0 * x0 - x2 * x2 + y0 * y0 - y2 * y2) * (x1 - x0)) / dyn;
            double r = std::hypot(cx - x0, cy - y0);
            const bool circle = std::isfinite(cx) && std::isfinite(cy) && std::isfinite(r) && r > 0.0;
            if (circle && !dry_) {
                ArcParams a;
                a.center = GPoint(cx, cy, 0, kFullStrength);
                a.radius_a = r;
                a.radius_b = r;
                a.rotate = 0.0;
                a.angle1 = kPi / 4;
                a.angle2 = 9 * kPi / 4;
                a.deasil = 0;
                GEllipse* e = new GEllipse();
                e->SetArc(a);
                e->SetLayerId(pen_);
                double a0 = e->AngleOfPoint(cur_), ai = e->AngleOfPoint(mid), ae = e->AngleOfPoint(end);
                if ((ae < a0 && a0 >= ai && ai >= ae) || (ae >= a0 && (ai < a0 || ai > ae))) e->Reverse();
                e->SetStartPoint(cur_);
                e->SetEndPoint(end);
                Classify(e);
                AddObject(e);
            }
            if (circle) {
                cur_ = end; // the pen ends where the arc does
                MovedTo();
            }
        }
    }
    return pos + 2 + len;
}

// ---------------------------------------------------------------- scan

void PltReader::Begin(char* text, size_t size)
{
    text_ = text;
    size_ = size;
    end_ = text + size + 1;
    if (!dry_) {
        root_ = new GGroup();
        root_->SetLayerId(0);
    }
    // The last three bytes never begin a command; a file of three bytes or
    // fewer is scanned not at all.
    stop_ = size > 3 ? size - 3 : 0;
    perByte_ = stop_ > 0 ? 10000.0 / static_cast<double>(stop_) : 0.0;
}

PltReader::Outcome PltReader::Scan(char* text, size_t size)
{
    Begin(text, size);
    if (Run(0, stop_) == Cancelled) return Cancelled;
    if (hooks_ && hooks_->CancelRequested()) return Cancelled;
    Finish(true);
    return Finished;
}

void PltReader::Progress(size_t at)
{
    if (!options_.async) return;
    double p = static_cast<double>(at) * perByte_;
    if (p >= 10000.0) {
        if (!progressDone_) {
            progressDone_ = true;
            hooks_->Progress(10000);
        }
        ended_ = true;
        return;
    }
    uint32_t pi = ClampedCast<uint32_t>(p);
    if (pi >= progressSent_ + 201) {
        progressSent_ = pi;
        hooks_->Progress(pi);
    }
}

PltReader::Outcome PltReader::Run(size_t pos, size_t to)
{
    struct CompactAtEnd {
        PltReader* r;
        ~CompactAtEnd()
        {
            if (r->line_) r->line_->CompactPoints();
        }
    } compact{this};
    while (pos < to && !ended_) {
        if (hooks_ && hooks_->CancelRequested()) return Cancelled;
        if (dry_ && pos >= nextResume_ && CanResume()) {
            (*resumeSink_)(Save(pos));
            nextResume_ = pos + resumeEvery_;
        }
        const char c0 = text_[pos], c1 = text_[pos + 1];
        size_t next = pos;
        bool command = true;
        bool report = false;
        char mn[3] = {c0, c1, 0};
        if (c0 < 'A' || c0 > 'Z' || c1 < 'A' || c1 > 'Z') {
            command = false;
        } else {
            switch ((c0 << 8) | c1) {
            case ('P' << 8) | 'D':
                if (text_[pos + 2] == ';') {
                    penDown_ = true; // a later PA or PR draws
                    command = false;
                    break;
                }
                ApplyLayerLimits(mn, object_);
                next = CmdDraw(pos, -1);
                break;
            case ('P' << 8) | 'A':
            case ('P' << 8) | 'R':
                ApplyLayerLimits(mn, object_);
                next = CmdPA(pos, c1 == 'R');
                break;
            case ('P' << 8) | 'U': {
                ApplyLayerLimits(mn, object_);
                bool skipped;
                next = CmdPU(pos, &skipped);
                report = skipped;
                break;
            }
            case ('S' << 8) | 'P':
                ApplyLayerLimits(mn, object_);
                next = CmdSP(pos);
                break;
            case ('G' << 8) | 'S':
            case ('G' << 8) | 'E':
                if (text_[pos + 2] != ';') {
                    command = false;
                    break;
                }
                ApplyLayerLimits(mn, object_);
                if (c1 == 'S')
                    CmdGS();
                else
                    CmdGE();
                next = pos + 4;
                report = true;
                break;
            case ('P' << 8) | 'G':
                ApplyLayerLimits(mn, object_);
                CmdGE();
                CmdGS();
                next = pos + 3;
                report = true;
                break;
            case ('I' << 8) | 'R':
                ApplyLayerLimits(mn, object_);
                next = CmdIR(pos);
                break;
            case ('S' << 8) | 'C':
                ApplyLayerLimits(mn, object_);
                next = CmdSC(pos);
                break;
            case ('S' << 8) | 'I':
            case ('S' << 8) | 'R':
                ApplyLayerLimits(mn, object_);
                next = CmdSI(pos, c1 == 'R');
                break;
            case ('D' << 8) | 'I':
                ApplyLayerLimits(mn, object_);
                next = CmdDI(pos);
                break;
            case ('D' << 8) | 'T':
                ApplyLayerLimits(mn, object_);
                if (text_[pos + 2] != ';') terminator_ = text_[pos + 2];
                next = pos + 3;
                report = true;
                break;
            case ('L' << 8) | 'B':
                ApplyLayerLimits(mn, object_);
                next = CmdLB(pos);
                report = true;
                break;
            case ('C' << 8) | 'I':
                ApplyLayerLimits(mn, object_);
                CmdCI(pos);
                next = pos + 3;
                report = true;
                break;
            case ('B' << 8) | 'Z':
            case ('B' << 8) | 'R':
                ApplyLayerLimits(mn, object_);
                next = CmdBZ(pos, c1 == 'R');
                break;
            case ('A' << 8) | 'A':
            case ('A' << 8) | 'R':
                ApplyLayerLimits(mn, object_);
                next = CmdAA(pos, c1 == 'R');
                break;
            case ('A' << 8) | 'T':
            case ('R' << 8) | 'T':
                ApplyLayerLimits(mn, object_);
                next = CmdAT(pos, c0 == 'R');
                break;
            default:
                command = false;
                break;
            }
        }
        if (!command) {
            pos += 1;
            Progress(pos);
            continue;
        }
        pos = next > pos ? next : pos + 1;
        if (report) Progress(pos);
    }
    return Finished;
}

void PltReader::FinalProgress()
{
    if (options_.async && !progressDone_) {
        progressDone_ = true;
        hooks_->Progress(10000);
    }
}

void PltReader::Finish(bool progress)
{
    std::memset(lastMnemonic_, 1, 3);
    ApplyLayerLimits("LB", object_);
    if (progress) FinalProgress();
    // Groups still open join the drawing, the lowest first. When the drawing
    // already has members, empty ones are dropped instead; none stays open
    // into the next import.
    const bool rootEmpty = root_->IsEmpty();
    for (GGroup* g : openGroups_) {
        if (rootEmpty || !g->IsEmpty())
            root_->AddTail(g);
        else
            delete g;
    }
    openGroups_.clear();
    if (options_.moveToOrigin) {
        GBox box;
        root_->GetBoundRect(box);
        if (std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.min.z))
            root_->Move(-box.min.x, -box.min.y, -box.min.z);
    }
}

// ---------------------------------------------------------------- parts

// Where a line is closed, the next line starts at the pen and no group is
// open, nothing read after depends on the objects made before: the text from
// there can be read on its own from the pen, mode and scaling state alone.
bool PltReader::CanResume() const { return !lineOpen_ && pendingStart_ && dryGroups_ == 0 && !uncertain_; }

PltReader::Resume PltReader::Save(size_t pos) const
{
    Resume r;
    r.pos = pos;
    r.cur = cur_;
    r.absolute = absolute_;
    r.penDown = penDown_;
    r.pen = pen_;
    r.scale[0] = scaleX_;
    r.scale[1] = scaleY_;
    r.scale[2] = offsetX_;
    r.scale[3] = offsetY_;
    r.points[0] = p1x_;
    r.points[1] = p1y_;
    r.points[2] = p2x_;
    r.points[3] = p2y_;
    r.range[0] = xmin_;
    r.range[1] = xmax_;
    r.range[2] = ymin_;
    r.range[3] = ymax_;
    r.widthFactor = widthFactor_;
    r.heightFactor = heightFactor_;
    r.direction = direction_;
    r.terminator = terminator_;
    return r;
}

void PltReader::Restore(const Resume& r)
{
    cur_ = r.cur;
    pendingStart_ = 1;
    lineOpen_ = 0;
    absolute_ = r.absolute;
    penDown_ = r.penDown;
    pen_ = r.pen;
    scaleX_ = r.scale[0];
    scaleY_ = r.scale[1];
    offsetX_ = r.scale[2];
    offsetY_ = r.scale[3];
    p1x_ = r.points[0];
    p1y_ = r.points[1];
    p2x_ = r.points[2];
    p2y_ = r.points[3];
    xmin_ = r.range[0];
    xmax_ = r.range[1];
    ymin_ = r.range[2];
    ymax_ = r.range[3];
    widthFactor_ = r.widthFactor;
    heightFactor_ = r.heightFactor;
    direction_ = r.direction;
    terminator_ = r.terminator;
}

PltReader::Outcome PltReader::FindResumePoints(char* text, size_t size, size_t every, std::vector<Resume>* out)
{
    out->clear();
    return FindResumePoints(text, size, every, [out](const Resume& r) { out->push_back(r); });
}

PltReader::Outcome PltReader::FindResumePoints(char* text, size_t size, size_t every, const ResumeSink& sink)
{
    dry_ = true;
    resumeEvery_ = every > 0 ? every : 1;
    nextResume_ = resumeEvery_;
    resumeSink_ = &sink;
    Begin(text, size);
    Outcome o = Run(0, stop_);
    resumeSink_ = nullptr;
    if (o == Finished && hooks_ && hooks_->CancelRequested()) o = Cancelled;
    return o;
}

PltReader::Outcome PltReader::ScanPart(char* text, size_t size, const Resume* from, size_t to)
{
    Begin(text, size);
    if (from) Restore(*from);
    return Run(from ? from->pos : 0, std::min(to, stop_));
}

void PltReader::Join(std::vector<std::unique_ptr<PltReader>>& rest)
{
    for (std::unique_ptr<PltReader>& part : rest) {
        root_->TakeMembers(*part->root_);
        for (const LayerRequest& r : part->layers_) NeedLayer(r.id, r.fromPen);
    }
    // Only the part at the end can hold open groups.
    if (!rest.empty()) {
        openGroups_.swap(rest.back()->openGroups_);
        object_ = rest.back()->object_;
    }
    Finish(false);
}
