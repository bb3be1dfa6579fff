// Screenshots of the editor after each editing tool, driven by real mouse
// and key events on the canvas and by the window's own commands. Run under
// an X server with DRAVO_TOOLS_SCREENSHOT_DIR naming the folder.
#include "CommandTestSupport.h"

#include "app/CanvasTestSupport.h"
#include "edit/CSVGTools.h"

#include "app/SVGGraphicsSelectionItem.h"

#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QThread>

#include <cmath>

namespace {

const QString kStar = QStringLiteral("M60 15 L71 50 L108 50 L78 72 L89 106 L60 85 L31 106 L42 72 L12 50 L49 50 Z");

} // namespace

class ToolScreenshots : public CommandFixture, public CanvasInput
{
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("DRAVO_TOOLS_SCREENSHOT_DIR");
        if (folder.isEmpty())
            GTEST_SKIP() << "set DRAVO_TOOLS_SCREENSHOT_DIR (and run under an X server)";
        QDir().mkpath(folder);
        CommandFixture::SetUp();
        view = frame->currentView;
        frame->resize(1200, 760);
        frame->show();
        settle(200);
    }

    // An empty drawing seen at five pixels per millimetre around (110, 60).
    void freshDrawing()
    {
        view->setTool(CSVGTools::Select);
        doc().clearSelection();
        doc().clear();
        newDrawing(doc(), 1000, 500);
        view->setTransform(QTransform::fromScale(5, 5));
        view->centerOn(110, 60);
    }
    CSVGElement *piece(const QString &d)
    {
        CSVGElement *e = addElement(doc(), "path", {{"d", d}, {"fill", "#FFFFFF"}, {"stroke", "#000000"}});
        doc().ensureIds();
        doc().emitChanged();
        return e;
    }
    CSVGElement *rect(double x, double y, double w, double h)
    {
        return piece(QStringLiteral("M%1 %2 h%3 v%4 h%5 Z").arg(x).arg(y).arg(w).arg(h).arg(-w));
    }
    void selectOnly(CSVGElement *e)
    {
        doc().clearSelection();
        doc().selectElement(e, Qt::green);
    }
    void rightClick(const QPointF &p)
    {
        press(p, Qt::RightButton);
        release(p, Qt::RightButton);
    }
    void clickAt(const QPointF &p)
    {
        move(p);
        click(p);
    }
    // A marking band from a to b.
    void band(const QPointF &a, const QPointF &b)
    {
        press(a);
        move((a + b) / 2);
        move(b);
        release(b);
    }
    void settle(int milliseconds = 150)
    {
        for (int waited = 0; waited < milliseconds; waited += 10) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
    }
    // The main window as it stands on the screen.
    void shot(const char *name)
    {
        frame->updateActions();
        view->viewport()->update();
        // The selection frame stands round the selection as it is now, and only round one.
        const QRectF selectionFrame = view->svgScene()->selectionFrame()->rect();
        EXPECT_EQ(selectionFrame.isEmpty(), doc().selectedElements().isEmpty()) << name;
        if (!selectionFrame.isEmpty()) {
            EXPECT_TRUE(selectionFrame.contains(doc().selectionBounds())) << name;
        }
        frame->raise();
        settle();
        QScreen *screen = frame->screen();
        ASSERT_NE(screen, nullptr);
        const QPixmap image = screen->grabWindow(frame->winId());
        ASSERT_FALSE(image.isNull()) << name;
        const QString base = folder + QLatin1Char('/') + QLatin1String(name);
        EXPECT_TRUE(image.save(base + QStringLiteral(".png"))) << name;
        // The drawing beside its picture, to read what the picture shows.
        QFile svg(base + QStringLiteral(".svg"));
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write(doc().toSvgText().toUtf8());
    }
    int shapes() const { return view->document().rootElement()->childCount(); }
    // A selected piece, a tool whose line is given by two clicks (it makes a second piece).
    void lineTool(int tool, const QString &d, const QPointF &a, const QPointF &b, const char *name)
    {
        freshDrawing();
        selectOnly(piece(d));
        view->setTool(tool);
        clickAt(a);
        clickAt(b);
        EXPECT_EQ(shapes(), 2) << name;
        shot(name);
    }
    // A selected piece, a marking band of the tool, a right click that applies it.
    void bandTool(int tool, const QString &d, const QPointF &a, const QPointF &b, const char *name)
    {
        freshDrawing();
        selectOnly(piece(d));
        view->setTool(tool);
        band(a, b);
        rightClick({190, 110});
        shot(name);
    }

    QString folder;
};

TEST_F(ToolScreenshots, EditorAfterEachTool)
{
    // Path: clicks, a curve dragged out of one node, a right click ends it.
    freshDrawing();
    view->setTool(CSVGTools::Path);
    clickAt({40, 30});
    clickAt({100, 20});
    move({150, 50});
    dragMouse({150, 50}, {175, 80});
    clickAt({110, 100});
    clickAt({50, 90});
    move({45, 60});
    rightClick({45, 60});
    EXPECT_EQ(shapes(), 1);
    shot("01-path");

    // Node editing: a node inserted on the top edge, then the bottom edge bent.
    freshDrawing();
    CSVGElement *r = rect(60, 30, 100, 60);
    selectOnly(r);
    view->setTool(CSVGTools::Arrow);
    clickAt({110, 30.1});
    rightClick({110, 30.1});
    EXPECT_EQ(shapes(), 1);
    selectOnly(doc().rootElement()->childAt(0));
    view->setTool(CSVGTools::MovePoint);
    dragMouse({90, 90}, {110, 110});
    rightClick({190, 110});
    shot("02-node-editing");

    // Split: a line of two clicks across the piece.
    lineTool(CSVGTools::Split, kStar, {75, 5}, {50, 115}, "03-split");
    // Cut: a band over a corner opens the outline there.
    bandTool(CSVGTools::CutCurve, QStringLiteral("M60 30 h100 v60 h-100 Z"), {150, 20}, {170, 40}, "04-cut");
    // Point deletion: a tip of a star marked by a band and deleted.
    bandTool(CSVGTools::DeletePoint, kStar, {100, 40}, {115, 110}, "05-point-deletion");
    // Mirror copy: the line of two clicks is the mirror.
    lineTool(CSVGTools::MirrorRight, QStringLiteral("M30 30 L90 30 L90 45 L50 45 L50 100 L30 100 Z"), {110, 10},
             {120, 110}, "06-mirror-copy");

    // Rotation: a right drag about the selection's centre.
    freshDrawing();
    rect(20, 40, 40, 20);
    selectOnly(rect(90, 40, 60, 30));
    press({150, 55}, Qt::RightButton);
    for (int i = 1; i <= 6; ++i) {
        const double a = i * 5 * M_PI / 180;
        move(QPointF(120 + 30 * std::cos(a), 55 + 30 * std::sin(a)));
    }
    release(QPointF(120 + 30 * std::cos(M_PI / 6), 55 + 30 * std::sin(M_PI / 6)), Qt::RightButton);
    shot("07-rotation");

    // Offset: the right star expanded by 4 mm through the window's command.
    freshDrawing();
    piece(kStar);
    CSVGElement *second = piece(QStringLiteral(
        "M160 15 L171 50 L208 50 L178 72 L189 106 L160 85 L131 106 L142 72 L112 50 L149 50 Z"));
    selectOnly(second);
    dialogs.offset = 4.0;
    frame->offset();
    EXPECT_EQ(shapes(), 2);
    shot("08-offset");

    // Partial expand: the right side of a piece pushed out by 8 mm.
    freshDrawing();
    selectOnly(rect(60, 30, 100, 60));
    dialogs.offset = 8.0;
    frame->PartialExpand();
    EXPECT_EQ(doc().currentTool(), int(CSVGTools::PartialExpand));
    band({150, 20}, {170, 100});
    rightClick({190, 110});
    shot("09-partial-expand");

    // Tear line round three pieces, confirmed.
    freshDrawing();
    piece(kStar);
    rect(120, 30, 40, 30);
    rect(120, 70, 60, 25);
    selectAll();
    choices.answer = true;
    frame->createTearLine(true);
    EXPECT_GT(shapes(), 3);
    // Kept, the pieces and their tear line move to the material's bottom left corner: scrolled to.
    view->centerOn(doc().selectionBounds().center());
    shot("10-tear-line");

    // Alignment: pieces aligned left, then spaced evenly from top to bottom.
    freshDrawing();
    rect(40, 10, 50, 15);
    rect(90, 35, 30, 20);
    rect(130, 70, 70, 10);
    rect(70, 95, 20, 15);
    selectAll();
    frame->alignleft();
    frame->alignverspace();
    shot("11-alignment");

    // Fills: a gradient and a pattern chosen in the fill colour menu.
    freshDrawing();
    CSVGElement *left = rect(30, 30, 70, 50);
    CSVGElement *right = rect(120, 30, 70, 50);
    dialogs.gradient = QStringLiteral("<linearGradient x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">\n"
                                      "<stop stop-color=\"#FF0000\" stop-opacity=\"1\" offset=\"0\">\n</stop>\n"
                                      "<stop stop-color=\"#0000FF\" stop-opacity=\"1\" offset=\"1\">\n</stop>\n"
                                      "</linearGradient>\n");
    dialogs.pattern = QStringLiteral("<pattern patternUnits=\"userSpaceOnUse\" height=\"10\" width=\"10\">\n"
                                     "<rect x=\"0\" y=\"0\" height=\"5\" width=\"5\" fill=\"#00A000\">\n</rect>\n"
                                     "</pattern>\n");
    selectOnly(left);
    frame->fillColorButton->colorMenu()->OnRadient();
    selectOnly(right);
    frame->fillColorButton->colorMenu()->OnPattern();
    // A click on empty canvas deselects. The canvas draws outlines only: the
    // fills show in print, export and other viewers, not here.
    clickAt({110, 110});
    EXPECT_TRUE(doc().selectedElements().isEmpty());
    EXPECT_TRUE(left->getAttribute("fill").startsWith("url(#"));
    EXPECT_TRUE(right->getAttribute("fill").startsWith("url(#"));
    shot("12-fills");

    // Image: a picture file chosen in the file dialog.
    freshDrawing();
    QTemporaryDir pictures;
    QImage picture(240, 160, QImage::Format_RGB32);
    picture.fill(QColor(250, 240, 200));
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(40, 120, 200));
        painter.drawEllipse(QPointF(80, 80), 50, 50);
        painter.setBrush(QColor(220, 60, 40));
        painter.drawRect(140, 40, 70, 80);
    }
    choices.file = pictures.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(choices.file));
    frame->drawimage();
    EXPECT_EQ(shapes(), 1);
    shot("13-image");

    // Text: the text tool's position picked on the canvas, the dialog's text inserted there.
    freshDrawing();
    rect(150, 40, 50, 40);
    frame->drawtext();
    auto *dialog = dynamic_cast<RecordingTextDialog *>(view->textDialog());
    ASSERT_NE(dialog, nullptr);
    view->setPickTextPosition(true);
    clickAt({30, 75});
    ASSERT_EQ(dialog->picked.size(), 1);
    dialog->hide();
    QTextCharFormat format;
    format.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
    view->insertFormattedText(QStringLiteral("Dravo"), format, dialog->picked.first());
    EXPECT_GT(shapes(), 1);
    shot("14-text");
}
