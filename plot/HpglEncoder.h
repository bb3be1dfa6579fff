#pragma once

#include "HpglOptions.h"
#include "WindowSegment.h"

#include <QByteArray>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

// Turns element outlines into the HPGL body for a drag-knife cutter: pen-up
// and pen-down moves in device units, window cutting, knife-offset
// compensation with swivel arcs, overcut and precut. It runs twice over the
// outlines: a dry run that measures the extents, then the output pass.
//
// The caller hands the contours to cut in their cutting order, each a
// polyline (closed when its first point is repeated at its end), in document
// units (millimetres) with y pointing down; the page height flips them to the
// cutter's y-up frame. One encoder serves one conversion on one
// thread and keeps its own copy of the options.
class HpglEncoder
{
public:
    HpglEncoder(const HpglOptions &options, double pageWidth, double pageHeight);

    // The HPGL body; throws NoPathError when nothing would be written.
    QByteArray encode(const QVector<QPolygonF> &outlines);

    // The complete job: "IN", force and speed when set, the body, and the
    // closing pen-up to the origin.
    static QByteArray frameJob(const HpglOptions &options, const QByteArray &body);
    // The same, framing a body nobody else holds in its own buffer: a job of
    // many megabytes is not copied once more.
    static QByteArray frameJob(const HpglOptions &options, QByteArray &&body);

    // Splits a polygon (document units) into runs of length runLength
    // separated by gaps of length gap.
    static QVector<WindowSegment> splitForWindows(const QPolygonF &polygon, double runLength, double gap);

    // The end of the segment p1-p2 moved on by length along its direction;
    // a negative length goes back at most to p1. Throws std::invalid_argument
    // when the points coincide.
    static QPointF extendSegment(const QPointF &p1, const QPointF &p2, double length);

    const HpglOptions &options() const { return m_options; }
    double overcutUnits() const { return m_overcutUnits; }
    double knifeOffset() const { return m_knifeOffset; }
    double arcStep() const { return m_arcStep; }

private:
    // Pen up or pen down; kept as a character so the hot path compares bytes.
    enum Command : char { None = 0, PenUp = 'U', PenDown = 'D' };

    struct KnifeEntry
    {
        Command command = None;
        double x = 0.0;
        double y = 0.0;
        qint32 pen = 0;
        bool valid = false;
    };

    void traceDocument(const QVector<QPolygonF> &outlines);
    void traceElement(const QPolygonF &outline);
    void moveKnife(Command command, double x, double y, qint32 pen);
    void emitCommand(Command command, double x, double y, qint32 pen);
    void emitRounded(Command command, qint32 ix, qint32 iy, qint32 pen);
    void appendCoordinates(char separator, Command command, qint32 x, qint32 y);
    void resetKnifeWindow();

    HpglOptions m_options;
    double m_pageWidth = 0.0;
    double m_pageHeight = 0.0;
    QByteArray m_output;
    QPolygonF m_deviceLine; // the outline being traced in device units; its buffer is reused
    std::optional<qint32> m_minX, m_minY, m_maxX, m_maxY;
    bool m_dryRun = true;
    qint64 m_dryRunMoves = 0; // moves the dry run kept, to size the output once
    Command m_lastCommand = None;
    double m_lastX = 0.0;
    double m_lastY = 0.0;
    qint32 m_currentPen = -1;
    double m_offsetX = 0.0;
    double m_offsetY = 0.0;
    double m_unitsPerMmX = 0.0;
    double m_unitsPerMmY = 0.0;
    double m_unitsPerMm = 0.0;
    double m_overcutUnits = 0.0;
    double m_knifeOffset = 0.0;
    double m_flatUnits = 0.0;
    double m_arcStep = 0.0;
    double m_runLength = 0.0; // 0: window cutting off
    double m_gap = 0.0;
    std::array<KnifeEntry, 4> m_knifeWindow;
};
