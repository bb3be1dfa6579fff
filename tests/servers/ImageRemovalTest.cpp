#include "RemovalSupport.h"

#include <QBuffer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <random>

namespace {

struct Reply
{
    int status = 0;
    QByteArray body;
};

Reply removal(int port, const QByteArray &token, const QByteArray &picture)
{
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/files"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"image\"; filename=\"/tmp/x/logo.png\""));
    part.setBody(picture);
    multiPart->append(part);
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(QStringLiteral("http://127.0.0.1:%1/backend/api/v1/image/rembg").arg(port))};
    request.setRawHeader("Authorization", token);
    request.setTransferTimeout(20000);
    QNetworkReply *reply = manager.post(request, multiPart);
    multiPart->setParent(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return answer;
}

class ImageRemovalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        server = std::make_unique<BackendProcess>(dir.path());
        ASSERT_TRUE(server->start());
    }
    QTemporaryDir dir;
    std::unique_ptr<BackendProcess> server;
};

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST_F(ImageRemovalTest, ClearsTheBackgroundAndTheCountersOfALoggedInUsersLogo)
{
    QImage truth;
    const QByteArray picture = png(noisyLogo(&truth));
    EXPECT_EQ(removal(server->port(), QByteArray(), picture).status, 401);
    EXPECT_EQ(removal(server->port(), "not-a-token", picture).status, 401);

    const QByteArray token = demoToken(*server);
    ASSERT_FALSE(token.isEmpty());
    const Reply reply = removal(server->port(), token, picture);
    ASSERT_EQ(reply.status, 200);
    const QImage result = QImage::fromData(reply.body, "PNG");
    ASSERT_EQ(result.size(), QSize(300, 200));
    ASSERT_TRUE(result.hasAlphaChannel());
    const int wrong = wrongAwayFromEdges(truth, [&result](int x, int y) {
        const int alpha = qAlpha(result.pixel(x, y));
        return alpha >= 250 ? 1 : alpha <= 5 ? 0 : -1;
    });
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(qAlpha(result.pixel(100, 100)), 0); // the counter of the "O"

    // Not a picture: a refusal in the envelope, no image.
    const Reply junk = removal(server->port(), token, "<html>");
    EXPECT_EQ(junk.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(junk.body)["code"].toInt(-1), 0);
}
