#include "FileTestSupport.h"

#include "support/ScriptedHttpServer.h"

#include <QBuffer>
#include <QDockWidget>
#include <QListWidget>
#include <QMainWindow>
#include <QTest>

namespace {

QByteArray png(QColor colour)
{
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}


} // namespace

// Stands in for the image viewer of the album window: it keeps what it is given.
class ImageViewer : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    QList<QByteArray> pictures;
    int shown = -1;
public slots:
    void setImagePaths(const QList<QByteArray> &list, int index)
    {
        pictures = list;
        shown = index;
    }
};

TEST_F(FileFixture, AlbumFillsInTheBackgroundFromWebAddressesOnly)
{
    int requests = 0;
    ScriptedHttpServer pictures([&](const QByteArray &request) {
        ++requests;
        if (request.startsWith("GET /missing"))
            return ScriptedHttpServer::Reply{404, {}};
        return ScriptedHttpServer::Reply{200, request.startsWith("GET /red") ? png(Qt::red) : png(Qt::blue)};
    });
    const QString base = QString(pictures.apiBaseUrl()).remove("api/");
    const QJsonArray urls{base + "red.png", "file:///etc/passwd", base + "missing.png", base + "blue.png"};
    view()->setAlbumUrls(urls);
    auto *window = new QMainWindow(frame);
    auto *viewer = new ImageViewer(window);
    frame->imageWindow = window;

    frame->showModelAlbum(true);
    auto *list = qobject_cast<QListWidget *>(frame->modelAlbumDock->widget());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 4); // at once, before any picture came
    EXPECT_EQ(frame->modelAlbumDock->width(), 648);
    ASSERT_TRUE(waitFor([&] { return requests == 3 && frame->albumImageCache.size() == 2; }));
    EXPECT_FALSE(frame->albumImageCache.contains("file:///etc/passwd"));
    EXPECT_EQ(list->item(0)->data(Qt::UserRole + 1).toByteArray(), png(Qt::red));
    EXPECT_TRUE(list->item(1)->data(Qt::UserRole + 1).toByteArray().isEmpty());
    EXPECT_EQ(list->item(0)->icon().pixmap(300, 200).toImage().pixelColor(150, 100), QColor(Qt::red));
    // A thumbnail without picture is clear, not left-over memory.
    EXPECT_EQ(list->item(2)->icon().pixmap(300, 200).toImage().pixelColor(150, 100).alpha(), 0);

    frame->showModelAlbum(true); // cached pictures are not fetched again; the failed one is
    auto *again = qobject_cast<QListWidget *>(frame->modelAlbumDock->widget());
    QTest::qWait(200);
    EXPECT_EQ(requests, 4);
    emit again->itemDoubleClicked(again->item(3));
    EXPECT_EQ(viewer->shown, 3);
    ASSERT_EQ(viewer->pictures.size(), 4);
    EXPECT_EQ(viewer->pictures[3], png(Qt::blue));
    EXPECT_TRUE(window->isVisible());
}

#include "ModelAlbumTest.moc"
