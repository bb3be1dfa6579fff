// The canvas painted from its cached squares against the scene painting every item.
#include "CanvasTestSupport.h"

#include "app/CanvasTileCache.h"
#include "svg/context/SliceWorkers.h"
#include "edit/CSVGSelectionCommands.h"
#include "edit/CSVGUndoCommands.h"

#include <QBackingStore>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

QImage grabCanvas(CSVGView *view, bool tiled)
{
    view->setTileCaching(tiled);
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels that differ between the canvas painted from the squares it kept through the
// last change and every item painted afresh; a failing case leaves both images in the
// temporary folder. The squares are painted again for the next step.
int differingPixels(CSVGView *view, const char *step)
{
    QApplication::processEvents();
    const QImage tiled = grabCanvas(view, true);
    view->svgScene()->forceClearDeviceCache();
    const QImage perItem = grabCanvas(view, false);
    grabCanvas(view, true);
    if (tiled.size() != perItem.size())
        return -1;
    int n = 0;
    for (int y = 0; y < tiled.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(tiled.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(perItem.constScanLine(y));
        for (int x = 0; x < tiled.width(); ++x)
            n += a[x] != b[x];
    }
    if (n) {
        tiled.save(QStringLiteral("/tmp/canvas-tiled-%1.png").arg(QLatin1String(step)));
        perItem.save(QStringLiteral("/tmp/canvas-per-item-%1.png").arg(QLatin1String(step)));
    }
    return n;
}

int inkPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    }
    return n;
}

const char *const kDrawing =
    "<svg width=\"400mm\" height=\"200mm\" viewBox=\"0 0 400 200\">"
    "<rect id=\"r\" x=\"40\" y=\"20\" width=\"50\" height=\"30\" fill=\"#3060C0\" fill-opacity=\"0.5\" stroke=\"#000000\"/>"
    "<ellipse id=\"e\" cx=\"90\" cy=\"50\" rx=\"30\" ry=\"18\" fill=\"#C04020\" fill-opacity=\"0.6\" "
    "stroke=\"#000000\" stroke-width=\"2\"/>"
    "<path id=\"p\" d=\"M100 60L140 62C160 64 160 90 140 92L104 95Z\" fill=\"#FFFFFF\" stroke=\"#000000\"/>"
    "<polyline id=\"l\" points=\"60,70 80,90 95,72 120,100\" fill=\"none\" stroke=\"#008000\" stroke-width=\"3\"/>"
    "<line id=\"k\" x1=\"20\" y1=\"10\" x2=\"150\" y2=\"90\" stroke=\"#000000\"/>"
    "<g id=\"g\"><circle id=\"c\" cx=\"150\" cy=\"30\" r=\"12\" fill=\"#FFFFFF\" stroke=\"#000000\"/>"
    "<rect id=\"s\" x=\"160\" y=\"35\" width=\"20\" height=\"14\" fill=\"#20A0A0\" fill-opacity=\"0.4\"/></g>"
    "</svg>";

// Paints one drawing into fresh views, on this thread alone and with each set of workers,
// in one pass (a grab) and over repaints under each square budget, and expects the same
// squares and the same count of shapes painted every time.
void expectWorkersPaintAsThisThread(const std::function<CSVGView *()> &freshView, const QString &svg,
                                    const std::vector<SliceWorkers *> &workers, const std::vector<int> &squareBudgets,
                                    double scale, QPointF centre, int maxRepaints, int leastPainted)
{
    for (int budget : squareBudgets) {
        SCOPED_TRACE(budget);
        std::vector<QImage> made(workers.size() + 1);
        std::vector<int> painted(workers.size() + 1);
        for (size_t t = 0; t < made.size(); ++t) {
            SCOPED_TRACE(t);
            CSVGView *view = freshView();
            CanvasTileCache *tiles = view->tileCache();
            tiles->setWorkers(t == 0 ? nullptr : workers[t - 1]);
            ASSERT_TRUE(view->document().loadFromText(svg, false));
            view->document().emitChanged();
            view->setTransform(QTransform::fromScale(scale, scale));
            view->centerOn(centre);
            const int before = tiles->shapesPainted();
            if (budget < 0) {
                made[t] = grabCanvas(view, true);
            } else {
                tiles->setPaintBudget(0);
                tiles->setSquareBudget(budget);
                for (int i = 0; i < maxRepaints && (i == 0 || tiles->pendingTiles() > 0); ++i)
                    view->viewport()->repaint();
                EXPECT_EQ(tiles->pendingTiles(), 0);
                made[t] = grabCanvas(view, true);
            }
            painted[t] = tiles->shapesPainted() - before;
        }
        EXPECT_GT(inkPixels(made[0]), 20000);
        EXPECT_GE(painted[0], leastPainted);
        for (size_t t = 1; t < made.size(); ++t) {
            EXPECT_TRUE(made[t] == made[0]) << t;
            EXPECT_EQ(painted[t], painted[0]) << t;
        }
    }
}

} // namespace

TEST_F(CanvasFixture, SquaresPaintLikeEveryItemThroughMoveDeleteAndUndo)
{
    ASSERT_TRUE(doc().loadFromText(QString::fromLatin1(kDrawing), false));
    doc().emitChanged();
    ASSERT_EQ(view->svgScene()->itemMap().size(), 6);
    // Zoomed so that the antialiased edges of shapes fall across the squares' borders.
    view->setTransform(QTransform::fromScale(4.7, 4.7));
    view->centerOn(100, 55);
    click({65, 35});
    ASSERT_EQ(doc().selectedElements().size(), 1);
    const QImage first = grabCanvas(view, true);
    EXPECT_GT(inkPixels(first), 2000);
    EXPECT_EQ(differingPixels(view, "selected"), 0);

    // A drag of the selected rectangle across the squares.
    dragMouse({65, 35}, {83.3, 47.9});
    EXPECT_EQ(differingPixels(view, "moved"), 0);
    EXPECT_NE(grabCanvas(view, true), first);

    CSVGSelectionCommands::deleteSelection(&doc());
    ASSERT_EQ(view->svgScene()->itemMap().size(), 5);
    EXPECT_EQ(differingPixels(view, "deleted"), 0);

    CSVGUndoCommands::undo(&doc(), view->session());
    ASSERT_EQ(view->svgScene()->itemMap().size(), 6);
    EXPECT_EQ(differingPixels(view, "undone"), 0);
    CSVGUndoCommands::undo(&doc(), view->session());
    EXPECT_EQ(differingPixels(view, "undone-move"), 0);
    EXPECT_EQ(grabCanvas(view, true), grabCanvas(view, false));

    // A nudge of the small group paints again only the squares it left and entered.
    click({150, 30});
    ASSERT_EQ(doc().selectedElements().size(), 1);
    QApplication::processEvents();
    grabCanvas(view, true);
    CanvasTileCache *tiles = view->tileCache();
    const int inView = tiles->tileCount();
    const int builtBefore = tiles->tilesBuilt();
    key(Qt::Key_Right);
    QApplication::processEvents();
    grabCanvas(view, true);
    const int built = tiles->tilesBuilt() - builtBefore;
    EXPECT_GT(built, 0);
    EXPECT_LT(built, inView / 2) << inView;
    EXPECT_EQ(differingPixels(view, "nudged"), 0);

    // A pan keeps the squares; another zoom paints them again.
    view->centerOn(130, 60);
    EXPECT_EQ(differingPixels(view, "panned"), 0);
    view->setTransform(QTransform::fromScale(1.7, 1.7));
    view->centerOn(100, 55);
    EXPECT_EQ(differingPixels(view, "zoomed"), 0);
}

// With no time for more than one square per repaint, a zoom shows stand-ins first
// (the other zoom's squares scaled);
// the repaints that follow paint the squares sharp one by one, and the canvas ends
// as the scene paints it. Zooming back finds the squares of the earlier zoom kept.
TEST_F(CanvasFixture, SquaresSharpenOverRepaintsAndZoomLevelsAreKept)
{
    ASSERT_TRUE(doc().loadFromText(QString::fromLatin1(kDrawing), false));
    doc().emitChanged();
    CanvasTileCache *tiles = view->tileCache();
    tiles->setPaintBudget(0);
    // Squares are counted one per repaint: none may run out of its own time on a busy machine.
    tiles->setSquareBudget(60 * 1000);
    view->setTransform(QTransform::fromScale(4.7, 4.7));
    view->centerOn(100, 55);
    grabCanvas(view, true);
    EXPECT_EQ(tiles->pendingTiles(), 0);
    const int inView = tiles->tileCount();
    ASSERT_GT(inView, 4);

    view->setTransform(QTransform::fromScale(1.7, 1.7));
    view->centerOn(100, 55);
    int built = tiles->tilesBuilt();
    view->viewport()->repaint();
    EXPECT_EQ(tiles->tilesBuilt(), built);
    const int standIns = tiles->pendingTiles();
    EXPECT_GT(standIns, 1);
    view->viewport()->repaint();
    EXPECT_EQ(tiles->tilesBuilt(), built + 1);
    for (int i = 0; i < 100 && tiles->pendingTiles() > 0; ++i)
        view->viewport()->repaint();
    EXPECT_EQ(tiles->pendingTiles(), 0);
    EXPECT_EQ(tiles->tilesBuilt(), built + standIns);

    // Back at the first zoom nothing is painted again.
    view->setTransform(QTransform::fromScale(4.7, 4.7));
    view->centerOn(100, 55);
    built = tiles->tilesBuilt();
    view->viewport()->repaint();
    EXPECT_EQ(tiles->tilesBuilt(), built);
    EXPECT_EQ(tiles->pendingTiles(), 0);
    EXPECT_EQ(differingPixels(view, "zoomed-back"), 0);
    view->setTransform(QTransform::fromScale(1.7, 1.7));
    view->centerOn(100, 55);
    for (int i = 0; i < 100 && (i == 0 || tiles->pendingTiles() > 0); ++i)
        view->viewport()->repaint();
    EXPECT_EQ(differingPixels(view, "sharpened"), 0);

    // An edit shows the old squares until they are painted again.
    click({65, 35});
    ASSERT_EQ(doc().selectedElements().size(), 1);
    key(Qt::Key_Right);
    for (int i = 0; i < 100 && (i == 0 || tiles->pendingTiles() > 0); ++i)
        view->viewport()->repaint();
    EXPECT_EQ(tiles->pendingTiles(), 0);
    EXPECT_EQ(differingPixels(view, "edited"), 0);

    // However many zooms, only a few levels are kept.
    for (int i = 0; i < 10; ++i) {
        view->scale(1.1, 1.1);
        view->viewport()->repaint();
    }
    EXPECT_LE(tiles->levelCount(), CanvasTileCache::kOtherLevels + 1);
}

namespace {

// One shape whose image covers many squares at a zoom of 5, inside the viewport.
const char *const kLargeShape =
    "<svg width=\"400mm\" height=\"200mm\" viewBox=\"0 0 400 200\">"
    "<ellipse id=\"e\" cx=\"100\" cy=\"50\" rx=\"40\" ry=\"25\" fill=\"#C04020\" fill-opacity=\"0.6\" "
    "stroke=\"#000000\" stroke-width=\"2\"/>"
    "</svg>";

// Repaints as the event loop would until every square in view is sharp.
void sharpenAll(CSVGView *view)
{
    CanvasTileCache *tiles = view->tileCache();
    for (int i = 0; i < 500 && (i == 0 || tiles->pendingTiles() > 0); ++i)
        view->viewport()->repaint();
}

} // namespace

// A shape is painted once for all the squares it reaches at a zoom of 5, also when
// each repaint paints one square only; moved, it is painted once again.
class PaintedOnceFixture : public CanvasFixture
{
protected:
    void expectPaintedOnceAcrossSquares(const QString &svg, const QPointF &shapeAt, int moreSquaresThan, const char *name)
    {
        ASSERT_TRUE(doc().loadFromText(svg, false));
        doc().emitChanged();
        CanvasTileCache *tiles = view->tileCache();
        tiles->setPaintBudget(0);
        view->setTransform(QTransform::fromScale(5, 5));
        view->centerOn(100, 50);
        const int painted = tiles->shapesPainted();
        const int built = tiles->tilesBuilt();
        sharpenAll(view);
        EXPECT_EQ(tiles->pendingTiles(), 0);
        EXPECT_GT(tiles->tilesBuilt() - built, moreSquaresThan);
        EXPECT_EQ(tiles->shapesPainted() - painted, 1);
        EXPECT_EQ(differingPixels(view, name), 0);

        click(shapeAt);
        ASSERT_EQ(doc().selectedElements().size(), 1);
        sharpenAll(view);
        const int beforeMove = tiles->shapesPainted();
        key(Qt::Key_Right);
        QApplication::processEvents();
        sharpenAll(view);
        EXPECT_EQ(tiles->pendingTiles(), 0);
        EXPECT_EQ(tiles->shapesPainted() - beforeMove, 1);
        EXPECT_EQ(differingPixels(view, (QByteArray(name) + "-moved").constData()), 0);
    }
};

TEST_F(PaintedOnceFixture, LargeShapeIsPaintedOnceForAllItsSquares)
{
    expectPaintedOnceAcrossSquares(QString::fromLatin1(kLargeShape), {60, 50}, 12, "large");
}

// A small shape across the edges of squares is kept for the squares next to it.
TEST_F(PaintedOnceFixture, SmallShapeAcrossSquaresIsPaintedOnceForAllOfThem)
{
    expectPaintedOnceAcrossSquares(QStringLiteral("<svg width=\"400mm\" height=\"200mm\" viewBox=\"0 0 400 200\">"
                                                  "<ellipse id=\"e\" cx=\"100\" cy=\"50\" rx=\"4\" ry=\"3\" "
                                                  "fill=\"#C04020\" stroke=\"#000000\"/></svg>"),
                                   {100, 50}, 4, "small-across");
}

// With no time left inside a square, each repaint paints one more of the large shapes
// over it and leaves the square for the next; the canvas ends as the scene paints it.
TEST_F(CanvasFixture, SquareOutOfTimeGoesOnWhereItStopped)
{
    QString svg = QStringLiteral("<svg width=\"400mm\" height=\"200mm\" viewBox=\"0 0 400 200\">");
    for (int i = 0; i < 5; ++i)
        svg += QStringLiteral("<ellipse id=\"e%1\" cx=\"%2\" cy=\"50\" rx=\"40\" ry=\"25\" fill=\"#3060C0\" "
                              "fill-opacity=\"0.3\" stroke=\"#000000\"/>")
                   .arg(i)
                   .arg(96 + 2 * i);
    svg += QStringLiteral("</svg>");
    ASSERT_TRUE(doc().loadFromText(svg, false));
    doc().emitChanged();
    CanvasTileCache *tiles = view->tileCache();
    tiles->setPaintBudget(0);
    tiles->setSquareBudget(0);
    view->setTransform(QTransform::fromScale(5, 5));
    view->centerOn(100, 50);
    const int painted = tiles->shapesPainted();
    int most = 0;
    for (int i = 0; i < 500 && (i == 0 || tiles->pendingTiles() > 0); ++i) {
        const int before = tiles->shapesPainted();
        view->viewport()->repaint();
        most = std::max(most, tiles->shapesPainted() - before);
    }
    EXPECT_EQ(tiles->pendingTiles(), 0);
    EXPECT_EQ(most, 1);
    EXPECT_EQ(tiles->shapesPainted() - painted, 5);
    EXPECT_EQ(differingPixels(view, "out-of-time"), 0);
}

// A shape far larger than the viewport is painted by blocks of squares near the view,
// and looks as the scene paints it wherever the view goes.
TEST_F(CanvasFixture, ShapeLargerThanTheViewPaintsLikeTheScene)
{
    ASSERT_TRUE(doc().loadFromText(
        QStringLiteral("<svg width=\"400mm\" height=\"200mm\" viewBox=\"0 0 400 200\">"
                       "<ellipse id=\"e\" cx=\"200\" cy=\"100\" rx=\"180\" ry=\"90\" fill=\"#20A0A0\" "
                       "fill-opacity=\"0.4\" stroke=\"#000000\" stroke-width=\"3\"/>"
                       "<rect id=\"r\" x=\"150\" y=\"80\" width=\"30\" height=\"20\" fill=\"#FFFFFF\" "
                       "stroke=\"#000000\"/></svg>"),
        false));
    doc().emitChanged();
    CanvasTileCache *tiles = view->tileCache();
    view->setTransform(QTransform::fromScale(6, 6));
    const QPointF places[] = {{40, 100}, {160, 90}, {200, 15}, {370, 120}};
    for (const QPointF &place : places) {
        view->centerOn(place);
        sharpenAll(view);
        EXPECT_EQ(tiles->pendingTiles(), 0);
        EXPECT_EQ(differingPixels(view, "larger-than-view"), 0) << place.x() << " " << place.y();
    }
}

// Many small shapes over one place, stacked: out of time, a square is left after each
// shape and the next repaint goes on from there; an edit meanwhile starts it afresh.
TEST_F(CanvasFixture, SquareOfManySmallShapesIsFinishedOverRepaints)
{
    QString svg = QStringLiteral("<svg width=\"400mm\" height=\"200mm\" viewBox=\"0 0 400 200\">");
    for (int i = 0; i < 12; ++i)
        svg += QStringLiteral("<rect id=\"r%1\" x=\"%2\" y=\"%3\" width=\"6\" height=\"4\" fill=\"#%4\" "
                              "fill-opacity=\"0.5\" stroke=\"#000000\"/>")
                   .arg(i)
                   .arg(98 + (i % 4))
                   .arg(48 + (i / 4))
                   .arg(i % 2 ? QStringLiteral("3060C0") : QStringLiteral("C04020"));
    svg += QStringLiteral("</svg>");
    ASSERT_TRUE(doc().loadFromText(svg, false));
    doc().emitChanged();
    CanvasTileCache *tiles = view->tileCache();
    tiles->setPaintBudget(0);
    tiles->setSquareBudget(0);
    view->setTransform(QTransform::fromScale(2, 2));
    view->centerOn(100, 50);
    const int painted = tiles->shapesPainted();
    int repaints = 0;
    for (int i = 0; i < 2000 && (i == 0 || tiles->pendingTiles() > 0); ++i) {
        view->viewport()->repaint();
        ++repaints;
        // Halfway, an edit of one of the shapes.
        if (repaints == 6) {
            click({99, 48.5});
            key(Qt::Key_Right);
        }
    }
    EXPECT_EQ(tiles->pendingTiles(), 0);
    EXPECT_GT(repaints, 12);
    EXPECT_GE(tiles->shapesPainted() - painted, 12);
    EXPECT_EQ(differingPixels(view, "small-shapes"), 0);
}

namespace {

// A grid of small shapes of a few kinds and sizes, each size met many times: the
// squares paint them on images kept by size, one after the other.
QString smallShapesDrawing(double pitch, int count = 96, int columns = 12)
{
    QString svg = QStringLiteral("<svg width=\"400mm\" height=\"200mm\" viewBox=\"0 0 400 200\">");
    const double unit = pitch / 15;
    for (int i = 0; i < count; ++i) {
        const double x = (i % columns) * pitch + 2 * unit, y = (i / columns) * pitch + 2 * unit;
        const double w = (4 + (i % 3) * 3) * unit, h = (3 + (i % 4) * 2) * unit;
        const QString id = QStringLiteral("s%1").arg(i);
        switch (i % 4) {
        case 0:
            svg += QStringLiteral("<rect id=\"%1\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\" fill=\"#3060C0\" "
                                  "fill-opacity=\"0.5\" stroke=\"#000000\"/>")
                       .arg(id).arg(x).arg(y).arg(w).arg(h);
            break;
        case 1:
            svg += QStringLiteral("<ellipse id=\"%1\" cx=\"%2\" cy=\"%3\" rx=\"%4\" ry=\"%5\" fill=\"#C04020\" "
                                  "stroke=\"#000000\" stroke-width=\"%6\"/>")
                       .arg(id).arg(x + w / 2).arg(y + h / 2).arg(w / 2).arg(h / 2).arg(unit);
            break;
        case 2:
            svg += QStringLiteral("<path id=\"%1\" d=\"M%2 %3L%4 %3C%5 %3 %5 %6 %4 %6L%2 %7Z\" fill=\"#FFFFFF\" "
                                  "stroke=\"#000000\"/>")
                       .arg(id).arg(x).arg(y).arg(x + w * 0.7).arg(x + w).arg(y + h / 2).arg(y + h);
            break;
        default:
            svg += QStringLiteral("<polyline id=\"%1\" points=\"%2,%3 %4,%5 %6,%3\" fill=\"none\" stroke=\"#008000\" "
                                  "stroke-width=\"%7\"/>")
                       .arg(id).arg(x).arg(y).arg(x + w / 2).arg(y + h).arg(x + w).arg(2 * unit);
            break;
        }
    }
    return svg + QStringLiteral("</svg>");
}

} // namespace

// Small shapes painted one after the other on kept images paint as the scene paints
// every item, smoothed (zoomed in) and not (zoomed out below the smoothing threshold),
// selected ones among them, and again after a move.
TEST_F(CanvasFixture, ManySmallShapesOfFewSizesPaintLikeTheScene)
{
    struct Case {
        const char *name;
        double pitch;
        double scale;
    };
    const Case cases[] = {{"smooth", 15, 2.0}, {"sharp", 600, 0.025}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(doc().loadFromText(smallShapesDrawing(c.pitch), false));
        doc().emitChanged();
        ASSERT_EQ(view->svgScene()->itemMap().size(), 96);
        view->setTransform(QTransform::fromScale(c.scale, c.scale));
        view->centerOn(6 * c.pitch, 4 * c.pitch);
        const double unit = c.pitch / 15;
        const QPointF grip(6 * c.pitch + 3.5 * unit, 4 * c.pitch + 4 * unit);
        click(grip);
        ASSERT_EQ(doc().selectedElements().size(), 1);
        const QImage before = grabCanvas(view, true);
        EXPECT_GT(inkPixels(before), 500);
        EXPECT_EQ(differingPixels(view, c.name), 0);
        dragMouse(grip, grip + QPointF(c.pitch, c.pitch / 2));
        EXPECT_EQ(differingPixels(view, c.name), 0);
        EXPECT_NE(grabCanvas(view, true), before);
    }
}

// Shapes of the same size painted one after the other on one kept image and painter,
// each kind changing the painter's state in its own way (a clip, the position colour at
// a lower opacity and its label's font, the tear line's and the selection's pens, a
// group's children, a use's placed target, a curve stroked as an area), paint as the
// scene paints every item on a painter of its own.
TEST_F(CanvasFixture, ShapesOfEveryKindOneAfterTheOtherPaintLikeTheScene)
{
    QString svg = QStringLiteral(
        "<svg width=\"2000mm\" height=\"2000mm\" viewBox=\"0 0 2000 2000\">"
        "<defs><clipPath id=\"cp\"><rect x=\"0\" y=\"0\" width=\"2000\" height=\"2000\"/></clipPath>"
        "<rect id=\"base\" x=\"0\" y=\"0\" width=\"6\" height=\"4\" fill=\"#20A0A0\" stroke=\"#000000\"/></defs>");
    const QString rect = QStringLiteral("<rect id=\"%1\" x=\"%2\" y=\"%3\" width=\"6\" height=\"4\" fill=\"#FFFFFF\" "
                                        "stroke=\"#000000\" %4/>");
    for (int i = 0; i < 48; ++i) {
        const double x = 1000 + (i % 8) * 10, y = 1000 + (i / 8) * 10;
        const QString id = QStringLiteral("k%1").arg(i);
        switch (i % 8) {
        case 0:
            svg += rect.arg(id).arg(x).arg(y).arg(QString());
            break;
        case 1:
            svg += rect.arg(id).arg(x).arg(y).arg(QStringLiteral("clip-path=\"url(#cp)\""));
            break;
        case 2:
            svg += rect.arg(id).arg(x).arg(y).arg(QStringLiteral("position_id=\"2\""));
            break;
        case 3:
            svg += rect.arg(id).arg(x).arg(y).arg(QStringLiteral("tear_line=\"true\""));
            break;
        case 4:
            svg += QStringLiteral("<use id=\"%1\" xlink:href=\"#base\" x=\"%2\" y=\"%3\"/>").arg(id).arg(x).arg(y);
            break;
        case 5:
            svg += QStringLiteral("<g id=\"%1\">").arg(id) + rect.arg(id + "a").arg(x).arg(y).arg(QString()) +
                rect.arg(id + "b").arg(x + 1).arg(y + 1).arg(QStringLiteral("position_id=\"3\"")) + "</g>";
            break;
        case 6:
            svg += QStringLiteral("<path id=\"%1\" d=\"M%2 %3C%4 %3 %4 %5 %2 %5Z\" fill=\"#C04020\" stroke=\"#000000\"/>")
                       .arg(id).arg(x).arg(y).arg(x + 6).arg(y + 4);
            break;
        default:
            svg += rect.arg(id).arg(x).arg(y).arg(QStringLiteral("stroke-width=\"2\" fill-opacity=\"0.4\""));
            break;
        }
    }
    ASSERT_TRUE(doc().loadFromText(svg + QStringLiteral("</svg>"), false));
    doc().emitChanged();
    view->session().setShowPositionColor(true);
    view->session().setShowComment(true);
    // Small enough that every shape's image is one the painting threads keep; the
    // page's edges out of view.
    view->setTransform(QTransform::fromScale(1.0, 1.0));
    view->centerOn(1040, 1030);
    click({1012, 1002});
    ASSERT_EQ(doc().selectedElements().size(), 1);
    EXPECT_GT(inkPixels(grabCanvas(view, true)), 300);
    EXPECT_EQ(differingPixels(view, "every-kind"), 0);
    view->setTransform(QTransform::fromScale(0.7, 0.7));
    view->centerOn(1040, 1030);
    EXPECT_EQ(differingPixels(view, "every-kind-smaller"), 0);
}

// Small shapes painted ahead on worker threads, between shapes painted on this thread
// (a clipped one, text, a group, a marked one), paint as on this thread alone: in one
// pass over the squares of a grab, and over repaints that each stop after one shape,
// with an edit halfway. Each counts as painted once, as on this thread alone. Dense
// squares hold more shapes than one run of the workers paints; a long path is larger
// than the images a worker keeps at the larger zoom.
TEST_F(CanvasFixture, ShapesPaintedOnWorkerThreadsPaintAsOnThisThread)
{
    const QString others = QStringLiteral(
        "<defs><clipPath id=\"cp\"><rect x=\"20\" y=\"20\" width=\"30\" height=\"12\"/></clipPath></defs>"
        "<ellipse id=\"clipped\" cx=\"30\" cy=\"25\" rx=\"20\" ry=\"9\" fill=\"#C04020\" "
        "stroke=\"#000000\" clip-path=\"url(#cp)\"/>"
        "<text id=\"t\" x=\"50\" y=\"30\" font-size=\"9\">Dravo</text>"
        "<g id=\"g\"><rect id=\"gr\" x=\"60\" y=\"40\" width=\"9\" height=\"7\" fill=\"#20A0A0\"/>"
        "<circle id=\"gc\" cx=\"66\" cy=\"44\" r=\"4\" fill=\"none\" stroke=\"#000000\"/></g>"
        "<rect id=\"marked\" x=\"70\" y=\"20\" width=\"8\" height=\"6\" position_id=\"2\" "
        "fill=\"#FFFFFF\" stroke=\"#000000\"/>"
        "<path id=\"long\" d=\"M10 60L90 62L90 70Z\" fill=\"none\" stroke=\"#000000\"/>");
    const QString svg = smallShapesDrawing(4, 1200, 40).replace(QStringLiteral("</svg>"), others + "</svg>");
    SliceWorkers workers(2);
    const double zooms[] = {0.5, 3.0};
    for (double zoom : zooms) {
        SCOPED_TRACE(zoom);
        QImage grabbed[2], sharpened[2];
        int painted[2] = {};
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round ? "worker threads" : "this thread");
            delete view;
            SetUp();
            CanvasTileCache *tiles = view->tileCache();
            tiles->setWorkers(round ? &workers : nullptr);
            ASSERT_TRUE(doc().loadFromText(svg, false));
            doc().emitChanged();
            view->centerOn(10, 10);
            click({6.2, 5.2});
            ASSERT_EQ(doc().selectedElements().size(), 1);
            view->setTransform(QTransform::fromScale(zoom, zoom));
            view->centerOn(60, 40);
            grabbed[round] = grabCanvas(view, true);

            tiles->setPaintBudget(0);
            tiles->setSquareBudget(0);
            view->setTransform(QTransform::fromScale(zoom * 1.25, zoom * 1.25));
            const int before = tiles->shapesPainted();
            for (int i = 0; i < 20000 && (i == 0 || tiles->pendingTiles() > 0); ++i) {
                view->viewport()->repaint();
                if (i == 200)
                    key(Qt::Key_Right);
            }
            EXPECT_EQ(tiles->pendingTiles(), 0);
            sharpened[round] = grabCanvas(view, true);
            painted[round] = tiles->shapesPainted() - before;
        }
        EXPECT_GT(inkPixels(grabbed[0]), 2000);
        EXPECT_TRUE(grabbed[1] == grabbed[0]);
        EXPECT_TRUE(sharpened[1] == sharpened[0]);
        EXPECT_NE(sharpened[0], grabbed[0]);
        EXPECT_EQ(painted[1], painted[0]);
    }
}

namespace {

// Overlapping small stars with, every so often, a shape this thread paints itself: one
// with a position mark (its label) and one clipped.
QString starsAmongOthersDrawing(int count)
{
    QString svg = QStringLiteral("<svg width=\"400mm\" height=\"200mm\" viewBox=\"0 0 400 200\">"
                                 "<defs><clipPath id=\"cp\"><rect x=\"0\" y=\"0\" width=\"400\" height=\"200\"/>"
                                 "</clipPath></defs>");
    for (int i = 0; i < count; ++i) {
        const double x = (i % 60) * 2.5 + 3, y = (i / 60) * 2.5 + 3;
        if (i % 37 == 5) {
            svg += QStringLiteral("<rect id=\"m%1\" x=\"%2\" y=\"%3\" width=\"3\" height=\"2\" position_id=\"2\" "
                                  "fill=\"#FFFFFF\" stroke=\"#000000\"/>")
                       .arg(i).arg(x).arg(y);
        } else if (i % 53 == 7) {
            svg += QStringLiteral("<ellipse id=\"c%1\" cx=\"%2\" cy=\"%3\" rx=\"2\" ry=\"1.5\" fill=\"#C04020\" "
                                  "stroke=\"#000000\" clip-path=\"url(#cp)\"/>")
                       .arg(i).arg(x).arg(y);
        } else {
            svg += QStringLiteral("<path id=\"p%1\" d=\"M%2 %3C%4 %5 %6 %7 %8 %9Q%10 %11 %2 %3Z\" fill=\"#FFFFFF\" "
                                  "fill-opacity=\"0.7\" stroke=\"#000000\"/>")
                       .arg(i).arg(x).arg(y).arg(x + 3).arg(y - 1).arg(x + 4).arg(y + 3).arg(x + 1).arg(y + 4)
                       .arg(x - 2).arg(y + 1);
        }
    }
    return svg + QStringLiteral("</svg>");
}

} // namespace

// Overlapping shapes painted ahead by four threads, with a shape this thread must paint
// itself every few dozen, make the squares this thread alone makes: in one pass (a
// grab), and over repaints that stop when a square's millisecond runs out, in the
// middle of the workers' runs. Each shape counts as painted once, as on this thread
// alone.
TEST_F(CanvasFixture, ShapesPaintedAheadAmongOthersPaintAsOnThisThread)
{
    SliceWorkers four(4);
    expectWorkersPaintAsThisThread([this] { delete view; SetUp(); return view; }, starsAmongOthersDrawing(480),
                                   {&four}, {-1, 1}, 4.5, QPointF(60, 40), 20000, 1);
}

namespace {

// Overlapping translucent shapes, every third four times as large as the others.
QString mixedSizesDrawing(int count)
{
    QString svg = QStringLiteral("<svg width=\"400mm\" height=\"200mm\" viewBox=\"0 0 400 200\">");
    for (int i = 0; i < count; ++i) {
        const double x = (i % 40) * 3.5 + 3, y = (i / 40) * 3.5 + 3, k = i % 3 == 0 ? 4.0 : 1.0;
        svg += QStringLiteral("<path id=\"p%1\" d=\"M%2 %3C%4 %5 %6 %7 %8 %9Q%10 %11 %2 %3Z\" fill=\"#FFFFFF\" "
                              "fill-opacity=\"0.7\" stroke=\"#000000\"/>")
                   .arg(i).arg(x).arg(y).arg(x + 3 * k).arg(y - k).arg(x + 4 * k).arg(y + 3 * k).arg(x + k)
                   .arg(y + 4 * k).arg(x - 2 * k).arg(y + k);
    }
    return svg + QStringLiteral("</svg>");
}

} // namespace

// Runs of the workers holding shapes whose painted part is larger than the small ones
// they keep side by side in one memory, and smaller ones: both kinds blend into the
// squares as this thread alone paints them.
TEST_F(CanvasFixture, LargeAndSmallShapesOfOneRunPaintedAheadPaintAsOnThisThread)
{
    SliceWorkers two(2), four(4);
    expectWorkersPaintAsThisThread([this] { delete view; SetUp(); return view; }, mixedSizesDrawing(600),
                                   {&two, &four}, {-1, 1}, 4.5, QPointF(60, 40), 20000, 1);
}

// Squares of a thousand overlapping shapes and more, each square many runs of the
// workers: this thread blends one run while they paint the next, and readies the one
// after, then paints with them. The squares come out as this thread alone makes them,
// in one pass and over repaints that stop after every shape or in the middle of runs,
// with two and four threads; each shape counts as painted once.
TEST_F(CanvasFixture, SquaresBlendedWhileTheWorkersPaintTheNextShapesPaintAsOnThisThread)
{
    SliceWorkers two(2), four(4);
    expectWorkersPaintAsThisThread([this] { delete view; SetUp(); return view; }, starsAmongOthersDrawing(2400),
                                   {&two, &four}, {-1, 0, 2}, 1.5, QPointF(75, 50), 100000, 2400);
}

// A page small in a large view: the squares about it show nothing but the ground and
// share one image, and the canvas paints as the scene does, a shape reaching beyond the
// page too.
TEST_F(CanvasFixture, SquaresOfPlainGroundShareOneImage)
{
    ASSERT_TRUE(doc().loadFromText(QString::fromLatin1(kDrawing), false));
    doc().emitChanged();
    CanvasTileCache *tiles = view->tileCache();
    const qint64 square = qint64(CanvasTileCache::kTileSize) * CanvasTileCache::kTileSize * 4;
    view->setTransform(QTransform::fromScale(0.25, 0.25));
    view->centerOn(200, 100);
    // One repaint with time for one square enters every square of ground besides.
    tiles->setPaintBudget(0);
    view->viewport()->repaint();
    EXPECT_LE(tiles->pendingTiles(), 4);
    EXPECT_EQ(differingPixels(view, "ground"), 0);
    ASSERT_GT(tiles->tileCount(), 30);
    // The page's square, the three next to its corner at the origin that the margins of
    // its outline and of the shapes' rectangles reach, and the ground's.
    EXPECT_EQ(tiles->squareBytes(), 5 * square);

    // A line from far off the page: the squares it reaches are painted, not ground.
    ASSERT_TRUE(doc().loadFromText(QString::fromLatin1(kDrawing).replace(
                                       QStringLiteral("<line id=\"k\" x1=\"20\" y1=\"10\""),
                                       QStringLiteral("<line id=\"k\" x1=\"-800\" y1=\"-600\"")),
                                   false));
    doc().emitChanged();
    view->setTransform(QTransform::fromScale(0.25, 0.25));
    view->centerOn(200, 100);
    EXPECT_EQ(differingPixels(view, "shape-off-the-page"), 0);
    // Three squares by three from the line's end to the page's, and the ground's.
    EXPECT_EQ(tiles->squareBytes(), 10 * square);
}

// The page's outline cut by the squares' edges at several zooms and places: every
// corner of it is in the squares as in the scene's paint.
TEST_F(CanvasFixture, PageOutlineCutBySquaresKeepsItsCorners)
{
    ASSERT_TRUE(doc().loadFromText(QString::fromLatin1(kDrawing), false));
    doc().emitChanged();
    const struct {
        double scale;
        QPointF centre;
    } cases[] = {{0.5, {200, 100}}, {0.7, {200, 100}}, {1.0, {380, 190}}, {2.0, {20, 190}}, {0.35, {150, 60}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scale);
        view->setTransform(QTransform::fromScale(c.scale, c.scale));
        view->centerOn(c.centre);
        EXPECT_EQ(differingPixels(view, "page-corners"), 0);
    }
}

namespace {

// What the window shows: what the viewport's own repaints left in the window's backing
// store, unlike a grab, which paints the canvas anew.
QImage shownPixels(CSVGView *view)
{
    QBackingStore *store = view->window()->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return QImage();
    const QPoint origin = view->viewport()->mapTo(view->window(), QPoint(0, 0));
    return static_cast<QImage *>(device)->copy(QRect(origin, view->viewport()->size())).convertToFormat(QImage::Format_RGB32);
}

} // namespace

// A drawing opened in place of another, on the same page and at the same zoom or another:
// the first repaint shows none of the other drawing's shapes (its squares, kept for its
// zooms and as stand-ins after its edits, show another drawing), only the new one's page
// where its squares are still to come.
TEST_F(CanvasFixture, DrawingOpenedInPlaceOfAnotherShowsNoneOfTheOther)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString many = dir.filePath(QStringLiteral("many.svg")), none = dir.filePath(QStringLiteral("none.svg"));
    auto write = [](const QString &path, const QString &text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    };
    ASSERT_TRUE(write(many, smallShapesDrawing(4, 1200, 40)));
    ASSERT_TRUE(write(none, QStringLiteral("<svg width=\"400mm\" height=\"200mm\" viewBox=\"0 0 400 200\"></svg>")));
    const double zooms[] = {1.0, 1.5};
    for (double zoom : zooms) {
        SCOPED_TRACE(zoom);
        ASSERT_TRUE(view->openFile(many));
        view->setTransform(QTransform::fromScale(2, 2));
        view->centerOn(60, 40);
        const QImage other = grabCanvas(view, true);
        ASSERT_GT(inkPixels(other), 20000);
        ASSERT_TRUE(view->openFile(none));
        view->setTransform(QTransform::fromScale(2 * zoom, 2 * zoom));
        view->centerOn(60, 40);
        CanvasTileCache *tiles = view->tileCache();
        tiles->setPaintBudget(0);
        tiles->setSquareBudget(0);
        view->viewport()->repaint();
        const QImage first = shownPixels(view);
        ASSERT_FALSE(first.isNull());
        tiles->setPaintBudget(CanvasTileCache::kPaintBudgetMs);
        tiles->setSquareBudget(CanvasTileCache::kSquareBudgetMs);
        const QImage sharp = grabCanvas(view, true);
        // The empty page, as its squares show it once all are painted.
        EXPECT_EQ(inkPixels(first), inkPixels(sharp));
        EXPECT_TRUE(first == sharp);
    }
}

