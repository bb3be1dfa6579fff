#include "HpglEncoder.h"

#include "NoPathError.h"
#include "svg/context/Angles.h"

#include <QLineF>
#include <QVector2D>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr double kWindowTolerance = 0.0001;

// Nearest integer, halves away from zero, kept inside the 32-bit range that
// the job text carries.
qint32 roundUnit(double v)
{
    if (std::isnan(v))
        return 0;
    const double lo = std::numeric_limits<qint32>::min();
    const double hi = std::numeric_limits<qint32>::max();
    const double c = std::clamp(v, lo, hi);
    // std::round without the library call: this runs several times per point.
    // Truncation is exact in this range and so is the remaining fraction.
    // Written without branches: which way a coordinate rounds is a coin toss.
    const qint32 t = static_cast<qint32>(c);
    const double fraction = c - t;
    return t + static_cast<qint32>(fraction >= 0.5) - static_cast<qint32>(fraction <= -0.5);
}

bool sameDevicePosition(const QPointF &a, const QPointF &b)
{
    return roundUnit(a.x()) == roundUnit(b.x()) && roundUnit(a.y()) == roundUnit(b.y());
}

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// Millimetres to device units the way lengths have always gone: through the
// "%f" text and CSS pixels (96 per inch), then the mean units per millimetre.
// Tuned machines rely on the resulting values (2.5 mm gives 377.9528).
double mmThroughCssPixels(double mm, double unitsPerMm)
{
    bool ok = false;
    const double parsed = QString::asprintf("%f", mm).toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return 0.0;
    const double px = parsed * (96.0 / 25.4);
    return px * unitsPerMm;
}

} // namespace

HpglEncoder::HpglEncoder(const HpglOptions &options, double pageWidth, double pageHeight)
    : m_options(options)
    , m_pageWidth(pageWidth)
    , m_pageHeight(pageHeight)
{
    m_unitsPerMmX = m_options.resolutionX / 25.4;
    m_unitsPerMmY = m_options.resolutionY / 25.4;
    m_unitsPerMm = (m_unitsPerMmX + m_unitsPerMmY) / 2.0;
    m_overcutUnits = mmThroughCssPixels(m_options.overcut, m_unitsPerMm);

    // A negative offset has no meaning for a drag knife: no compensation.
    m_knifeOffset = mmThroughCssPixels(m_options.toolOffset, m_unitsPerMm);
    if (!(m_knifeOffset > 0.0) || !std::isfinite(m_knifeOffset))
        m_knifeOffset = 0.0;

    m_flatUnits = m_options.flat / (1016.0 / ((m_options.resolutionX + m_options.resolutionY) / 2.0));
    m_arcStep = m_knifeOffset > 0.0 ? m_flatUnits / m_knifeOffset * 4.5 : 0.0;
    // A step of 0 or less would never finish a swivel: the arcs are left out.
    if (!(m_arcStep > 0.0) || !std::isfinite(m_arcStep))
        m_arcStep = 0.0;

    // A run that cannot advance along an edge turns window cutting off.
    if (m_options.windowcutting && m_options.CuttingLength > kWindowTolerance
        && std::isfinite(m_options.CuttingLength)) {
        m_runLength = m_options.CuttingLength;
        m_gap = (m_options.CuttingGap > 0.0 && std::isfinite(m_options.CuttingGap)) ? m_options.CuttingGap : 0.0;
    }
}

QByteArray HpglEncoder::frameJob(const HpglOptions &options, const QByteArray &body)
{
    return frameJob(options, QByteArray(body));
}

QByteArray HpglEncoder::frameJob(const HpglOptions &options, QByteArray &&body)
{
    QByteArray prefix("IN");
    if (options.force >= 1)
        prefix += ";FS" + QByteArray::number(options.force);
    if (options.speed >= 1)
        prefix += ";VS" + QByteArray::number(options.speed);
    QByteArray job = std::move(body);
    // The encoder reserves a little more than it writes, so both ends usually
    // fit in the body's own allocation.
    job.prepend(prefix);
    job += ";SP0;PU0,0;IN; ";
    return job;
}

QByteArray HpglEncoder::encode(const QVector<QPolygonF> &outlines)
{
    resetKnifeWindow();
    m_dryRun = true;
    m_dryRunMoves = 0;
    traceDocument(outlines);

    if (!m_minX || !m_minY || !m_maxX || !m_maxY)
        throw NoPathError();

    m_dryRun = false;
    // Room for the usual coordinate pair per move up front rather than
    // growing a text of many megabytes step by step.
    m_output.reserve(static_cast<int>(std::min<qint64>(m_dryRunMoves * 16 + 64, 1 << 30)));
    // The output pass starts from a clean slate: a last dry-run move that
    // equals the first real one must not swallow it.
    m_lastCommand = None;
    m_lastX = 0.0;
    m_lastY = 0.0;

    if (m_options.center) {
        if (m_options.autoAlign) {
            m_offsetX -= (*m_maxX - *m_minX) / 2;
            m_offsetY -= (*m_maxY - *m_minY) / 2;
        } else {
            const double w = m_pageWidth;
            const double h = m_pageHeight;
            switch (m_options.orientation) {
            case 0:
                m_offsetX -= w * m_unitsPerMmX / 2;
                m_offsetY += h * m_unitsPerMmY / 2;
                break;
            case 90:
                m_offsetY += w * m_unitsPerMmX / 2;
                m_offsetX += h * m_unitsPerMmY / 2;
                break;
            case 180:
                m_offsetX += w * m_unitsPerMmX / 2;
                m_offsetY -= h * m_unitsPerMmY / 2;
                break;
            case 270:
                m_offsetY -= w * m_unitsPerMmX / 2;
                m_offsetX -= h * m_unitsPerMmY / 2;
                break;
            default:
                break;
            }
        }
    }

    resetKnifeWindow();

    if (m_knifeOffset > 0.0 && m_options.precut) {
        const qint32 pen = m_options.pen;
        if (!m_options.center) {
            moveKnife(PenUp, 0.0, 0.0, pen);
            moveKnife(PenDown, 0.0, 8.0 * m_knifeOffset, pen);
        } else {
            const double x = m_offsetX < 0 ? m_offsetX - m_knifeOffset : m_offsetX + m_knifeOffset;
            const double y = m_offsetY < 0 ? m_offsetY - m_knifeOffset : m_offsetY + m_knifeOffset;
            moveKnife(PenUp, x, y, pen);
            moveKnife(PenDown, x, y + 8.0 * m_knifeOffset, pen);
        }
    }

    traceDocument(outlines);

    // Push the last real move out of the knife window; the flush move
    // itself never reaches the output.
    if (m_knifeOffset > 0.0)
        moveKnife(PenUp, 0.0, 0.0, 0);

    return m_output;
}

void HpglEncoder::traceDocument(const QVector<QPolygonF> &outlines)
{
    for (const QPolygonF &outline : outlines)
        traceElement(outline);
}

void HpglEncoder::traceElement(const QPolygonF &outline)
{
    if (outline.isEmpty())
        return;

    // Both axes scale by the X factor, as the machines expect.
    auto toDevice = [this](const QPointF &p) { return QPointF(p.x() * m_unitsPerMmX, p.y() * m_unitsPerMmX); };
    // The cutter's frame has y up.
    auto flip = [this](const QPointF &p) { return QPointF(p.x(), m_pageHeight - p.y()); };

    QVector<QPolygonF> polylines;
    const QPolygonF *single = nullptr;
    if (m_runLength <= 0.0) {
        // One polyline, in a buffer that serves every outline in turn.
        m_deviceLine.resize(outline.size());
        QPointF *out = m_deviceLine.data();
        for (const QPointF &p : outline)
            *out++ = toDevice(flip(p));
        single = &m_deviceLine;
    } else {
        QPolygonF flipped;
        flipped.reserve(outline.size());
        for (const QPointF &p : outline)
            flipped << flip(p);
        QPolygonF current;
        for (const WindowSegment &seg : splitForWindows(flipped, m_runLength, m_gap)) {
            if (!seg.open || seg.points.isEmpty())
                continue;
            if (seg.kind == WindowSegment::Move) {
                const QPointF start = toDevice(seg.points.last());
                // A new run that starts where the cut already stands goes on
                // with the knife down; breaking the polyline there would turn
                // the run's first stroke into a pen-up move.
                if (!current.isEmpty() && sameDevicePosition(start, current.last()))
                    continue;
                if (!current.isEmpty())
                    polylines << current;
                current = QPolygonF() << start;
            } else {
                for (const QPointF &p : seg.points)
                    current << toDevice(p);
            }
        }
        if (!current.isEmpty())
            polylines << current;
    }

    QPointF last(0.0, 0.0);
    // Without knife compensation a move goes straight out with the rounding
    // done here once per point.
    const bool direct = m_knifeOffset == 0.0 || m_dryRun;
    const QPolygonF *const lines = single ? single : polylines.constData();
    const int lineCount = single ? 1 : polylines.size();
    for (int index = 0; index < lineCount; ++index) {
        const QPolygonF &line = lines[index];
        Command command = PenUp;
        qint32 lastX = roundUnit(last.x());
        qint32 lastY = roundUnit(last.y());
        for (const QPointF &p : line) {
            const qint32 ix = roundUnit(p.x());
            const qint32 iy = roundUnit(p.y());
            if (ix == lastX && iy == lastY)
                continue;
            if (direct)
                emitRounded(command, ix, iy, m_options.pen);
            else
                moveKnife(command, p.x(), p.y(), m_options.pen);
            command = PenDown;
            last = p;
            lastX = ix;
            lastY = iy;
        }

        if (m_dryRun || !(m_overcutUnits > 0.0) || line.isEmpty() || !sameDevicePosition(line.first(), last))
            continue;

        double running = 0.0;
        for (const QPointF &p : line) {
            if (sameDevicePosition(p, last))
                continue;
            running += distance(last, p);
            if (running >= m_overcutUnits) {
                const QPointF end = extendSegment(last, p, -(running - m_overcutUnits));
                moveKnife(command, end.x(), end.y(), m_options.pen);
                break;
            }
            moveKnife(command, p.x(), p.y(), m_options.pen);
            last = p;
        }
    }
}

QVector<WindowSegment> HpglEncoder::splitForWindows(const QPolygonF &polygon, double runLength, double gap)
{
    QVector<WindowSegment> list;
    if (!(runLength > kWindowTolerance) || !std::isfinite(runLength))
        return list;
    if (!(gap > 0.0) || !std::isfinite(gap))
        gap = 0.0;

    const double tol = kWindowTolerance;
    auto move = [](const QPointF &at, bool open) {
        WindowSegment s;
        s.kind = WindowSegment::Move;
        s.points << at;
        s.open = open;
        return s;
    };

    for (int i = 1; i < polygon.size(); ++i) {
        const QPointF a = polygon.at(i - 1);
        const QPointF b = polygon.at(i);
        double remaining = QLineF(a, b).length();
        if (remaining <= tol)
            continue;
        QVector2D dirf(float(b.x() - a.x()), float(b.y() - a.y()));
        dirf.normalize();
        const QPointF dir(double(dirf.x()), double(dirf.y()));
        QPointF cur = a;

        while (remaining > tol) {
            double len = std::min(runLength, remaining);
            WindowSegment run;
            run.kind = WindowSegment::Run;
            if (list.isEmpty()) {
                list << move(cur, true);
            } else {
                const WindowSegment &back = list.last();
                if (back.kind == WindowSegment::Run && back.open && back.length > tol
                    && std::abs(back.length - runLength) >= tol) {
                    run = list.takeLast();
                    len = std::min(runLength - run.length, remaining);
                } else {
                    list << move(cur, true);
                }
            }

            remaining -= len;
            if (remaining > tol && remaining < gap) {
                const double t = len - gap + remaining;
                if (t > tol) {
                    len = t;
                    remaining -= len;
                }
            }

            const QPointF end = cur + dir * len;
            run.points << end;
            run.length += len;
            run.open = true;
            list << run;

            cur = end;
            if (remaining > gap) {
                const QPointF gapEnd = cur + dir * gap;
                list << move(cur, false);
                WindowSegment gapSeg;
                gapSeg.kind = WindowSegment::Run;
                gapSeg.points << gapEnd;
                gapSeg.open = false;
                list << gapSeg;
                remaining -= gap;
                cur = gapEnd;
            }
        }
    }
    return list;
}

QPointF HpglEncoder::extendSegment(const QPointF &p1, const QPointF &p2, double length)
{
    const double d = distance(p1, p2);
    if (d == 0.0)
        throw std::invalid_argument("The length between the two points cannot be zero.");
    if (length < -d)
        length = -d;
    return p2 + (p2 - p1) / d * length;
}

void HpglEncoder::resetKnifeWindow()
{
    for (KnifeEntry &e : m_knifeWindow)
        e = KnifeEntry();
}

void HpglEncoder::moveKnife(Command command, double x, double y, qint32 pen)
{
    if (m_knifeOffset == 0.0 || m_dryRun) {
        emitCommand(command, x, y, pen);
        return;
    }

    std::rotate(m_knifeWindow.begin(), m_knifeWindow.begin() + 1, m_knifeWindow.end());
    m_knifeWindow[3] = KnifeEntry{command, x, y, pen, true};

    const KnifeEntry &w0 = m_knifeWindow[0];
    const KnifeEntry &w1 = m_knifeWindow[1];
    const KnifeEntry &w2 = m_knifeWindow[2];
    const KnifeEntry &w3 = m_knifeWindow[3];

    if (!w2.valid)
        return;
    if (!w1.valid) {
        emitCommand(w2.command, w2.x, w2.y, w2.pen);
        return;
    }

    const double k = m_knifeOffset;
    const QPointF p0(w0.x, w0.y), p1(w1.x, w1.y), p2(w2.x, w2.y), p3(w3.x, w3.y);

    QPointF e;
    if (w2.command == PenDown) {
        // A cut of zero length has no direction to extend: it does nothing.
        if (p1 == p2)
            return;
        e = extendSegment(p1, p2, k);
        emitCommand(PenDown, e.x(), e.y(), w2.pen);
    } else {
        if (!w0.valid || p0 == p1) {
            e = p2;
        } else {
            const QPointF q = extendSegment(p0, p1, k);
            e = p2 + (q - p1);
        }
        emitCommand(PenUp, e.x(), e.y(), w2.pen);
    }

    if (w3.command != PenDown)
        return;
    const double d = distance(p2, p3);
    if (d == 0.0)
        return;
    const QPointF s = d < k ? extendSegment(p2, p3, k - d) : extendSegment(p3, p2, -k);

    const double a1 = std::atan2(e.y() - p2.y(), e.x() - p2.x());
    const double a2 = std::atan2(s.y() - p2.y(), s.x() - p2.x());
    double delta = a2 - a1;
    if (delta > kPi)
        delta -= 2 * kPi;
    else if (delta < -kPi)
        delta += 2 * kPi;

    if (m_arcStep > 0.0) {
        if (delta >= 0) {
            for (double a = a1 + m_arcStep; a < a1 + delta; a += m_arcStep)
                emitCommand(PenDown, p2.x() + k * std::cos(a), p2.y() + k * std::sin(a), w2.pen);
        } else {
            for (double a = a1 - m_arcStep; a > a1 + delta; a -= m_arcStep)
                emitCommand(PenDown, p2.x() + k * std::cos(a), p2.y() + k * std::sin(a), w2.pen);
        }
    }
    emitCommand(PenDown, s.x(), s.y(), w3.pen);
}

void HpglEncoder::emitCommand(Command command, double x, double y, qint32 pen)
{
    emitRounded(command, roundUnit(x), roundUnit(y), pen);
}

void HpglEncoder::emitRounded(Command command, qint32 ix, qint32 iy, qint32 pen)
{
    if (command == m_lastCommand && ix == m_lastX && iy == m_lastY)
        return;

    if (m_dryRun) {
        ++m_dryRunMoves;
        // The four extents are always set together.
        if (m_minX) {
            *m_minX = std::min(*m_minX, ix);
            *m_minY = std::min(*m_minY, iy);
            *m_maxX = std::max(*m_maxX, ix);
            *m_maxY = std::max(*m_maxY, iy);
        } else {
            m_minX = ix;
            m_minY = iy;
            m_maxX = ix;
            m_maxY = iy;
        }
    } else {
        if (!m_options.center) {
            ix = std::max(ix, 0);
            iy = std::max(iy, 0);
        }
        if (pen != m_currentPen)
            m_output += ";PU;SP" + QByteArray::number(pen);
        if (command == PenDown && m_lastCommand == PenDown && pen == m_currentPen)
            appendCoordinates(',', None, ix, iy);
        else
            appendCoordinates(';', command, ix, iy);
        m_currentPen = pen;
    }

    m_lastCommand = command;
    m_lastX = ix;
    m_lastY = iy;
}

void HpglEncoder::appendCoordinates(char separator, Command command, qint32 x, qint32 y)
{
    // One append per command: this runs once per written point.
    char buf[40];
    char *const end = buf + sizeof buf;
    char *p = buf;
    *p++ = separator;
    if (command != None) {
        *p++ = 'P';
        *p++ = char(command);
    }
    // Two 32-bit numbers and three characters always fit.
    const auto rx = std::to_chars(p, end - 16, x);
    p = rx.ptr;
    *p++ = ',';
    p = std::to_chars(p, end, y).ptr;
    m_output.append(buf, int(p - buf));
}
