/*
 * Drives a newly built main window through its slots, actions and hand-made Qt events, then reads
 * back its widgets, tabs and current document. Tab order matters in many of these tests: drawings
 * come first and the last tab is the new-file tab, whose selection adds a drawing in front of it
 * and so shifts the indexes. Where the window would ask a question, a ModalAnswerer is created
 * before the call that raises it. Checks on widget visibility need the window to have been shown
 * first.
 */
#include "WindowTestSupport.h"

#include "app/CSVGView.h"
#include "app/CTabWidgetEx.h"
#include "app/CToolButtonColorMenu.h"
#include "svg/context/CSVGContext.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QEvent>
#include <QHoverEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTcpServer>
#include <QToolBar>

#include <algorithm>

namespace {

// Looks at each action's own visible flag, not at the screen, so a bar that is itself hidden still
// lists its texts. Separators and actions without text are left out.
QStringList visibleTexts(QToolBar *bar)
{
    QStringList texts;
    for (QAction *action : bar->actions()) {
        if (action->isVisible() && !action->isSeparator() && !action->text().isEmpty())
            texts << action->text();
    }
    return texts;
}

// The result includes the new-file tab, so a window with one drawing gives two texts.
QStringList tabTexts(CTabWidgetEx *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

const QString newFileTab = QString(QChar(0x254B));

} // namespace

TEST_F(MainFrameFixture, BuildsItsToolbarsMenusStatusAndFirstDrawing)
{
    // A child widget counts as visible only once its window is shown, so the bars and docks can be
    // checked only after show() and a round of events.
    frame->resize(1600, 900);
    frame->show();
    QApplication::processEvents();
    EXPECT_EQ(host.mainWindow, frame);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("BRIVANTO"));

    QStringList shownTop;
    // The search also finds bars nested in other widgets; the area test keeps only those laid out
    // along the window's top edge.
    for (QToolBar *bar : frame->findChildren<QToolBar *>()) {
        if (bar->isVisible() && frame->toolBarArea(bar) == Qt::TopToolBarArea)
            shownTop << bar->windowTitle();
    }
    // Children are found in the order of the object tree, so sorting keeps the check free of the
    // order in which the bars were created.
    shownTop.sort();
    EXPECT_EQ(shownTop, (QStringList{"Draw", "File"}));
    EXPECT_TRUE(visibleTexts(frame->drawToolBar).isEmpty());
    EXPECT_EQ(frame->toolBarArea(frame->editToolBar), Qt::LeftToolBarArea);
    EXPECT_EQ(visibleTexts(frame->editToolBar),
              (QStringList{"Model Album", "Projection", "Expand", "Inset Expansion", "Move Point", "Pen", "Cropping",
                           "Del Node", "Add Node"}));
    EXPECT_EQ(visibleTexts(frame->block1Upper), QStringList{"Share"});
    EXPECT_EQ(visibleTexts(frame->block1Lower), QStringList{"Save"});
    EXPECT_EQ(visibleTexts(frame->block2Upper),
              (QStringList{"Cutting", "Refresh", "Copy", "Delete", "Mirror", "Undo", "Redo", "Measure",
                           "Cancel Measure", "Scale", "Text", "Separation Line"}));
    EXPECT_EQ(visibleTexts(frame->block2Lower),
              (QStringList{"Bottom", "Supper Nesting", "Del Feature", "Combine", "Ungroup", "Split", "Union",
                           "Orientation", "Rectangle", "Circle", "Image", "Canvas"}));
    EXPECT_FALSE(frame->menuBar()->isVisible());
    EXPECT_FALSE(frame->fontToolBar->isVisible());
    EXPECT_FALSE(frame->modelAlbumDock->isVisible());
    EXPECT_FALSE(frame->imageWindow->isVisible());

    EXPECT_EQ(frame->coordinatesLabel->text(), QStringLiteral("(0,0)"));
    EXPECT_EQ(frame->lengthEdit->text(), QStringLiteral("0.00 mm"));
    EXPECT_EQ(frame->heightEdit->text(), QStringLiteral("0.00 mm"));

    EXPECT_EQ(tabTexts(frame->tabs()), (QStringList{"New File1", newFileTab}));
    EXPECT_EQ(frame->tabs()->currentIndex(), 0);
    ASSERT_NE(frame->currentView, nullptr);
    EXPECT_EQ(frame->currentView, frame->tabs()->widget(0));
    EXPECT_EQ(frame->currentView->designName(), QStringLiteral("New File1"));
    QTabBar *bar = frame->tabs()->tabBar();
    // The new-file tab carries no button on either side and so offers nothing to close it with,
    // while a drawing tab has one on the right.
    EXPECT_EQ(bar->tabButton(1, QTabBar::RightSide), nullptr);
    EXPECT_EQ(bar->tabButton(1, QTabBar::LeftSide), nullptr);
    EXPECT_NE(bar->tabButton(0, QTabBar::RightSide), nullptr);

    const CSVGRect canvas = frame->canvasRect();
    EXPECT_EQ(QSizeF(canvas.width, canvas.height), QSizeF(15000, 1520));
}

TEST_F(MainFrameFixture, RightBoundAndNeverShownActionsStartHidden)
{
    for (QAction *action : {frame->actionImport, frame->actionExport, frame->actionPrinting, frame->actionFillComment,
                            frame->actionAlignLeftTop, frame->actionPrintImage, frame->actionEllipse,
                            frame->actionAutoGroup, frame->actionLine, frame->actionPolyline, frame->actionPolygon,
                            frame->actionImportFile, frame->actionImageContour, frame->actionVectorEngine,
                            frame->actionColor, frame->actionNote})
        EXPECT_FALSE(action->isVisible()) << action->text().toStdString();
    // Being hidden and being listed in hiddenActions are separate things: of the actions checked
    // above only these four are in the list. The comparison also fixes their order.
    EXPECT_EQ(frame->hiddenActions,
              (QList<QAction *>{frame->actionImport, frame->actionExport, frame->actionPrinting,
                                frame->actionFillComment}));
}

TEST_F(MainFrameFixture, LanguageChangeRetranslatesAllButTheFixedTexts)
{
    frame->changeLanguage(QStringLiteral("zh_cn"));
    EXPECT_EQ(host.currentLanguage, QStringLiteral("zh_cn"));
    // These texts are expected in English although zh_cn has just been chosen.
    EXPECT_EQ(frame->actionNestKit->text(), QStringLiteral("Super Nesting"));
    EXPECT_EQ(frame->actionAlignLeftTop->text(), QStringLiteral("Left Top"));
    EXPECT_EQ(frame->actionImageContour->text(), QStringLiteral("3D Imaging"));
    EXPECT_EQ(frame->actionAutoGroup->text(), QStringLiteral("AutoGroup"));
    EXPECT_EQ(frame->actionAlignTop->text(), QStringLiteral("Align Top"));

    // The buttons above the window take their texts once start-up has set them.
    auto *tutorial = new QPushButton(frame);
    // The test sets this pointer itself, as start-up does in the program, and calls
    // retranslateUi() again because the button did not exist during the language change. The
    // button is a child of the window and is deleted with it.
    frame->tutorialButton = tutorial;
    frame->retranslateUi();
    EXPECT_EQ(tutorial->text(), QStringLiteral("Tutorial"));
}

TEST_F(MainFrameFixture, ToolbarButtonsTakeTheLanguagesWidth)
{
    // The width of one Chinese character in the application font is the unit of the rule for the
    // second block. If it is 16 pixels, zh_cn gives int(5.5 * 16) = 88 and English int(8.0 * 16) =
    // 128.
    const int cjk = QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromUtf8("\u5fae"));
    const int leftWidth = CSVGContext::instance().value(QStringLiteral("LeftToolBarWidth")).toInt();
    struct Case
    {
        const char *language;
        double factor;
    };
    // The rule's width, or the widest label's where a label of the row needs more.
    auto expected = [](QToolBar *row, int ruleWidth) {
        for (QAction *action : row->actions()) {
            if (QWidget *widget = row->widgetForAction(action))
                ruleWidth = std::max(ruleWidth, widget->sizeHint().width());
        }
        return ruleWidth;
    };
    // English comes last and so is still the language when the left-hand bars are measured after
    // the loop.
    for (const Case &c : {Case{"zh_cn", 5.5}, Case{"en", 8.0}}) {
        frame->changeLanguage(QLatin1String(c.language));
        EXPECT_EQ(frame->block2Upper->widgetForAction(frame->actionCopy)->width(),
                  expected(frame->block2Upper, int(c.factor * cjk))) << c.language;
        EXPECT_EQ(frame->block2Lower->widgetForAction(frame->actionCanvas)->width(),
                  expected(frame->block2Lower, int(c.factor * cjk)));
        EXPECT_GE(frame->block2Upper->widgetForAction(frame->actionCopy)->width(), int(c.factor * cjk));
    }
    EXPECT_EQ(frame->block1Upper->widgetForAction(frame->actionShare)->width(),
              expected(frame->block1Upper, int(leftWidth * 0.4)));
    // The half width is cut to a whole number before it is doubled. With a LeftToolBarWidth of 99,
    // 39.6 becomes 39 and the button 78 wide, not the 79 that 0.8 * 99 would give.
    EXPECT_EQ(frame->editToolBar->widgetForAction(frame->actionPen)->width(),
              expected(frame->editToolBar, 2 * int(leftWidth * 0.4)));
}

TEST_F(MainFrameFixture, CoordinatesAndSizeFieldsShowTheCanvasValues)
{
    // Coordinates are written with six significant digits, so 1234567 turns into 1.23457e+06 while
    // 1.5 stays short.
    frame->showCoordinates(QPointF(1.5, 1234567));
    EXPECT_EQ(frame->coordinatesLabel->text(), QStringLiteral("(1.5,1.23457e+06)"));
    // Sizes have two fixed decimals. The double nearest to 12.345 lies slightly above it, which is
    // why it rounds up to 12.35.
    frame->updateSizeFields(12.345, 100);
    EXPECT_EQ(frame->lengthEdit->text(), QStringLiteral("12.35 mm"));
    EXPECT_EQ(frame->heightEdit->text(), QStringLiteral("100.00 mm"));
}

TEST_F(MainFrameFixture, NewFileTabNumbersFromTheLastDrawingTab)
{
    // Index 1 is the new-file tab here. Selecting it puts "New File2" in its place, moves it to
    // index 2 and leaves the new drawing current.
    frame->tabs()->setCurrentIndex(1);
    EXPECT_EQ(tabTexts(frame->tabs()), (QStringList{"New File1", "New File2", newFileTab}));
    EXPECT_EQ(frame->tabs()->currentIndex(), 1);
    EXPECT_EQ(frame->currentView, frame->tabs()->widget(1));

    // The next number comes from the text of the last drawing tab alone. "plan" holds no number,
    // so counting starts again at 1 and a second "New File1" appears; tab texts are therefore not
    // unique.
    frame->tabs()->setTabText(1, QStringLiteral("plan"));
    frame->tabs()->setCurrentIndex(2);
    EXPECT_EQ(tabTexts(frame->tabs()), (QStringList{"New File1", "plan", "New File1", newFileTab}));
}

TEST_F(MainFrameFixture, ClosingTabsKeepsOneDrawingAndNeverSelectsTheNewFileTab)
{
    frame->fileNew();
    frame->fileNew();
    EXPECT_EQ(tabTexts(frame->tabs()), (QStringList{"New File1", "New File2", "New File3", newFileTab}));

    // Closes "New File3", the drawing next to the new-file tab. The selection has to fall back to
    // index 1, since landing on the new-file tab would add a drawing at once.
    frame->tabClose(2);
    EXPECT_EQ(tabTexts(frame->tabs()), (QStringList{"New File1", "New File2", newFileTab}));
    EXPECT_EQ(frame->tabs()->currentIndex(), 1);
    EXPECT_EQ(frame->currentView, frame->tabs()->widget(1));

    // A request to close the new-file tab is ignored, so two drawings and that tab remain.
    frame->tabClose(frame->tabs()->count() - 1);
    EXPECT_EQ(frame->tabs()->count(), 3);

    // After the first call "New File2" has moved to index 0, and the second call closes it as the
    // last drawing. The window then holds a "New File1" again, so currentView doesn't end up null.
    frame->tabClose(0);
    frame->tabClose(0);
    EXPECT_EQ(tabTexts(frame->tabs()), (QStringList{"New File1", newFileTab}));
    EXPECT_NE(frame->currentView, nullptr);
}

TEST_F(MainFrameFixture, ClosingAskedForEachRunningNestingJobUntilCancelled)
{
    frame->fileNew();
    frame->fileNew();
    // The cast gives null for a tab whose widget is not a CSVGView, so callers must pass the index
    // of a drawing tab.
    auto viewAt = [this](int i) { return qobject_cast<CSVGView *>(frame->tabs()->widget(i)); };
    viewAt(0)->document().setNestingJobText(QStringLiteral("job-1"));
    viewAt(2)->document().setNestingJobText(QStringLiteral("job-2"));

    {
        // Two jobs are running but only one question is seen: the first Cancel ends the round and
        // keeps the window open.
        ModalAnswerer answers({QStringLiteral("Cancel")});
        EXPECT_FALSE(frame->close());
        EXPECT_EQ(answers.seen,
                  QStringList{"Warning: The online nesting is still running, do you want to continue?"});
    }
    {
        // Each job needs its own Continue. The middle tab has no job and raises no question, which
        // makes two questions for three drawings.
        ModalAnswerer answers({QStringLiteral("Continue"), QStringLiteral("Continue")});
        EXPECT_TRUE(frame->close());
        EXPECT_EQ(answers.seen.size(), 2);
    }
    // Read after the accepted close, by which time the window's layout must have been stored.
    QSettings settings;
    EXPECT_TRUE(settings.contains(QStringLiteral("main_frame_state")));
    EXPECT_TRUE(settings.contains(QStringLiteral("main_frame_geometry")));
}

TEST_F(MainFrameFixture, ClosingATabWithANestingJobAsksFirst)
{
    frame->fileNew();
    qobject_cast<CSVGView *>(frame->tabs()->widget(1))->document().setNestingJobText(QStringLiteral("job"));
    {
        ModalAnswerer answers({QStringLiteral("Cancel")});
        frame->tabClose(1);
    }
    // A refused close keeps both drawings and the new-file tab and leaves removingTab false, so
    // the same tab can be closed by the second attempt below.
    EXPECT_EQ(frame->tabs()->count(), 3);
    EXPECT_FALSE(frame->removingTab);
    {
        ModalAnswerer answers({QStringLiteral("Continue")});
        frame->tabClose(1);
    }
    EXPECT_EQ(tabTexts(frame->tabs()), (QStringList{"New File1", newFileTab}));
}

TEST_F(MainFrameFixture, ModelAlbumActionShowsAndHidesTheDock)
{
    frame->show();
    // One action works as a switch: each trigger flips the dock and the current view's own record
    // of it together.
    frame->actionModelAlbum->trigger();
    EXPECT_TRUE(frame->modelAlbumDock->isVisible());
    EXPECT_TRUE(frame->currentView->isModelAlbumShown());
    frame->actionModelAlbum->trigger();
    EXPECT_FALSE(frame->modelAlbumDock->isVisible());
    EXPECT_FALSE(frame->currentView->isModelAlbumShown());
    // showPreview() opens the dock as well, without going through the action.
    frame->showPreview();
    EXPECT_TRUE(frame->modelAlbumDock->isVisible());
}

TEST_F(MainFrameFixture, HoveringThenReactivatingBringsTheEditorBack)
{
    auto *designCenter = new QPushButton(frame);
    frame->designCenterButton = designCenter;
    QSignalSpy clicked(designCenter, &QPushButton::clicked);
    // Without an earlier hover, activating the window must not press the button. Events sent with
    // sendEvent() are handled before it returns, so the count can be read straight away.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(frame, &activate);
    EXPECT_EQ(clicked.count(), 0);

    QHoverEvent hover(QEvent::HoverMove, QPointF(5, 5), QPointF(4, 4));
    QApplication::sendEvent(frame, &hover);
    // The hover leaves its mark in the dynamic property is_shown, and the next activation acts on
    // that mark. The order hover, then activate, is what makes the click happen.
    EXPECT_TRUE(frame->property("is_shown").toBool());
    QApplication::sendEvent(frame, &activate);
    ASSERT_EQ(clicked.count(), 1);
    // The button is not checkable, so clicked carries false.
    EXPECT_EQ(clicked.first().at(0).toBool(), false);
}

TEST_F(MainFrameFixture, ABackEndOnLoopbackCountsAsANetworkWhileItListens)
{
    QTcpServer backEnd;
    // No port is given, so the system picks a free one, and the base address is then built from
    // serverPort().
    ASSERT_TRUE(backEnd.listen(QHostAddress::LocalHost));
    host.baseUrl = QStringLiteral("http://127.0.0.1:%1/api/").arg(backEnd.serverPort());
    EXPECT_TRUE(frame->isInternetConnected());
    host.baseUrl = QStringLiteral("http://localhost:%1/api/").arg(backEnd.serverPort());
    EXPECT_TRUE(frame->isInternetConnected());
    backEnd.close();
    // The base address is unchanged from the call before; only the listener has gone, so the
    // answer depends on the back end and not on the address.
    EXPECT_FALSE(frame->isInternetConnected());
}

TEST_F(MainFrameFixture, ToolCommandsSwitchTheCurrentCanvasTool)
{
    CSVGDocument &doc = frame->currentView->document();
    CSVGElement *shape = addElement(doc, "rect", {{"x", "0"}, {"y", "0"}, {"width", "10"}, {"height", "10"}});
    // Pairs a slot with the number of the tool it should switch to. Where needsSelection is true,
    // the slot leaves tool 0 when nothing is selected.
    struct Case
    {
        void (CMainFrame::*slot)();
        int tool;
        bool needsSelection;
    };
    const Case cases[] = {{&CMainFrame::drawline, 1, false},     {&CMainFrame::drawrect, 2, false},
                          {&CMainFrame::drawcircle, 3, false},   {&CMainFrame::drawellipse, 4, false},
                          {&CMainFrame::drawpolyline, 5, false}, {&CMainFrame::drawpolygon, 7, false},
                          {&CMainFrame::drawpath, 9, false},     {&CMainFrame::zoomin, 14, false},
                          {&CMainFrame::zoomout, 15, false},     {&CMainFrame::ruler, 18, false},
                          {&CMainFrame::DeleteFeature, 28, false}, {&CMainFrame::mirrorright, 19, true},
                          {&CMainFrame::SplitShape, 20, true},   {&CMainFrame::CutCurve, 21, true},
                          {&CMainFrame::DeletePoint, 22, true},  {&CMainFrame::arrow, 31, true}};
    // Called through a local: GCC 12's sanitizer check of a member function
    // pointer call on a member (this->frame) reads a stack slot it only fills
    // for virtual targets, and reports whatever was left there.
    CMainFrame *const target = frame;
    for (const Case &c : cases) {
        // A shape left selected by the case before would let a command through on its first call.
        // After mirrorright, for example, SplitShape would give 20 where 0 is expected.
        doc.clearSelection();
        frame->CheckOpen(false);
        (target->*c.slot)();
        EXPECT_EQ(doc.currentTool(), c.needsSelection ? 0 : c.tool) << c.tool;
        if (!c.needsSelection)
            continue;
        // Second call for the commands that need a selection, now with the rectangle selected, so
        // the real tool number must appear.
        doc.selectElement(shape, QColor(0, 255, 0));
        (target->*c.slot)();
        EXPECT_EQ(doc.currentTool(), c.tool);
    }
    frame->CheckOpen(true);
    EXPECT_EQ(doc.currentTool(), 26);

    // Without a current view a tool command does nothing: drawrect would otherwise set 2 in place
    // of 26. The document can still be read because its view lives on in the tab.
    frame->currentView = nullptr;
    frame->drawrect();
    EXPECT_EQ(doc.currentTool(), 26);
}
