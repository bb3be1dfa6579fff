// The red outlines of overlapping pieces on the canvas, as the overlap check
// posted after an edit publishes them from its own thread.
#include "CanvasTestSupport.h"

#include "app/CanvasTileCache.h"
#include "edit/CSVGIntersectionCheck.h"

#include <QBackingStore>
#include <QDeadlineTimer>
#include <QImage>

#include <functional>

namespace {

class CanvasMarks : public CanvasFixture
{
protected:
    void waitForMarks()
    {
        QDeadlineTimer deadline(30000);
        while (CSVGIntersectionCheck::isCheckPending(&doc()) && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(CSVGIntersectionCheck::isCheckPending(&doc()));
        QApplication::processEvents();
    }
    // Red pixels on the canvas within the piece's rectangle (in document units).
    int redPixels(const QRectF &piece) { return redPixelsIn(view->viewport()->grab().toImage(), piece); }
    int redPixelsIn(const QImage &image, const QRectF &piece)
    {
        const QRect area = view->mapFromScene(piece.adjusted(-1, -1, 1, 1)).boundingRect();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                if (!image.rect().contains(x, y))
                    continue;
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 90 && c.blue() < 90)
                    ++count;
            }
        return count;
    }
    // The event loop run until the canvas's squares are all painted and shown.
    void settleScreen()
    {
        // Until nothing is pending for a while: a repaint the canvas posts with a timer may
        // come some milliseconds after the squares are done on a loaded machine.
        QDeadlineTimer deadline(10000);
        QDeadlineTimer quiet(250);
        while (!quiet.hasExpired() && !deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            if (view->tileCache()->pendingTiles() > 0)
                quiet.setRemainingTime(250);
        }
    }
    // What the window shows: what the viewport's own repaints left in the window's
    // backing store, unlike a grab, which paints the canvas anew.
    QImage shownPixels()
    {
        QBackingStore *store = view->window()->backingStore();
        QPaintDevice *device = store ? store->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image)
            return QImage();
        const QPoint origin = view->viewport()->mapTo(view->window(), QPoint(0, 0));
        return static_cast<QImage *>(device)
            ->copy(QRect(origin, view->viewport()->size()))
            .convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(CanvasMarks, OnlyTheOverlappingPiecesTurnRedAndTheMovedOneClears)
{
    CSVGElement *a = addRect(60, 30, 20, 20);
    CSVGElement *b = addRect(70, 40, 20, 20);
    addRect(120, 30, 20, 20);
    CSVGIntersectionCheck::postIntersectionCheck(&doc(), false);
    waitForMarks();
    EXPECT_GT(redPixels({60, 30, 10, 10}), 20) << "a, where only a lies";
    EXPECT_GT(redPixels({80, 50, 10, 10}), 20) << "b, where only b lies";
    EXPECT_EQ(redPixels({120, 30, 20, 20}), 0) << "c, apart";

    // b dragged away from a: both clear, though a itself did not change.
    ASSERT_TRUE(doc().translateShapes({b}, QPointF(0, 40)));
    doc().emitChanged();
    CSVGIntersectionCheck::postIntersectionCheck(&doc(), false);
    waitForMarks();
    EXPECT_EQ(redPixels({60, 30, 20, 20}), 0) << "a";
    EXPECT_EQ(redPixels({70, 80, 20, 20}), 0) << "b";
    EXPECT_TRUE(doc().intersectingIds().isEmpty());

    // a moved onto c: those two turn red, b stays clear.
    ASSERT_TRUE(doc().translateShapes({a}, QPointF(50, 5)));
    doc().emitChanged();
    CSVGIntersectionCheck::postIntersectionCheck(&doc(), false);
    waitForMarks();
    EXPECT_GT(redPixels({110, 35, 10, 10}), 20) << "a";
    EXPECT_GT(redPixels({130, 30, 10, 5}), 20) << "c";
    EXPECT_EQ(redPixels({70, 80, 20, 20}), 0) << "b";
}

// The program's own gestures post the check: a piece dropped onto another with the
// mouse turns both red, the undo of the drop clears them.
TEST_F(CanvasMarks, ADropWithTheMouseAndItsUndoRecheckThePieces)
{
    CSVGElement *a = addRect(60, 30, 20, 20);
    CSVGElement *c = addRect(120, 30, 20, 20);
    CSVGElement *d = addRect(60, 70, 20, 20);
    CSVGIntersectionCheck::postIntersectionCheck(&doc(), false);
    waitForMarks();
    ASSERT_TRUE(doc().intersectingIds().isEmpty());

    click({70, 40});
    ASSERT_EQ(doc().selectedElements().size(), 1);
    dragMouse({70, 40}, {125, 40});
    EXPECT_TRUE(CSVGIntersectionCheck::isCheckPending(&doc())) << "the drop posts the check";
    waitForMarks();
    EXPECT_EQ(doc().intersectingIds(), (QSet<QString>{a->getId(), c->getId()}));
    EXPECT_GT(redPixels({115, 30, 5, 20}), 20) << "a, where only a lies";
    EXPECT_GT(redPixels({135, 30, 5, 20}), 20) << "c, where only c lies";
    EXPECT_EQ(redPixels({60, 70, 20, 20}), 0) << "d, apart";

    view->OnUndo();
    EXPECT_TRUE(CSVGIntersectionCheck::isCheckPending(&doc())) << "the undo posts the check";
    waitForMarks();
    EXPECT_TRUE(doc().intersectingIds().isEmpty());
    EXPECT_EQ(redPixels({60, 30, 20, 20}), 0) << "a, back in place";
    EXPECT_EQ(redPixels({120, 30, 20, 20}), 0) << "c";
    EXPECT_FALSE(doc().intersectingIds().contains(d->getId()));
}

// Marks set other than through the posted check (the check run at once before
// cutting, or a caller clearing them) are followed by the canvas all the same.
TEST_F(CanvasMarks, MarksSetAtOnceOrClearedAreShown)
{
    addRect(60, 30, 20, 20);
    addRect(70, 40, 20, 20);
    CSVGElement *c = addRect(120, 30, 20, 20);
    CSVGIntersectionCheck::postIntersectionCheck(&doc(), false);
    waitForMarks();
    ASSERT_EQ(doc().intersectingIds().size(), 2);
    EXPECT_EQ(redPixels({120, 30, 20, 20}), 0) << "c, apart";

    // c onto a and b, checked at once.
    ASSERT_TRUE(doc().translateShapes({c}, QPointF(-45, 0)));
    CSVGIntersectionCheck::checkIntersectionOptimized(&doc(), false);
    QApplication::processEvents();
    EXPECT_EQ(doc().intersectingIds().size(), 3);
    EXPECT_GT(redPixels({91, 30, 4, 8}), 20) << "c, where only c lies";

    doc().intersectingIds().clear();
    doc().emitChanged();
    QApplication::processEvents();
    EXPECT_EQ(redPixels({60, 30, 40, 30}), 0) << "every piece, the marks cleared";
}

// Marks too many for one turn of the loop are published over several: every
// piece shows its mark once the check is over, and clears the same way.
TEST_F(CanvasMarks, MarksPublishedOverManyTurnsAreAllShown)
{
    struct Cell
    {
        QRectF a, b; // b empty: a piece alone
        CSVGElement *moved = nullptr;
    };
    std::vector<Cell> cells;
    for (int row = 0; row < 20; ++row)
        for (int col = 0; col < 36; ++col) {
            Cell cell;
            const double x = 10 + col * 5, y = row * 5;
            cell.a = QRectF(x, y, 3, 3);
            addRect(x, y, 3, 3);
            if ((row + col) % 4 != 0) {
                cell.b = QRectF(x + 1.5, y + 1.5, 3, 3);
                cell.moved = addRect(x + 1.5, y + 1.5, 3, 3);
            }
            cells.push_back(cell);
        }
    CSVGIntersectionCheck::postIntersectionCheck(&doc(), false);
    waitForMarks();

    // Red pixels where only the piece lies: a's top left corner, b's bottom right.
    const QImage image = view->viewport()->grab().toImage();
    auto red = [&](const QImage &shot, const QRectF &where) {
        const QRect area = view->mapFromScene(where).boundingRect();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                count += c.red() > 200 && c.green() < 90 && c.blue() < 90;
            }
        return count;
    };
    int pairs = 0;
    for (const Cell &cell : cells) {
        const QRectF aOnly(cell.a.topLeft(), QSizeF(1.5, 1.5));
        if (cell.b.isEmpty()) {
            EXPECT_EQ(red(image, cell.a), 0) << "a piece alone at " << cell.a.x() << "," << cell.a.y();
            continue;
        }
        ++pairs;
        EXPECT_GT(red(image, aOnly), 0) << "a at " << cell.a.x() << "," << cell.a.y();
        EXPECT_GT(red(image, QRectF(cell.b.topLeft() + QPointF(1.5, 1.5), QSizeF(1.5, 1.5))), 0)
            << "b at " << cell.b.x() << "," << cell.b.y();
    }
    ASSERT_EQ(doc().intersectingIds().size(), 2 * pairs);

    // Every b moved off its a: all the marks go, over several turns again.
    QList<CSVGElement *> moved;
    for (const Cell &cell : cells)
        if (cell.moved)
            moved.append(cell.moved);
    ASSERT_TRUE(doc().translateShapes(moved, QPointF(0, 200)));
    doc().emitChanged();
    CSVGIntersectionCheck::postIntersectionCheck(&doc(), false);
    waitForMarks();
    EXPECT_TRUE(doc().intersectingIds().isEmpty());
    const QImage cleared = view->viewport()->grab().toImage();
    for (const Cell &cell : cells)
        EXPECT_EQ(red(cleared, cell.a), 0) << "a at " << cell.a.x() << "," << cell.a.y();
}

// A change of marks or of a shape's place reaches the screen through the event loop's
// own repaint: the shape items are hidden from Qt's scene while the canvas paints them
// from its squares, and the canvas repaints what its scene reports changed.
TEST_F(CanvasMarks, ChangedMarksAndPlacesAreRepaintedOnTheScreen)
{
    CSVGElement *a = addRect(60, 30, 20, 20);
    CSVGElement *b = addRect(120, 30, 20, 20);
    CSVGIntersectionCheck::postIntersectionCheck(&doc(), false);
    waitForMarks();
    settleScreen();
    const QImage before = shownPixels();
    ASSERT_FALSE(before.isNull()) << "no backing store image to read";
    ASSERT_TRUE(before == view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32))
        << "the screen before the change differs from the canvas painted anew";

    struct Step
    {
        const char *what;
        std::function<void()> change;
        QRectF changed; // where the screen must differ from before the step
        int red;        // red pixels there afterwards
    };
    const Step steps[] = {
        {"b moved onto a, marks published by the check",
         [&] {
             ASSERT_TRUE(doc().translateShapes({b}, QPointF(-50, 10)));
             doc().emitChanged();
             CSVGIntersectionCheck::postIntersectionCheck(&doc(), false);
             waitForMarks();
         },
         QRectF(60, 30, 5, 5), 20},
        {"the marks cleared at once", [&] {
             doc().intersectingIds().clear();
             doc().emitChanged();
         },
         QRectF(60, 30, 5, 5), 0},
        {"a moved away, nothing marked", [&] {
             ASSERT_TRUE(doc().translateShapes({a}, QPointF(0, 60)));
             doc().emitChanged();
         },
         QRectF(60, 30, 5, 5), 0},
    };
    QImage last = before;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        settleScreen();
        const QImage shown = shownPixels();
        const QRect area = view->mapFromScene(step.changed).boundingRect();
        EXPECT_TRUE(shown.copy(area) != last.copy(area)) << "the changed area was not repainted";
        if (step.red > 0)
            EXPECT_GT(redPixelsIn(shown, step.changed), step.red);
        else
            EXPECT_EQ(redPixelsIn(shown, step.changed), 0);
        EXPECT_TRUE(shown == view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32))
            << "the screen differs from the canvas painted anew";
        last = shown;
    }
}

} // namespace
