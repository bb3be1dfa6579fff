// Test entry for canvases on a real X server: a virtual one of the test's own,
// started before the application object so that Qt's xcb platform opens it.
#include "tests/app_screen/ScreenTestMain.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {
VirtualScreen *theScreen = nullptr;
}

VirtualScreen *testScreen()
{
    return theScreen;
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    VirtualScreen screen;
    // Listing the cases (CTest's discovery) needs no screen.
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    if (!listing && VirtualScreen::available() && screen.start(QStringLiteral("1024x768x24"))) {
        theScreen = &screen;
        qputenv("DISPLAY", screen.display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        // The cases skip, saying why; the application still needs a platform.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
