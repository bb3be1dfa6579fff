/*
 * Drives the picture widget with synthetic mouse, key, wheel and context-menu events and reads
 * back its region, scale and signals. The fixture starts each test with a fresh editable widget
 * showing a 200 x 150 picture at scale 1, so widget and picture coordinates agree until a test
 * zooms. Events go straight to the widget through sendEvent(), so their effects can be checked on
 * the next line. Holding the space bar is a mode set by key events: it turns the wheel into zoom
 * and a drag into panning.
 */
#include "PerspectiveTestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

class ImageWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(Qt::white);
        widget.setImage(image);
        widget.setEditable(true);
        widget.resize(200, 150);
    }
    // button is the one that caused the event, held the state after it. A move therefore has no
    // button but a held one, and a release the reverse, as Qt reports them.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
    void drag(QPoint from, QPoint to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    void key(QEvent::Type type, int code)
    {
        QKeyEvent event(type, code, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
    // The delta goes in as the angle delta, where 120 is one notch of an ordinary wheel; the pixel
    // delta stays null. No modifier is set, so only an earlier space key press can enable zooming.
    void wheel(int delta)
    {
        QWheelEvent event(QPointF(50, 50), QPointF(widget.mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &event);
    }

    ImageWidget widget;
};

TEST_F(ImageWidgetTest, CornerDragsKeepTheRegionAtLeastTenPixels)
{
    struct Case
    {
        const char *name;
        QPolygon roi;
        QPoint from, to;
        QPolygon expected;
    };
    // Corners run from top left down the left side and round to the top right. Corner 2 at x = 8
    // leaves the width to corner 3: dragged to x = 8 the region covers columns 0 to 8, nine
    // pixels, and at x = 9 it covers ten.
    const QPolygon narrow({QPoint(0, 0), QPoint(0, 40), QPoint(8, 40), QPoint(40, 0)});
    const Case cases[] = {
        {"nine wide is refused", narrow, QPoint(40, 0), QPoint(8, 0), narrow},
        {"ten wide is taken", narrow, QPoint(40, 0), QPoint(9, 0),
         QPolygon({QPoint(0, 0), QPoint(0, 40), QPoint(8, 40), QPoint(9, 0)})},
        {"corner 0 onto corner 1 of a low area", QPolygon({QPoint(0, 0), QPoint(0, 9), QPoint(60, 9), QPoint(60, 3)}),
         QPoint(0, 0), QPoint(0, 9), QPolygon({QPoint(0, 0), QPoint(0, 9), QPoint(60, 9), QPoint(60, 3)})},
        {"inside moves nothing", narrow, QPoint(10, 10), QPoint(30, 30), narrow},
    };
    for (const Case &c : cases) {
        // The region is set anew for each row because an accepted drag changes it. In the low-area
        // row the drag would leave rows 3 to 9, seven pixels high, so it is refused.
        widget.setRoi(c.roi);
        drag(c.from, c.to);
        EXPECT_EQ(widget.roi(), c.expected) << c.name;
    }
}

TEST_F(ImageWidgetTest, HitsCornersWithinSixScaledPixels)
{
    widget.setRoi(QPolygon({QPoint(10, 10), QPoint(10, 60), QPoint(80, 60), QPoint(80, 10)}));
    widget.setScale(2.0);
    // At scale 2 the corners appear at (20,20), (20,120), (160,120) and (160,20). The first three
    // probes are 5 widget pixels off along one axis and hit.
    EXPECT_EQ(widget.hitTest(QPoint(25, 20)), ImageWidget::Corner0);
    EXPECT_EQ(widget.hitTest(QPoint(160, 115)), ImageWidget::Corner2);
    EXPECT_EQ(widget.hitTest(QPoint(160, 25)), ImageWidget::Corner3);
    // Six pixels off on both axes no longer hits corner 0, and the point lies above the region.
    EXPECT_EQ(widget.hitTest(QPoint(26, 14)), ImageWidget::Outside);
    EXPECT_EQ(widget.hitTest(QPoint(100, 80)), ImageWidget::Inside);
    // Dragging at scale 2 moves the corner to the picture pixel under the mouse.
    drag(QPoint(20, 20), QPoint(41, 40));
    // 41 / 2 = 20.5 is rounded up to 21.
    EXPECT_EQ(widget.roi()[0], QPoint(21, 20));
}

TEST_F(ImageWidgetTest, WheelZoomsOnlyWithSpaceAndZoomStaysBounded)
{
    wheel(120);
    EXPECT_DOUBLE_EQ(widget.scale(), 1.0);
    key(QEvent::KeyPress, Qt::Key_Space);
    wheel(120);
    EXPECT_DOUBLE_EQ(widget.scale(), 1.1);
    wheel(-120);
    // A notch up multiplies by 1.1 and a notch down by 0.9, so the pair ends at 0.99 and not back
    // at 1.
    EXPECT_NEAR(widget.scale(), 0.99, 1e-12);
    key(QEvent::KeyRelease, Qt::Key_Space);
    wheel(120);
    EXPECT_NEAR(widget.scale(), 0.99, 1e-12);
    // 150 x 0.99 = 148.5 is cut to 148, not rounded.
    EXPECT_EQ(widget.minimumSize(), QSize(198, 148));

    // The scale is held between 1/32 and 32. Both are powers of two, so exact comparison works,
    // and a NaN leaves the scale at 1/32.
    widget.setScale(1000);
    EXPECT_EQ(widget.scale(), 32.0);
    widget.setScale(1e-9);
    EXPECT_EQ(widget.scale(), 1.0 / 32);
    widget.setScale(std::nan(""));
    EXPECT_EQ(widget.scale(), 1.0 / 32);
}

TEST_F(ImageWidgetTest, MenuAtACornerAndDeleteEmptyTheRegion)
{
    const QPolygon roi({QPoint(10, 10), QPoint(10, 60), QPoint(80, 60), QPoint(80, 10)});
    widget.setRoi(roi);
    auto *menu = widget.findChild<QMenu *>();
    ASSERT_TRUE(menu);
    QContextMenuEvent away(QContextMenuEvent::Mouse, QPoint(40, 40), widget.mapToGlobal(QPoint(40, 40)));
    QApplication::sendEvent(&widget, &away);
    EXPECT_FALSE(menu->isVisible());
    QContextMenuEvent onCorner(QContextMenuEvent::Mouse, QPoint(80, 60), widget.mapToGlobal(QPoint(80, 60)));
    // The call returns with the menu open, so the actions can be triggered from here.
    QApplication::sendEvent(&widget, &onCorner);
    EXPECT_TRUE(menu->isVisible());
    menu->actions().at(1)->trigger(); // "Save" does nothing
    EXPECT_EQ(widget.roi(), roi);
    menu->actions().at(0)->trigger();
    // Triggering an action from code does not close the popup, so it is hidden by hand.
    menu->hide();
    EXPECT_EQ(widget.roi(), ImageWidget::emptyRoi());
    // QRect counts both edge pixels, so a size of 1 x 1 means that all corners of the empty region
    // share one pixel.
    EXPECT_EQ(widget.roi().boundingRect().size(), QSize(1, 1));

    // The region is restored first, otherwise the Delete key would have nothing to empty and the
    // check would pass by itself.
    widget.setRoi(roi);
    key(QEvent::KeyPress, Qt::Key_Delete);
    EXPECT_EQ(widget.roi(), ImageWidget::emptyRoi());
}

TEST_F(ImageWidgetTest, PanningStepsAreReported)
{
    QList<QPoint> steps;
    QObject::connect(&widget, &ImageWidget::scrollChange, [&steps](int dx, int dy) { steps << QPoint(dx, dy); });
    key(QEvent::KeyPress, Qt::Key_Space);
    mouse(QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(60, 45), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(62, 40), Qt::NoButton, Qt::LeftButton);
    // Each step is measured from the previous mouse position. Measured from the press, the second
    // would be (12, -5 - 5) = (12, -10).
    EXPECT_EQ(steps, QList<QPoint>({QPoint(10, -5), QPoint(2, -5)}));
}

} // namespace
