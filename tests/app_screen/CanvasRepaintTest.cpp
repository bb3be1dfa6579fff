// A canvas in a real window on a virtual X server: after an edit the event loop
// alone must bring the change to the screen. Nothing here grabs or renders the
// widget, so the pixels read back are those the view painted by itself.
#include "tests/app_screen/ScreenTestMain.h"

#include "app/CanvasTestSupport.h"
#include "edit/CSVGTools.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

class CanvasOnScreen : public ::testing::Test, public CanvasInput
{
protected:
    void SetUp() override
    {
        if (!testScreen())
            GTEST_SKIP() << "needs Xvfb: no virtual X server could be started";
        view = new CSVGView(&host);
        view->setWindowFlags(Qt::FramelessWindowHint);
        view->setGeometry(0, 0, 800, 600);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        view->setTransform(QTransform::fromScale(4, 4));
        view->centerOn(100, 50);
        settle();
    }
    void TearDown() override { delete view; }

    // Only the event loop runs: whatever the view scheduled gets painted.
    static void settle() { QTest::qWait(400); }

    // The screen pixels around a document rectangle.
    QRect onScreen(const QRectF &documentRect) const
    {
        const QRect inView = view->mapFromScene(documentRect).boundingRect();
        return QRect(view->viewport()->mapToGlobal(inView.topLeft()), inView.size()).adjusted(-4, -4, 4, 4);
    }

    static int differingPixels(const QImage &a, const QImage &b, const QRect &area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        }
        return count;
    }

    // The screen is read again until its count of pixels differing from base is
    // the one expected, for up to 30 s: a loaded machine may paint late, and
    // each reading through ImageMagick takes seconds there. The last count read
    // is returned.
    static int differingOnScreen(const QImage &base, const QRect &area, const std::function<bool(int)> &expected)
    {
        int count = -1;
        (void)QTest::qWaitFor([&] { return expected(count = differingPixels(base, shot(), area)); }, 30000);
        return count;
    }

    CSVGDocument &doc() { return view->document(); }

    static QImage shot()
    {
        const QImage image = testScreen()->screenshot();
        EXPECT_FALSE(image.isNull()) << "the screen could not be read with ImageMagick's import";
        return image;
    }

    RecordingHost host;
};

TEST_F(CanvasOnScreen, DrawnRectangleAppearsAndUndoTakesItAway)
{
    const QRectF drawn(60, 30, 80, 40);
    const QRect area = onScreen(drawn);
    const QImage empty = shot();
    ASSERT_FALSE(empty.isNull());

    view->setTool(CSVGTools::Rect);
    dragMouse(drawn.topLeft(), drawn.bottomRight());
    ASSERT_EQ(doc().rootElement()->childCount(), 1);
    // The outline alone is some hundreds of pixels.
    const auto shown = [](int n) { return n > 400; };
    EXPECT_GT(differingOnScreen(empty, area, shown), 400);

    view->runCommand(CanvasCommandId::Undo);
    ASSERT_EQ(doc().rootElement()->childCount(), 0);
    EXPECT_EQ(differingOnScreen(empty, area, [](int n) { return n == 0; }), 0);

    view->runCommand(CanvasCommandId::Redo);
    EXPECT_GT(differingOnScreen(empty, area, shown), 400);
}

TEST_F(CanvasOnScreen, NudgedSelectionIsShownWhereItWent)
{
    const QImage empty = shot();
    ASSERT_FALSE(empty.isNull());
    view->setTool(CSVGTools::Rect);
    dragMouse({60, 30}, {100, 60});
    view->setTool(CSVGTools::Select);
    key(Qt::Key_A, Qt::ControlModifier);
    const QRectF was = doc().selectionBounds();
    ASSERT_GT(differingOnScreen(empty, onScreen(was), [](int n) { return n > 100; }), 100);
    settle();
    const QImage before = shot();
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Right);
    const QRectF now = doc().selectionBounds();
    ASSERT_GT(now.left(), was.left());
    // The shape and its frame left the old place and reached the new one.
    EXPECT_GT(differingOnScreen(before, onScreen(was.united(now)), [](int n) { return n > 100; }), 100);
    const QRect leftEdge = onScreen(QRectF(was.left(), was.top(), now.left() - was.left(), was.height()));
    EXPECT_GT(differingOnScreen(before, leftEdge, [](int n) { return n > 20; }), 20);
}

} // namespace
