/*
 * Builds the main window and handles what concerns it as a whole: language, closing, the status
 * bar and the model album dock. The constructor sets up toolbars, status bar, album window, tabs
 * and dock in an order that matters, since adding the first tab already runs tabcurrentChanged.
 * Toolbar work goes to short-lived MainFrameToolBars objects that act on this window, and
 * application-wide settings come from the host. Closing asks about the tabs first and stores the
 * window layout only once nothing was refused.
 */
#include "app/CMainFrame.h"

#include "app/AppResources.h"
#include "app/CNewFileView.h"
#include "app/CSVGView.h"
#include "app/CTabWidgetEx.h"
#include "app/CToolButtonColorMenu.h"
#include "app/CToolButtonComboxMenu.h"
#include "app/DrawingDialogFactory.h"
#include "app/MainFrameHost.h"
#include "app/MainFrameToolBars.h"
#include "app/ModelAlbumPanel.h"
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
#include <QMenu>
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



CMainFrame::CMainFrame(MainFrameHost &host, QWidget *parent) : QMainWindow(parent), m_host(host)
{
    // Comes before the toolbars are built, so that pictures from the library's resources can
    // already be found.
    ensureAppResources();
    m_host.setMainWindow(this);
    setWindowTitle(QStringLiteral("BRIVANTO"));

    MainFrameToolBars(*this).build();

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
    // With no factory installed, or no viewer made by it, the album window is simply left empty.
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
    // Has to be connected before the first addTab below, whose currentChanged signal sets off the
    // first drawing.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CMainFrame::tabcurrentChanged);
    m_tabs->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tabs->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pt) {
        QMenu *menu = tabContextMenu(pt);
        if (!menu)
            return;
        menu->exec(m_tabs->tabBar()->mapToGlobal(pt));
        delete menu;
    });

    // Set before the first tab is added, because canvasRect() answers from this rectangle and a
    // drawing may be created during addTab.
    const QSize canvas = CSVGContext::instance().canvasSize();
    canvasRectangle = QRectF(0, 0, canvas.width(), canvas.height());

    // Adding the first tab makes it current, which creates the first drawing before it.
    auto *newFileView = new CNewFileView;
    m_tabs->addTab(newFileView, QString(QChar(0x254B)));
    // Looked up again after adding: the drawing inserted before this page has moved it, so an
    // index taken earlier could be that of the drawing.
    const int newFileIndex = m_tabs->indexOf(newFileView);
    // The style decides on which side of a tab the close button sits, so the side is asked for
    // rather than assumed.
    const auto closeSide = static_cast<QTabBar::ButtonPosition>(
        m_tabs->tabBar()->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, m_tabs->tabBar()));
    if (QWidget *closeButton = m_tabs->tabBar()->tabButton(newFileIndex, closeSide)) {
        // The "+" page gets no close button. Setting null only takes the button off the tab and
        // hides it; the tab bar does not delete it, hence deleteLater.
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
    // imageWindow is a child of this window. Deleting it here takes it off the list of children,
    // so the base destructor does not delete it a second time.
    delete imageWindow;
    imageWindow = nullptr;
}

CSVGRect CMainFrame::canvasRect() const
{
    return CSVGRect(canvasRectangle.x(), canvasRectangle.y(), canvasRectangle.width(), canvasRectangle.height());
}

void CMainFrame::showCoordinates(const QPointF &point)
{
    if (!coordinatesLabel)
        return;
    // Six significant digits, not six decimals: 12.5 and 3 show as "(12.5,3)", while 1234567 shows
    // as 1.23457e+06.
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
    MainFrameToolBars(*this).retranslate();
}

void CMainFrame::adjustToolbarWidths()
{
    MainFrameToolBars(*this).fitWidths(m_host.language());
}

void CMainFrame::changeLanguage(QString lang)
{
    m_host.setLanguage(lang);
    retranslateUi();
    // After the texts have changed, as the widths are fitted for the language now set.
    adjustToolbarWidths();
}

bool CMainFrame::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::LanguageChange:
        retranslateUi();
        break;
    case QEvent::WindowActivate:
        // The button's clicked signal is sent only if a HoverMove has reached the window before,
        // so the very first activation normally does nothing. Emitting the signal runs the
        // connected slots without pressing the button.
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
    // Closing the box or pressing Escape counts as Cancel, so only the Continue button gives true.
    return box.clickedButton() == goOn;
}

bool CMainFrame::confirmCloseAll()
{
    // Stops at the first refusal, so later tabs are not asked about. The loop itself removes no
    // tab, and every page is passed on, the "+" page included.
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
    // Ends dialogs still open, at any depth below the window, so that none stays behind or keeps
    // its own event loop running after the window has closed.
    for (QDialog *dialog : findChildren<QDialog *>())
        dialog->done(1);
    e->accept();
    QSettings settings;
    // The 0 is the layout's version number: restoreState accepts the saved state only when given
    // the same one.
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
        ModelAlbumPanel(*this).fill(currentView->albumUrls());
        return;
    }
    // The dock has just been hidden and the layout settles only in later events, so the view is
    // refreshed 10 ms afterwards. The factor 1.000001 leaves the scale practically as it was: 1000
    // units become 1000.001. The current view may be gone by then, so it is checked again, and
    // with this as context the call is dropped if the window is destroyed first.
    QTimer::singleShot(10, this, [this] {
        if (!currentView)
            return;
        currentView->zoomAt(1.000001, 1.000001, currentView->rect().center());
        updateGeometry();
    });
}

void CMainFrame::showPreview()
{
    // Switches the dock alone; unlike showModelAlbum it neither tells the current view nor fills
    // the album.
    if (modelAlbumDock)
        modelAlbumDock->setVisible(!modelAlbumDock->isVisible());
}
