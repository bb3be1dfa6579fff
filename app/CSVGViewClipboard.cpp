/*
 * Carries a copy from the selection to its drop point: copying starts a preview item in the scene,
 * followCopy moves it along, and placeCopy or OnPaste drops it into the document. The preview
 * comes from the host on each call, so without a host nothing happens here.
 */
#include "app/CSVGView.h"

#include "app/CSVGScene.h"
#include "app/CanvasHost.h"
#include "app/PastePreview.h"
#include "edit/CSVGTools.h"

#include <QGraphicsPathItem>

void CSVGView::OnCopy()
{
    PastePreview *preview = m_frame ? m_frame->pastePreview() : nullptr;
    if (!preview || !hasSelection(true))
        return;
    m_scene->addItem(preview->begin(m_document));
    setTool(CSVGTools::PlaceCopy);
    m_frame->updateActions();
}

void CSVGView::OnPaste()
{
    PastePreview *preview = m_frame ? m_frame->pastePreview() : nullptr;
    if (!preview)
        return;
    // Drops at the point placeCopy last recorded, without asking for a new one.
    preview->drop(&m_document, m_copyPoint);
    if (m_document.isSceneDirty())
        repaint();
    setTool(CSVGTools::Select);
    m_frame->updateActions();
}

bool CSVGView::placeCopy(const QPointF &point)
{
    PastePreview *preview = m_frame ? m_frame->pastePreview() : nullptr;
    if (!preview || preview->isEmpty())
        return false;
    CSVGTools::setTool(&m_document, m_session, CSVGTools::Placing);
    m_copyPoint = point;
    preview->drop(&m_document, m_copyPoint);
    if (m_document.isSceneDirty())
        repaint();
    CSVGTools::setTool(&m_document, m_session, CSVGTools::Select);
    m_frame->updateActions();
    return true;
}

void CSVGView::followCopy(const QPointF &point)
{
    PastePreview *preview = m_frame ? m_frame->pastePreview() : nullptr;
    if (!preview || preview->isEmpty())
        return;
    QPen pen = preview->item()->pen();
    // The pen is in scene units: at scale 2 it becomes 0.25, which keeps its thickness on screen.
    pen.setWidthF(0.5 / currentScale());
    preview->item()->setPen(pen);
    preview->moveTo(point);
}
