// The red outlines of overlapping pieces on the canvas, as the overlap check
// posted after an edit publishes them from its own thread.
#include "CanvasTestSupport.h"

#include "edit/CSVGIntersectionCheck.h"

#include <QDeadlineTimer>
#include <QImage>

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
    int redPixels(const QRectF &piece)
    {
        const QImage image = view->viewport()->grab().toImage();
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
};

} // namespace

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
