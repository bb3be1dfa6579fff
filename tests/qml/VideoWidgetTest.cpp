// The tutorial list against the stand-in's content list and a scripted service.
#include "qml/VideoItemWidget.h"
#include "qml/VideoWidget.h"

#include "tests/qml/PageFixture.h"
#include "tests/support/ScriptedHttpServer.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>

// Catches what the cards hand to the system browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Qt calls this slot by the name given to setUrlHandler(), so renaming it also means changing
    // the string in SetUp().
    void openUrl(const QUrl &url) { opened << url; }
};

namespace {

// Searches the whole tree below the window, so a card that left the layout but was not deleted
// still counts.
QList<VideoItemWidget *> cardsOf(VideoWidget &window)
{
    return window.findChildren<VideoItemWidget *>();
}

QByteArray pngOf(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

class VideoWidgetTest : public PageFixture
{
protected:
    // "file" is caught too, so that a local address wrongly passed on shows up in the catcher and
    // opens nothing on the desktop.
    void SetUp() override
    {
        PageFixture::SetUp();
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_catcher, "openUrl");
    }
    // The handlers are registered for the whole process and point to m_catcher; they must be gone
    // before the catcher is destroyed.
    void TearDown() override
    {
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        PageFixture::TearDown();
    }

    UrlCatcher m_catcher;
};

TEST_F(VideoWidgetTest, CardsFromTheStandInFillTheirThumbnailsAndOpenOnALeftClick)
{
    startServer();
    QWidget parent;
    VideoWidget window(&parent, serverRoot() + "/addons/cms/api/arclist", QStringLiteral("t"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Video"));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return cardsOf(window).size() == 3; }, 5000));
    for (VideoItemWidget *card : cardsOf(window))
        EXPECT_TRUE(QTest::qWaitFor([&]() { return !card->thumbnailLabel()->pixmap(Qt::ReturnByValue).isNull(); }, 5000));
    // The seeded thumbnails are upright sheets: scaled to fill 298 x 188, cropped by the label.
    const QPixmap pixmap = cardsOf(window)[0]->thumbnailLabel()->pixmap(Qt::ReturnByValue);
    // The upright picture is limited by its width, which becomes exactly 298, while its height may
    // exceed 188.
    EXPECT_EQ(pixmap.width(), 298);
    EXPECT_GE(pixmap.height(), 188);
    EXPECT_EQ(cardsOf(window)[1]->titleLabel()->text(), QStringLiteral("Cutting a bonnet"));
    if (!qEnvironmentVariableIsEmpty("DRAVO_PAGES_SCREENSHOTS")) {
        window.show();
        QTest::qWait(500);
        window.grab().save(QDir(qEnvironmentVariable("DRAVO_PAGES_SCREENSHOTS")).filePath("video-window.png"));
    }

    VideoItemWidget *card = cardsOf(window)[1];
    // The right click comes first, while the list of opened addresses is still empty, so that one
    // entry afterwards can only come from the left click.
    QTest::mouseClick(card, Qt::RightButton);
    EXPECT_TRUE(m_catcher.opened.isEmpty());
    QTest::mouseClick(card, Qt::LeftButton);
    ASSERT_EQ(m_catcher.opened.size(), 1);
    EXPECT_EQ(m_catcher.opened[0].toString(), serverRoot() + "/videos/2");
    EXPECT_TRUE(requestLog().contains("POST /addons/cms/api/arclist 200"));
}

TEST_F(VideoWidgetTest, RepliesReplaceTheRowOrLeaveIt)
{
    // The server's handler holds this by reference: assigning a new value changes the answer to
    // the next list request.
    QByteArray listReply;
    const QByteArray wide = pngOf(QSize(600, 200));
    ScriptedHttpServer server([&](const QByteArray &request) -> ScriptedHttpServer::Reply {
        if (request.startsWith("GET /wide.png"))
            return {200, wide};
        return {200, listReply};
    });
    const QString base = server.apiBaseUrl().section('/', 0, 2);
    const auto list = [](int code, const QJsonArray &videos) {
        return QJsonDocument(QJsonObject{{"code", code}, {"data", videos}}).toJson(QJsonDocument::Compact);
    };
    listReply = list(1, {QJsonObject{{"image", base + "/wide.png"}, {"title", "a"}, {"share_url", "file:///etc/passwd"}},
                         QJsonObject{{"image", "file:///etc/hosts"}, {"title", "b"}, {"share_url", base + "/v/b"}}});
    QWidget parent;
    VideoWidget window(&parent, base + "/list", QString());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return cardsOf(window).size() == 2; }, 5000));
    VideoItemWidget *first = cardsOf(window)[0];
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !first->thumbnailLabel()->pixmap(Qt::ReturnByValue).isNull(); }, 5000));
    // A wide picture fills the height: the larger scale wins.
    EXPECT_EQ(first->thumbnailLabel()->pixmap(Qt::ReturnByValue).size(), QSize(564, 188));
    // A "file:" page is not handed to the desktop; a local picture is not loaded.
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_TRUE(m_catcher.opened.isEmpty());
    // A picture that must not appear can't be waited for, so a wrong load gets a short time to
    // arrive.
    QTest::qWait(200);
    EXPECT_TRUE(cardsOf(window)[1]->thumbnailLabel()->pixmap(Qt::ReturnByValue).isNull());

    // Code 0 changes nothing.
    listReply = list(0, {});
    window.initData();
    // Gives the refused reply time to arrive; the two cards were there before, so polling for them
    // would prove nothing.
    QTest::qWait(500);
    EXPECT_EQ(cardsOf(window).size(), 2);

    // A second list replaces the row: no card is left twice.
    listReply = list(1, {QJsonObject{{"image", ""}, {"title", "c"}, {"share_url", base + "/v/c"}}});
    window.initData();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return cardsOf(window).size() == 1; }, 5000));
    EXPECT_EQ(cardsOf(window)[0]->titleLabel()->text(), QStringLiteral("c"));
    // The layout is counted as well as the cards, since an entry left behind from the first list
    // would not show in cardsOf().
    EXPECT_EQ(window.contentLayout()->count(), 1);

    listReply = list(1, {});
    window.initData();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return cardsOf(window).isEmpty(); }, 5000));
    // No card is left, yet the layout has one item, so an empty list puts something other than a
    // card there.
    EXPECT_EQ(window.contentLayout()->count(), 1);
}

} // namespace

#include "VideoWidgetTest.moc"
