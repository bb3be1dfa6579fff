#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QStringList>

#include "nesting/NestingRequest.h"
#include "nesting/NestingResult.h"

// A submitted drawing: its nesting parameters from the root's "params", the
// outlines of the root's shape children in millimetres (through the root's
// size and viewBox), and how placements go back into the drawing.
struct MarkerDrawing
{
    int timeSeconds = 60;
    double spacing = 0.0;
    int rotation = 0;  // 360 none, 90, 180, 0 any
    double length = -1; // millimetres, -1 unlimited
    double width = 0.0;  // material width, millimetres across the drawing's y axis

    QByteArray svg;
    QStringList pieceIds; // index = engine piece id
    nesting::NestingRequest request;
    double millimetresPerUnit = 1.0;
    QPointF viewBoxOrigin;

    // Error code and message of a drawing that cannot be nested (0: none).
    int errorCode = 0;
    QString errorMessage;

    static MarkerDrawing read(const QByteArray &svg);
    // The drawing with each placed piece's transform = placement x its own; empty
    // unless every piece is placed.
    QByteArray placedSvg(const nesting::NestingResult &result) const;
};
