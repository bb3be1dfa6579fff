#pragma once

#include "CSVGElement.h"
#include "HighlightNode.h"
#include "svg/context/CSVGRect.h"

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

class CActionBase;

// What the mouse tools of one document remember between events, and the display
// flags the canvas switches. Plain data: the editing operations keep it consistent.
struct DocumentToolState
{
    QPointF pressPoint;
    QPointF lastPoint;
    bool buttonDown = false;
    bool panning = false;
    QPointF panAnchor;
    HighlightNode hoverHandle;
    HighlightNode activeHandle;
    CSVGRect band{0, 0, 0, 0};
    bool dragStarted = false;
    bool clickedSelected = false;
    // Set by a canvas that shows a drag of the selection itself: the drag's steps are
    // summed here and written to the shapes once, on release or before anything reads them.
    bool holdDragMoves = false;
    bool dragHeld = false;
    QPointF heldDrag;
    // Whether the drawing had a tear line when a held drag's press landed on the
    // selection (1 or 0); -1 while the first step has to look.
    int tearLineAtPress = -1;

    // The shape the current drawing tool started and the addition recorded for it;
    // leaving the tool finishes or removes exactly this shape and this action.
    QPointer<CSVGElement> startedElement;
    CActionBase *startedAction = nullptr;
    quint64 startedIndex = 0;

    bool orthogonal = false;
    bool handleDisplay = false;
    QColor canvasColour = QColor(Qt::white);
    bool canvasBackground = false;
    int viewportWidth = 800;
    int viewportHeight = 300;
    bool caretShown = true;
    QString filePath;
    QString fileFolder;
};
