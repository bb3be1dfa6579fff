#pragma once

#include "app/MainFrameWidgets.h"

class CMainFrame;
class QMenu;
class QString;
class QWidget;

// Builds the main window's actions from its action table into the toolbars
// and menus, names them in the current language, fits the toolbar widths and
// turns the editing actions on and off.
class MainFrameToolBars
{
public:
    explicit MainFrameToolBars(CMainFrame &frame);

    void build();
    void retranslate();
    // The buttons' widths for the language's labels.
    void fitWidths(const QString &language);
    void setEditingEnabled(bool enabled);

private:
    QAction *createCommand(QAction *MainFrameWidgets::*field, QWidget *container, QMenu *menu = nullptr);
    void createFileToolBar();
    void createEditMenu();
    void createDrawToolBar();
    void createFontToolBar();
    void createAlignToolBar();
    void createColorToolBar();

    CMainFrame &m_frame;
};
