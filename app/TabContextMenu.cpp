/*
 * Builds the menu for the tab under a point and carries out its file actions. Each action holds
 * what its handler needs as data: the tab's index, the file's path or the view. Closing and
 * reloading go to the main frame, while the two opening actions are passed to the desktop.
 */
#include "app/TabContextMenu.h"

#include "app/CMainFrame.h"
#include "app/CSVGView.h"
#include "app/CTabWidgetEx.h"

#include <QAction>
#include <QActionGroup>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QTabBar>
#include <QUrl>

#include <functional>

// The point is in the tab bar's coordinates. Returns null when it hits no tab or the page there is
// not a CSVGView. The menu has no parent, so the caller must delete it.
QMenu *TabContextMenu::create(CMainFrame &frame, const QPoint &pt)
{
    QTabBar *bar = frame.tabs()->tabBar();
    int index = -1;
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabRect(i).contains(pt)) {
            index = i;
            break;
        }
    }
    auto *view = index >= 0 ? qobject_cast<CSVGView *>(frame.tabs()->widget(index)) : nullptr;
    if (!view)
        return nullptr;
    auto *menu = new QMenu;
    CMainFrame *receiver = &frame;
    auto add = [receiver, menu](const QString &text, const QVariant &data,
                                const std::function<void(QAction *)> &slot) {
        QAction *action = menu->addAction(text);
        action->setData(data);
        // A group of its own for each action, because the group's signal passes the triggered
        // action to the slot, which reads the data from it. The menu owns the group, and the
        // receiver as context ends the connection when it is destroyed.
        auto *group = new QActionGroup(menu);
        group->addAction(action);
        QObject::connect(group, &QActionGroup::triggered, receiver, slot);
    };
    add(CMainFrame::tr("Close Document"), index, [receiver](QAction *a) { receiver->OnCloseTab(a); });
    add(CMainFrame::tr("Close All Document"), index, [receiver](QAction *a) { receiver->OnCloseAllTab(a); });
    add(CMainFrame::tr("Close Right Document"), index, [receiver](QAction *a) { receiver->OnCloseRightTab(a); });
    // A view without a path gets the three closing actions only.
    if (!view->filePath().isEmpty()) {
        menu->addSeparator();
        add(CMainFrame::tr("Open directory"), view->filePath(),
            [](QAction *a) { showInFolder(a->data().toString()); });
        add(CMainFrame::tr("Open with default program"), view->filePath(),
            [](QAction *a) { openWithDesktop(a->data().toString()); });
        add(CMainFrame::tr("Reload file"), QVariant::fromValue(static_cast<QObject *>(view)),
            [receiver](QAction *a) { receiver->ReLoadFile(a); });
    }
    return menu;
}

void TabContextMenu::showInFolder(const QString &path)
{
    const QFileInfo file(path);
    // The desktop's file manager shows the file selected in its folder; where
    // none answers, the folder is opened as any other location.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // Made absolute because another process resolves it, and a relative path would mean nothing
    // there.
    call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString()} << QString();
    // Blocks the caller for up to five seconds; an error or a timeout is not a ReplyMessage and
    // leads to opening the folder.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
}

void TabContextMenu::openWithDesktop(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
