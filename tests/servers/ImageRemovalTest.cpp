#include "BackendProcess.h"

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

Reply send(const QString &url, const QByteArray &header, const QByteArray &body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    request.setTransferTimeout(20000);
    if (!header.isEmpty())
        request.setRawHeader(header.left(header.indexOf(':')), header.mid(header.indexOf(':') + 1));
    QNetworkReply *reply = manager.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return answer;
}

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

// A logo with an enclosed counter (an "O") and a bar, soft-edged, on a
// uniform blue background with noise; truth is its ink before the noise.
QImage logo(QImage *truth)
{
    QPainterPath shape;
    shape.setFillRule(Qt::OddEvenFill);
    shape.addEllipse(QPointF(100, 100), 60, 60);
    shape.addEllipse(QPointF(100, 100), 28, 28);
    shape.addRect(190, 60, 80, 30);
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape, QColor(200, 30, 30));
    }
    *truth = QImage(300, 200, QImage::Format_Grayscale8);
    truth->fill(0);
    {
        QPainter painter(truth);
        painter.fillPath(shape, Qt::white);
    }
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0, 6);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            auto n = [&](int v) { return std::clamp(int(v + noise(random)), 0, 255); };
            image.setPixel(x, y, qRgb(n(qRed(p)), n(qGreen(p)), n(qBlue(p))));
        }
    return image;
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
    QByteArray logIn()
    {
        const QByteArray stamp = send(server->apiBaseUrl() + QStringLiteral("user/getTimeStamp"), {}, {}).body;
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("account"), QStringLiteral("demo"));
        form.addQueryItem(QStringLiteral("password"), server->demoPassword());
        form.addQueryItem(QStringLiteral("mac_id"), QStringLiteral("00:11:22:33:44:55"));
        form.addQueryItem(QStringLiteral("mac_list"), QStringLiteral("00:11:22:33:44:55"));
        form.addQueryItem(QStringLiteral("admin_id"), QStringLiteral("214"));
        form.addQueryItem(QStringLiteral("verify_code"),
                          QStringLiteral("0f3a9c1e55d24b7a8e61c0d9f2b4a7e3") + QString::fromUtf8(stamp));
        form.addQueryItem(QStringLiteral("version"), QStringLiteral("6.5.3"));
        form.addQueryItem(QStringLiteral("lang"), QStringLiteral("en"));
        const Reply login = send(server->apiBaseUrl() + QStringLiteral("user/loginNewNNNN"), {},
                                 form.toString(QUrl::FullyEncoded).toUtf8());
        return QJsonDocument::fromJson(login.body)["data"]["userinfo"]["token"].toString().toUtf8();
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
    const QByteArray picture = png(logo(&truth));
    EXPECT_EQ(removal(server->port(), QByteArray(), picture).status, 401);
    EXPECT_EQ(removal(server->port(), "not-a-token", picture).status, 401);

    const QByteArray token = logIn();
    ASSERT_FALSE(token.isEmpty());
    const Reply reply = removal(server->port(), token, picture);
    ASSERT_EQ(reply.status, 200);
    const QImage result = QImage::fromData(reply.body, "PNG");
    ASSERT_EQ(result.size(), QSize(300, 200));
    ASSERT_TRUE(result.hasAlphaChannel());
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const bool ink = qGray(truth.pixel(x, y)) > 127;
            bool nearEdge = false;
            for (int dy = -2; dy <= 2 && !nearEdge; ++dy)
                for (int dx = -2; dx <= 2 && !nearEdge; ++dx) {
                    const int u = x + dx, v = y + dy;
                    nearEdge = u >= 0 && v >= 0 && u < 300 && v < 200 && (qGray(truth.pixel(u, v)) > 127) != ink;
                }
            if (nearEdge)
                continue;
            const int alpha = qAlpha(result.pixel(x, y));
            wrong += ink ? alpha < 250 : alpha > 5;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(qAlpha(result.pixel(100, 100)), 0); // the counter of the "O"

    // Not a picture: a refusal in the envelope, no image.
    const Reply junk = removal(server->port(), token, "<html>");
    EXPECT_EQ(junk.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(junk.body)["code"].toInt(-1), 0);
}
