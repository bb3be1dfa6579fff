#pragma once

#include "svg/context/CSVGRect.h"

#include <QString>

class CSVGDocument;
class CSVGElement;

// Lining up, spacing out and sizing the selected shapes, flipping them and
// moving the pieces onto a corner of the material. Every change goes
// through "transform" attributes and is one undo step; a command that
// moves nothing records none.
class CSVGAlignment
{
public:
    static void alignLeft(CSVGDocument *document);
    static void alignRight(CSVGDocument *document);
    static void alignTop(CSVGDocument *document);
    static void alignBottom(CSVGDocument *document);
    // Onto the centre line of the first selected element.
    static void alignHorizontalCenter(CSVGDocument *document);
    static void alignVerticalCenter(CSVGDocument *document);

    // Equal gaps between the outermost shapes, which stay; the selection
    // is left in the new order.
    static void distributeHorizontally(CSVGDocument *document);
    static void distributeVertically(CSVGDocument *document);

    // The first selected shape's width, height or both, about each shape's top-left corner.
    static void sameWidth(CSVGDocument *document);
    static void sameHeight(CSVGDocument *document);
    static void sameSize(CSVGDocument *document);

    // The pieces on the page (and tear lines), selected, their union's
    // top-left corner one unit inside target's.
    static void movePiecesTopLeftTo(CSVGDocument *document, const CSVGRect &target);
    // The selection (and tear lines), its union's bottom-left corner one unit inside target's.
    static void moveSelectionBottomLeftTo(CSVGDocument *document, const CSVGRect &target);

    // Each selected shape to width by height; calls with finish false and
    // the call with finish true make one undo step. A side below 1 changes nothing.
    static void resizeSelection(CSVGDocument *document, qint32 width, qint32 height, bool finish);

    // Each selected element flipped top to bottom about its own centre line.
    static void mirrorBottom(CSVGDocument *document);
    // The "transform" text that flips element so; its own text when its
    // matrix has no inverse, empty for an element that is not a shape.
    static QString mirroredTransformText(CSVGDocument *document, CSVGElement *element);

    // Closes the open transaction and drops it from the history when no
    // attribute in it changed; the selection's kept bounds are computed anew.
    static void endTransactionUnlessUnchanged(CSVGDocument *document);
};
