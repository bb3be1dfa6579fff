#pragma once

#include "svg/context/CSVGRect.h"

#include <QVariant>

class CSVGDocument;
class CSVGView;
class EditSession;

// What a command has to hand when it runs: the canvas, its drawing and session,
// the window's canvas rectangle and the value the action or slot gave.
struct CanvasCommandContext
{
    CSVGView &view;
    CSVGDocument &document;
    EditSession &session;
    CSVGRect canvas;
    QVariant argument;
};
