#include "app/CMainFrame.h"

#include "app/AutoSaveStore.h"
#include "app/CSVGView.h"
#include "app/CTabWidgetEx.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

// Offers the copies that an earlier run left behind. A restored drawing is
// unsaved and keeps its copy, so a second crash loses nothing; copies of the
// drawings open in this window are not offered; a copy that does not read
// back as a drawing stays in the folder and is named to the user.
void CMainFrame::recoverAutosaved()
{
    QStringList ownCopies;
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (auto *view = qobject_cast<CSVGView *>(m_tabs->widget(i)))
            ownCopies << view->autosavePaths();
    }
    const QList<AutoSaveStore::Copy> copies = AutoSaveStore::readCopies(ownCopies);
    if (copies.isEmpty())
        return;
    if (!askToContinue(tr("Do you want to recover?")))
        return;
    if (designCenterButton)
        emit designCenterButton->clicked(false);
    QStringList kept;
    for (const AutoSaveStore::Copy &copy : copies) {
        if (!copy.usable) {
            kept << QFileInfo(copy.path).fileName();
            continue;
        }
        CSVGView *view = insertView(copy.name, copy.name);
        view->setDesignName(copy.name);
        currentView = view;
        view->openData(copy.text);
        view->setFocus(Qt::OtherFocusReason);
        view->document().setModified(true);
        view->adoptAutosaveCopy(copy.path);
    }
    if (!kept.isEmpty()) {
        QMessageBox::warning(this, tr("Warning"),
                             tr("These copies could not be restored; they are kept in %1:\n%2")
                                 .arg(AutoSaveStore::folder(), kept.join(QLatin1Char('\n'))));
    }
    updateActions();
}
