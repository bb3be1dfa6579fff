#include "PerspectiveTestSupport.h"

#include "trace/TraceImages.h"

#include <QApplication>

// With DRAVO_PERSPECTIVE_SCREENSHOT=<prefix>: the dialog on a photograph of a
// marked sheet with its red area and the straightened result
// (<prefix>-dialog.png), and the traced outlines (<prefix>-outlines.png).
TEST(PerspectiveScreenshot, DialogAndTracedOutlines)
{
    const QString prefix = qEnvironmentVariable("DRAVO_PERSPECTIVE_SCREENSHOT");
    if (prefix.isEmpty())
        GTEST_SKIP() << "set DRAVO_PERSPECTIVE_SCREENSHOT to grab";
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(TraceImages::markedPhoto(7).image.save(file, "JPG", 85));
    ImagePerspectiveDialog dialog(false);
    ASSERT_TRUE(dialog.loadImage(file));
    DialogForm(dialog).removeBG->setChecked(false);
    dialog.resize(1200, 700);
    dialog.show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    ASSERT_TRUE(dialog.grab().save(prefix + QStringLiteral("-dialog.png")));

    QImage outlines(1200, 800, QImage::Format_RGB32);
    outlines.fill(Qt::white);
    QPainter painter(&outlines);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(4, 4); // 300 x 200 mm at 4 pixels per millimetre
    painter.setPen(QPen(Qt::darkBlue, 0));
    for (const Vennor::Polygon &polygon : dialog.tracedPolygons()) {
        painter.drawPath(polygon.path());
        for (const Vennor::Polygon &hole : polygon.children())
            painter.drawPath(hole.path());
    }
    painter.end();
    ASSERT_TRUE(outlines.save(prefix + QStringLiteral("-outlines.png")));
    EXPECT_GT(dialog.tracedPolygons().size(), 70);
}
