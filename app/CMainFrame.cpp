#include "app/CMainFrame.h"

#include "app/AppResources.h"
#include "app/CMainFrameActionTable.h"
#include "app/CNewFileView.h"
#include "app/CSVGView.h"
#include "app/CTabWidgetEx.h"
#include "app/CToolButtonColorMenu.h"
#include "app/CToolButtonComboxMenu.h"
#include "app/DrawingDialogFactory.h"
#include "app/MainFrameHost.h"
#include "cloud/NetworkCheck.h"
#include "svg/context/CSVGContext.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QDockWidget>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>


namespace {

QToolBar *makeRow()
{
    auto *row = new QToolBar;
    row->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    row->setMovable(false);
    row->setStyleSheet(QStringLiteral("QToolBar { spacing: 0px; }"));
    return row;
}

QWidget *makeBlock(QToolBar *upper, QToolBar *lower)
{
    auto *block = new QWidget;
    auto *layout = new QVBoxLayout(block);
    layout->addWidget(upper);
    layout->addWidget(lower);
    return block;
}

// Read once per process, as the toolbar layout is fixed at construction.
int leftToolBarWidth()
{
    static const int width = CSVGContext::instance().value(QStringLiteral("LeftToolBarWidth")).toInt();
    return width;
}

} // namespace

QAction *CMainFrame::createCommand(QAction *CMainFrame::*field, QWidget *container, QMenu *menu)
{
    int count = 0;
    const CMainFrameActionSpec *specs = mainFrameActionSpecs(count);
    const CMainFrameActionSpec *spec = nullptr;
    for (int i = 0; i < count && !spec; ++i) {
        if (specs[i].field == field)
            spec = &specs[i];
    }
    Q_ASSERT(spec);
    auto *action = new QAction(tr(spec->text), this);
    if (spec->picture)
        action->setIcon(QIcon(QStringLiteral(":/images/") + QLatin1String(spec->picture)));
    if (spec->command != NoCanvasCommand) {
        action->setCheckable(spec->checkable);
        const CanvasCommandId command = spec->command;
        const bool checkable = spec->checkable;
        connect(action, &QAction::triggered, this, [this, command, checkable](bool checked) {
            runCanvasCommand(command, checkable ? QVariant(checked) : QVariant());
        });
    } else if (spec->toggled) {
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, spec->toggled);
    } else if (spec->slot) {
        connect(action, &QAction::triggered, this, spec->slot);
    }
    if (menu)
        menu->addAction(action);
    if (container)
        container->addAction(action);
    this->*field = action;
    return action;
}

CMainFrame::CMainFrame(MainFrameHost &host, QWidget *parent) : QMainWindow(parent), m_host(host)
{
    ensureAppResources();
    m_host.setMainWindow(this);
    setWindowTitle(QStringLiteral("BRIVANTO"));

    createFileToolBar();
    createEditMenu();
    createDrawToolBar();
    createCommand(&CMainFrame::actionAutoGroup, block2Lower)->setVisible(false);
    createFontToolBar();
    createAlignToolBar();
    createColorToolBar();

    QToolBar *canvasBar = addToolBar(tr("Canvas"));
    createCommand(&CMainFrame::actionShowRule, canvasBar);
    createCommand(&CMainFrame::actionShowGrid, canvasBar);
    removeToolBar(canvasBar);
    QToolBar *lockBar = addToolBar(tr("Lock"));
    createCommand(&CMainFrame::actionLock, lockBar);
    createCommand(&CMainFrame::actionUnlock, lockBar);
    removeToolBar(lockBar);

    statusBar()->setSizeGripEnabled(false);
    coordinatesLabel = new QLabel(QStringLiteral("(0,0)"), this);
    coordinatesLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    coordinatesLabel->setMinimumSize(200, 15);
    statusBar()->addWidget(coordinatesLabel);

    // The album's picture window; its viewer comes with the drawing dialogs.
    imageWindow = new QMainWindow(this);
    imageWindow->setWindowTitle(tr("Model Album"));
    imageWindow->setMinimumSize(800, 600);
    auto *imageArea = new QWidget(imageWindow);
    auto *imageLayout = new QVBoxLayout(imageArea);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->setSpacing(0);
    if (DrawingDialogFactory *dialogs = DrawingDialogFactory::current()) {
        if (QWidget *viewer = dialogs->createImageViewer(imageArea))
            imageLayout->addWidget(viewer);
    }
    imageWindow->setCentralWidget(imageArea);

    for (QAction *action : qAsConst(hiddenActions))
        action->setVisible(false);

    currentView = nullptr;
    m_tabs = new CTabWidgetEx(this);
    m_tabs->setTabsClosable(true);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CMainFrame::tabcurrentChanged);
    m_tabs->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tabs->tabBar(), &QWidget::customContextMenuRequested, this, &CMainFrame::OncustomContextMenuRequested);

    const QSize canvas = CSVGContext::instance().canvasSize();
    canvasRectangle = QRectF(0, 0, canvas.width(), canvas.height());

    // Adding the first tab makes it current, which creates the first drawing before it.
    auto *newFileView = new CNewFileView;
    m_tabs->addTab(newFileView, QString(QChar(0x254B)));
    const int newFileIndex = m_tabs->indexOf(newFileView);
    const auto closeSide = static_cast<QTabBar::ButtonPosition>(
        m_tabs->tabBar()->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, m_tabs->tabBar()));
    if (QWidget *closeButton = m_tabs->tabBar()->tabButton(newFileIndex, closeSide)) {
        m_tabs->tabBar()->setTabButton(newFileIndex, closeSide, nullptr);
        closeButton->deleteLater();
    }

    connect(m_tabs, &QTabWidget::tabCloseRequested, this, &CMainFrame::tabClose);
    setCentralWidget(m_tabs);
    setAcceptDrops(true);
    menuBar()->hide();

    modelAlbumDock = new QDockWidget(this);
    modelAlbumDock->setAllowedAreas(Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, modelAlbumDock);
    modelAlbumDock->setFeatures(modelAlbumDock->features() &
                                ~(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable));
    adjustToolbarWidths();
    modelAlbumDock->hide();
}

CMainFrame::~CMainFrame()
{
    delete videoWidget;
    videoWidget = nullptr;
    delete imageWindow;
    imageWindow = nullptr;
}

void CMainFrame::createFileToolBar()
{
    fileToolBar = addToolBar(tr("File"));
    fileToolBar->setMovable(false);
    const int leftWidth = leftToolBarWidth();

    block1Upper = makeRow();
    block1Lower = makeRow();
    QWidget *block1 = makeBlock(block1Upper, block1Lower);
    block1->setFixedWidth(leftWidth);
    fileToolBar->addWidget(block1);
    fileToolBar->addSeparator();

    importMenu = menuBar()->addMenu(tr("Import"));
    createCommand(&CMainFrame::actionImport, block1Upper, importMenu)->setShortcut(QKeySequence::Open);
    hiddenActions << actionImport;
    createCommand(&CMainFrame::actionExport, block1Lower, importMenu)->setPriority(QAction::LowPriority);
    hiddenActions << actionExport;
    importMenu->addSeparator();
    createCommand(&CMainFrame::actionShare, block1Upper, importMenu);
    createCommand(&CMainFrame::actionSave, block1Lower, importMenu)->setShortcut(QKeySequence::Save);

    auto *sizeBlock = new QWidget;
    auto *sizeGrid = new QGridLayout(sizeBlock);
    lengthLabel = new QLabel(tr("Length:"), sizeBlock);
    heightLabel = new QLabel(tr("Height:"), sizeBlock);
    lengthEdit = new QLineEdit(sizeBlock);
    heightEdit = new QLineEdit(sizeBlock);
    const int editWidth = 15 * QFontMetrics(QApplication::font()).horizontalAdvance(QLatin1Char('8'));
    const QString zero = CSVGContext::lengthText(0, false, CSVGContext::instance().unit(), 2);
    for (QLineEdit *edit : {lengthEdit, heightEdit}) {
        edit->setReadOnly(true);
        edit->setFixedWidth(editWidth);
        edit->setText(zero);
    }
    sizeGrid->addWidget(lengthLabel, 0, 0);
    sizeGrid->addWidget(lengthEdit, 0, 1);
    sizeGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    sizeGrid->addWidget(heightLabel, 1, 0);
    sizeGrid->addWidget(heightEdit, 1, 1);
    sizeGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    fileToolBar->addWidget(sizeBlock);
    importMenu->addSeparator();

    block2Upper = makeRow();
    block2Lower = makeRow();
    fileToolBar->addWidget(makeBlock(block2Upper, block2Lower));
    fileToolBar->addSeparator();
    auto *filler = new QWidget;
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    fileToolBar->addWidget(filler);

    createCommand(&CMainFrame::actionCutting, block2Upper, importMenu);
    createCommand(&CMainFrame::actionPrinting, block2Upper, importMenu)->setShortcut(QKeySequence::Print);
    hiddenActions << actionPrinting;
    createCommand(&CMainFrame::actionRefresh, block2Upper);
    createCommand(&CMainFrame::actionFillComment, block2Upper);
    hiddenActions << actionFillComment;
    createCommand(&CMainFrame::actionCopy, block2Upper)->setShortcut(QKeySequence::Copy);
    createCommand(&CMainFrame::actionDelete, block2Upper)->setShortcut(QKeySequence::Delete);
    createCommand(&CMainFrame::actionMirror, block2Upper);
    createCommand(&CMainFrame::actionUndo, block2Upper)->setShortcut(QKeySequence::Undo);
    createCommand(&CMainFrame::actionRedo, block2Upper)->setShortcut(QKeySequence::Redo);
    createCommand(&CMainFrame::actionMeasure, block2Upper);
    createCommand(&CMainFrame::actionCancelMeasure, block2Upper);
    createCommand(&CMainFrame::actionScale, block2Upper);
    createCommand(&CMainFrame::actionText, block2Upper);
    createCommand(&CMainFrame::actionAlignLeftTop, block2Upper)->setVisible(false);
    createCommand(&CMainFrame::actionImageContour, block2Upper)->setVisible(false);
    createCommand(&CMainFrame::actionVectorEngine, block2Upper)->setVisible(false);
    createCommand(&CMainFrame::actionSeparationLine, block2Upper);

    createCommand(&CMainFrame::actionBottom, block2Lower);
    createCommand(&CMainFrame::actionNestKit, block2Lower);
    createCommand(&CMainFrame::actionDelFeature, block2Lower);
    createCommand(&CMainFrame::actionCombine, block2Lower);
    createCommand(&CMainFrame::actionUngroup, block2Lower);
    createCommand(&CMainFrame::actionSplit, block2Lower);
    createCommand(&CMainFrame::actionUnion, block2Lower);
    createCommand(&CMainFrame::actionOrientation, block2Lower);
    createCommand(&CMainFrame::actionRectangle, block2Lower);
    createCommand(&CMainFrame::actionCircle, block2Lower);
    createCommand(&CMainFrame::actionEllipse, block2Lower)->setVisible(false);
    createCommand(&CMainFrame::actionImage, block2Lower);
    createCommand(&CMainFrame::actionCanvas, block2Lower);
    createCommand(&CMainFrame::actionImportFile, block2Lower)->setVisible(false);
    createCommand(&CMainFrame::actionColor, block1Upper)->setVisible(false);
    createCommand(&CMainFrame::actionNote, block1Lower)->setVisible(false);
    importMenu->addSeparator();

    editToolBar = new QToolBar(tr("Edit"), this);
    editToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    editToolBar->setMovable(false);
    editToolBar->setStyleSheet(QStringLiteral("QToolBar { spacing: 0px; }"));
    addToolBar(Qt::LeftToolBarArea, editToolBar);
    editToolBar->setMinimumWidth(leftWidth + 6);
    createCommand(&CMainFrame::actionModelAlbum, editToolBar);
    createCommand(&CMainFrame::actionProjection, editToolBar);
    createCommand(&CMainFrame::actionExpand, editToolBar);
    createCommand(&CMainFrame::actionInsetExpansion, editToolBar);
    createCommand(&CMainFrame::actionMovePoint, editToolBar);
    createCommand(&CMainFrame::actionPen, editToolBar);
    createCommand(&CMainFrame::actionCropping, editToolBar);
    createCommand(&CMainFrame::actionDelNode, editToolBar);
    createCommand(&CMainFrame::actionAddNode, editToolBar);

    createCommand(&CMainFrame::actionQuit, nullptr, importMenu)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(actionQuit, &QAction::triggered, this, &QWidget::close);
}

void CMainFrame::createEditMenu()
{
    editMenu = menuBar()->addMenu(tr("Edit"));
    editMenu->addSeparator();
    createCommand(&CMainFrame::actionClear, nullptr, editMenu);
    editMenu->addSeparator();
    editMenu->addSeparator();
    createCommand(&CMainFrame::actionPaste, nullptr, editMenu)->setShortcut(QKeySequence::Paste);
}

void CMainFrame::createDrawToolBar()
{
    drawToolBar = addToolBar(tr("Draw"));
    drawToolBar->setMovable(false);
    drawToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    createCommand(&CMainFrame::actionLine, drawToolBar)->setVisible(false);
    createCommand(&CMainFrame::actionPolyline, drawToolBar)->setVisible(false);
    createCommand(&CMainFrame::actionPolygon, drawToolBar)->setVisible(false);
    createCommand(&CMainFrame::actionPrintImage, block2Upper)->setVisible(false);
}

void CMainFrame::createFontToolBar()
{
    fontToolBar = addToolBar(tr("Font"));
    fontCombo = new QFontComboBox(fontToolBar);
    fontCombo->setFixedWidth(150);
    connect(fontCombo, &QComboBox::textActivated, this, &CMainFrame::OntextFamily);
    fontToolBar->addWidget(fontCombo);

    sizeCombo = new QComboBox(fontToolBar);
    sizeCombo->setObjectName(QStringLiteral("comboSize"));
    sizeCombo->setEditable(true);
    sizeCombo->setFixedWidth(80);
    for (int size : QFontDatabase::standardSizes())
        sizeCombo->addItem(QString::number(size));
    sizeCombo->setCurrentText(QStringLiteral("24"));
    connect(sizeCombo, &QComboBox::textActivated, this, &CMainFrame::OntextSize);
    fontToolBar->addWidget(sizeCombo);

    QFont bold;
    bold.setBold(true);
    createCommand(&CMainFrame::actionBold, fontToolBar)->setFont(bold);
    QFont italic;
    italic.setItalic(true);
    createCommand(&CMainFrame::actionItalics, fontToolBar)->setFont(italic);
    QFont underline;
    underline.setUnderline(true);
    createCommand(&CMainFrame::actionUnderline, fontToolBar)->setFont(underline);

    textColorButton = new CToolButtonColorMenu(0, Qt::blue, fontToolBar);
    textColorButton->setCheckable(false);
    connect(textColorButton, &CToolButtonColorMenu::ColorSelected, this, &CMainFrame::OntextColor);
    fontToolBar->addWidget(textColorButton);
    fontToolBar->hide();
}

void CMainFrame::createAlignToolBar()
{
    QToolBar *alignBar = addToolBar(tr("Align"));
    for (QAction *CMainFrame::*field :
         {&CMainFrame::actionAlignTop, &CMainFrame::actionAlignBottom, &CMainFrame::actionAlignLeft,
          &CMainFrame::actionAlignRight, &CMainFrame::actionAlignVertically, &CMainFrame::actionAlignHorizontal,
          &CMainFrame::actionSameHorizontalSpacing, &CMainFrame::actionSameVerticalSpacing,
          &CMainFrame::actionSameWidth, &CMainFrame::actionSameHeight, &CMainFrame::actionSameSize})
        createCommand(field, alignBar);
    removeToolBar(alignBar);
}

void CMainFrame::createColorToolBar()
{
    QToolBar *colorBar = addToolBar(tr("Color"));
    auto setUpStyleButton = [](CToolButtonComboxMenu *button) {
        button->setFixedSize(100, 32);
        button->setIconSize(QSize(100, 32));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    };
    strokeWidthButton = new CToolButtonComboxMenu(0, 1, colorBar);
    setUpStyleButton(strokeWidthButton);
    connect(strokeWidthButton, &CToolButtonComboxMenu::OnSelected, this, &CMainFrame::OnStrokeWidth);
    colorBar->addWidget(strokeWidthButton);
    colorBar->setIconSize(QSize(160, 32));

    dashButton = new CToolButtonComboxMenu(1, 0, colorBar);
    setUpStyleButton(dashButton);
    connect(dashButton, &CToolButtonComboxMenu::OnSelected, this, &CMainFrame::OnStrokeDashType);
    colorBar->addWidget(dashButton);

    strokeColorButton = new CToolButtonColorMenu(1, Qt::black, colorBar);
    strokeColorButton->setFixedWidth(40);
    strokeColorButton->setCheckable(false);
    connect(strokeColorButton, &CToolButtonColorMenu::ColorSelected, this, &CMainFrame::OnStrokeColor);
    colorBar->addWidget(strokeColorButton);

    fillColorButton = new CToolButtonColorMenu(2, Qt::blue, colorBar);
    fillColorButton->setFixedWidth(40);
    fillColorButton->setCheckable(false);
    connect(fillColorButton, &CToolButtonColorMenu::ColorSelected, this, &CMainFrame::OnFillColor);
    connect(fillColorButton, &CToolButtonColorMenu::colorSelectedRadient, this, &CMainFrame::OnFillUrl);
    connect(fillColorButton, &CToolButtonColorMenu::colorSelectedPattern, this, &CMainFrame::OnFillUrl);
    colorBar->addWidget(fillColorButton);
    removeToolBar(colorBar);
}

CSVGRect CMainFrame::canvasRect() const
{
    return CSVGRect(canvasRectangle.x(), canvasRectangle.y(), canvasRectangle.width(), canvasRectangle.height());
}

void CMainFrame::showCoordinates(const QPointF &point)
{
    if (!coordinatesLabel)
        return;
    coordinatesLabel->setText(QStringLiteral("(") + QString::number(point.x(), 'g', 6) + QStringLiteral(",") +
                              QString::number(point.y(), 'g', 6) + QStringLiteral(")"));
}

void CMainFrame::updateSizeFields(double length, double height)
{
    if (!lengthEdit || !heightEdit)
        return;
    const int unit = CSVGContext::instance().unit();
    lengthEdit->setText(CSVGContext::lengthText(length, false, unit, 2));
    heightEdit->setText(CSVGContext::lengthText(height, false, unit, 2));
}

bool CMainFrame::isInternetConnected()
{
    return NetworkCheck::isOnline(QUrl(m_host.apiBaseUrl()));
}

void CMainFrame::retranslateUi()
{
    int count = 0;
    const CMainFrameActionSpec *specs = mainFrameActionSpecs(count);
    for (int i = 0; i < count; ++i) {
        QAction *action = this->*specs[i].field;
        // Actions without a short label keep their full one, in the new language.
        if (action)
            action->setText(tr(specs[i].retranslated ? specs[i].retranslated : specs[i].text));
    }
    if (lengthLabel)
        lengthLabel->setText(tr("Length:"));
    if (heightLabel)
        heightLabel->setText(tr("Height:"));
    if (dataCenterButton)
        dataCenterButton->setText(tr("Data Center"));
    if (designCenterButton)
        designCenterButton->setText(tr("Design Center"));
    if (tutorialButton)
        tutorialButton->setText(tr("Tutorial"));
}

void CMainFrame::adjustToolbarWidths()
{
    const int cjkWidth = QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromUtf8("\u5fae"));
    const double factor = m_host.language().compare(QLatin1String("zh_CN"), Qt::CaseInsensitive) == 0 ? 5.5 : 8.0;
    const int toolWidth = static_cast<int>(factor * cjkWidth);
    qDebug().noquote() << "current font: " + QApplication::font().family() + "max tool width: " + QString::number(toolWidth) +
                    "px";
    auto fit = [](QToolBar *bar, int width) {
        if (!bar)
            return;
        // The rule's width is a floor: a row whose translated label needs more
        // gets buttons that wide, so that no label is cut short.
        for (QAction *action : bar->actions()) {
            if (QWidget *widget = bar->widgetForAction(action))
                width = qMax(width, widget->sizeHint().width());
        }
        for (QAction *action : bar->actions()) {
            if (QWidget *widget = bar->widgetForAction(action))
                widget->setFixedWidth(width);
        }
    };
    fit(block2Upper, toolWidth);
    fit(block2Lower, toolWidth);
    const int leftWidth = static_cast<int>(CSVGContext::instance().value(QStringLiteral("LeftToolBarWidth")).toInt() * 0.4);
    fit(block1Upper, leftWidth);
    fit(block1Lower, leftWidth);
    fit(editToolBar, 2 * leftWidth);
    if (QWidget *block1 = block1Upper ? block1Upper->parentWidget() : nullptr) {
        // Room for the row's buttons, those the user's rights show later
        // included, with the margin the rule leaves around two buttons.
        int buttons = 0;
        for (QToolBar *row : {block1Upper, block1Lower}) {
            int width = 0;
            for (QAction *action : row->actions()) {
                QWidget *widget = row->widgetForAction(action);
                if (widget && !hiddenActions.contains(action))
                    width += widget->width();
            }
            buttons = qMax(buttons, width);
        }
        block1->setFixedWidth(qMax(leftToolBarWidth(), buttons + leftToolBarWidth() - 2 * leftWidth));
    }
}

void CMainFrame::changeLanguage(QString lang)
{
    m_host.setLanguage(lang);
    retranslateUi();
    adjustToolbarWidths();
}

bool CMainFrame::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::LanguageChange:
        retranslateUi();
        break;
    case QEvent::WindowActivate:
        if (property("is_shown").toBool() && designCenterButton)
            emit designCenterButton->clicked(false);
        break;
    case QEvent::HoverMove:
        setProperty("is_shown", true);
        break;
    default:
        break;
    }
    return QMainWindow::event(e);
}

bool CMainFrame::askToContinue(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, tr("Warning"), text, QMessageBox::Cancel, this);
    box.button(QMessageBox::Cancel)->setText(tr("Cancel"));
    QPushButton *goOn = box.addButton(tr("Continue"), QMessageBox::AcceptRole);
    box.exec();
    return box.clickedButton() == goOn;
}

bool CMainFrame::confirmCloseAll()
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (!confirmCloseTab(m_tabs->widget(i)))
            return false;
    }
    return true;
}

void CMainFrame::closeEvent(QCloseEvent *e)
{
    if (!confirmCloseAll()) {
        e->ignore();
        return;
    }
    for (QDialog *dialog : findChildren<QDialog *>())
        dialog->done(1);
    e->accept();
    QSettings settings;
    settings.setValue(QStringLiteral("main_frame_state"), saveState(0));
    settings.setValue(QStringLiteral("main_frame_geometry"), saveGeometry());
}

void CMainFrame::showModelAlbum(bool b)
{
    if (modelAlbumDock)
        modelAlbumDock->setVisible(b);
    if (!currentView)
        return;
    currentView->setModelAlbumShown(b);
    if (b) {
        fillModelAlbum(currentView->albumUrls());
        return;
    }
    QTimer::singleShot(10, this, [this] {
        if (!currentView)
            return;
        currentView->zoomAt(1.000001, 1.000001, currentView->rect().center());
        updateGeometry();
    });
}

void CMainFrame::showPreview()
{
    if (modelAlbumDock)
        modelAlbumDock->setVisible(!modelAlbumDock->isVisible());
}
