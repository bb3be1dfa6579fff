/*
 * Brings the toolbars and checkable actions in line with the current canvas. Editing is first
 * switched off, then on again if there is a canvas, after which check marks are read from its
 * session and document and a tear line narrows what stays enabled. The order matters: the tear
 * line rule has to come after the general enabling.
 */
#include "app/CMainFrame.h"

#include "app/CSVGView.h"
#include "app/MainFrameHost.h"
#include "app/MainFrameToolBars.h"
#include "svg/EditSession.h"

#include <QAction>
#include <QSignalBlocker>
#include <QToolBar>

PastePreview *CMainFrame::pastePreview()
{
    return &m_host.pastePreview();
}

void CMainFrame::updateActions()
{
    // Without a canvas the early return below leaves editing disabled.
    MainFrameToolBars(*this).setEditingEnabled(false);
    if (!currentView)
        return;
    MainFrameToolBars(*this).setEditingEnabled(true);

    CSVGDocument &document = currentView->document();
    auto setChecked = [](QAction *action, bool checked) {
        if (!action)
            return;
        // Without the blocker, setChecked would emit toggled, and a slot connected to it would act
        // on a mere refresh.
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
