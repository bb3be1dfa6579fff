#pragma once

#include <QPointF>
#include <QRectF>

class CSVGDocument;
class EditSession;

// Tool 0: picks shapes by click, adds with Shift, removes with Shift and Ctrl,
// drags the selection and selects by band; and the release steps all tools share.
class CSVGSelectionTool
{
public:
    static int press(CSVGDocument *document, EditSession &session, const QPointF &point, bool additive);
    static int move(CSVGDocument *document, EditSession &session, const QPointF &point, bool ctrl);
    static int release(CSVGDocument *document, EditSession &session, const QPointF &point, bool ctrl);
    static void releaseCommon(CSVGDocument *document, EditSession &session);
    // Writes a held drag of the selection into its shapes (in the open transaction).
    static void writeHeldDrag(CSVGDocument *document, EditSession &session);
    // Mouse movement in x or y beyond which a press on the selection starts a drag.
    static constexpr double kDragThreshold = 5.0;
};
