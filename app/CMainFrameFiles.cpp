#include "app/CMainFrame.h"

#include "app/CSVGView.h"
#include "app/CTabWidgetEx.h"
#include "app/DialogSettings.h"
#include "app/MainFrameHost.h"
#include "app/UserChooser.h"

#include <QAction>
#include <QActionGroup>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QTabBar>
#include <QUrl>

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
    if (currentView)
        currentView->fileSave();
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
    QTabBar *bar = m_tabs->tabBar();
    int index = -1;
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabRect(i).contains(pt)) {
            index = i;
            break;
        }
    }
    auto *view = index >= 0 ? qobject_cast<CSVGView *>(m_tabs->widget(index)) : nullptr;
    if (!view)
        return nullptr;
    auto *menu = new QMenu;
    auto add = [this, menu](const QString &text, const QVariant &data, void (CMainFrame::*slot)(QAction *)) {
        QAction *action = menu->addAction(text);
        action->setData(data);
        auto *group = new QActionGroup(menu);
        group->addAction(action);
        connect(group, &QActionGroup::triggered, this, slot);
    };
    add(tr("Close Document"), index, &CMainFrame::OnCloseTab);
    add(tr("Close All Document"), index, &CMainFrame::OnCloseAllTab);
    add(tr("Close Right Document"), index, &CMainFrame::OnCloseRightTab);
    if (!view->filePath().isEmpty()) {
        menu->addSeparator();
        add(tr("Open directory"), view->filePath(), &CMainFrame::OpenFolder);
        add(tr("Open with default program"), view->filePath(), &CMainFrame::OpenByDefault);
        add(tr("Reload file"), QVariant::fromValue(static_cast<QObject *>(view)), &CMainFrame::ReLoadFile);
    }
    return menu;
}

void CMainFrame::OncustomContextMenuRequested(QPoint pt)
{
    QMenu *menu = tabContextMenu(pt);
    if (!menu)
        return;
    menu->exec(m_tabs->tabBar()->mapToGlobal(pt));
    delete menu;
}

void CMainFrame::OnCloseTab(QAction *action)
{
    if (m_tabs)
        tabClose(action->data().toInt());
}

void CMainFrame::OnCloseAllTab(QAction *)
{
    for (int i = m_tabs->count() - 1; i >= 0; --i)
        tabClose(i);
}

void CMainFrame::OnCloseRightTab(QAction *action)
{
    const int k = action->data().toInt();
    for (int i = m_tabs->count() - 1; i > k; --i)
        tabClose(i);
}

void CMainFrame::OpenFolder(QAction *action)
{
    const QFileInfo file(action->data().toString());
    // The desktop's file manager shows the file selected in its folder; where
    // none answers, the folder is opened as any other location.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
}

void CMainFrame::OpenByDefault(QAction *action)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(action->data().toString()));
}

void CMainFrame::ReLoadFile(QAction *action)
{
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
    MainFrameHost &host = m_host;
    DialogSettings dialog(
        host.settingsRecordId(), [&host](int id, const QJsonObject &settings) { host.pushServerSettings(id, settings); },
        [&host](const QString &language) { host.setLanguage(language); }, this);
    dialog.exec();
}
