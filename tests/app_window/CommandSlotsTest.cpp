// Every command slot of the main window invoked by name, as the QML pages do.
#include "CommandTestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QToolBar>

namespace {

// One slot with at most one argument. The kind tells invoke() whether to pass flag or text; the
// other keeps its default and is ignored.
struct Invocation
{
    const char *slot;
    int kind; // 0 none, 1 bool, 2 QString, 3 int
    bool flag = false;
    const char *text = "";
};

// Finds the slot by name and argument type at run time, so a renamed slot or a changed parameter
// still compiles but makes this return false, which the callers assert. The frame lives in the
// calling thread, so the slot has finished when this returns.
bool invoke(CMainFrame *frame, const Invocation &call)
{
    switch (call.kind) {
    case 1: return QMetaObject::invokeMethod(frame, call.slot, Q_ARG(bool, call.flag));
    case 2: return QMetaObject::invokeMethod(frame, call.slot, Q_ARG(QString, QString::fromUtf8(call.text)));
    default: return QMetaObject::invokeMethod(frame, call.slot);
    }
}

// Kept by hand and not read from the meta object, so a new slot is tested without a canvas once it
// is entered here. The bool slots are called with true, the state that would switch something on.
const Invocation kAllSlots[] = {
    {"drawline", 0}, {"drawrect", 0}, {"drawcircle", 0}, {"drawellipse", 0}, {"drawpolyline", 0},
    {"drawpolygon", 0}, {"drawpath", 0}, {"drawtext", 0}, {"zoomin", 0}, {"zoomout", 0},
    {"drawcustom", 2, false, "<rect width='1' height='1'/>"}, {"ruler", 0}, {"MovePoint", 0}, {"arrow", 0},
    {"mirrorright", 0}, {"SplitShape", 0}, {"CutCurve", 0}, {"DeletePoint", 0}, {"DeleteFeature", 0},
    {"CheckOpen", 1, true}, {"drawcontinue", 0}, {"drawimage", 0}, {"OnCancelRuler", 0}, {"drawtextfinished", 0},
    {"copy", 0}, {"paste", 0}, {"undo", 0}, {"redo", 0}, {"Delete", 0}, {"Clear", 0}, {"OnGroup", 0},
    {"OnUnGroup", 0}, {"OnAutoGroup", 0}, {"OnRepairData", 0}, {"OnMergeShapes", 0}, {"OnLock", 0},
    {"OnUnlock", 0}, {"layertop", 0}, {"mirrorbottom", 0}, {"Orientation", 1, true}, {"OnPositionColor", 1, true},
    {"OnComment", 1, true}, {"OnShowRule", 0}, {"OnShowGrid", 0}, {"OnFillUrl", 2, false, "<pattern/>"},
    {"createTearLine", 1, true}, {"createTemplate", 0}, {"offset", 0}, {"PartialExpand", 0}, {"alignleft", 0},
    {"aligntop", 0}, {"alignright", 0}, {"alignbottom", 0}, {"alignverline", 0}, {"alignhorline", 0},
    {"alignhorspace", 0}, {"alignverspace", 0}, {"alignsamewidth", 0}, {"alignsameheight", 0},
    {"alignsamesize", 0}, {"OnAlignLeftTop", 0}, {"OnAlignLeftBottom", 0}, {"expand", 0}, {"printimage", 0},
};

} // namespace

TEST_F(CommandFixture, WithoutACanvasNoSlotActsAndTheRefreshSlotsRefresh)
{
    // Closing asks about unsaved drawings; this one has nothing worth keeping.
    frame->currentView->document().setModified(false);
    // The tab is looked up through currentView, so the pointer is cleared after the closing.
    // Clearing it by hand makes sure that the slots find no canvas, whichever tab is current then.
    frame->tabClose(frame->tabs()->indexOf(frame->currentView));
    frame->currentView = nullptr;
    // A marker: a copy command that acted without a canvas would replace this text.
    QGuiApplication::clipboard()->setText("kept");
    // These slots refresh the actions even without a canvas, and such a refresh turns Copy off.
    // That makes the state of Copy a sign of whether a refresh ran.
    const QStringList refreshing{"OnLock", "OnUnlock", "createTearLine"};
    for (const Invocation &call : kAllSlots) {
        // Turned on again before each slot, so that one refresh does not affect the next result.
        // After OnLock it must be off, after undo still on.
        frame->actionCopy->setEnabled(true);
        ASSERT_TRUE(invoke(frame, call)) << call.slot;
        EXPECT_EQ(frame->actionCopy->isEnabled(), !refreshing.contains(call.slot)) << call.slot;
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    // The recorders of dialogs, file choices and messages must all be empty, so no slot asked or
    // warned about the lack of a canvas.
    EXPECT_TRUE(dialogs.opened.isEmpty());
    EXPECT_TRUE(choices.asked.isEmpty());
    EXPECT_TRUE(EditTestEnvironment::prompter.messages.isEmpty());
}

TEST_F(CommandFixture, ToolSlotsSetTheirTools)
{
    // Pairs a call with the tool it must leave in the document. CheckOpen stands here twice,
    // because true sets its tool and false goes back to Select.
    const struct
    {
        Invocation call;
        int tool;
    } cases[] = {
        {{"drawline", 0}, CSVGTools::Line},          {{"drawrect", 0}, CSVGTools::Rect},
        {{"drawcircle", 0}, CSVGTools::Circle},      {{"drawellipse", 0}, CSVGTools::Ellipse},
        {{"drawpolyline", 0}, CSVGTools::PolylineFirst}, {{"drawpolygon", 0}, CSVGTools::PolygonFirst},
        {{"drawpath", 0}, CSVGTools::Path},          {{"drawtext", 0}, CSVGTools::Text},
        {{"zoomin", 0}, CSVGTools::ZoomIn},          {{"zoomout", 0}, CSVGTools::ZoomOut},
        {{"drawcustom", 2, false, ""}, CSVGTools::CustomShape}, {{"ruler", 0}, CSVGTools::Ruler},
        {{"MovePoint", 0}, CSVGTools::MovePoint},    {{"arrow", 0}, CSVGTools::Arrow},
        {{"mirrorright", 0}, CSVGTools::MirrorRight}, {{"SplitShape", 0}, CSVGTools::Split},
        {{"CutCurve", 0}, CSVGTools::CutCurve},      {{"DeletePoint", 0}, CSVGTools::DeletePoint},
        {{"DeleteFeature", 0}, CSVGTools::DeleteFeature}, {{"CheckOpen", 1, true}, CSVGTools::CheckOpen},
        {{"CheckOpen", 1, false}, CSVGTools::Select}, {{"copy", 0}, CSVGTools::PlaceCopy},
        {{"PartialExpand", 0}, CSVGTools::PartialExpand},
    };
    // Some of these slots refuse to work without a selection, as the end of this test shows, so
    // there has to be a piece to select.
    addRect(doc(), 10, 10, 40, 20);
    for (const auto &c : cases) {
        // Back to Select before each call, so that a slot which does nothing is not passed by the
        // tool left from the case before. The selection is renewed too, since a slot may change
        // it.
        frame->currentView->setTool(CSVGTools::Select);
        selectAll();
        ASSERT_TRUE(invoke(frame, c.call)) << c.call.slot;
        EXPECT_EQ(doc().currentTool(), c.tool) << c.call.slot;
    }
    // PartialExpand is the last case in the table, so its dialog is the last one opened and its
    // distance is the one the view now holds. A case that opens a dialog must not be added after
    // it.
    EXPECT_EQ(frame->currentView->expandDistance(), 2.0);
    EXPECT_EQ(dialogs.opened.last(), "Inset Expansion 1");
    EXPECT_TRUE(EditTestEnvironment::prompter.messages.isEmpty());

    // Without a selection the selection tools warn and keep the tool; DeleteFeature switches anyway.
    frame->currentView->setTool(CSVGTools::Select);
    doc().clearSelection();
    // The list of messages was empty just before, so the comparison also proves that one warning
    // came and not several.
    frame->mirrorright();
    EXPECT_EQ(doc().currentTool(), CSVGTools::Select);
    EXPECT_EQ(EditTestEnvironment::prompter.messages, QStringList{"Warning: No selected pieces!"});
    frame->DeleteFeature();
    EXPECT_EQ(doc().currentTool(), CSVGTools::DeleteFeature);
}

TEST_F(CommandFixture, EditingSlotsChangeTheDrawingAndOneUndoRestoresIt)
{
    // The markup the gradient dialog would return. It has no id, so the command has to supply one
    // before a fill can refer to it.
    dialogs.gradient = QStringLiteral("<linearGradient x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">\n"
                                      "<stop stop-color=\"#FF0000\" stop-opacity=\"1\" offset=\"0\">\n</stop>\n"
                                      "</linearGradient>\n");
    const Invocation cases[] = {
        {"Delete", 0},         {"OnGroup", 0},          {"OnMergeShapes", 0},   {"mirrorbottom", 0},
        {"alignleft", 0},      {"aligntop", 0},         {"alignright", 0},      {"alignbottom", 0},
        {"alignverline", 0},   {"alignhorline", 0},     {"alignsamewidth", 0},  {"alignsameheight", 0},
        {"alignsamesize", 0},  {"OnAlignLeftTop", 0},   {"OnAlignLeftBottom", 0}, {"expand", 0},
        {"offset", 0},         {"OnFillUrl", 2, false, ""},
    };
    for (const Invocation &call : cases) {
        // A new drawing for each command, so none depends on what an earlier one left. The three
        // rectangles differ in size and in both positions, with left edges at 100, 120 and 300 and
        // tops at 100, 110 and 50, so every alignment and resize has something to change.
        newDrawing(doc(), 1000, 500);
        addRect(doc(), 100, 100, 40, 20);
        addRect(doc(), 120, 110, 60, 50);
        addRect(doc(), 300, 50, 10, 10);
        selectAll();
        const QString before = drawing();
        // The argument is the QString set above, which the table of literals cannot hold, so the
        // entry's empty text is passed over and the slot is called directly.
        if (QByteArray(call.slot) == "OnFillUrl")
            frame->OnFillUrl(dialogs.gradient);
        else
            ASSERT_TRUE(invoke(frame, call)) << call.slot;
        EXPECT_NE(drawing(), before) << call.slot;
        // One undo has to bring back the whole text of the drawing. A command that touches three
        // pieces must therefore record them as a single step.
        frame->undo();
        EXPECT_EQ(drawing(), before) << call.slot;
    }
    // The dialog started with the size of the first rectangle, 40 by 20, and not with the 210 by
    // 110 that the three cover together.
    EXPECT_EQ(dialogs.started, QSizeF(40, 20));
    EXPECT_TRUE(dialogs.opened.contains("Expand 0"));
}

TEST_F(CommandFixture, SlotsActOnTheDrawingOfTheCurrentCanvas)
{
    // Three pieces, unevenly spaced both ways, all selected.
    auto fresh = [this] {
        // The gaps are uneven in both directions: 20 and 180 across, 10 and 160 down when the
        // pieces are taken from top to bottom. The spacing commands would otherwise leave the
        // drawing as it is and fail the check for a change.
        newDrawing(doc(), 1000, 500);
        addRect(doc(), 100, 100, 40, 20);
        addRect(doc(), 160, 300, 60, 50);
        addRect(doc(), 400, 130, 10, 10);
        selectAll();
    };
    // Ungrouping lays the group's pieces out at the top again; undo and redo follow it.
    fresh();
    frame->OnGroup();
    ASSERT_EQ(doc().rootElement()->children().size(), 1);
    // Selects the new group alone, since ungrouping works on the selection. After OnGroup the
    // group is the single child of the root.
    doc().clearSelection();
    doc().selectElement(doc().rootElement()->children().last(), Qt::green);
    ASSERT_TRUE(QMetaObject::invokeMethod(frame, "OnUnGroup"));
    EXPECT_EQ(doc().rootElement()->children().size(), 3);
    frame->undo();
    EXPECT_EQ(doc().rootElement()->children().size(), 1);
    ASSERT_TRUE(QMetaObject::invokeMethod(frame, "redo"));
    EXPECT_EQ(doc().rootElement()->children().size(), 3);

    // Drawing commands: each changes the drawing, one undo restores it and redo does it again.
    for (const char *slot : {"alignhorspace", "alignverspace", "layertop", "OnAutoGroup"}) {
        fresh();
        const QByteArray name(slot);
        // The first child is painted first in SVG and so lies at the bottom. Raising it alone
        // changes the order, whereas with all pieces selected there would be none left to pass.
        if (name == "layertop") {
            doc().clearSelection();
            doc().selectElement(doc().rootElement()->children().first(), Qt::green);
        } else if (name == "OnAutoGroup") {
            // A piece inside another is grouped with it.
            addRect(doc(), 105, 105, 5, 5);
        }
        // Taken after the special preparations above, so that undo is measured against the drawing
        // the command really started from.
        const QString before = drawing();
        ASSERT_TRUE(QMetaObject::invokeMethod(frame, slot)) << slot;
        const QString after = drawing();
        EXPECT_NE(after, before) << slot;
        frame->undo();
        EXPECT_EQ(drawing(), before) << slot;
        // Redo must give exactly the text the command gave. A redo that ran the command afresh
        // with other results, such as new ids, would fail here.
        ASSERT_TRUE(QMetaObject::invokeMethod(frame, "redo"));
        EXPECT_EQ(drawing(), after) << slot;
    }

    // Locking keeps the selected pieces from edits; unlocking frees every piece.
    fresh();
    CSVGElement *first = doc().rootElement()->children().first();
    frame->OnLock();
    EXPECT_TRUE(first->isLocked());
    frame->OnUnlock();
    EXPECT_FALSE(first->isLocked());

    // View states of the canvas.
    const bool grid = frame->currentView->session().isGridShown(), rule = frame->currentView->session().isRulerShown();
    // These two slots take no argument and flip the state, so the result is compared with the
    // values read before. The slots that follow are given the state to set, and are tried with
    // true and with false.
    frame->OnShowGrid();
    frame->OnShowRule();
    EXPECT_EQ(frame->currentView->session().isGridShown(), !grid);
    EXPECT_EQ(frame->currentView->session().isRulerShown(), !rule);
    frame->OnPositionColor(true);
    frame->OnComment(true);
    EXPECT_TRUE(frame->currentView->session().isPositionColorShown());
    EXPECT_TRUE(frame->currentView->session().isCommentShown());
    frame->Orientation(true);
    EXPECT_TRUE(frame->currentView->session().toolState().orthogonal);
    frame->Orientation(false);
    EXPECT_FALSE(frame->currentView->session().toolState().orthogonal);
    frame->OnPositionColor(false);
    frame->OnComment(false);
    EXPECT_FALSE(frame->currentView->session().isPositionColorShown());
    EXPECT_FALSE(frame->currentView->session().isCommentShown());

    // A selected path is drawn on with the path tool.
    newDrawing(doc(), 1000, 500);
    // An open path, without a closing Z, so it has an end from which drawing can go on.
    CSVGElement *path = addElement(doc(), "path", {{"d", "M10 10 L50 10 L50 40"}});
    doc().selectElement(path, Qt::green);
    frame->drawcontinue();
    EXPECT_EQ(doc().currentTool(), CSVGTools::Path);

    // The measuring rulers go; the font bar hides when text editing ends.
    frame->OnCancelRuler();
    EXPECT_TRUE(frame->currentView->rulers().isEmpty());
    frame->fontToolBar->show();
    frame->drawtextfinished();
    EXPECT_FALSE(frame->fontToolBar->isVisible());

    // Printing images asks for a folder; cancelled, nothing is written.
    choices.asked.clear();
    // The list was emptied just before, so the count of 1 belongs to this command alone.
    frame->printimage();
    EXPECT_EQ(choices.asked.size(), 1);
    EXPECT_TRUE(EditTestEnvironment::prompter.messages.isEmpty()) << EditTestEnvironment::prompter.messages.join('|').toStdString();
}

TEST_F(CommandFixture, DialogOpenersApplyOnlyWhatAnAcceptedDialogGives)
{
    addRect(doc(), 100, 100, 40, 20);
    selectAll();
    const QString before = drawing();
    // The dialogs now behave as if cancelled. Expand and offset must then leave the drawing alone,
    // and PartialExpand must not switch the tool, which it does when accepted.
    dialogs.accept = false;
    for (const char *slot : {"expand", "offset", "PartialExpand"})
        QMetaObject::invokeMethod(frame, slot);
    EXPECT_EQ(drawing(), before);
    EXPECT_EQ(doc().currentTool(), CSVGTools::Select);

    // A size that truncates to nothing resizes nothing.
    dialogs.accept = true;
    // The sizes are cut to whole units: 0.9 becomes 0, and that alone stops the resize although
    // the height of 30 would do.
    dialogs.resize = QSizeF(0.9, 30);
    frame->expand();
    EXPECT_EQ(drawing(), before);
    // Cut and not rounded: 99.9 by 30.5 becomes 99 by 30, where rounding would have given a width
    // of 100.
    dialogs.resize = QSizeF(99.9, 30.5);
    frame->expand();
    CSVGElementShape *shape = doc().rootElement()->children().first()->toShape();
    EXPECT_NEAR(shape->bounds().width, 99, 1e-6);
    EXPECT_NEAR(shape->bounds().height, 30, 1e-6);

    // An accepted size reaches two places, the frame's own rectangle and the width and height of
    // the root element, which are written in millimetres.
    dialogs.canvas = QSize(3000, 1200);
    frame->canvasSettings();
    EXPECT_EQ(frame->canvasRectangle.size(), QSizeF(3000, 1200));
    EXPECT_EQ(doc().rootElement()->getAttribute("width"), "3000mm");
    EXPECT_EQ(doc().rootElement()->getAttribute("height"), "1200mm");
    // A cancelled canvas dialog still hands the canvas rectangle, unchanged, to the view.
    dialogs.accept = false;
    // Gives the view a size that differs from the frame's rectangle. Without this the view would
    // already have 3000 by 1200, and the check could not tell whether the cancelled dialog handed
    // it over.
    frame->currentView->setCanvasSize(QRectF(0, 0, 10, 10));
    frame->canvasSettings();
    EXPECT_EQ(frame->canvasRectangle.size(), QSizeF(3000, 1200));
    EXPECT_EQ(doc().pageRect().size(), QSizeF(3000, 1200));
    dialogs.accept = true;

    frame->OnAbout();
    EXPECT_EQ(dialogs.opened.last(), "about");
}

TEST_F(CommandFixture, ColourMenuEntriesFillTheSelectionThroughTheDialogs)
{
    CSVGElement *rect = addRect(doc(), 100, 100, 40, 20);
    selectAll();
    dialogs.pattern = QStringLiteral("<pattern patternUnits=\"userSpaceOnUse\" height=\"10\" width=\"10\">\n"
                                     "<rect x=\"0\" y=\"0\" height=\"10\" width=\"10\" fill=\"#FFFFFF\">\n</rect>\n"
                                     "</pattern>\n");
    // The same menu entry is run twice with nothing but the answer changed: cancelled, the
    // rectangle keeps its empty fill; accepted, it gets the pattern.
    dialogs.accept = false;
    frame->fillColorButton->colorMenu()->OnPattern();
    EXPECT_EQ(rect->getAttribute("fill"), "");
    dialogs.accept = true;
    frame->fillColorButton->colorMenu()->OnPattern();
    // The pattern's markup has no id, so the fill shows which one it was given. Following that
    // reference to an element of the document proves that the pattern was inserted and not just
    // named.
    const QString fill = rect->getAttribute("fill");
    ASSERT_TRUE(fill.startsWith("url(#")) << fill.toStdString();
    CSVGElement *server = doc().getElementById(CSVGContext::urlTarget(fill));
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->tagName(), "pattern");
    EXPECT_EQ(rect->getAttribute("fill-opacity"), "1");
}

TEST_F(CommandFixture, TheTextToolsPickGoesToItsDialogOnce)
{
    // The window is shown at a fixed size and its events are run first, so that the viewport has
    // its final geometry for the click and the dialog can count as visible.
    frame->resize(1000, 700);
    frame->show();
    QApplication::processEvents();
    frame->drawtext();
    // The cast yields null unless the fixture's recording dialog is in use, and the assertion then
    // ends the test before the pointer is used.
    auto *text = dynamic_cast<RecordingTextDialog *>(frame->currentView->textDialog());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    // Arms the pick for one click. The first click uses it up, so the same click repeated below
    // adds no second point.
    frame->currentView->setPickTextPosition(true);
    QWidget *viewport = frame->currentView->viewport();
    const QPoint at = viewport->rect().center();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(text->picked.size(), 1);
    // The dialog must receive the point in scene coordinates, not the viewport pixels that were
    // clicked.
    EXPECT_EQ(text->picked.first(), frame->currentView->mapToScene(at));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(text->picked.size(), 1);
}
