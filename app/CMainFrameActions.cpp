#include "app/CMainFrame.h"

#include "app/CSVGView.h"
#include "app/CToolButtonColorMenu.h"
#include "app/CToolButtonComboxMenu.h"
#include "app/MainFrameHost.h"

#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QSignalBlocker>
#include <QToolBar>

PastePreview *CMainFrame::pastePreview()
{
    return &m_host.pastePreview();
}

QList<QAction *> CMainFrame::managedActions() const
{
    return {actionSave, actionCutting, actionPrinting, actionUndo, actionRedo, actionCopy, actionPaste,
            actionLine, actionRectangle, actionCircle, actionEllipse, actionPolyline, actionPolygon, actionPen,
            actionText, actionImage, actionPrintImage, actionProjection, actionAddNode, actionExpand, actionScale,
            actionBottom, actionUnion, actionAutoGroup, actionUngroup, actionRefresh, actionDelNode,
            actionFillComment, actionColor, actionNote, actionCropping, actionSplit, actionInsetExpansion,
            actionMirror, actionCombine, actionAlignTop, actionAlignBottom, actionAlignLeft, actionAlignRight,
            actionAlignVertically, actionAlignHorizontal, actionSameHorizontalSpacing, actionSameVerticalSpacing,
            actionSameWidth, actionSameHeight, actionSameSize, actionBold, actionItalics, actionUnderline,
            actionShowRule, actionShowGrid, actionLock, actionUnlock, actionMeasure, actionCancelMeasure,
            actionNestKit, actionSeparationLine, actionModelAlbum};
}

QList<QWidget *> CMainFrame::managedWidgets() const
{
    return {fontCombo, sizeCombo, textColorButton, strokeWidthButton, dashButton, strokeColorButton,
            fillColorButton};
}

void CMainFrame::setManagedEnabled(bool enabled)
{
    for (QAction *action : managedActions()) {
        if (action)
            action->setEnabled(enabled);
    }
    for (QWidget *widget : managedWidgets()) {
        if (widget)
            widget->setEnabled(enabled);
    }
}

void CMainFrame::updateActions()
{
    setManagedEnabled(false);
    if (!currentView)
        return;
    setManagedEnabled(true);

    CSVGDocument &document = currentView->document();
    auto setChecked = [](QAction *action, bool checked) {
        if (!action)
            return;
        const QSignalBlocker blocker(action);
        action->setChecked(checked);
    };
    const EditSession &session = currentView->session();
    setChecked(actionFillComment, session.isPositionColorShown());
    setChecked(actionColor, session.isPositionColorShown());
    setChecked(actionNote, session.isCommentShown());
    const bool tearLine = document.hasTearLine();
    setChecked(actionSeparationLine, tearLine);
    setChecked(actionModelAlbum, currentView->isModelAlbumShown());

    // A drawing with a tear line can only be cut or have its tear line taken away.
    for (QToolBar *bar : {block2Upper, block2Lower, editToolBar}) {
        if (!bar)
            continue;
        for (QAction *action : bar->actions()) {
            const bool exception = action == actionSave || action == actionCutting || action == actionSeparationLine;
            action->setEnabled(!tearLine || exception);
        }
    }
    updateTabTitle(currentView);
}
