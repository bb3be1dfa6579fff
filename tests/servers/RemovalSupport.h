/*
 * Gives removal tests a signed-in token, a reproducible picture with known ink, and a way to score
 * a result against that ink. noisyLogo() returns the noisy picture and fills in a clean mask of
 * the same size; a test sends the picture off and then passes the mask to wrongAwayFromEdges()
 * with a function that classifies each result pixel. demoToken() stands apart from these and needs
 * a server that is already running.
 */
#pragma once

#include "BackendProcess.h"

#include <QEventLoop>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <random>

// The demo user's token from the running stand-in, empty on failure.
inline QByteArray demoToken(const BackendProcess &server)
{
    QNetworkAccessManager manager;
    // Both requests go through this blocking helper. A failed request yields whatever body was
    // received, usually none; the JSON lookup at the end then finds no token and returns an empty
    // array.
    auto post = [&manager](const QString &url, const QByteArray &body) {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        request.setTransferTimeout(20000);
        QNetworkReply *reply = manager.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray answer = reply->readAll();
        reply->deleteLater();
        return answer;
    };
    // The time stamp has to be fetched first, since the server's answer is appended to the
    // verify_code of the login form.
    const QByteArray stamp = post(server.apiBaseUrl() + QStringLiteral("user/getTimeStamp"), {});
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("account"), QStringLiteral("demo"));
    form.addQueryItem(QStringLiteral("password"), server.demoPassword());
    form.addQueryItem(QStringLiteral("mac_id"), QStringLiteral("00:11:22:33:44:55"));
    form.addQueryItem(QStringLiteral("mac_list"), QStringLiteral("00:11:22:33:44:55"));
    form.addQueryItem(QStringLiteral("admin_id"), QStringLiteral("214"));
    form.addQueryItem(QStringLiteral("verify_code"),
                      QStringLiteral("0f3a9c1e55d24b7a8e61c0d9f2b4a7e3") + QString::fromUtf8(stamp));
    form.addQueryItem(QStringLiteral("version"), QStringLiteral("6.5.3"));
    form.addQueryItem(QStringLiteral("lang"), QStringLiteral("en"));
    const QByteArray login = post(server.apiBaseUrl() + QStringLiteral("user/loginNewNNNN"),
                                  form.toString(QUrl::FullyEncoded).toUtf8());
    return QJsonDocument::fromJson(login)["data"]["userinfo"]["token"].toString().toUtf8();
}

// A logo with an enclosed counter (an "O") and a bar, soft-edged, on a
// uniform blue background with noise (fixed seed), 300 x 200 pixels at 4
// pixels per millimetre; truth is its ink before the noise.
inline QImage noisyLogo(QImage *truth)
{
    QPainterPath shape;
    // With the odd-even rule the inner circle cuts a hole: the centre (100, 100) lies inside two
    // outlines and is background, while (145, 100), at radius 45, lies inside one and is ink.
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
    // A new QImage has undefined pixels, so the mask is cleared before the shape is drawn.
    truth->fill(0);
    {
        // No antialiasing here, so mask pixels are either 0 or 255 and the threshold of 127 splits
        // them cleanly.
        QPainter painter(truth);
        painter.fillPath(shape, Qt::white);
    }
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0, 6);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The clamp matters because qRgb() keeps only the low eight bits: a channel of 30 with
            // noise of -35 would become 251 instead of 0.
            auto n = [&](int v) { return std::clamp(int(v + noise(random)), 0, 255); };
            image.setPixel(x, y, qRgb(n(qRed(p)), n(qGreen(p)), n(qBlue(p))));
        }
    image.setDotsPerMeterX(4000);
    image.setDotsPerMeterY(4000);
    return image;
}

// Pixels farther than two pixels from an edge of truth whose state (1 ink,
// 0 background, -1 neither) differs from it.
inline int wrongAwayFromEdges(const QImage &truth, const std::function<int(int, int)> &state)
{
    int wrong = 0;
    for (int y = 0; y < truth.height(); ++y)
        for (int x = 0; x < truth.width(); ++x) {
            const bool ink = qGray(truth.pixel(x, y)) > 127;
            bool nearEdge = false;
            // Looks at the 5 x 5 square around the pixel for one of the other kind. The bar starts
            // at x = 190, so halfway down its left side x = 188 to 191 are skipped, and 187 and
            // 192 are judged.
            for (int dy = -2; dy <= 2 && !nearEdge; ++dy)
                for (int dx = -2; dx <= 2 && !nearEdge; ++dx) {
                    const int u = x + dx, v = y + dy;
                    // Positions outside the picture are not edges, so pixels along the border are
                    // still judged.
                    nearEdge = truth.valid(u, v) && (qGray(truth.pixel(u, v)) > 127) != ink;
                }
            if (!nearEdge && state(x, y) != int(ink))
                ++wrong;
        }
    return wrong;
}
