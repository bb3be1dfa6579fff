/*
 * Turns plot text into a group of lines, arcs, curves, labels and nested groups, reading it one
 * two-letter command at a time. Run recognises a command and calls its Cmd method, which parses
 * the numbers, updates the shared pen, mode and scaling state and puts new objects into the
 * innermost open group. Begin has to come before Run, and Finish completes the tree after it. A
 * long text can also be read in parts: a dry pass tracks the state without making objects and
 * hands out resume points, ScanPart reads from one point to another, and Join puts the parts
 * together in text order.
 */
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
#include "filter/platform/NumberCast.h"
#include "filter/platform/FilterAngles.h"

namespace {

// Longest arc sweep taken, in degrees: a larger one draws the same circle.
constexpr double kMaxSweep = 360.0;

bool Finite(const GPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The group's last member, or null when the group has none.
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
    // One buffer serves all groups, so fn must not keep the pointer. With N = 2, five numbers give
    // two calls and the fifth number is dropped.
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
    : m_options(options), m_limits(limits), m_hooks(hooks), m_knownLayers(std::move(existingLayers))
{
    // Factor from plot units to drawing units: the default precision of 1016 gives 25400 / 1016 =
    // 25, and with the unit option set the numbers are taken as they stand.
    m_factor = m_options.unit ? 1.0 : 25400.0 / m_options.precision;
    TextOutlineHook::Install();
    // |font height 96| × 25400 / 96 in integers.
    m_baseHeight = 96u * 25400u / 96u;
}

// Defined here, where GGroup is a complete type, because the header only declares it and the
// unique_ptr members need its destructor.
PltReader::~PltReader() = default;

// Gives up ownership, so a second call returns null.
GGroup* PltReader::TakeRoot() { return m_root.release(); }

// ---------------------------------------------------------------- helpers

double PltReader::ConvX(double v) const { return m_scaleX * v * m_factor; }
double PltReader::ConvY(double v) const { return m_scaleY * v * m_factor; }

// The offset is added after scaling and is already in drawing units. With scale 1, factor 25 and
// no offset, the pair 40,10 becomes (1000, 250).
GPoint PltReader::Absolute(double u, double v) const { return GPoint(ConvX(u) + m_offsetX, ConvY(v) + m_offsetY); }

GPoint PltReader::Relative(double u, double v) const
{
    return GPoint(m_cur.x + m_offsetX + ConvX(u), m_cur.y + m_offsetY + ConvY(v));
}

// Returns a length counted from pos, not a position: callers pass the place after the mnemonic and
// add the result to it.
uint32_t PltReader::ParamsEnd(size_t pos) const
{
    return PltScan::ParamTextLength(m_text + pos, m_end);
}

// Steps over characters that begin no number and stops after max numbers. Entries of out past the
// returned count are left unset, so callers must check the count before they use them.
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

GGroup* PltReader::CurrentGroup() const { return m_openGroups.empty() ? m_root.get() : m_openGroups.back().get(); }

// Looks at the layers the drawing had at the start and at those requested during this read, which
// keeps m_layers free of duplicates.
bool PltReader::HasLayer(uint32_t id) const
{
    if (std::find(m_knownLayers.begin(), m_knownLayers.end(), id) != m_knownLayers.end()) return true;
    for (const LayerRequest& r : m_layers)
        if (r.id == id) return true;
    return false;
}

// The first request for an id decides fromPen; later ones for the same id change nothing.
void PltReader::NeedLayer(uint32_t id, bool fromPen)
{
    if (!HasLayer(id)) m_layers.push_back(LayerRequest{id, fromPen});
}

// The object goes to the innermost open group, or to the root when no group is open.
void PltReader::AddObject(GGraph* g) { CurrentGroup()->AddTail(g); }

// Drops every reference the reader holds to an object about to be destroyed.
void PltReader::Forget(GGraph* g)
{
    if (m_object == g) m_object = nullptr;
    if (m_lastClassified == g) m_lastClassified = nullptr;
    if (m_line == g) m_line = nullptr;
}

// Sorts a finished label, arc or curve into a layer at once. The fill with ones makes the stored
// mnemonic neither empty nor equal to a command, so the two mnemonic checks in ApplyLayerLimits
// let the object through. Callers do this before AddObject, while the object has no owner, so only
// its layer id changes.
void PltReader::Classify(GGraph* g)
{
    std::memset(m_lastMnemonic, 1, 3);
    ApplyLayerLimits("LB", g);
}

// Moves a finished object to the layer of the first limit set its size fits. Run calls this before
// it carries out a command, with that command's mnemonic and the last line, because a line's size
// is known only when something other than PD follows it.
void PltReader::ApplyLayerLimits(const char* mnemonic, GGraph* object)
{
    if (!m_limits || m_dry) return;
    m_limits->Refresh(&m_limitSnap);
    if (m_limitSnap.highest < 0 || !object || !mnemonic) return;
    // Zero means that nothing has been made since the last classification.
    if (m_lastMnemonic[0] == 0) return;
    // A further PD may still add points to the line, so its size is not final yet.
    if (std::memcmp(mnemonic, m_lastMnemonic, 2) == 0 && m_lastMnemonic[2] == 0) return;
    if (object == m_lastClassified) return;

    GBox box;
    object->GetBoundRect(box);
    double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
    bool matched = false;
    uint32_t target = 0;
    for (int32_t i = 0; i <= m_limitSnap.highest && i < 3; ++i) {
        const LimitSets::Entry& e = m_limitSnap.entries[i];
        // Both sides must fit, with the upper limit included and the lower one not. For a minimum
        // of 1 and a maximum of 5, a box of 3000 by 2000 matches, while 3000 by 1000 does not,
        // because 1000 is not above 1000.
        if (w <= e.maximum * 1000 && h <= e.maximum * 1000 && w > e.minimum * 1000 && h > e.minimum * 1000) {
            matched = true;
            target = e.layerId;
            break;
        }
    }
    // A layer id that no group can hold would lose the object: such a set is ignored.
    if (matched && target != 0 && target < 256 && target != object->LayerId()) {
        // The layer is requested before the object refers to it, so that the import can create it.
        NeedLayer(target, false);
        GGroup* owner = object->Owner();
        if (owner) {
            // The neighbour is looked up before the removal, while the object still has its place
            // in the group. An answer that is the object itself counts as no neighbour.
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
    // Cleared even when no set matched, so the following commands do not measure the same object
    // again until OpenLine or Classify sets the mnemonic.
    std::memset(m_lastMnemonic, 0, 3);
    m_lastClassified = object;
}

// ---------------------------------------------------------------- lines

void PltReader::OpenLine(size_t points)
{
    // A dry read counts points instead of storing them. The count starts at 1 when the pen
    // position would have become the first point.
    if (m_dry) {
        m_lineOpen = 1;
        m_linePoints = m_pendingStart ? 1 : 0;
        m_lineLast = m_cur;
        return;
    }
    // The line before has its points: no room kept for more.
    if (m_line) m_line->CompactPoints();
    GLine* line = new GLine();
    line->SetLayerId(m_pen);
    // One block for the start and the points of the command that opens it.
    line->ReservePoints(static_cast<uint32_t>(std::min<size_t>(points + 1, UINT32_MAX)));
    // Without a pending start the line begins with its first drawn point. That is the state at the
    // very start of the text, before a move or a closing command has set the flag.
    if (m_pendingStart) line->AddPointValue(m_cur);
    AddObject(line);
    m_lineOpen = 1;
    // Records PD for PA and PR lines too, so that ApplyLayerLimits leaves the line alone while PD
    // commands follow and classifies it at the first other command.
    m_lastMnemonic[0] = 'P';
    m_lastMnemonic[1] = 'D';
    m_lastMnemonic[2] = 0;
    m_line = line;
    m_object = line;
}

// Adds one point to the open line and moves the pen there. A point that is not finite is ignored,
// and one at the pen position is not added again, so drawing to 10,10 twice stores one point.
void PltReader::PointRule(const GPoint& pt)
{
    if (!Finite(pt)) return;
    if (ApproxEqual(pt.x, m_cur.x) && ApproxEqual(pt.y, m_cur.y) && ApproxEqual(pt.z, m_cur.z)) {
        // The new line starts where the drawing already is: continue the
        // previous line instead, when the group's last member is this empty
        // line and the member before it is a line. Nothing else is destroyed.
        if (m_line && m_line->GetPointCount() == 0 && !m_pendingStart) {
            GGroup* g = CurrentGroup();
            // Two members are needed: the empty line itself and one before it that could be
            // continued.
            if (g->MemberCount() >= 2 && LastGraph(g) == m_line) {
                GLine* empty = m_line;
                g->Remove(empty->GetPosition(), 0);
                // Removing the line from the group does not destroy it; this holder owns it until
                // it is either deleted or given back to the group.
                std::unique_ptr<GGraph> unlinked(empty);
                GGraph* before = LastGraph(g);
                if (before && before->Type() == GT_LINE) {
                    // The reader's pointers are cleared before the line is deleted, and m_line is
                    // then set to the line that goes on.
                    Forget(empty);
                    unlinked.reset();
                    m_line = static_cast<GLine*>(before);
                    m_object = m_line;
                } else {
                    g->Adopt(std::move(unlinked)); // back where it was
                }
            }
        }
        return;
    }
    if (m_dry) {
        ++m_linePoints;
        m_lineLast = pt;
    } else if (m_line) {
        m_line->AddPointValue(pt);
    }
    // Moving the pen with each point is what makes a relative pair count from the pair before it.
    m_cur = pt;
}

// Removes the open line when the command that opened it gave it no point. A line with a pending
// start holds at least the pen position and therefore stays.
void PltReader::DropEmptyLine()
{
    if (m_dry) {
        if (m_lineOpen && m_linePoints == 0) m_lineOpen = 0;
        return;
    }
    if (m_line && m_line->GetPointCount() == 0) {
        std::unique_ptr<GLine> empty(m_line);
        // The line leaves its owner before it is deleted, so the group keeps no pointer to freed
        // memory.
        if (GGroup* owner = empty->Owner()) owner->Remove(empty->GetPosition(), 0);
        Forget(empty.get());
        empty.reset();
        m_lineOpen = 0;
    }
}

// Every pair of the parameters, in the mode given (1 absolute, 0 relative,
// -1 the mode in force), is a point of a new or the open line.
size_t PltReader::CmdDraw(size_t pos, int mode)
{
    const char* p = m_text + pos + 2;
    uint32_t len = ParamsEnd(pos + 2);
    const char* end = p + len;
    // Set even when no pair follows, so that a later PA or PR draws.
    m_penDown = true;
    // All numbers first, so that the line makes room for its points at once.
    m_numbers.clear();
    while (p < end) {
        double x;
        uint32_t l;
        if (PltScan::ParseNumber(p, end, &x, &l)) {
            m_numbers.push_back(x);
            p += l;
        } else {
            ++p;
        }
    }
    // An odd last number is dropped: 1,2,3 gives one pair.
    const size_t pairs = m_numbers.size() / 2;
    // PA and PR without a pair only set the mode.
    if (mode >= 0 && pairs == 0) return pos + 2 + len;
    if (!m_lineOpen)
        OpenLine(pairs);
    else if (!m_dry && m_line && pairs > 1)
        m_line->ReservePoints(static_cast<uint32_t>(pairs));
    // A relative draw of 10,0,0,10 from (0, 0), with factor 25, scale 1 and no offset, goes to
    // (250, 0) and then to (250, 250).
    const bool absolute = mode < 0 ? m_absolute != 0 : mode == 1;
    for (size_t i = 0; i < pairs; ++i) {
        double u = m_numbers[2 * i], v = m_numbers[2 * i + 1];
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
    const char* p = m_text + pos + 2;
    const char* end = p + len;
    bool moved = false;
    ForEachGroup<2>(p, end, [&](const double* pair) {
        GPoint pt = absolute ? Absolute(pair[0], pair[1]) : Relative(pair[0], pair[1]);
        // The pen moves inside the loop because the next relative pair is measured from it. A
        // position that is not finite leaves the pen where it was.
        if (Finite(pt)) m_cur = pt;
        moved = true;
    });
    if (moved) MovedTo();
    return pos + 2 + len;
}

// A command ends the open line where the pen is: the next line starts there.
void PltReader::CloseLine()
{
    // With no open line, the pending start keeps its value; it is not switched on here.
    if (!m_lineOpen) return;
    m_lineOpen = 0;
    m_pendingStart = 1;
}

// Also returns false for an open line without points. Dry and real reads must give the same answer
// here, because MovedTo and CmdPU decide by it whether the line goes on.
bool PltReader::OpenLineEnd(GPoint* out) const
{
    if (!m_lineOpen) return false;
    if (m_dry) {
        *out = m_lineLast;
        return m_linePoints != 0;
    }
    return m_line && m_line->GetTailPoint(*out);
}

// Must be called after m_cur has changed. If the pen is back at the end of the open line, that
// line stays open and no start point is added; otherwise it is closed and the next one starts at
// the pen.
void PltReader::MovedTo()
{
    GPoint last;
    if (OpenLineEnd(&last) && PointsEqual(last, m_cur)) {
        m_pendingStart = 0;
    } else {
        m_pendingStart = 1;
        m_lineOpen = 0;
    }
}

size_t PltReader::CmdPU(size_t pos, bool* skipped)
{
    *skipped = false;
    // A PU directly followed by PD lifts nothing: the pen stays down and the line open, and the
    // scan goes on at the PD. Reading up to pos + 4 stays inside the text, since a command begins
    // at size - 4 at the latest and text[size] is the appended semicolon.
    if (m_text[pos + 2] == ';' && m_text[pos + 3] == 'P' && m_text[pos + 4] == 'D') {
        *skipped = true;
        return pos + 3;
    }
    m_penDown = false;
    uint32_t len = ParamsEnd(pos + 2);
    double v[2];
    // The two numbers only show that a pair exists; CmdMove parses the parameters again and goes
    // through all the pairs.
    if (Numbers(m_text + pos + 2, m_text + pos + 2 + len, v, 2) == 2) return CmdMove(pos, m_absolute != 0);
    // No pair: the pen stays where the open line ends, so a later PD goes on
    // with that line; elsewhere the next line starts at the pen.
    GPoint last;
    if (OpenLineEnd(&last)) {
        m_cur = last;
        m_pendingStart = 0;
    } else {
        m_pendingStart = 1;
        m_lineOpen = 0;
    }
    return pos + 2 + len;
}

// Sets the mode for later commands too, then draws or moves depending on whether the pen is down.
size_t PltReader::CmdPA(size_t pos, bool relative)
{
    m_absolute = relative ? 0 : 1;
    return m_penDown ? CmdDraw(pos, m_absolute) : CmdMove(pos, !relative);
}

// Pen numbers count from 1 and layers from 0, wrapping at 256: SP1 gives layer 0, SP257 gives 0
// again, and SP without a number also gives 0. SP0 comes to -1 and leaves the pen unchanged. An
// open line keeps the layer it was opened with.
size_t PltReader::CmdSP(size_t pos)
{
    uint32_t len = ParamsEnd(pos + 2);
    double n;
    uint32_t l;
    double id = 0.0;
    if (PltScan::ParseNumber(m_text + pos + 2, m_text + pos + 2 + len, &n, &l)) {
        // Remainder of a double, so that no value overflows an integer.
        id = std::fmod(std::trunc(n) - 1.0, 256.0);
        if (!(id >= 0.0)) return pos + 2 + len;   // negative, or not a number (infinite input)
    }
    uint32_t layer = static_cast<uint32_t>(id);
    NeedLayer(layer, true);
    m_pen = layer;
    return pos + 2 + len;
}

// The new group is kept on the stack and joins the root only when it is closed. A dry read just
// counts it.
void PltReader::CmdGS()
{
    if (m_dry) {
        ++m_dryGroups;
        return;
    }
    auto g = std::make_unique<GGroup>();
    g->SetLayerId(m_pen);
    m_openGroups.push_back(std::move(g));
}

// Closes the innermost group and hands it to the root, not to the group around it: GS, GS, GE, GE
// gives two groups side by side, the inner one first. A GE with no open group is ignored.
void PltReader::CmdGE()
{
    if (m_dry) {
        if (m_dryGroups) --m_dryGroups;
        return;
    }
    if (m_openGroups.empty()) return;
    std::unique_ptr<GGroup> g = std::move(m_openGroups.back());
    m_openGroups.pop_back();
    GBox box;
    g->GetBoundRect(box);
    // The label point is the middle of the group's bounding box, so it has to be set after the
    // members are in.
    g->SetLabelPoint(GPoint((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, 0, kFullStrength));
    m_root->Adopt(std::move(g));
}

// Works out scale and offset so that the range minimum falls on P1 and the maximum on P2. With a
// unit factor of 1, P1 at 0, P2 at 1000 and a range of 50 to 150, the scale is 10 and the offset
// -500, so 50 maps to 0 and 150 to 1000.
void PltReader::Rescale()
{
    double dx = m_xmax - m_xmin, dy = m_ymax - m_ymin;
    if (dx == 0.0 || dy == 0.0) return; // no range: the scaling stays
    double sx = (m_p2x - m_p1x) / dx, sy = (m_p2y - m_p1y) / dy;
    double ox = m_p1x - m_xmin * sx, oy = m_p1y - m_ymin * sy;
    // All four values are checked before one is stored, so a failed calculation leaves the old
    // scaling whole.
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(ox) || !std::isfinite(oy)) return;
    m_scaleX = sx;
    m_scaleY = sy;
    m_offsetX = ox;
    m_offsetY = oy;
}

// Places P1, and P2 when all four numbers are given, relative to the pen. Two or three numbers
// move P1 alone and leave the scaling as it is.
size_t PltReader::CmdIR(size_t pos)
{
    uint32_t len = ParamsEnd(pos + 2);
    double v[4];
    uint32_t n = Numbers(m_text + pos + 2, m_text + pos + 2 + len, v, 4);
    if (n >= 2) {
        m_p1x = m_cur.x + v[0];
        m_p1y = m_cur.y + v[1];
    }
    if (n == 4) {
        m_p2x = m_cur.x + v[2];
        m_p2y = m_cur.y + v[3];
        // Before a range has been set, the points are only stored; a later SC then applies them.
        if (m_xmax != m_xmin) Rescale();
    }
    CloseLine();
    return pos + 2 + len;
}

// Stores the range in the order x minimum, x maximum, y minimum, y maximum. Fewer than four
// numbers replace only the leading values and do not rescale.
size_t PltReader::CmdSC(size_t pos)
{
    uint32_t len = ParamsEnd(pos + 2);
    double v[4];
    uint32_t n = Numbers(m_text + pos + 2, m_text + pos + 2 + len, v, 4);
    double* targets[4] = {&m_xmin, &m_xmax, &m_ymin, &m_ymax};
    for (uint32_t i = 0; i < n; ++i) *targets[i] = v[i];
    // With P1 and P2 at the same x the scale would be 0 and all x values would collapse to one, so
    // the range just waits for an IR.
    if (n == 4 && m_p2x != m_p1x) Rescale();
    CloseLine();
    return pos + 2 + len;
}

// Sets the label character size as a multiple of m_baseHeight, which CmdLB multiplies back in. An
// absolute width of 0.5 becomes 5000 / 25400 and so a cell 5000 wide; a relative 2 with P1 and P2
// 5000 apart in x gives 100. A missing or infinite value keeps the factor in force.
size_t PltReader::CmdSI(size_t pos, bool relative)
{
    uint32_t len = ParamsEnd(pos + 2);
    double v[2];
    uint32_t n = Numbers(m_text + pos + 2, m_text + pos + 2 + len, v, 2);
    double h0 = m_baseHeight;
    if (n >= 1) {
        double w = relative ? std::fabs(m_p2x - m_p1x) * (v[0] / 100.0) / h0 : v[0] * 10000.0 / h0;
        if (std::isfinite(w)) m_widthFactor = w;
    }
    if (n >= 2) {
        double h = relative ? std::fabs(m_p2y - m_p1y) * (v[1] / 100.0) / h0 : v[1] * 10000.0 / h0;
        if (std::isfinite(h)) m_heightFactor = h;
    }
    CloseLine();
    return pos + 2 + len;
}

// Turns a run and rise into the label angle in radians. The arctangent covers only the right half,
// so a negative run adds half a turn: -1,1 gives -45 + 180 = 135 degrees. A run of zero is handled
// apart to avoid dividing by it.
size_t PltReader::CmdDI(size_t pos)
{
    uint32_t len = ParamsEnd(pos + 2);
    double v[2];
    if (Numbers(m_text + pos + 2, m_text + pos + 2 + len, v, 2) == 2) {
        double run = v[0], rise = v[1];
        if (!ApproxEqual(run, 0.0)) {
            if (run < 0)
                m_direction = ApproxEqual(rise, 0.0) ? kPi : std::atan(rise / run) + kPi;
            else
                m_direction = ApproxEqual(rise, 0.0) ? 0.0 : std::atan(rise / run);
        } else {
            m_direction = rise <= 0 ? 3 * kPi / 2 : kPi / 2;
        }
    }
    CloseLine();
    return pos + 2 + len;
}

size_t PltReader::CmdLB(size_t pos)
{
    const char* start = m_text + pos + 2;
    uint32_t rest = static_cast<uint32_t>(std::min<size_t>(m_end - start, 0xFFFFFFFFu));
    uint32_t n = PltScan::LabelTextLength(start, m_end, rest, m_terminator);
    // A label that is a single space makes no object, but its text is still stepped over below.
    if (!m_dry && !(n == 1 && start[0] == ' ')) {
        TextParams params;
        InitHpglTextAttr(&params);
        // At most 1023 code units and the terminator; a longer label is cut.
        drawfilter::platform::CodePage().toUtf16(std::string_view(start, n), params.content, 1024);
        double w = m_baseHeight * m_widthFactor, h = m_baseHeight * m_heightFactor;
        double x = m_cur.x, y = m_cur.y;
        // The four corners describe one character cell with its lower left corner at the pen,
        // while the x of center is taken from the whole length of n bytes.
        params.adjust[0] = GPoint(x, y);
        params.adjust[1] = GPoint(x + w, y);
        params.adjust[2] = GPoint(x + w, y + h);
        params.adjust[3] = GPoint(x, y + h);
        params.center = GPoint(x + m_baseHeight * n * m_widthFactor, y + h, m_cur.z, m_cur.strength);
        GText* text = new GText();
        text->SetTextParams(params);
        text->SetLayerId(m_pen);
        double angle = m_direction;
        // The text is laid out unrotated first and then turned about the pen, before Classify
        // measures its box.
        text->Rotate(m_cur, angle);
        Classify(text);
        AddObject(text);
    }
    CloseLine();
    // The character that ended the label is stepped over with it.
    return pos + 2 + n + 1;
}

// Draws a full circle round the pen. Neither the pen nor the open line changes, so a dry read has
// nothing to record. The radius uses the x scale, and its sign is dropped.
void PltReader::CmdCI(size_t pos)
{
    double n;
    uint32_t l;
    if (!PltScan::ParseNumber(m_text + pos + 2, m_end, &n, &l)) return;
    double r = std::fabs(ConvX(n));
    if (m_dry || !std::isfinite(r)) return;
    ArcParams a;
    a.center = m_cur;
    a.radius_a = r;
    a.radius_b = r;
    a.rotate = 0.0;
    // From 45 to 405 degrees is one whole turn.
    a.angle1 = kPi / 4;
    a.angle2 = 9 * kPi / 4;
    a.deasil = 0;
    GEllipse* e = new GEllipse();
    e->SetArc(a);
    e->SetLayerId(m_pen);
    Classify(e);
    AddObject(e);
}

// Builds one curve that begins at the pen. The last two numbers of each group of six become a
// point, so twelve numbers give three points with the start. The pen and the open line stay as
// they are.
size_t PltReader::CmdBZ(size_t pos, bool relative)
{
    uint32_t len = ParamsEnd(pos + 2);
    if (m_dry) return pos + 2 + len; // the pen stays
    const char* p = m_text + pos + 2;
    const char* end = p + len;
    GBezier* b = new GBezier();
    b->SetLayerId(m_pen);
    b->AddPoint(new GPoint(m_cur));
    // Relative groups are all measured from the pen position at the start of the command, not from
    // the group before.
    GPoint origin = m_cur;
    ForEachGroup<6>(p, end, [&](const double* group) {
        GPoint pt = relative ? GPoint(origin.x + m_offsetX + ConvX(group[4]), origin.y + m_offsetY + ConvY(group[5]))
                             : Absolute(group[4], group[5]);
        if (Finite(pt)) b->AddPoint(new GPoint(pt));
    });
    Classify(b);
    AddObject(b);
    return pos + 2 + len;
}

// Draws an arc about a given centre, starting at the pen. With the pen at (10, 0), the centre at
// (0, 0) and a sweep of 90, the radius is 10, the angles run from 0 to 90 degrees and the pen ends
// at (0, 10).
size_t PltReader::CmdAA(size_t pos, bool relative)
{
    uint32_t len = ParamsEnd(pos + 2);
    double v[3];
    if (Numbers(m_text + pos + 2, m_text + pos + 2 + len, v, 3) == 3) {
        GPoint c = relative ? Relative(v[0], v[1]) : Absolute(v[0], v[1]);
        double sweep = std::max(-kMaxSweep, std::min(kMaxSweep, v[2]));
        double dx = m_cur.x - c.x, dy = m_cur.y - c.y;
        double radius = std::sqrt(dx * dx + dy * dy);
        // No radius or no sweep draws nothing: such an arc would come out as a
        // full circle or a dot at the centre, and the pen stays where it is.
        if (Finite(c) && std::isfinite(radius) && radius > 0.0 && sweep != 0.0) {
            // Start angle of the pen seen from the centre, brought into the range from 0 to a full
            // turn. Equal x values are handled apart because the quotient would divide by zero.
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
            // A negative sweep makes the end angle smaller than the start, and deasil is set to
            // match.
            a.angle2 = start + sweep * kPi / 180.0;
            a.deasil = sweep < 0 ? 1 : 0;
            if (!m_dry) {
                GEllipse* e = new GEllipse();
                e->SetArc(a);
                e->SetLayerId(m_pen);
                Classify(e);
                AddObject(e);
            }
            // The pen ends where the arc does.
            GPoint to(c.x + radius * std::cos(a.angle2), c.y + radius * std::sin(a.angle2));
            // This also runs in a dry read, as the following commands depend on where the pen
            // ends. MovedTo keeps the open line going only if the arc came back to its end.
            if (Finite(to)) {
                m_cur = to;
                MovedTo();
            }
        }
    }
    return pos + 2 + len;
}

// Draws the arc from the pen through a middle point to an end point, on the circle through all
// three. For (0, 0), (1, 1) and (2, 0), dxn is -4 and dyn is 4, which gives the centre (1, 0) and
// radius 1.
size_t PltReader::CmdAT(size_t pos, bool relative)
{
    uint32_t len = ParamsEnd(pos + 2);
    double v[4];
    if (Numbers(m_text + pos + 2, m_text + pos + 2 + len, v, 4) == 4) {
        GPoint mid = relative ? Relative(v[0], v[1]) : Absolute(v[0], v[1]);
        GPoint end = relative ? Relative(v[2], v[3]) : Absolute(v[2], v[3]);
        double x0 = m_cur.x, y0 = m_cur.y, x1 = mid.x, y1 = mid.y, x2 = end.x, y2 = end.y;
        double dxn = 2 * (x1 - x0) * (y2 - y0) - 2 * (x2 - x0) * (y1 - y0);
        double dyn = 2 * (y1 - y0) * (x2 - x0) - 2 * (y2 - y0) * (x1 - x0);
        // Collinear points have no circle: no arc is made.
        if (dxn != 0.0 && dyn != 0.0) {
            double cx = ((y1 * y1 - y0 * y0 + x1 * x1 - x0 * x0) * (y2 - y0) +
                         (y0 * y0 - y2 * y2 + x0 * x0 - x2 * x2) * (y1 - y0)) / dxn;
            double cy = ((x1 * x1 - x0 * x0 + y1 * y1 - y0 * y0) * (x2 - x0) +
                         (x0 * x0 - x2 * x2 + y0 * y0 - y2 * y2) * (x1 - x0)) / dyn;
            double r = std::hypot(cx - x0, cy - y0);
            // Nearly collinear or huge coordinates can overflow the centre or radius; then no arc
            // is made and the pen does not move.
            const bool circle = std::isfinite(cx) && std::isfinite(cy) && std::isfinite(r) && r > 0.0;
            if (circle && !m_dry) {
                ArcParams a;
                a.center = GPoint(cx, cy, 0, kFullStrength);
                a.radius_a = r;
                a.radius_b = r;
                a.rotate = 0.0;
                // Starts as a whole circle, which is cut down to the wanted arc by the start and
                // end points below.
                a.angle1 = kPi / 4;
                a.angle2 = 9 * kPi / 4;
                a.deasil = 0;
                GEllipse* e = new GEllipse();
                e->SetArc(a);
                e->SetLayerId(m_pen);
                double a0 = e->AngleOfPoint(m_cur), ai = e->AngleOfPoint(mid), ae = e->AngleOfPoint(end);
                // The arc runs with growing angles by default and is reversed when the middle
                // point would not lie on that way. With start, middle and end at 180, 90 and 0
                // degrees, the first condition holds and the arc is reversed.
                if ((ae < a0 && a0 >= ai && ai >= ae) || (ae >= a0 && (ai < a0 || ai > ae))) e->Reverse();
                e->SetStartPoint(m_cur);
                e->SetEndPoint(end);
                Classify(e);
                AddObject(e);
            }
            if (circle) {
                m_cur = end; // the pen ends where the arc does
                MovedTo();
            }
        }
    }
    return pos + 2 + len;
}

// ---------------------------------------------------------------- scan

void PltReader::Begin(char* text, size_t size)
{
    m_text = text;
    m_size = size;
    // The appended semicolon counts as text here, so parameter parsing can reach it.
    m_end = text + size + 1;
    if (!m_dry) {
        m_root = std::make_unique<GGroup>();
        m_root->SetLayerId(0);
    }
    // The last three bytes never begin a command; a file of three bytes or
    // fewer is scanned not at all.
    m_stop = size > 3 ? size - 3 : 0;
    m_perByte = m_stop > 0 ? 10000.0 / static_cast<double>(m_stop) : 0.0;
}

// Reads the whole text in one go. A cancelled read returns before Finish, so its open groups are
// never joined to the root.
PltReader::Outcome PltReader::Scan(char* text, size_t size)
{
    Begin(text, size);
    if (Run(0, m_stop) == Cancelled) return Cancelled;
    if (m_hooks && m_hooks->CancelRequested()) return Cancelled;
    Finish(true);
    return Finished;
}

// Reports at most about every 2 percent: after a report of 0, the next comes at 201 hundredths or
// later. Asynchronous reads need hooks, because they are called here without a check.
void PltReader::Progress(size_t at)
{
    if (!m_options.async) return;
    double p = static_cast<double>(at) * m_perByte;
    if (p >= 10000.0) {
        if (!m_progressDone) {
            m_progressDone = true;
            m_hooks->Progress(10000);
        }
        // Ends the loop in Run, since this position is already past the last command.
        m_ended = true;
        return;
    }
    uint32_t pi = ClampedCast<uint32_t>(p);
    if (pi >= m_progressSent + 201) {
        m_progressSent = pi;
        m_hooks->Progress(pi);
    }
}

// Carries out the commands that begin before to; a command may read its parameters beyond it. Text
// that is no known command is passed over one byte at a time.
PltReader::Outcome PltReader::Run(size_t pos, size_t to)
{
    // OpenLine trims the line before a new one, which leaves the last line; this trims it on
    // normal end and on cancel alike.
    struct CompactAtEnd {
        PltReader* r;
        ~CompactAtEnd()
        {
            if (r->m_line) r->m_line->CompactPoints();
        }
    } compact{this};
    while (pos < to && !m_ended) {
        if (m_hooks && m_hooks->CancelRequested()) return Cancelled;
        // The state is saved before the command at pos is read, so a part that starts there reads
        // that command itself.
        if (m_dry && pos >= m_nextResume && CanResume()) {
            (*m_resumeSink)(Save(pos));
            m_nextResume = pos + m_resumeEvery;
        }
        const char c0 = m_text[pos], c1 = m_text[pos + 1];
        size_t next = pos;
        bool command = true;
        bool report = false;
        char mn[3] = {c0, c1, 0};
        // Only two capital letters can form a mnemonic, which also keeps the shift below free of
        // negative values.
        if (c0 < 'A' || c0 > 'Z' || c1 < 'A' || c1 > 'Z') {
            command = false;
        } else {
            switch ((c0 << 8) | c1) {
            case ('P' << 8) | 'D':
                if (m_text[pos + 2] == ';') {
                    m_penDown = true; // a later PA or PR draws
                    command = false;
                    break;
                }
                ApplyLayerLimits(mn, m_object);
                next = CmdDraw(pos, -1);
                break;
            case ('P' << 8) | 'A':
            case ('P' << 8) | 'R':
                ApplyLayerLimits(mn, m_object);
                next = CmdPA(pos, c1 == 'R');
                break;
            case ('P' << 8) | 'U': {
                ApplyLayerLimits(mn, m_object);
                bool skipped;
                next = CmdPU(pos, &skipped);
                report = skipped;
                break;
            }
            case ('S' << 8) | 'P':
                ApplyLayerLimits(mn, m_object);
                next = CmdSP(pos);
                break;
            case ('G' << 8) | 'S':
            case ('G' << 8) | 'E':
                if (m_text[pos + 2] != ';') {
                    command = false;
                    break;
                }
                ApplyLayerLimits(mn, m_object);
                if (c1 == 'S')
                    CmdGS();
                else
                    CmdGE();
                next = pos + 4;
                report = true;
                break;
            case ('P' << 8) | 'G':
                ApplyLayerLimits(mn, m_object);
                // Closes the innermost group, if there is one, and opens a new one in its place.
                CmdGE();
                CmdGS();
                next = pos + 3;
                report = true;
                break;
            case ('I' << 8) | 'R':
                ApplyLayerLimits(mn, m_object);
                next = CmdIR(pos);
                break;
            case ('S' << 8) | 'C':
                ApplyLayerLimits(mn, m_object);
                next = CmdSC(pos);
                break;
            case ('S' << 8) | 'I':
            case ('S' << 8) | 'R':
                ApplyLayerLimits(mn, m_object);
                next = CmdSI(pos, c1 == 'R');
                break;
            case ('D' << 8) | 'I':
                ApplyLayerLimits(mn, m_object);
                next = CmdDI(pos);
                break;
            case ('D' << 8) | 'T':
                ApplyLayerLimits(mn, m_object);
                // The character after DT ends later labels; a semicolon there keeps the terminator
                // in force. It is stepped over either way, so it is not taken for the start of a
                // command.
                if (m_text[pos + 2] != ';') m_terminator = m_text[pos + 2];
                next = pos + 3;
                report = true;
                break;
            case ('L' << 8) | 'B':
                ApplyLayerLimits(mn, m_object);
                next = CmdLB(pos);
                report = true;
                break;
            case ('C' << 8) | 'I':
                ApplyLayerLimits(mn, m_object);
                CmdCI(pos);
                // Only the mnemonic and one more byte are skipped; the rest of the number is
                // passed over as text that is no command.
                next = pos + 3;
                report = true;
                break;
            case ('B' << 8) | 'Z':
            case ('B' << 8) | 'R':
                ApplyLayerLimits(mn, m_object);
                next = CmdBZ(pos, c1 == 'R');
                break;
            case ('A' << 8) | 'A':
            case ('A' << 8) | 'R':
                ApplyLayerLimits(mn, m_object);
                next = CmdAA(pos, c1 == 'R');
                break;
            case ('A' << 8) | 'T':
            case ('R' << 8) | 'T':
                ApplyLayerLimits(mn, m_object);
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
        // Moves on by at least one byte, so the loop cannot stall.
        pos = next > pos ? next : pos + 1;
        if (report) Progress(pos);
    }
    return Finished;
}

void PltReader::FinalProgress()
{
    if (m_options.async && !m_progressDone) {
        m_progressDone = true;
        m_hooks->Progress(10000);
    }
}

// Completes the tree after the last command, for a single read and for joined parts. Needs the
// root, so it must not follow a dry read.
void PltReader::Finish(bool progress)
{
    // No command follows the last line to trigger its classification, so it is forced here.
    std::memset(m_lastMnemonic, 1, 3);
    ApplyLayerLimits("LB", m_object);
    if (progress) FinalProgress();
    // Groups still open join the drawing, the lowest first. When the drawing
    // already has members, empty ones are dropped instead; none stays open
    // into the next import.
    const bool rootEmpty = m_root->IsEmpty();
    for (std::unique_ptr<GGroup>& g : m_openGroups) {
        if (rootEmpty || !g->IsEmpty())
            m_root->Adopt(std::move(g));
        else
            g.reset();
    }
    m_openGroups.clear();
    if (m_options.moveToOrigin) {
        // Measured after all groups have joined, so the whole drawing moves as one: a lower corner
        // at (500, -200) shifts everything by (-500, 200).
        GBox box;
        m_root->GetBoundRect(box);
        if (std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.min.z))
            m_root->Move(-box.min.x, -box.min.y, -box.min.z);
    }
}

// ---------------------------------------------------------------- parts

// Where a line is closed, the next line starts at the pen and no group is
// open, nothing read after depends on the objects made before: the text from
// there can be read on its own from the pen, mode and scaling state alone.
bool PltReader::CanResume() const { return !m_lineOpen && m_pendingStart && m_dryGroups == 0 && !m_uncertain; }

// Copies the state the next commands depend on. The line flags are left out, because CanResume has
// fixed their values and Restore sets them directly.
PltReader::Resume PltReader::Save(size_t pos) const
{
    Resume r;
    r.pos = pos;
    r.cur = m_cur;
    r.absolute = m_absolute;
    r.penDown = m_penDown;
    r.pen = m_pen;
    r.scale[0] = m_scaleX;
    r.scale[1] = m_scaleY;
    r.scale[2] = m_offsetX;
    r.scale[3] = m_offsetY;
    r.points[0] = m_p1x;
    r.points[1] = m_p1y;
    r.points[2] = m_p2x;
    r.points[3] = m_p2y;
    r.range[0] = m_xmin;
    r.range[1] = m_xmax;
    r.range[2] = m_ymin;
    r.range[3] = m_ymax;
    r.widthFactor = m_widthFactor;
    r.heightFactor = m_heightFactor;
    r.direction = m_direction;
    r.terminator = m_terminator;
    return r;
}

// Must come after Begin and before Run. Unit factor and base height come from the constructor, so
// each part needs a reader with the same options.
void PltReader::Restore(const Resume& r)
{
    m_cur = r.cur;
    m_pendingStart = 1;
    m_lineOpen = 0;
    m_absolute = r.absolute;
    m_penDown = r.penDown;
    m_pen = r.pen;
    m_scaleX = r.scale[0];
    m_scaleY = r.scale[1];
    m_offsetX = r.scale[2];
    m_offsetY = r.scale[3];
    m_p1x = r.points[0];
    m_p1y = r.points[1];
    m_p2x = r.points[2];
    m_p2y = r.points[3];
    m_xmin = r.range[0];
    m_xmax = r.range[1];
    m_ymin = r.range[2];
    m_ymax = r.range[3];
    m_widthFactor = r.widthFactor;
    m_heightFactor = r.heightFactor;
    m_direction = r.direction;
    m_terminator = r.terminator;
}

// Collects the points in a vector, emptied first; after a cancel it holds those found so far.
PltReader::Outcome PltReader::FindResumePoints(char* text, size_t size, size_t every, std::vector<Resume>* out)
{
    out->clear();
    return FindResumePoints(text, size, every, [out](const Resume& r) { out->push_back(r); });
}

PltReader::Outcome PltReader::FindResumePoints(char* text, size_t size, size_t every, const ResumeSink& sink)
{
    m_dry = true;
    // A distance of zero is raised to 1. Points can lie further apart than asked, because they are
    // taken only where CanResume holds.
    m_resumeEvery = every > 0 ? every : 1;
    m_nextResume = m_resumeEvery;
    m_resumeSink = &sink;
    Begin(text, size);
    Outcome o = Run(0, m_stop);
    // The sink belongs to the caller and is used only during this call. The reader stays in dry
    // mode afterwards, so the drawing has to be read with another one.
    m_resumeSink = nullptr;
    if (o == Finished && m_hooks && m_hooks->CancelRequested()) o = Cancelled;
    return o;
}

// Expects the whole text and its full size, not a slice, because positions count from the start of
// the text. Finish is left to Join, so open groups and the last line remain pending.
PltReader::Outcome PltReader::ScanPart(char* text, size_t size, const Resume* from, size_t to)
{
    Begin(text, size);
    if (from) Restore(*from);
    return Run(from ? from->pos : 0, std::min(to, m_stop));
}

// Called on the reader of the first part, with the others in text order. Members and layer
// requests are appended in that order, so the drawing order and the first request for a layer
// match a read in one go.
void PltReader::Join(std::vector<std::unique_ptr<PltReader>>& rest)
{
    for (std::unique_ptr<PltReader>& part : rest) {
        m_root->TakeMembers(*part->m_root);
        for (const LayerRequest& r : part->m_layers) NeedLayer(r.id, r.fromPen);
    }
    // Only the part at the end can hold open groups.
    if (!rest.empty()) {
        m_openGroups.swap(rest.back()->m_openGroups);
        // Finish classifies the last line of the whole text, which belongs to the last part.
        m_object = rest.back()->m_object;
    }
    Finish(false);
}
