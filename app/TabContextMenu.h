#pragma once

class CMainFrame;
class QMenu;
class QPoint;
class QString;

// The menu of a drawing's tab: close it, all drawings or those to its right;
// for a drawing from a file also show it in its folder, open it with the
// desktop's program or read it again.
class TabContextMenu
{
public:
    // Null when no drawing's tab is at pt (tab bar coordinates); the caller runs and deletes it.
    static QMenu *create(CMainFrame &frame, const QPoint &pt);

private:
    static void showInFolder(const QString &path);
    static void openWithDesktop(const QString &path);
};
