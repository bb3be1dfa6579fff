// A drawing of many shapes: the canvas paints them before their items join the scene.
#include "CanvasTestSupport.h"

#include "app/CanvasShapeRecord.h"
#include "app/CanvasTileCache.h"
#include "app/ShapeProxyItem.h"
#include "edit/CSVGSelectionCommands.h"
#include "edit/CSVGUndoCommands.h"

#include <QImage>

namespace {

constexpr int kColumns = 40;
constexpr int kRows = 30;

// Overlapping, half-transparent rectangles and curved outlines over the whole page.
QString manyShapes()
{
    QString svg = QStringLiteral("<svg width=\"400mm\" height=\"200mm\" viewBox=\"0 0 400 200\">");
    for (int i = 0; i < kColumns * kRows; ++i) {
        const double x = (i % kColumns) * 10 + 1, y = (i / kColumns) * 6.5 + 1;
        if (i % 3 == 0) {
            svg += QStringLiteral("<path id=\"s%1\" d=\"M%2 %3L%4 %3C%5 %3 %5 %6 %4 %6Z\" fill=\"#FFFFFF\" "
                                  "stroke=\"#000000\"/>")
                       .arg(i)
                       .arg(x)
                       .arg(y)
                       .arg(x + 6)
                       .arg(x + 9)
                       .arg(y + 5);
        } else {
            svg += QStringLiteral("<rect id=\"s%1\" x=\"%2\" y=\"%3\" width=\"12\" height=\"5\" fill=\"#%4\" "
                                  "fill-opacity=\"0.5\" stroke=\"#000000\"/>")
                       .arg(i)
                       .arg(x)
                       .arg(y)
                       .arg(i % 2 ? QStringLiteral("3060C0") : QStringLiteral("C04020"));
        }
    }
    return svg + QStringLiteral("</svg>");
}

QImage grabCanvas(CSVGView *view, bool tiled)
{
    view->setTileCaching(tiled);
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Qt's items painting the shapes.
int shapeItemsInScene(CSVGView *view)
{
    int n = 0;
    for (const QGraphicsItem *item : view->svgScene()->items())
        n += CanvasTileCache::isTiledItem(item);
    return n;
}

// The records that joined the scene, looked at without attaching the others.
int joinedRecords(CSVGScene *scene)
{
    return scene->detachedItems() == 0 ? scene->itemMap().size() : -1;
}

} // namespace

class DetachedItemsTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        view->setTransform(QTransform::fromScale(2, 2));
        view->centerOn(200, 100);
        ASSERT_TRUE(doc().loadFromText(manyShapes(), false));
    }
};

// The squares painted from items still outside the scene are the scene's own painting
// of every item once they joined it.
TEST_F(DetachedItemsTest, SquaresOfDetachedItemsPaintAsTheScenePaintsThem)
{
    CSVGScene *scene = view->svgScene();
    ASSERT_EQ(scene->detachedItems(), kColumns * kRows);
    EXPECT_EQ(shapeItemsInScene(view), 0);
    // A change signal that changed no shape leaves them as they are.
    doc().emitChanged();
    EXPECT_EQ(scene->detachedItems(), kColumns * kRows);
    const QImage tiled = grabCanvas(view, true);
    EXPECT_EQ(scene->detachedItems(), kColumns * kRows);

    const QImage perItem = grabCanvas(view, false);
    EXPECT_EQ(scene->detachedItems(), 0);
    EXPECT_EQ(shapeItemsInScene(view), kColumns * kRows);
    EXPECT_TRUE(tiled == perItem);
    EXPECT_TRUE(grabCanvas(view, true) == tiled);
}

// An item of Qt's, and Qt's cache of its painting, are a memory of their own per shape:
// the scene makes them only while the view paints through Qt, which the squares are
// compared with; records that join then take one too, whether they waited detached or
// came back by undo. Back to the squares, they all go.
TEST_F(DetachedItemsTest, ItemsOfQtsAndTheirCacheOnlyWhileTheViewPaintsThroughQt)
{
    auto cachedItems = [&] {
        int n = 0;
        for (const QGraphicsItem *item : view->svgScene()->items())
            n += CanvasTileCache::isTiledItem(item) && item->cacheMode() == QGraphicsItem::DeviceCoordinateCache;
        return n;
    };
    // The first shape deleted and brought back: its item is made anew.
    auto deleteAndUndo = [&] {
        doc().clearSelection();
        click({5, 3.5});
        ASSERT_EQ(doc().selectedElements().size(), 1);
        CSVGSelectionCommands::deleteSelection(&doc());
        CSVGUndoCommands::undo(&doc(), view->session());
        QApplication::processEvents();
        EXPECT_EQ(joinedRecords(view->svgScene()), kColumns * kRows);
    };
    grabCanvas(view, false);
    EXPECT_EQ(shapeItemsInScene(view), kColumns * kRows);
    EXPECT_EQ(cachedItems(), kColumns * kRows);
    deleteAndUndo();
    EXPECT_EQ(cachedItems(), kColumns * kRows);

    grabCanvas(view, true);
    EXPECT_EQ(shapeItemsInScene(view), 0);
    deleteAndUndo();
    EXPECT_EQ(shapeItemsInScene(view), 0);

    // Undone while Qt paints: the record made anew has its item at its place in the stack.
    grabCanvas(view, false);
    deleteAndUndo();
    EXPECT_EQ(cachedItems(), kColumns * kRows);
    EXPECT_TRUE(grabCanvas(view, false) == grabCanvas(view, true));
}

// The event loop attaches them all, in batches, in the order they were made; the
// item list hands out attached items.
TEST_F(DetachedItemsTest, EventLoopAttachesThemAll)
{
    CSVGScene *scene = view->svgScene();
    for (int i = 0; i < 100 && scene->detachedItems() > 0; ++i)
        QApplication::processEvents();
    EXPECT_EQ(scene->detachedItems(), 0);
    EXPECT_EQ(joinedRecords(scene), kColumns * kRows);
    for (const CanvasShapeRecord *item : scene->itemMap())
        EXPECT_TRUE(item->isAttached());
    // Painted from the squares: Qt's scene holds no item per shape.
    EXPECT_EQ(shapeItemsInScene(view), 0);
    // Qt stacks its items as the canvas does its records: the order they were made.
    grabCanvas(view, false);
    EXPECT_EQ(shapeItemsInScene(view), kColumns * kRows);
    const QList<QGraphicsItem *> stacked = scene->items(Qt::AscendingOrder);
    quint64 last = 0;
    for (const QGraphicsItem *item : stacked) {
        if (!CanvasTileCache::isTiledItem(item))
            continue;
        const quint64 order = static_cast<const ShapeProxyItem *>(item)->record()->stackOrder();
        EXPECT_GT(order, last);
        last = order;
    }
}

TEST_F(DetachedItemsTest, ItemListHandsOutAttachedItems)
{
    CSVGScene *scene = view->svgScene();
    ASSERT_GT(scene->detachedItems(), 0);
    EXPECT_EQ(scene->itemMap().size(), kColumns * kRows);
    EXPECT_EQ(scene->detachedItems(), 0);
    for (const CanvasShapeRecord *item : scene->itemMap())
        EXPECT_TRUE(item->isAttached());
}

// An edit before the event loop ran: the items join first and follow it; undo too
// (the intersection check marks the overlapping shapes meanwhile).
TEST_F(DetachedItemsTest, EditBeforeTheyJoinedIsPaintedAndUndone)
{
    CSVGScene *scene = view->svgScene();
    const QImage before = grabCanvas(view, true);
    ASSERT_GT(scene->detachedItems(), 0);
    CSVGElement *first = doc().getElementById(QStringLiteral("s0"));
    ASSERT_TRUE(first);
    const QString outline = first->getAttribute(QStringLiteral("d")) + first->getAttribute(QStringLiteral("transform"));
    click({5, 3.5});
    ASSERT_EQ(doc().selectedElements().size(), 1);
    key(Qt::Key_Right);
    EXPECT_EQ(scene->detachedItems(), 0);
    QApplication::processEvents();
    const QImage moved = grabCanvas(view, true);
    EXPECT_FALSE(moved == before);
    EXPECT_TRUE(moved == grabCanvas(view, false));

    CSVGUndoCommands::undo(&doc(), view->session());
    doc().clearSelection();
    QApplication::processEvents();
    const QImage undone = grabCanvas(view, true);
    EXPECT_TRUE(undone == grabCanvas(view, false));
    EXPECT_EQ(first->getAttribute(QStringLiteral("d")) + first->getAttribute(QStringLiteral("transform")), outline);
}

// Every shape deleted once the squares were painted, then brought back by undo: the
// pass makes all their records anew at once, and the squares under them show them again.
TEST_F(DetachedItemsTest, AllShapesBroughtBackAtOnceShowAgainInTheSquares)
{
    const QImage before = grabCanvas(view, true);
    doc().selectAll();
    ASSERT_EQ(doc().selectedElements().size(), kColumns * kRows);
    CSVGSelectionCommands::deleteSelection(&doc());
    QApplication::processEvents();
    const QImage empty = grabCanvas(view, true);
    EXPECT_FALSE(empty == before);

    CSVGUndoCommands::undo(&doc(), view->session());
    doc().clearSelection();
    ASSERT_EQ(view->svgScene()->detachedItems(), kColumns * kRows);
    QApplication::processEvents();
    EXPECT_TRUE(grabCanvas(view, true) == before);
    EXPECT_TRUE(grabCanvas(view, false) == before);
}

// A canvas closed with its items still detached frees them all.
TEST(DetachedItems, CanvasClosedBeforeTheyJoined)
{
    RecordingHost host;
    auto *view = new CSVGView(&host);
    view->resize(400, 300);
    ASSERT_TRUE(view->document().loadFromText(manyShapes(), false));
    ASSERT_EQ(view->svgScene()->detachedItems(), kColumns * kRows);
    view->viewport()->grab();
    delete view;
    QApplication::processEvents();
    SUCCEED();
}

// The records over a rectangle, for the squares that paint it: each once, however many
// squares of the index it reaches, only those whose bounds meet the rectangle, images
// behind the others and the rest in the order they stack.
TEST_F(DetachedItemsTest, RecordsInARectangleComeOnceEachInStackingOrder)
{
    QString svg = manyShapes();
    svg.replace(QStringLiteral("</svg>"),
                QStringLiteral("<image id=\"i1\" x=\"100\" y=\"20\" width=\"60\" height=\"40\"/>"
                               "<image id=\"i2\" x=\"250\" y=\"120\" width=\"30\" height=\"30\"/></svg>"));
    ASSERT_TRUE(doc().loadFromText(svg, false));
    CSVGScene *scene = view->svgScene();
    std::vector<CanvasShapeRecord *> all;
    for (CanvasShapeRecord *record : scene->itemMap())
        all.push_back(record);
    ASSERT_EQ(all.size(), size_t(kColumns * kRows + 2));
    const auto stacksBefore = [](const CanvasShapeRecord *a, const CanvasShapeRecord *b) {
        return a->zValue() != b->zValue() ? a->zValue() < b->zValue() : a->stackOrder() < b->stackOrder();
    };
    std::sort(all.begin(), all.end(), stacksBefore);
    const QRectF rects[] = {
        QRectF(0, 0, 400, 200),      // the page: every square
        QRectF(120, 10, 20, 60),     // across the first squares' edge, over an image
        QRectF(250.5, 120.5, 6, 4),  // inside the second image and a few shapes
        QRectF(127, -5, 3, 210),     // a thin strip over the squares' edge, top to bottom
        QRectF(500, 500, 10, 10),    // nothing there
    };
    for (const QRectF &rect : rects) {
        std::vector<CanvasShapeRecord *> expected;
        for (CanvasShapeRecord *record : all) {
            if (rect.intersects(record->boundingRect()))
                expected.push_back(record);
        }
        const QList<CanvasShapeRecord *> found = scene->shapeItemsIn(rect);
        EXPECT_EQ(std::vector<CanvasShapeRecord *>(found.begin(), found.end()), expected)
            << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
    }
    // Two records of one stack place would make the order above ambiguous.
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_TRUE(stacksBefore(all[i - 1], all[i])) << i;
    EXPECT_LT(all.front()->zValue(), all.back()->zValue()) << "the images come first";
}
