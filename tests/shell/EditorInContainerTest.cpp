// The editor inside the front end's window container, the program's top-level
// window: it takes the container's size below the top buttons, whatever the
// screen's, so that its toolbars and status bar are all on the window.
#include "app/CMainFrame.h"
#include "shell/EditorInContainer.h"
#include "shell/SVGApplication.h"

#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Toolbars that reach past the window's edges. (Actions a toolbar has no room
// for go to its extension button, which stays on the window.)
QStringList cutToolBars(const CMainFrame &frame, const QWidget &window)
{
    QStringList cut;
    for (QToolBar *bar : frame.findChildren<QToolBar *>()) {
        if (!bar->isVisible())
            continue;
        const QRect onWindow(bar->mapTo(&window, QPoint(0, 0)), bar->size());
        if (!window.rect().contains(onWindow))
            cut << bar->windowTitle();
    }
    return cut;
}

TEST(EditorInContainer, EditorFillsTheWindowBelowTheTopButtonsAndFollowsItsSize)
{
    QWidget container;
    container.resize(1350, 750);
    CMainFrame frame(*SVGApplication::instance());
    new EditorInContainer(&container, &frame);
    frame.show();
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    QTest::qWait(100);

    struct Case {
        QSize window;
    } cases[] = {{{1350, 750}}, {{1600, 900}}, {{1350, 750}}};
    for (const Case &c : cases) {
        container.resize(c.window);
        QTest::qWait(100);
        SCOPED_TRACE(c.window.width());
        EXPECT_EQ(frame.geometry(), QRect(0, EditorInContainer::kTopMargin, c.window.width(),
                                          c.window.height() - EditorInContainer::kTopMargin));
        EXPECT_TRUE(cutToolBars(frame, container).isEmpty()) << qPrintable(cutToolBars(frame, container).join(", "));
        ASSERT_NE(frame.statusBar(), nullptr);
        EXPECT_TRUE(frame.statusBar()->isVisible());
        const QRect bar(frame.statusBar()->mapTo(&container, QPoint(0, 0)), frame.statusBar()->size());
        EXPECT_TRUE(container.rect().contains(bar)) << bar.y() << " " << bar.height();
    }
}

} // namespace
