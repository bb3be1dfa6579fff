/*
 * Checks how the model album loads its pictures and hands them to the picture viewer, using a
 * local HTTP server that counts requests. Addresses set on the view become list entries at once,
 * pictures arrive later and go into albumImageCache, and a double click opens the album window at
 * that entry. An entry without a picture keeps its place, so list and viewer indexes agree.
 */
#include "FileTestSupport.h"

#include "support/ScriptedHttpServer.h"

#include "app/DrawingDialogFactory.h"
#include "dialogs/ImageViewer.h"
#include "dialogs/StandardDrawingDialogs.h"

#include <QBuffer>
#include <QDockWidget>
#include <QGraphicsPixmapItem>
#include <QListWidget>
#include <QMainWindow>
#include <QTest>

namespace {

// Encodes a plain 30 by 20 picture in memory. The same colour gives the same bytes, which lets the
// test compare stored data with a fresh call.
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

// A main window built with the program's drawing dialogs, so that its album
// window holds the real picture viewer.
class AlbumFixture : public FileFixture
{
protected:
    void SetUp() override
    {
        // Installed before the base set-up builds the window and removed only after the base
        // tear-down, because the factory holds a pointer to a member of this fixture.
        DrawingDialogFactory::install(&dialogs);
        FileFixture::SetUp();
    }
    void TearDown() override
    {
        FileFixture::TearDown();
        DrawingDialogFactory::install(nullptr);
    }
    StandardDrawingDialogs dialogs;
};

TEST_F(AlbumFixture, AlbumFillsInTheBackgroundFromWebAddressesOnly)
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
    QMainWindow *window = frame->imageWindow;
    ASSERT_TRUE(window);
    auto *viewer = window->findChild<ImageViewer *>();
    ASSERT_TRUE(viewer) << "the album window holds its viewer";

    frame->showModelAlbum(true);
    auto *list = qobject_cast<QListWidget *>(frame->modelAlbumDock->widget());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 4); // at once, before any picture came
    EXPECT_EQ(frame->modelAlbumDock->width(), 648);
    // Of four addresses the file one is never requested, which makes three requests; the 404
    // answer is not cached, which leaves two pictures.
    ASSERT_TRUE(waitFor([&] { return requests == 3 && frame->albumImageCache.size() == 2; }));
    EXPECT_FALSE(frame->albumImageCache.contains("file:///etc/passwd"));
    EXPECT_EQ(list->item(0)->data(Qt::UserRole + 1).toByteArray(), png(Qt::red));
    EXPECT_TRUE(list->item(1)->data(Qt::UserRole + 1).toByteArray().isEmpty());
    EXPECT_EQ(list->item(0)->icon().pixmap(300, 200).toImage().pixelColor(150, 100), QColor(Qt::red));
    // A thumbnail without picture is clear, not left-over memory.
    EXPECT_EQ(list->item(2)->icon().pixmap(300, 200).toImage().pixelColor(150, 100).alpha(), 0);

    frame->showModelAlbum(true); // cached pictures are not fetched again; the failed one is
    auto *again = qobject_cast<QListWidget *>(frame->modelAlbumDock->widget());
    // Only missing.png is asked for again, 3 + 1 = 4. The fixed wait gives surplus requests time
    // to show up in the count.
    QTest::qWait(200);
    EXPECT_EQ(requests, 4);
    emit again->itemDoubleClicked(again->item(3));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(viewer->index(), 3);
    ASSERT_EQ(viewer->count(), 4);
    // The clicked picture is the one shown.
    ASSERT_TRUE(viewer->currentItem());
    const QImage shown = viewer->currentItem()->pixmap().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::blue));
}
