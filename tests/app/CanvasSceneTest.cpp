// The canvas scene's items, its painting, the selection frame and the ruler.
#include "CanvasTestSupport.h"

#include "app/AutoSaveStore.h"
#include "app/CanvasShapeRecord.h"
#include "app/CSVGRulerItem.h"
#include "app/SVGCurveItem.h"
#include "app/SVGGraphicsSelectionItem.h"
#include "edit/CSVGSelectionCommands.h"
#include "edit/CSVGTools.h"
#include "svg/context/CSVGContext.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QPainter>
#include <QScreen>
#include <QThread>

namespace {

int countColour(const QImage &image, const QColor &colour, int tolerance = 30)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    }
    return n;
}

} // namespace

TEST_F(CanvasFixture, OneItemPerTopLevelShapeRebuiltOnChange)
{
    EXPECT_TRUE(view->svgScene()->itemMap().isEmpty());
    CSVGElement *g1 = addElement(doc(), "g", {});
    addElement(doc(), "rect", {{"width", "5"}, {"height", "5"}}, g1);
    addElement(doc(), "rect", {{"x", "10"}, {"width", "5"}, {"height", "5"}}, g1);
    CSVGElement *g2 = addElement(doc(), "g", {});
    addElement(doc(), "circle", {{"cx", "50"}, {"cy", "50"}, {"r", "5"}}, g2);
    CSVGElement *image = addElement(doc(), "image", {{"x", "0"}, {"y", "0"}, {"width", "20"}, {"height", "20"}});
    doc().ensureIds();
    doc().emitChanged();
    ASSERT_EQ(view->svgScene()->itemMap().size(), 3);
    EXPECT_EQ(view->svgScene()->itemMap().value(image->toShape())->zValue(), -100);
    EXPECT_EQ(view->svgScene()->itemMap().value(g1->toShape())->zValue(), 0);
    const QRectF boundsBefore = view->svgScene()->itemBounds();

    doc().selectElement(g2, QColor(0, 255, 0));
    CSVGSelectionCommands::deleteSelection(&doc());
    EXPECT_EQ(view->svgScene()->itemMap().size(), 2);
    EXPECT_FALSE(view->svgScene()->itemMap().contains(g2->toShape()));
    EXPECT_EQ(view->svgScene()->itemBounds(), boundsBefore);
}

// A drawing read anew gets items of its own, also where its shapes took the
// addresses of the last drawing's shapes (freed blocks are handed out again).
TEST_F(CanvasFixture, DrawingReadAnewGetsItemsOfItsOwn)
{
    auto drawing = [](double offset) {
        QString svg = QStringLiteral("<svg viewBox=\"0 0 2000 200\">");
        for (int i = 0; i < 8; ++i) {
            const double x = offset + 60 * i;
            svg += QStringLiteral("<path id=\"p%1\" d=\"M%2 10L%3 10L%3 40Z\"/>").arg(i).arg(x).arg(x + 30);
        }
        return svg + QStringLiteral("</svg>");
    };
    for (double offset : {0.0, 900.0, 0.0}) {
        SCOPED_TRACE(offset);
        ASSERT_TRUE(doc().loadFromText(drawing(offset), false));
        doc().emitChanged();
        const auto &items = view->svgScene()->itemMap();
        ASSERT_EQ(items.size(), 8);
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            EXPECT_EQ(it.value()->element(), it.key());
            const CSVGRect b = it.key()->bounds();
            EXPECT_TRUE(it.value()->sceneBoundingRect().contains(QRectF(b.x, b.y, b.width, b.height)));
        }
    }
}

// A drawing read in place of another leaves none of the last one's records in the
// canvas's squares, and the new one's shapes come back with an undo after a delete.
TEST_F(CanvasFixture, DrawingReadAnewLeavesNoRecordOfTheLastAndUndoes)
{
    auto drawing = [](double offset, int count) {
        QString svg = QStringLiteral("<svg viewBox=\"0 0 4000 200\">");
        for (int i = 0; i < count; ++i) {
            const double x = offset + 60 * i;
            svg += QStringLiteral("<path id=\"q%1\" d=\"M%2 10L%3 10L%3 40Z\"/>").arg(i).arg(x).arg(x + 30);
        }
        return svg + QStringLiteral("</svg>");
    };
    CSVGScene *scene = view->svgScene();
    const QRectF first(-10, 0, 1000, 100), second(1990, 0, 1000, 100);
    ASSERT_TRUE(doc().loadFromText(drawing(0, 12), false));
    doc().emitChanged();
    scene->attachItems();
    ASSERT_EQ(scene->shapeItemsIn(first).size(), 12);

    ASSERT_TRUE(doc().loadFromText(drawing(2000, 5), false));
    doc().emitChanged();
    scene->attachItems();
    EXPECT_TRUE(scene->shapeItemsIn(first).isEmpty());
    EXPECT_FALSE(scene->hasShapeItemIn(first));
    EXPECT_EQ(scene->itemMap().size(), 5);
    ASSERT_EQ(scene->shapeItemsIn(second).size(), 5);
    for (const CanvasShapeRecord *item : scene->shapeItemsIn(second))
        EXPECT_EQ(scene->itemMap().value(item->element()), item);

    CSVGElement *gone = doc().getElementById(QStringLiteral("q2"));
    ASSERT_NE(gone, nullptr);
    doc().selectElement(gone, QColor(Qt::green));
    CSVGSelectionCommands::deleteSelection(&doc());
    EXPECT_EQ(scene->itemMap().size(), 4);
    EXPECT_EQ(scene->shapeItemsIn(second).size(), 4);
    doc().history().undo();
    doc().emitChanged();
    scene->attachItems();
    EXPECT_EQ(scene->itemMap().size(), 5);
    EXPECT_EQ(scene->shapeItemsIn(second).size(), 5);
    EXPECT_TRUE(scene->shapeItemsIn(first).isEmpty());
}

TEST_F(CanvasFixture, PaintingShowsPageShapesAndSelectionFrame)
{
    CSVGElement *r = addRect(60, 20, 40, 30);
    addRect(120, 20, 20, 20);
    view->setTransform(QTransform::fromScale(2, 2));
    view->centerOn(100, 50);
    QImage empty(view->viewport()->size(), QImage::Format_RGB32);
    doc().selectElement(r, QColor(0, 255, 0));
    QApplication::processEvents();
    const QImage image = view->viewport()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // Inside the page white, outside it the light grey, the outlines black.
    const QPoint inside = view->mapFromScene(QPointF(30, 100));
    const QPoint outside = view->mapFromScene(QPointF(-20, 100));
    EXPECT_EQ(image.pixelColor(inside), QColor(Qt::white));
    EXPECT_LT(image.pixelColor(outside).red(), 250);
    EXPECT_GT(image.pixelColor(outside).red(), 230);
    EXPECT_GT(countColour(image, Qt::black, 60), 100);
    // The dashed frame of the selection, just outside the selected rectangle's outline.
    EXPECT_GT(countColour(image, QColor(100, 170, 50), 20), 40);
    const QRectF frame = view->svgScene()->selectionFrame()->rect();
    EXPECT_NEAR(frame.left(), 60 - 0.03 * 40, 1e-6);
    EXPECT_NEAR(frame.width(), 40 * 1.06, 1e-6);
}

TEST_F(CanvasFixture, SelectionFrameOfAPointAndOfNothing)
{
    CSVGElement *dot = addElement(doc(), "line", {{"x1", "5"}, {"y1", "5"}, {"x2", "5"}, {"y2", "5"}});
    doc().emitChanged();
    SVGGraphicsSelectionItem *frame = view->svgScene()->selectionFrame();
    EXPECT_TRUE(frame->boundingRect().isEmpty());
    doc().selectElement(dot, QColor(0, 255, 0));
    EXPECT_NEAR(frame->boundingRect().width(), 2 * 2.54, 0.5);
    doc().clearSelection();
    EXPECT_TRUE(frame->rect().isEmpty());
}

TEST_F(CanvasFixture, RulerLabelTicksAndEmptyRuler)
{
    CSVGRulerItem ruler(QLineF(0, 0, 12.7, 0), view);
    CSVGContext::instance().setUnit(0);
    EXPECT_EQ(ruler.lengthText(), QStringLiteral("12.70 mm"));
    CSVGContext::instance().setUnit(1);
    EXPECT_EQ(ruler.lengthText(), QStringLiteral("0.50 in"));
    CSVGContext::instance().setUnit(0);
    const QLineF tick = CSVGRulerItem::tickAt(QPointF(0, 0), QPointF(12.7, 0));
    EXPECT_DOUBLE_EQ(tick.length(), 20);
    EXPECT_DOUBLE_EQ(tick.p1().x(), 0);
    EXPECT_DOUBLE_EQ(tick.p2().x(), 0);

    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    CSVGRulerItem empty(QLineF(5, 5, 5, 5), view);
    empty.paint(&painter, nullptr, nullptr);
    SVGCurveItem curve(view);
    curve.setPath(QPainterPath(QPointF(0, 0)));
    curve.paint(&painter, nullptr, nullptr);
    painter.end();
    EXPECT_EQ(countColour(canvas, Qt::white, 0), 100 * 100);
}

// A canvas with a few shapes and a selection. With DRAVO_CANVAS_SCREENSHOT set
// (run under an X server, for example xvfb-run) the window is grabbed from the
// screen into that file.
TEST_F(CanvasFixture, ScreenshotOfShapesAndSelection)
{
    view->resize(900, 560);
    view->setTool(CSVGTools::Rect);
    dragMouse({20, 20}, {70, 55});
    view->setTool(CSVGTools::Ellipse);
    dragMouse({90, 20}, {150, 60});
    view->setTool(CSVGTools::Line);
    dragMouse({20, 80}, {150, 95});
    view->setTool(CSVGTools::PolygonFirst);
    for (const QPointF &p : {QPointF(170, 20), QPointF(210, 30), QPointF(200, 80), QPointF(165, 70)}) {
        move(p);
        click(p);
    }
    press({165, 70}, Qt::RightButton);
    release({165, 70}, Qt::RightButton);
    click({45, 40});
    click({120, 40}, Qt::ShiftModifier);
    ASSERT_EQ(doc().rootElement()->childCount(), 4);
    ASSERT_EQ(doc().selectedElements().size(), 2);
    view->fitToContents();
    QApplication::processEvents();
    const QImage image = view->viewport()->grab().toImage();
    // The dashed frame may be antialiased into lighter greens.
    int frameGreen = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            frameGreen += c.green() > c.red() + 30 && c.green() > c.blue() + 60;
        }
    }
    EXPECT_GT(frameGreen, 100);
    const QString path = qEnvironmentVariable("DRAVO_CANVAS_SCREENSHOT");
    if (path.isEmpty())
        return;
    view->window()->raise();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    QScreen *screen = view->screen();
    ASSERT_NE(screen, nullptr);
    const QPixmap shot = screen->grabWindow(view->winId());
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(path));
}

TEST(CanvasAutosave, ClosingRemovesOnlyTheDesignsOwnAutosaveFile)
{
    RecordingHost host;
    AutoSaveStore::installCipher([](const QByteArray &data) { return data; });
    const QString folder = AutoSaveStore::folder();
    QDir().mkpath(folder);
    // A file of the same name that this canvas did not write, and one outside the folder.
    const QString stranger = folder + QStringLiteral("/New File1");
    const QString outside = folder + QStringLiteral("/../keep.svg");
    for (const QString &path : {stranger, outside}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    auto *view = new CSVGView(&host);
    view->setDesignName(QStringLiteral("New File1"));
    view->document().setModified(true);
    ASSERT_TRUE(view->autosaveNow());
    const QString own = view->autosavePath();
    EXPECT_TRUE(QFile::exists(own));
    delete view;
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_TRUE(QFile::exists(stranger));
    view = new CSVGView(&host);
    view->setDesignName(QStringLiteral("../keep.svg"));
    view->document().setModified(true);
    ASSERT_TRUE(view->autosaveNow());
    EXPECT_TRUE(view->autosavePath().startsWith(folder + QStringLiteral("/")));
    delete view;
    EXPECT_TRUE(QFile::exists(outside));
    QFile::remove(outside);
    QFile::remove(stranger);
    AutoSaveStore::installCipher(nullptr);
}
