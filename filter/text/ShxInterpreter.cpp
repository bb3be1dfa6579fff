/*
 * Executes the command bytes of SHX shapes and sends the resulting segments and arcs to a sink.
 * DrawShape looks up the index entry, and Run steps through its bytes, calling itself for
 * subshapes. The pen position lives in the caller's variables, while pen state, skip flag, scale,
 * position stack and command count are members that all nested runs share. Reset must therefore
 * come before each new character, or the last one's state carries over.
 */
#include "ShxInterpreter.h"

#include <cmath>
#include "filter/platform/FilterAngles.h"

namespace {

constexpr double kDeg = kPi / 180.0;

// Direction vectors of the vector codes, already doubled.
constexpr int kDirX[16] = {2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1, 0, 1, 2, 2};
constexpr int kDirY[16] = {0, 1, 2, 2, 2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1};

// Operands are signed bytes: 0xFF is -1, 0x80 is -128.
int S8(uint8_t b) { return static_cast<int8_t>(b); }

} // namespace

void ShxInterpreter::Reset()
{
    m_penDown = true;
    m_skip = false;
    m_scale = 1.0;
    m_depth = 0;
    m_commands = 0;
    m_stackSize = 0;
}

int ShxInterpreter::DrawShape(const ShxFont& font, ShxSink& sink, double* penX, double* penY, uint32_t number,
                              uint32_t position, bool big)
{
    // Number 0 is refused even when a position is given. A big font is searched by number alone
    // and its position argument is ignored.
    if (number == 0) return 0;
    const ShapeIndexEntry* e = nullptr;
    if (big)
        e = font.FindNumber(number);
    else
        e = position != 0 ? font.AtPosition(position) : font.FindNumber(number);
    if (!e) return 0;
    Run(font, sink, penX, penY, e, big, 0);
    return 1;
}

void ShxInterpreter::BulgeArcCenter(int bulge, double x0, double y0, double x1, double y1, double* cx, double* cy,
                                    double* radius)
{
    double dx = x1 - x0, dy = y1 - y0;
    double d = std::sqrt(dx * dx + dy * dy);
    // h is the arc's height divided by its chord. Bulge 127 gives h = 0.5 and below r = d / 2, a
    // half circle whose centre lies on the chord.
    double h = std::fabs(static_cast<double>(bulge)) / 127.0 * 0.5;
    if (d == 0.0 || h == 0.0) {
        *cx = x0;
        *cy = y0;
        *radius = 0.0;
        return;
    }
    double r = d * 0.125 * (4.0 * h * h + 1.0) / h;
    double half = d / 2.0;
    double k = r * r - half * half;
    // Near a half circle rounding can push k just below 0, which must not reach the square root.
    double dist = k > 0.0 ? std::sqrt(k) : 0.0;
    // Left normal of the chord; a negative bulge puts the centre on the right.
    double nx = -dy / d, ny = dx / d;
    if (bulge < 0) {
        nx = -nx;
        ny = -ny;
    }
    *cx = (x0 + x1) / 2.0 + nx * dist;
    *cy = (y0 + y1) / 2.0 + ny * dist;
    *radius = r;
}

void ShxInterpreter::ArcFromPen(ShxSink& sink, double* x, double* y, double radius, double start, double end,
                                bool deasil)
{
    if (start == end) return; // an arc of no extent: no object, the pen stays
    // The pen already lies on the circle at the start angle, so the centre is found by going back
    // one radius from it. The pen moves to the end angle even when it is up.
    double cx = *x - radius * std::cos(start);
    double cy = *y - radius * std::sin(start);
    if (m_penDown) sink.Arc(cx, cy, radius, start, end, deasil);
    *x = cx + radius * std::cos(end);
    *y = cy + radius * std::sin(end);
}

void ShxInterpreter::Bulge(ShxSink& sink, double* x, double* y, int dx, int dy, int bulge)
{
    double u = 1000.0 * m_scale;
    double x1 = *x + 2.0 * dx * u, y1 = *y + 2.0 * dy * u;
    if (dx == 0 && dy == 0) return;
    if (bulge == 0) {
        if (m_penDown) sink.Segment(*x, *y, x1, y1);
    } else {
        double cx, cy, r;
        BulgeArcCenter(bulge, *x, *y, x1, y1, &cx, &cy, &r);
        if (m_penDown && r > 0.0) {
            // acos covers only 0 to pi, so the sign is taken from the side of the centre the point
            // lies on. The clamp keeps rounding from giving acos a value outside -1 to 1, which
            // would yield NaN.
            double a0 = std::acos(std::fmax(-1.0, std::fmin(1.0, (*x - cx) / r)));
            if (*y < cy) a0 = -a0;
            double a1 = std::acos(std::fmax(-1.0, std::fmin(1.0, (x1 - cx) / r)));
            if (y1 < cy) a1 = -a1;
            sink.Arc(cx, cy, r, a0, a1, bulge < 0);
        }
    }
    *x = x1;
    *y = y1;
}

int ShxInterpreter::Run(const ShxFont& font, ShxSink& sink, double* x, double* y, const ShapeIndexEntry* e, bool big,
                        int depth)
{
    const uint8_t* s = font.Data() + e->offset;
    const uint32_t n = e->count;
    // Without a terminating zero i ends beyond n and no command runs.
    uint32_t i = 0;
    while (i < n && s[i] != 0) ++i; // the shape's name
    ++i;
    // Counts from the byte at i inclusive, so a command with two operands needs 3.
    auto need = [&](uint32_t k) { return i + k <= n; };

    while (i < n) {
        // The count is shared with the subshapes, so once it is exceeded the calling runs stop at
        // their next command too.
        if (++m_commands > kMaxCommands) return 1;
        uint8_t b = s[i];
        if (b == 0) break;
        // The skip flag covers one command. Codes 1, 2, 14 and 15 continue before the flag is
        // cleared, so they neither use it up nor are skipped themselves. A skipped command must
        // still step i over its operands, or these would be run as commands.
        bool skip = m_skip;
        double u = 1000.0 * m_scale;
        switch (b) {
        case 1: m_penDown = true; ++i; continue;
        case 2: m_penDown = false; ++i; continue;
        case 14: m_skip = true; ++i; continue;
        case 15: ++i; continue;
        default: break;
        }
        m_skip = false;
        switch (b) {
        case 3:
        case 4: {
            if (!need(2)) return 1;
            uint8_t f = s[i + 1];
            i += 2;
            if (skip) break;
            if (b == 3) {
                if (f != 0) m_scale /= f; // a zero divisor does nothing
            } else {
                double next = m_scale * f;
                // Repeated multiplication could overflow to infinity; the last finite scale is
                // kept instead.
                if (f != 0 && std::isfinite(next)) m_scale = next;
            }
            break;
        }
        case 5:
            ++i;
            // A push onto the full stack and a pop from the empty one are ignored.
            if (!skip && m_stackSize < 9) {
                m_stackX[m_stackSize] = *x;
                m_stackY[m_stackSize] = *y;
                ++m_stackSize;
            }
            break;
        case 6:
            ++i;
            if (!skip && m_stackSize > 0) {
                --m_stackSize;
                *x = m_stackX[m_stackSize];
                *y = m_stackY[m_stackSize];
            }
            break;
        case 7: {
            if (!need(3)) return 1;
            // High byte first, unlike the numbers in the file's index. Big fonts take it as a
            // shape number, other fonts as an index position.
            uint32_t num = (static_cast<uint32_t>(s[i + 1]) << 8) | s[i + 2];
            i += 3;
            if (skip || depth + 1 > kMaxDepth || num == 0) break;
            const ShapeIndexEntry* sub = big ? font.FindNumber(num) : font.AtPosition(num);
            if (sub) Run(font, sink, x, y, sub, big, depth + 1);
            break;
        }
        case 8: {
            if (!need(3)) return 1;
            int dx = S8(s[i + 1]), dy = S8(s[i + 2]);
            i += 3;
            if (skip) break;
            double nx = *x + 2.0 * dx * u, ny = *y + 2.0 * dy * u;
            if (m_penDown) sink.Segment(*x, *y, nx, ny);
            *x = nx;
            *y = ny;
            break;
        }
        case 9: {
            ++i;
            for (;;) {
                if (!need(2)) return 1;
                int dx = S8(s[i]), dy = S8(s[i + 1]);
                i += 2;
                if (dx == 0 && dy == 0) break;
                // The pairs are read even when skipped, because only the 0,0 pair shows where the
                // list ends.
                if (skip) continue;
                double nx = *x + 2.0 * dx * u, ny = *y + 2.0 * dy * u;
                if (m_penDown) sink.Segment(*x, *y, nx, ny);
                *x = nx;
                *y = ny;
            }
            break;
        }
        case 10: {
            if (!need(3)) return 1;
            double r = 2.0 * s[i + 1] * u;
            uint8_t o = s[i + 2];
            i += 3;
            if (skip) break;
            // Octants of 45 degrees: 0x12 starts at 45 and ends at 135, and 0x92 runs clockwise
            // from 45 to -45.
            int st = (o >> 4) & 7, c = o & 7;
            bool cw = (o & 0x80) != 0;
            double a0 = 45.0 * st * kDeg;
            double a1 = 45.0 * (cw ? st - c : st + c) * kDeg;
            ArcFromPen(sink, x, y, r, a0, a1, cw);
            break;
        }
        case 11: {
            if (!need(6)) return 1;
            int s0 = s[i + 1], s1 = s[i + 2];
            double r = 2.0 * (s[i + 3] * 256 + s[i + 4]) * u;
            uint8_t o = s[i + 5];
            i += 6;
            if (skip) break;
            int st = (o >> 4) & 7, c = o & 7;
            bool cw = (o & 0x80) != 0;
            // The octant count includes a partly covered last octant, which is taken off before
            // its fraction is added. Start 0, count 2 and s1 = 128 end at 45 + 22.5 = 67.5
            // degrees.
            int one = s1 > 0 ? 1 : 0;
            double a0 = (45.0 * st + s0 * 45.0 / 256.0) * kDeg;
            double a1 = cw ? (45.0 * (st - c + one) - s1 * 45.0 / 256.0) * kDeg
                           : (45.0 * (st + c - one) + s1 * 45.0 / 256.0) * kDeg;
            ArcFromPen(sink, x, y, r, a0, a1, cw);
            break;
        }
        case 12: {
            if (!need(4)) return 1;
            int dx = S8(s[i + 1]), dy = S8(s[i + 2]), bu = S8(s[i + 3]);
            i += 4;
            if (!skip) Bulge(sink, x, y, dx, dy, bu);
            break;
        }
        case 13: {
            ++i;
            for (;;) {
                if (!need(2)) return 1;
                int dx = S8(s[i]), dy = S8(s[i + 1]);
                // The end pair has no bulge byte, so it is tested before a third byte is required.
                if (dx == 0 && dy == 0) {
                    i += 2;
                    break;
                }
                if (!need(3)) return 1;
                int bu = S8(s[i + 2]);
                i += 3;
                if (!skip) Bulge(sink, x, y, dx, dy, bu);
            }
            break;
        }
        default: { // vector: length in the high nibble, direction in the low one
            ++i;
            if (skip) break;
            int len = b >> 4, dir = b & 15;
            // Code 0x31 has length 3 and direction 1 and moves the pen by (6, 3) times u, which is
            // (6000, 3000) at scale 1.
            double nx = *x + kDirX[dir] * len * u, ny = *y + kDirY[dir] * len * u;
            if (m_penDown) sink.Segment(*x, *y, nx, ny);
            *x = nx;
            *y = ny;
            break;
        }
        }
    }
    return 1;
}
