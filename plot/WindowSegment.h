#pragma once

#include <QPolygonF>

// One entry of window cutting: a move (kind 0) or a solid run (kind 1), in
// document units. The two entries that mark a gap are not open; the encoder
// skips them, so a gap becomes a pen-up move.
struct WindowSegment
{
    enum Kind { Move = 0, Run = 1 };

    qint32 kind = Move;
    QPolygonF points;
    bool open = true;
    double length = 0.0;
};
