// The canvas commands with steps of their own: tear line, pictures, clear,
// repair, undo while drawing a path, template outlines and canvas colours.
#include "CommandTestSupport.h"

#include "app/SVGPathItem.h"
#include "svg/CSVGElementPath.h"

#include <QGraphicsPathItem>
#include <QTemporaryDir>

namespace {

// Counts the element itself and everything below it, so marked elements inside groups are found
// too. An unmarked root with two marked children gives 2.
int tearLineCount(CSVGElement *element)
{
    int count = element->getAttribute("tear_line") == "true" ? 1 : 0;
    for (CSVGElement *child : element->children())
        count += tearLineCount(child);
    return count;
}

// The format argument picks the encoder, not the file name. A fixed 3780 dots per metre, about 96
// per inch, keeps the inserted size from depending on the machine's default resolution.
QString writePicture(const QTemporaryDir &dir, const QString &name, const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    const QString path = dir.filePath(name);
    image.save(path, format);
    return path;
}

} // namespace

// The first tear line is accepted and the second refused; the count must then fall back to what it
// was after the first.
TEST_F(CommandFixture, TearLineCancelRemovesOnlyTheLineJustMade)
{
    addRect(doc(), 100, 100, 40, 20);
    selectAll();
    // The answer has to be set beforehand, because createTearLine asks its question before it
    // returns.
    choices.answer = true;
    frame->createTearLine(true);
    const int kept = tearLineCount(doc().rootElement());
    ASSERT_GT(kept, 0);
    ASSERT_EQ(choices.questions.size(), 1);
    EXPECT_EQ(choices.questions.first().acceptText, "Continue");
    EXPECT_TRUE(choices.questions.first().text.startsWith("After generating the tear film line, the width is "));
    EXPECT_TRUE(choices.questions.first().text.contains("mm. Do you want to continue?<br/><p style = \"color:rgb(255, 0, 0); \">Note that"));

    // The new rectangle is the root's last child. It is selected alone, so the second run does not
    // take in the first rectangle and its line.
    addRect(doc(), 400, 100, 40, 20);
    doc().clearSelection();
    doc().selectElement(doc().rootElement()->children().last(), Qt::green);
    CSVGContext::instance().setUnit(1);
    choices.answer = false;
    frame->createTearLine(true);
    // The unit belongs to the shared context and would leak into later tests if it were not set
    // back.
    CSVGContext::instance().setUnit(0);
    EXPECT_EQ(tearLineCount(doc().rootElement()), kept);
    EXPECT_FALSE(choices.questions.last().text.contains("mm"));
    EXPECT_TRUE(choices.questions.last().text.contains(" in. Do you want to continue?"));
}

// Inserting and replacing size a picture alike, at three pixels to one unit: 300 pixels give a
// width of 100, and 60 by 90 pixels give 20 by 30.
TEST_F(CommandFixture, ReplacingAPictureIsOneUndoStepAndSizedAsInserted)
{
    QTemporaryDir dir;
    choices.file = writePicture(dir, "a.png", QSize(300, 150), "PNG");
    frame->drawimage();
    CSVGElement *image = doc().rootElement()->children().last();
    ASSERT_EQ(image->tagName(), "image");
    EXPECT_EQ(image->getAttribute("width"), "100");
    const QString before = drawing();

    choices.file = writePicture(dir, "b.jpg", QSize(60, 90), "JPG");
    // The same element is read afterwards, so the picture is exchanged in place and not added as a
    // new element.
    frame->currentView->OnReplaceImage();
    EXPECT_EQ(image->getAttribute("width"), "20");
    EXPECT_EQ(image->getAttribute("height"), "30");
    EXPECT_TRUE(image->getAttribute("xlink:href").startsWith("data:image/png;base64,/9j/"));
    // A single undo has to bring back the size and the picture data together.
    frame->undo();
    EXPECT_EQ(drawing(), before);

    // A file that is no picture inserts nothing and says so.
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing flushes the text to disk, so the command finds the contents and not an empty file.
    text.close();
    choices.file = text.fileName();
    frame->drawimage();
    EXPECT_EQ(drawing(), before);
    // This counts over the whole test, so the two valid pictures raised no message.
    EXPECT_EQ(EditTestEnvironment::prompter.messages.size(), 1);
}

TEST_F(CommandFixture, ClearAndRepairAskFirst)
{
    addRect(doc(), 100, 100, 40, 20);
    const QString before = drawing();
    choices.answer = false;
    frame->Clear();
    EXPECT_EQ(drawing(), before);
    ASSERT_EQ(choices.questions.size(), 1);
    EXPECT_EQ(choices.questions.first().title, "Clear");
    EXPECT_FALSE(choices.questions.first().acceptIsDefault);

    // The line tool serves as a marker: a repair that goes through switches to Select, and one
    // given up at the number prompt leaves Line in place.
    frame->drawline();
    frame->OnRepairData();
    // The recorded prompt carries the starting value 1000, the range 1 to 1000000 and the step 10.
    EXPECT_EQ(choices.asked.last(), "precision: Please enter a precision value [1000 1..1000000 by 10]");
    EXPECT_EQ(doc().currentTool(), CSVGTools::Line);
    choices.number = 1000;
    frame->OnRepairData();
    EXPECT_EQ(doc().currentTool(), CSVGTools::Select);

    choices.answer = true;
    frame->Clear();
    EXPECT_TRUE(doc().rootElement()->children().isEmpty());
}

// Undo ends the drawing here: the path item goes, while the path stays in the document with its
// three clicked nodes and the tool returns to Select.
TEST_F(CommandFixture, UndoWhileDrawingAPathDropsItsLastNode)
{
    // The canvas has to be shown and laid out first, since the clicks are placed from the centre
    // of its viewport.
    frame->resize(1000, 700);
    frame->show();
    QApplication::processEvents();
    CSVGView *view = frame->currentView;
    QWidget *viewport = view->viewport();
    frame->drawpath();
    const QPoint a = viewport->rect().center();
    for (const QPoint &p : {a, a + QPoint(80, 0), a + QPoint(80, 60)}) {
        QTest::mouseMove(viewport, p);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, p);
    }
    ASSERT_NE(view->pathItem(), nullptr);
    // Three nodes and the rubber band following the mouse.
    QString drawn = view->pathItem()->element()->getAttribute("d");
    // Cuts the last line segment, the one to the mouse. For example, "M0 0 L80 0 L80 60 L81 61"
    // becomes "M0 0 L80 0 L80 60".
    drawn.truncate(drawn.lastIndexOf(" L"));
    frame->undo();
    EXPECT_EQ(view->pathItem(), nullptr);
    CSVGElement *path = nullptr;
    for (CSVGElement *e : doc().rootElement()->children())
        if (e->tagName() == "path")
            path = e;
    ASSERT_NE(path, nullptr);
    // The added space makes the last number end there; without it "L80 60" would also match "L80
    // 605".
    EXPECT_TRUE(path->getAttribute("d").startsWith(drawn + " ")) << path->getAttribute("d").toStdString();
    EXPECT_EQ(doc().currentTool(), CSVGTools::Select);
}

// createTemplate works as a switch: the first call makes one outline for each of the two selected
// rectangles, the second removes them and leaves template mode.
TEST_F(CommandFixture, TemplateOutlinesComeAndGo)
{
    addRect(doc(), 100, 100, 40, 20);
    addRect(doc(), 200, 100, 40, 20);
    selectAll();
    CSVGView *view = frame->currentView;
    frame->createTemplate();
    ASSERT_EQ(view->templateOutlines().size(), 2);
    EXPECT_EQ(view->templateOutlines().first()->pen().color(), QColor(100, 170, 50));
    view->updateTemplate();
    // A z value of -1 puts the outline behind items at the default 0, and a pen of width 0 is
    // drawn one pixel wide at every zoom.
    EXPECT_EQ(view->templateOutlines().first()->zValue(), -1);
    EXPECT_EQ(view->templateOutlines().first()->pen().widthF(), 0.0);
    frame->createTemplate();
    EXPECT_TRUE(view->templateOutlines().isEmpty());
    EXPECT_FALSE(view->isTemplateMode());
}

TEST_F(CommandFixture, CanvasColoursShowOnThePaintedCanvas)
{
    frame->resize(1000, 700);
    frame->show();
    QApplication::processEvents();
    CSVGView *view = frame->currentView;
    // Pairs each slot with the exact colour it must paint, so a further canvas colour needs just
    // one more row.
    const struct
    {
        void (CSVGView::*slot)();
        QColor colour;
    } cases[] = {{&CSVGView::OnCanvasDeepBlack, QColor(16, 32, 52)},
                 {&CSVGView::OnCanvasDeepBlue, QColor(14, 18, 65)},
                 {&CSVGView::OnCanvasMidBlue, QColor(21, 28, 100)},
                 {&CSVGView::OnCanvasLightBlue, QColor(29, 36, 133)},
                 {&CSVGView::OnCanvasWhite, QColor(255, 255, 255)}};
    view->fitToContents();
    // Share of the canvas painted in the colour, read on a grid over the viewport.
    auto share = [view](const QColor &colour) {
        // Samples every tenth pixel, starting at 5, and counts exact matches only. A viewport of
        // 600 by 400 gives 60 by 40, or 2400 samples.
        const QImage shown = view->viewport()->grab().toImage();
        int hits = 0, total = 0;
        for (int y = 5; y < shown.height(); y += 10)
            for (int x = 5; x < shown.width(); x += 10, ++total)
                hits += QColor(shown.pixel(x, y)) == colour ? 1 : 0;
        return double(hits) / total;
    };
    for (const auto &c : cases) {
        (view->*c.slot)();
        QApplication::processEvents();
        // A tenth is enough, because other things drawn on the canvas cover part of the
        // background.
        EXPECT_GT(share(c.colour), 0.1) << c.colour.name().toStdString();
    }
    // This colour is not in the table above, so finding it proves that the chosen colour was used,
    // and its full absence at the end that the background was taken away.
    choices.colour = QColor(1, 200, 3);
    view->OnCanvasMoreColor();
    view->repaint();
    QApplication::processEvents();
    EXPECT_GT(share(QColor(1, 200, 3)), 0.1);
    view->OnCanvasNoBack();
    view->repaint();
    QApplication::processEvents();
    EXPECT_EQ(share(QColor(1, 200, 3)), 0.0);
}
