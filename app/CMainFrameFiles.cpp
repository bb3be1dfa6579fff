/*
 * Carries out the file, tab menu and settings commands of the window. Saving and exporting are
 * passed to the current view, while opening, closing and retitling go through the window's tab
 * methods. The tab menu actions carry their target in data(): a tab index for closing, the view
 * itself for reloading.
 */
#include "app/CMainFrame.h"

#include "app/CSVGView.h"
#include "app/CTabWidgetEx.h"
#include "app/DialogSettings.h"
#include "app/MainFrameHost.h"
#include "app/TabContextMenu.h"
#include "app/UserChooser.h"

#include <QAction>
#include <QFileInfo>
#include <QPointer>

// File commands of the main window: they reach the current canvas; without
// one they do nothing.

void CMainFrame::fileOpen()
{
    const QStringList files = UserChooser::current().openFileNames(this, tr("Open File..."), QStringLiteral("."),
                                                                   QStringLiteral("svg(*.svg);;All(*.*)"));
    for (const QString &path : files)
        openDocument(path);
}

void CMainFrame::fileSaveAs()
{
    if (currentView) {
        CSVGView *view = currentView;
        QString name;
        view->fileSaveAs(name);
        if (!view->filePath().isEmpty()) {
            for (int i = 0; i < m_tabs->count(); ++i) {
                if (m_tabs->widget(i) != view)
                    continue;
                m_tabs->setTabToolTip(i, view->filePath());
                if (!name.isEmpty())
                    m_tabs->setTabText(i, name);
            }
        }
    }
    updateActions();
}

void CMainFrame::fileSave()
{
    if (!currentView)
        return;
    // The save may run long enough for the tab to be closed, so the view is held weakly and looked
    // up again before its title is touched.
    QPointer<CSVGView> view = currentView;
    view->fileSave();
    // A confirmed cloud save leaves the drawing unmodified: the tab drops its mark.
    if (view && m_tabs->indexOf(view) >= 0)
        updateTabTitle(view);
}

void CMainFrame::filePrint()
{
    if (currentView)
        currentView->filePrint();
}

void CMainFrame::fileSaveASPng()
{
    if (currentView)
        currentView->fileSaveASPng();
}

void CMainFrame::fileSaveASJpg()
{
    if (currentView)
        currentView->fileSaveASJpg();
}

void CMainFrame::fileSaveASDxf()
{
    if (currentView)
        currentView->fileSaveASDxf();
}

QMenu *CMainFrame::tabContextMenu(const QPoint &pt)
{
    return TabContextMenu::create(*this, pt);
}

void CMainFrame::OnCloseTab(QAction *action)
{
    if (m_tabs)
        tabClose(action->data().toInt());
}

void CMainFrame::OnCloseAllTab(QAction *)
{
    // Going from the end keeps the remaining indexes valid as tabs vanish. The new-file page is
    // skipped by tabClose, a refused tab stays while the loop goes on, and closing the last
    // drawing opens a fresh one.
    for (int i = m_tabs->count() - 1; i >= 0; --i)
        tabClose(i);
}

void CMainFrame::OnCloseRightTab(QAction *action)
{
    // With k = 1 and five tabs, indexes 4, 3 and 2 are tried, and tab 1 stays.
    const int k = action->data().toInt();
    for (int i = m_tabs->count() - 1; i > k; --i)
        tabClose(i);
}

void CMainFrame::ReLoadFile(QAction *action)
{
    // The index lookup makes sure the view still sits in a tab; the question comes before
    // reloading, which drops unsaved changes.
    auto *view = qobject_cast<CSVGView *>(action->data().value<QObject *>());
    if (!view || m_tabs->indexOf(view) < 0)
        return;
    if (view->document().isModified() && !confirmCloseTab(view))
        return;
    view->reloadFile();
    updateTabTitle(view);
}

void CMainFrame::preferences()
{
    // The callbacks hold the host by reference; they belong to a dialog that lives on this stack
    // frame, so the reference outlasts them.
    MainFrameHost &host = m_host;
    DialogSettings dialog(
        host.settingsRecordId(), [&host](int id, const QJsonObject &settings) { host.pushServerSettings(id, settings); },
        [&host](const QString &language) { host.setLanguage(language); }, this);
    dialog.exec();
}
