/*
 * Gathers the pointers through which the main window's code reaches its actions, toolbars, menus,
 * docks and input fields. It has data only: each pointer starts as null, and the struct neither
 * creates nor deletes what it points to. MainFrameToolBars picks out an action field by pointer to
 * member, while ModelAlbumPanel reads the dock and the picture window through the frame. Code that
 * may run before a field is set has to test it for null first.
 */
#pragma once

#include <QList>

// The fields are pointers, so naming these classes is enough here. A source file that calls into
// one of the objects must include that class's own header.
class CToolButtonColorMenu;
class CToolButtonComboxMenu;
class QAction;
class QComboBox;
class QDockWidget;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPushButton;
class QToolBar;
class QWidget;

// The main window's actions, toolbars, docks and fields, as MainFrameToolBars
// builds them; the window holds them as a form class of Qt's designer would.
struct MainFrameWidgets
{
    // Buttons above the window, set by start-up.
    QPushButton *dataCenterButton = nullptr;
    QPushButton *designCenterButton = nullptr;
    QPushButton *tutorialButton = nullptr;

    // This list is held by value, which is why QList is included in full. It holds plain pointers,
    // so clearing it deletes no action.
    QList<QAction *> hiddenActions;
    // ModelAlbumPanel::fill returns at once while this is null; otherwise it gives the dock a new
    // list, a fixed width and a title.
    QDockWidget *modelAlbumDock = nullptr;
    // ModelAlbumPanel::showImages searches this window's children for an object of class
    // "ImageViewer". While the pointer is null, a double click on a thumbnail does nothing.
    QMainWindow *imageWindow = nullptr;
    // The tutorial list window, created on first use.
    QWidget *videoWidget = nullptr;

    // Actions, one per command.
    QAction *actionImport = nullptr;
    // Keep the exact type QAction * for these fields: MainFrameToolBars::createCommand takes them
    // as QAction *MainFrameWidgets::*, and a field of another type, even a derived one, could not
    // be passed to it.
    QAction *actionShare = nullptr;
    QAction *actionColor = nullptr;
    QAction *actionExport = nullptr;
    QAction *actionSave = nullptr;
    QAction *actionNote = nullptr;
    QAction *actionCutting = nullptr;
    QAction *actionPrinting = nullptr;
    QAction *actionRefresh = nullptr;
    QAction *actionFillComment = nullptr;
    QAction *actionCopy = nullptr;
    QAction *actionDelete = nullptr;
    QAction *actionMirror = nullptr;
    QAction *actionUndo = nullptr;
    QAction *actionRedo = nullptr;
    QAction *actionMeasure = nullptr;
    QAction *actionCancelMeasure = nullptr;
    QAction *actionScale = nullptr;
    QAction *actionText = nullptr;
    QAction *actionAlignLeftTop = nullptr;
    QAction *actionImageContour = nullptr;
    QAction *actionVectorEngine = nullptr;
    QAction *actionSeparationLine = nullptr;
    QAction *actionPrintImage = nullptr;
    QAction *actionBottom = nullptr;
    QAction *actionNestKit = nullptr;
    QAction *actionDelFeature = nullptr;
    QAction *actionCombine = nullptr;
    QAction *actionUngroup = nullptr;
    QAction *actionSplit = nullptr;
    QAction *actionUnion = nullptr;
    QAction *actionOrientation = nullptr;
    QAction *actionRectangle = nullptr;
    QAction *actionCircle = nullptr;
    QAction *actionEllipse = nullptr;
    QAction *actionImage = nullptr;
    QAction *actionCanvas = nullptr;
    QAction *actionImportFile = nullptr;
    QAction *actionAutoGroup = nullptr;
    QAction *actionModelAlbum = nullptr;
    QAction *actionProjection = nullptr;
    QAction *actionExpand = nullptr;
    QAction *actionInsetExpansion = nullptr;
    QAction *actionMovePoint = nullptr;
    QAction *actionPen = nullptr;
    QAction *actionCropping = nullptr;
    QAction *actionDelNode = nullptr;
    QAction *actionAddNode = nullptr;
    QAction *actionLine = nullptr;
    QAction *actionPolyline = nullptr;
    QAction *actionPolygon = nullptr;
    QAction *actionAlignTop = nullptr;
    QAction *actionAlignBottom = nullptr;
    QAction *actionAlignLeft = nullptr;
    QAction *actionAlignRight = nullptr;
    QAction *actionAlignVertically = nullptr;
    QAction *actionAlignHorizontal = nullptr;
    QAction *actionSameHorizontalSpacing = nullptr;
    QAction *actionSameVerticalSpacing = nullptr;
    QAction *actionSameWidth = nullptr;
    QAction *actionSameHeight = nullptr;
    QAction *actionSameSize = nullptr;
    QAction *actionShowRule = nullptr;
    QAction *actionShowGrid = nullptr;
    QAction *actionLock = nullptr;
    QAction *actionUnlock = nullptr;
    QAction *actionBold = nullptr;
    QAction *actionItalics = nullptr;
    QAction *actionUnderline = nullptr;
    QAction *actionQuit = nullptr;
    QAction *actionClear = nullptr;
    QAction *actionPaste = nullptr;

    // Toolbars: the two rows of each block of "File", the left "Edit" toolbar, "Font".
    QToolBar *fileToolBar = nullptr;
    QToolBar *block1Upper = nullptr;
    QToolBar *block1Lower = nullptr;
    QToolBar *block2Upper = nullptr;
    QToolBar *block2Lower = nullptr;
    QToolBar *editToolBar = nullptr;
    QToolBar *drawToolBar = nullptr;
    QToolBar *fontToolBar = nullptr;
    QMenu *importMenu = nullptr;
    QMenu *editMenu = nullptr;

    // A QFontComboBox is also a QComboBox, so code written for the general class can take either
    // of these two.
    QFontComboBox *fontCombo = nullptr;
    QComboBox *sizeCombo = nullptr;
    CToolButtonColorMenu *textColorButton = nullptr;
    CToolButtonColorMenu *strokeColorButton = nullptr;
    CToolButtonColorMenu *fillColorButton = nullptr;
    CToolButtonComboxMenu *strokeWidthButton = nullptr;
    CToolButtonComboxMenu *dashButton = nullptr;

    QLabel *lengthLabel = nullptr;
    QLabel *heightLabel = nullptr;
    QLineEdit *lengthEdit = nullptr;
    QLineEdit *heightEdit = nullptr;
    QLabel *coordinatesLabel = nullptr;
};
