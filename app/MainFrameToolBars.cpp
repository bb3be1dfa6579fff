/*
 * Fills the main window with its toolbars, its Import and Edit menus and their actions, and later
 * relabels, resizes and enables them. What later calls need is stored in the window's own
 * MainFrameWidgets fields, so this class holds only a reference to the window. build() comes first
 * and takes each action's text, icon and target from the action table through createCommand().
 * retranslate() walks the same table to set new labels, and fitWidths() measures the buttons as
 * they are labelled at that moment, so it belongs after a change of language. setEditingEnabled()
 * works through fixed lists of the same fields.
 */
#include "app/MainFrameToolBars.h"

#include "app/CMainFrame.h"
#include "app/CMainFrameActionTable.h"
#include "app/CToolButtonColorMenu.h"
#include "app/CToolButtonComboxMenu.h"
#include "svg/context/CSVGContext.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The row is not registered with the main window: it acts as an ordinary widget that makeBlock()
// stacks in a block, which is how two rows of buttons fit into one window toolbar.
QToolBar *makeRow()
{
    auto *row = new QToolBar;
    row->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    row->setMovable(false);
    row->setStyleSheet(QStringLiteral("QToolBar { spacing: 0px; }"));
    return row;
}

// Adding the rows to the layout makes block their parent, so they are destroyed with it.
// fitWidths() depends on this nesting: it finds the first block through
// block1Upper->parentWidget().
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

// Creates no widgets yet; the window must outlive this object, as every method works through the
// reference.
MainFrameToolBars::MainFrameToolBars(CMainFrame &frame) : m_frame(frame) {}

// The file toolbar has to come first: it makes the block rows that the Auto Group command here and
// createDrawToolBar() add to. The order of the calls also sets the order of the menus and of the
// toolbars in the window.
void MainFrameToolBars::build()
{
    createFileToolBar();
    createEditMenu();
    createDrawToolBar();
    createCommand(&CMainFrame::actionAutoGroup, m_frame.block2Lower)->setVisible(false);
    createFontToolBar();
    createAlignToolBar();
    createColorToolBar();

    // This bar and the lock bar below are taken out of the window again once filled. Removing a
    // toolbar hides it without deleting it, and the actions belong to the window, so their fields
    // stay valid for retranslate() and setEditingEnabled().
    QToolBar *canvasBar = m_frame.addToolBar(CMainFrame::tr("Canvas"));
    createCommand(&CMainFrame::actionShowRule, canvasBar);
    createCommand(&CMainFrame::actionShowGrid, canvasBar);
    m_frame.removeToolBar(canvasBar);
    QToolBar *lockBar = m_frame.addToolBar(CMainFrame::tr("Lock"));
    createCommand(&CMainFrame::actionLock, lockBar);
    createCommand(&CMainFrame::actionUnlock, lockBar);
    m_frame.removeToolBar(lockBar);
}

// Finds the table row whose member pointer equals field, builds the action from it and stores it
// in that same field of the window. The field must therefore have a row in the table. The action
// is returned so that the caller can chain a shortcut, font or visibility onto it.
QAction *MainFrameToolBars::createCommand(QAction *MainFrameWidgets::*field, QWidget *container, QMenu *menu)
{
    int count = 0;
    const CMainFrameActionRow *rows = mainFrameActionRows(count);
    const CMainFrameActionRow *row = nullptr;
    for (int i = 0; i < count && !row; ++i) {
        if (rows[i].field == field)
            row = &rows[i];
    }
    Q_ASSERT(row);
    auto *action = new QAction(CMainFrame::tr(row->text), &m_frame);
    if (row->picture)
        action->setIcon(QIcon(QStringLiteral(":/images/") + QLatin1String(row->picture)));
    // A canvas command takes precedence: a row that has one gets neither its toggled nor its slot
    // entry connected. A row with none of the three is left unconnected for the caller to wire up.
    if (row->command != NoCanvasCommand) {
        action->setCheckable(row->checkable);
        const CanvasCommandId command = row->command;
        const bool checkable = row->checkable;
        CMainFrame *frame = &m_frame;
        // The row's values are captured by copy because the lambda runs long after this call. A
        // checkable command receives its new state, any other an invalid QVariant. triggered is
        // not emitted by setChecked(), so code can update the check mark without running the
        // command.
        QObject::connect(action, &QAction::triggered, frame, [frame, command, checkable](bool checked) {
            frame->runCanvasCommand(command, checkable ? QVariant(checked) : QVariant());
        });
    } else if (row->toggled) {
        action->setCheckable(true);
        QObject::connect(action, &QAction::triggered, &m_frame, row->toggled);
    } else if (row->slot) {
        QObject::connect(action, &QAction::triggered, &m_frame, row->slot);
    }
    // Menu and toolbar share the one action, so its text, enabled state and shortcut cannot drift
    // apart. Either may be null: Quit is only in a menu, Refresh only on a toolbar.
    if (menu)
        menu->addAction(action);
    if (container)
        container->addAction(action);
    // Callers read the field straight after this call, for instance to append the action to
    // hiddenActions, so it has to be set before returning.
    m_frame.*field = action;
    return action;
}

// Builds the file toolbar from left to right: the first block, the size display, the second block
// and a filler. The Import menu grows alongside it, so the order of the calls also fixes the order
// of the menu entries and their separators. The vertical edit toolbar is made here too.
void MainFrameToolBars::createFileToolBar()
{
    m_frame.fileToolBar = m_frame.addToolBar(CMainFrame::tr("File"));
    m_frame.fileToolBar->setMovable(false);
    const int leftWidth = leftToolBarWidth();

    m_frame.block1Upper = makeRow();
    m_frame.block1Lower = makeRow();
    QWidget *block1 = makeBlock(m_frame.block1Upper, m_frame.block1Lower);
    block1->setFixedWidth(leftWidth);
    m_frame.fileToolBar->addWidget(block1);
    m_frame.fileToolBar->addSeparator();

    m_frame.importMenu = m_frame.menuBar()->addMenu(CMainFrame::tr("Import"));
    // Import goes on the upper row and Export on the lower one. Each is appended to hiddenActions
    // only after createCommand() has set its field; fitWidths() leaves the actions in that list
    // out when it adds up the first block's width.
    createCommand(&CMainFrame::actionImport, m_frame.block1Upper, m_frame.importMenu)->setShortcut(QKeySequence::Open);
    m_frame.hiddenActions << m_frame.actionImport;
    createCommand(&CMainFrame::actionExport, m_frame.block1Lower, m_frame.importMenu)->setPriority(QAction::LowPriority);
    m_frame.hiddenActions << m_frame.actionExport;
    m_frame.importMenu->addSeparator();
    createCommand(&CMainFrame::actionShare, m_frame.block1Upper, m_frame.importMenu);
    createCommand(&CMainFrame::actionSave, m_frame.block1Lower, m_frame.importMenu)->setShortcut(QKeySequence::Save);

    auto *sizeBlock = new QWidget;
    auto *sizeGrid = new QGridLayout(sizeBlock);
    m_frame.lengthLabel = new QLabel(CMainFrame::tr("Length:"), sizeBlock);
    m_frame.heightLabel = new QLabel(CMainFrame::tr("Height:"), sizeBlock);
    m_frame.lengthEdit = new QLineEdit(sizeBlock);
    m_frame.heightEdit = new QLineEdit(sizeBlock);
    // Room for fifteen digits in the application font: with digits 8 pixels wide the fields become
    // 120 pixels wide. They are read-only displays and start with a zero length in the current
    // unit.
    const int editWidth = 15 * QFontMetrics(QApplication::font()).horizontalAdvance(QLatin1Char('8'));
    const QString zero = CSVGContext::lengthText(0, false, CSVGContext::instance().unit(), 2);
    for (QLineEdit *edit : {m_frame.lengthEdit, m_frame.heightEdit}) {
        edit->setReadOnly(true);
        edit->setFixedWidth(editWidth);
        edit->setText(zero);
    }
    sizeGrid->addWidget(m_frame.lengthLabel, 0, 0);
    sizeGrid->addWidget(m_frame.lengthEdit, 0, 1);
    sizeGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    sizeGrid->addWidget(m_frame.heightLabel, 1, 0);
    sizeGrid->addWidget(m_frame.heightEdit, 1, 1);
    sizeGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    m_frame.fileToolBar->addWidget(sizeBlock);
    m_frame.importMenu->addSeparator();

    m_frame.block2Upper = makeRow();
    m_frame.block2Lower = makeRow();
    m_frame.fileToolBar->addWidget(makeBlock(m_frame.block2Upper, m_frame.block2Lower));
    m_frame.fileToolBar->addSeparator();
    // An empty widget whose expanding policy lets it take up spare width at the end of the bar.
    auto *filler = new QWidget;
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_frame.fileToolBar->addWidget(filler);

    createCommand(&CMainFrame::actionCutting, m_frame.block2Upper, m_frame.importMenu);
    createCommand(&CMainFrame::actionPrinting, m_frame.block2Upper, m_frame.importMenu)->setShortcut(QKeySequence::Print);
    m_frame.hiddenActions << m_frame.actionPrinting;
    createCommand(&CMainFrame::actionRefresh, m_frame.block2Upper);
    createCommand(&CMainFrame::actionFillComment, m_frame.block2Upper);
    m_frame.hiddenActions << m_frame.actionFillComment;
    createCommand(&CMainFrame::actionCopy, m_frame.block2Upper)->setShortcut(QKeySequence::Copy);
    createCommand(&CMainFrame::actionDelete, m_frame.block2Upper)->setShortcut(QKeySequence::Delete);
    createCommand(&CMainFrame::actionMirror, m_frame.block2Upper);
    createCommand(&CMainFrame::actionUndo, m_frame.block2Upper)->setShortcut(QKeySequence::Undo);
    createCommand(&CMainFrame::actionRedo, m_frame.block2Upper)->setShortcut(QKeySequence::Redo);
    createCommand(&CMainFrame::actionMeasure, m_frame.block2Upper);
    createCommand(&CMainFrame::actionCancelMeasure, m_frame.block2Upper);
    createCommand(&CMainFrame::actionScale, m_frame.block2Upper);
    createCommand(&CMainFrame::actionText, m_frame.block2Upper);
    // Commands created invisible still get their action and field, so translation reaches them
    // like the others and setVisible(true) is enough to show them.
    createCommand(&CMainFrame::actionAlignLeftTop, m_frame.block2Upper)->setVisible(false);
    createCommand(&CMainFrame::actionImageContour, m_frame.block2Upper)->setVisible(false);
    createCommand(&CMainFrame::actionVectorEngine, m_frame.block2Upper)->setVisible(false);
    createCommand(&CMainFrame::actionSeparationLine, m_frame.block2Upper);

    createCommand(&CMainFrame::actionBottom, m_frame.block2Lower);
    createCommand(&CMainFrame::actionNestKit, m_frame.block2Lower);
    createCommand(&CMainFrame::actionDelFeature, m_frame.block2Lower);
    createCommand(&CMainFrame::actionCombine, m_frame.block2Lower);
    createCommand(&CMainFrame::actionUngroup, m_frame.block2Lower);
    createCommand(&CMainFrame::actionSplit, m_frame.block2Lower);
    createCommand(&CMainFrame::actionUnion, m_frame.block2Lower);
    createCommand(&CMainFrame::actionOrientation, m_frame.block2Lower);
    createCommand(&CMainFrame::actionRectangle, m_frame.block2Lower);
    createCommand(&CMainFrame::actionCircle, m_frame.block2Lower);
    createCommand(&CMainFrame::actionEllipse, m_frame.block2Lower)->setVisible(false);
    createCommand(&CMainFrame::actionImage, m_frame.block2Lower);
    createCommand(&CMainFrame::actionCanvas, m_frame.block2Lower);
    createCommand(&CMainFrame::actionImportFile, m_frame.block2Lower)->setVisible(false);
    // Color and Note go to the first block although they are created here, which puts them after
    // Share and Save in their rows.
    createCommand(&CMainFrame::actionColor, m_frame.block1Upper)->setVisible(false);
    createCommand(&CMainFrame::actionNote, m_frame.block1Lower)->setVisible(false);
    m_frame.importMenu->addSeparator();

    // Made by hand because the addToolBar() overload that takes a title would place the bar in the
    // top area, while this one belongs on the left.
    m_frame.editToolBar = new QToolBar(CMainFrame::tr("Edit"), &m_frame);
    m_frame.editToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_frame.editToolBar->setMovable(false);
    m_frame.editToolBar->setStyleSheet(QStringLiteral("QToolBar { spacing: 0px; }"));
    m_frame.addToolBar(Qt::LeftToolBarArea, m_frame.editToolBar);
    // Slightly wider than the first block above it: a setting of 200 gives at least 206 pixels.
    m_frame.editToolBar->setMinimumWidth(leftWidth + 6);
    createCommand(&CMainFrame::actionModelAlbum, m_frame.editToolBar);
    createCommand(&CMainFrame::actionProjection, m_frame.editToolBar);
    createCommand(&CMainFrame::actionExpand, m_frame.editToolBar);
    createCommand(&CMainFrame::actionInsetExpansion, m_frame.editToolBar);
    createCommand(&CMainFrame::actionMovePoint, m_frame.editToolBar);
    createCommand(&CMainFrame::actionPen, m_frame.editToolBar);
    createCommand(&CMainFrame::actionCropping, m_frame.editToolBar);
    createCommand(&CMainFrame::actionDelNode, m_frame.editToolBar);
    createCommand(&CMainFrame::actionAddNode, m_frame.editToolBar);

    createCommand(&CMainFrame::actionQuit, nullptr, m_frame.importMenu)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Quit goes through the window's close(), so the window's close event handling runs and can
    // still refuse.
    QObject::connect(m_frame.actionQuit, &QAction::triggered, &m_frame, &QWidget::close);
}

void MainFrameToolBars::createEditMenu()
{
    m_frame.editMenu = m_frame.menuBar()->addMenu(CMainFrame::tr("Edit"));
    // QMenu collapses separators by default: this leading one is not drawn, and the two in a row
    // below show as a single line.
    m_frame.editMenu->addSeparator();
    createCommand(&CMainFrame::actionClear, nullptr, m_frame.editMenu);
    m_frame.editMenu->addSeparator();
    m_frame.editMenu->addSeparator();
    createCommand(&CMainFrame::actionPaste, nullptr, m_frame.editMenu)->setShortcut(QKeySequence::Paste);
}

void MainFrameToolBars::createDrawToolBar()
{
    m_frame.drawToolBar = m_frame.addToolBar(CMainFrame::tr("Draw"));
    m_frame.drawToolBar->setMovable(false);
    m_frame.drawToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    createCommand(&CMainFrame::actionLine, m_frame.drawToolBar)->setVisible(false);
    createCommand(&CMainFrame::actionPolyline, m_frame.drawToolBar)->setVisible(false);
    createCommand(&CMainFrame::actionPolygon, m_frame.drawToolBar)->setVisible(false);
    // Print Image goes on the second block's upper row, not on this bar, so createFileToolBar()
    // must already have made that row.
    createCommand(&CMainFrame::actionPrintImage, m_frame.block2Upper)->setVisible(false);
}

void MainFrameToolBars::createFontToolBar()
{
    m_frame.fontToolBar = m_frame.addToolBar(CMainFrame::tr("Font"));
    m_frame.fontCombo = new QFontComboBox(m_frame.fontToolBar);
    m_frame.fontCombo->setFixedWidth(150);
    QObject::connect(m_frame.fontCombo, &QComboBox::textActivated, &m_frame, &CMainFrame::OntextFamily);
    m_frame.fontToolBar->addWidget(m_frame.fontCombo);

    m_frame.sizeCombo = new QComboBox(m_frame.fontToolBar);
    m_frame.sizeCombo->setObjectName(QStringLiteral("comboSize"));
    m_frame.sizeCombo->setEditable(true);
    m_frame.sizeCombo->setFixedWidth(80);
    for (int size : QFontDatabase::standardSizes())
        m_frame.sizeCombo->addItem(QString::number(size));
    // The list is editable, so sizes outside the standard ones can be typed. textActivated reports
    // only what the user picks or enters; setting the text from code, as here, does not reach
    // OntextSize().
    m_frame.sizeCombo->setCurrentText(QStringLiteral("24"));
    QObject::connect(m_frame.sizeCombo, &QComboBox::textActivated, &m_frame, &CMainFrame::OntextSize);
    m_frame.fontToolBar->addWidget(m_frame.sizeCombo);

    // Each of the three labels is drawn in the style that its command applies.
    QFont bold;
    bold.setBold(true);
    createCommand(&CMainFrame::actionBold, m_frame.fontToolBar)->setFont(bold);
    QFont italic;
    italic.setItalic(true);
    createCommand(&CMainFrame::actionItalics, m_frame.fontToolBar)->setFont(italic);
    QFont underline;
    underline.setUnderline(true);
    createCommand(&CMainFrame::actionUnderline, m_frame.fontToolBar)->setFont(underline);

    m_frame.textColorButton = new CToolButtonColorMenu(0, Qt::blue, m_frame.fontToolBar);
    m_frame.textColorButton->setCheckable(false);
    QObject::connect(m_frame.textColorButton, &CToolButtonColorMenu::ColorSelected, &m_frame, &CMainFrame::OntextColor);
    m_frame.fontToolBar->addWidget(m_frame.textColorButton);
    // Hidden but, unlike the align and colour bars, still part of the window's layout, so show()
    // alone brings it back.
    m_frame.fontToolBar->hide();
}

// Creates the alignment and same-size commands on a temporary bar. Taking the bar out of the
// window at the end leaves the actions alive, since the window is their parent.
void MainFrameToolBars::createAlignToolBar()
{
    QToolBar *alignBar = m_frame.addToolBar(CMainFrame::tr("Align"));
    for (QAction *MainFrameWidgets::*field :
         {&CMainFrame::actionAlignTop, &CMainFrame::actionAlignBottom, &CMainFrame::actionAlignLeft,
          &CMainFrame::actionAlignRight, &CMainFrame::actionAlignVertically, &CMainFrame::actionAlignHorizontal,
          &CMainFrame::actionSameHorizontalSpacing, &CMainFrame::actionSameVerticalSpacing,
          &CMainFrame::actionSameWidth, &CMainFrame::actionSameHeight, &CMainFrame::actionSameSize})
        createCommand(field, alignBar);
    m_frame.removeToolBar(alignBar);
}

void MainFrameToolBars::createColorToolBar()
{
    QToolBar *colorBar = m_frame.addToolBar(CMainFrame::tr("Color"));
    // Gives the width and dash buttons one look: the icon is as large as the button, so the
    // preview picture fills it and no text is shown.
    auto setUpStyleButton = [](CToolButtonComboxMenu *button) {
        button->setFixedSize(100, 32);
        button->setIconSize(QSize(100, 32));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    };
    m_frame.strokeWidthButton = new CToolButtonComboxMenu(0, 1, colorBar);
    setUpStyleButton(m_frame.strokeWidthButton);
    QObject::connect(m_frame.strokeWidthButton, &CToolButtonComboxMenu::OnSelected, &m_frame, &CMainFrame::OnStrokeWidth);
    colorBar->addWidget(m_frame.strokeWidthButton);
    colorBar->setIconSize(QSize(160, 32));

    m_frame.dashButton = new CToolButtonComboxMenu(1, 0, colorBar);
    setUpStyleButton(m_frame.dashButton);
    QObject::connect(m_frame.dashButton, &CToolButtonComboxMenu::OnSelected, &m_frame, &CMainFrame::OnStrokeDashType);
    colorBar->addWidget(m_frame.dashButton);

    m_frame.strokeColorButton = new CToolButtonColorMenu(1, Qt::black, colorBar);
    m_frame.strokeColorButton->setFixedWidth(40);
    m_frame.strokeColorButton->setCheckable(false);
    QObject::connect(m_frame.strokeColorButton, &CToolButtonColorMenu::ColorSelected, &m_frame, &CMainFrame::OnStrokeColor);
    colorBar->addWidget(m_frame.strokeColorButton);

    m_frame.fillColorButton = new CToolButtonColorMenu(2, Qt::blue, colorBar);
    m_frame.fillColorButton->setFixedWidth(40);
    m_frame.fillColorButton->setCheckable(false);
    QObject::connect(m_frame.fillColorButton, &CToolButtonColorMenu::ColorSelected, &m_frame, &CMainFrame::OnFillColor);
    // Gradients and patterns arrive at the same slot, apart from the plain colours that go to
    // OnFillColor().
    QObject::connect(m_frame.fillColorButton, &CToolButtonColorMenu::colorSelectedRadient, &m_frame, &CMainFrame::OnFillUrl);
    QObject::connect(m_frame.fillColorButton, &CToolButtonColorMenu::colorSelectedPattern, &m_frame, &CMainFrame::OnFillUrl);
    colorBar->addWidget(m_frame.fillColorButton);
    // The bar remains a child of the window after removal, and the four buttons remain children of
    // the bar, so the window's pointers to them stay valid.
    m_frame.removeToolBar(colorBar);
}

// Sets the texts again from the table in the language now installed. New labels change the
// buttons' size hints, so the widths have to be fitted again afterwards.
void MainFrameToolBars::retranslate()
{
    int count = 0;
    const CMainFrameActionRow *rows = mainFrameActionRows(count);
    for (int i = 0; i < count; ++i) {
        // Null for a row whose action has not been created; such rows are skipped.
        QAction *action = m_frame.*rows[i].field;
        // Actions without a short label keep their full one, in the new language.
        if (action)
            action->setText(CMainFrame::tr(rows[i].retranslated ? rows[i].retranslated : rows[i].text));
    }
    if (m_frame.lengthLabel)
        m_frame.lengthLabel->setText(CMainFrame::tr("Length:"));
    if (m_frame.heightLabel)
        m_frame.heightLabel->setText(CMainFrame::tr("Height:"));
    // build() does not create this button or the two after it, so each is tested before use.
    if (m_frame.dataCenterButton)
        m_frame.dataCenterButton->setText(CMainFrame::tr("Data Center"));
    if (m_frame.designCenterButton)
        m_frame.designCenterButton->setText(CMainFrame::tr("Design Center"));
    if (m_frame.tutorialButton)
        m_frame.tutorialButton->setText(CMainFrame::tr("Tutorial"));
}

// Gives the buttons within a row one common width, then widens the first block if its rows need
// more room. Works from the labels as they are now, and can be called repeatedly because size
// hints do not depend on the fixed widths set earlier.
void MainFrameToolBars::fitWidths(const QString &language)
{
    const int cjkWidth = QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromUtf8("\u5fae"));
    // The base width is counted in Chinese characters: at 13 pixels each, zh_CN gets 71 pixels
    // (71.5 cut off) and any other language 104. Case is ignored, so "zh_cn" matches as well.
    const double factor = language.compare(QLatin1String("zh_CN"), Qt::CaseInsensitive) == 0 ? 5.5 : 8.0;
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
        // A second pass is needed because the widest button is known only after all have been
        // measured. Actions not shown at the moment are measured too, so showing one later does
        // not cut off its label.
        for (QAction *action : bar->actions()) {
            if (QWidget *widget = bar->widgetForAction(action))
                widget->setFixedWidth(width);
        }
    };
    fit(m_frame.block2Upper, toolWidth);
    fit(m_frame.block2Lower, toolWidth);
    // A button in the first block gets two fifths of the configured width and one on the edit
    // toolbar four fifths: a setting of 200 gives 80 and 160 pixels.
    const int leftWidth = static_cast<int>(CSVGContext::instance().value(QStringLiteral("LeftToolBarWidth")).toInt() * 0.4);
    fit(m_frame.block1Upper, leftWidth);
    fit(m_frame.block1Lower, leftWidth);
    fit(m_frame.editToolBar, 2 * leftWidth);
    if (QWidget *block1 = m_frame.block1Upper ? m_frame.block1Upper->parentWidget() : nullptr) {
        // Room for the row's buttons, those the user's rights show later
        // included, with the margin the rule leaves around two buttons.
        int buttons = 0;
        // The wider of the two rows decides. The widths read here are those fit() has just fixed,
        // so both rows must be fitted before this loop.
        for (QToolBar *row : {m_frame.block1Upper, m_frame.block1Lower}) {
            int width = 0;
            for (QAction *action : row->actions()) {
                QWidget *widget = row->widgetForAction(action);
                // Membership in hiddenActions decides, not visibility: Color and Note are created
                // invisible and still count, while Import and Export do not as long as they are
                // listed.
                if (widget && !m_frame.hiddenActions.contains(action))
                    width += widget->width();
            }
            buttons = qMax(buttons, width);
        }
        // With a setting of 200 and buttons of 80, two buttons take 160 and the margin is 200 -
        // 160 = 40, so the block stays at 200. If a label stretches the buttons to 95, the block
        // grows to 190 + 40 = 230. It never gets narrower than the setting.
        block1->setFixedWidth(qMax(leftToolBarWidth(), buttons + leftToolBarWidth() - 2 * leftWidth));
    }
}

// The actions and fields that work on a drawing: off while no drawing is open.
void MainFrameToolBars::setEditingEnabled(bool enabled)
{
    // A view of the window's base part, not a copy, so the lists below pick up the pointers as
    // they are now.
    const MainFrameWidgets &w = m_frame;
    // The list is kept by hand: a new command is switched only once it is added here. Import,
    // Share and Quit are not in it, so this call leaves their state alone.
    const QList<QAction *> actions = {w.actionSave, w.actionCutting, w.actionPrinting, w.actionUndo, w.actionRedo, w.actionCopy, w.actionPaste,
            w.actionLine, w.actionRectangle, w.actionCircle, w.actionEllipse, w.actionPolyline, w.actionPolygon, w.actionPen,
            w.actionText, w.actionImage, w.actionPrintImage, w.actionProjection, w.actionAddNode, w.actionExpand, w.actionScale,
            w.actionBottom, w.actionUnion, w.actionAutoGroup, w.actionUngroup, w.actionRefresh, w.actionDelNode,
            w.actionFillComment, w.actionColor, w.actionNote, w.actionCropping, w.actionSplit, w.actionInsetExpansion,
            w.actionMirror, w.actionCombine, w.actionAlignTop, w.actionAlignBottom, w.actionAlignLeft, w.actionAlignRight,
            w.actionAlignVertically, w.actionAlignHorizontal, w.actionSameHorizontalSpacing, w.actionSameVerticalSpacing,
            w.actionSameWidth, w.actionSameHeight, w.actionSameSize, w.actionBold, w.actionItalics, w.actionUnderline,
            w.actionShowRule, w.actionShowGrid, w.actionLock, w.actionUnlock, w.actionMeasure, w.actionCancelMeasure,
            w.actionNestKit, w.actionSeparationLine, w.actionModelAlbum};
    const QList<QWidget *> widgets = {w.fontCombo, w.sizeCombo, w.textColorButton, w.strokeWidthButton, w.dashButton, w.strokeColorButton,
            w.fillColorButton};
    // Null entries are skipped, so the call also works before build() has filled the fields,
    // provided they start out null.
    for (QAction *action : actions) {
        if (action)
            action->setEnabled(enabled);
    }
    for (QWidget *widget : widgets) {
        if (widget)
            widget->setEnabled(enabled);
    }
}
