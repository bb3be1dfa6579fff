#pragma once

#include "../servers/BackendProcess.h"
#include "../support/TempSettings.h"

#include "cloud/BackendService.h"
#include "cloud/HttpRequest.h"
#include "cloud/ObjectStorage.h"
#include "servers/backend/BackendStore.h"
#include "servers/backend/CuttingStore.h"
#include "svg/CSVGDocument.h"
#include "svg/context/CSVGContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>

// Runs the event loop until done() holds or the time is up.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs the event loop until the callback of done() was called or the time is
// up. That callback may still come after the wait gave up (a reply that is
// late, not lost): it then finds no loop and does nothing.
class ReplyWait
{
public:
    std::function<void()> done()
    {
        const QPointer<QEventLoop> loop(&m_loop);
        const std::shared_ptr<bool> flag = m_done;
        return [loop, flag] {
            *flag = true;
            if (loop)
                loop->quit();
        };
    }
    bool wait(int timeoutMs = HttpRequest::DefaultTransferTimeout + 10000)
    {
        if (!*m_done) {
            QTimer::singleShot(timeoutMs, &m_loop, &QEventLoop::quit);
            m_loop.exec();
        }
        return *m_done;
    }

private:
    QEventLoop m_loop;
    std::shared_ptr<bool> m_done = std::make_shared<bool>(false);
};

// Waits until every request sent has had its reply: one that came after the
// test, its stand-in gone, would fail into the next test.
inline bool requestsSettled(int timeoutMs = 20000)
{
    return waitUntil([] { return HttpRequest::pendingRequests() == 0; }, timeoutMs);
}

// Answers the modal message boxes of a run, recording each one's text: the
// confirmation by "Continue" (or "Cancel"), every other box by its first
// button once that can be clicked.
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(bool continueJob = true)
        : m_continue(continueJob)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start(20);
    }

    QStringList texts;
    // Called once a box of the given text shows; the box is still open.
    std::function<void(QMessageBox *)> onBox;

    bool saw(const QString &text) const { return texts.contains(text); }

private:
    void answer()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(window);
            if (!box || !box->isVisible())
                continue;
            if (!m_seen.count(box)) {
                m_seen.insert(box);
                // A later box may be made at the same address.
                connect(box, &QObject::destroyed, this, [this, box] { m_seen.erase(box); });
                texts << box->text();
                if (onBox)
                    onBox(box);
            }
            for (QAbstractButton *button : box->buttons()) {
                const bool isContinue = button->text() == QLatin1String("Continue");
                const bool isCancel = box->buttonRole(button) == QMessageBox::RejectRole;
                const bool confirmation = box->text().startsWith(QLatin1String("Cutting will be start"));
                if (confirmation && !(m_continue ? isContinue : isCancel))
                    continue;
                if (button->isEnabled()) {
                    button->click();
                    return;
                }
            }
        }
    }

    bool m_continue;
    QTimer m_timer;
    std::set<QObject *> m_seen;
};

// The stand-in back end with the demo user logged in and the program's
// settings pointed at it (API address, storage keys, login token).
class StandIn
{
public:
    // Extra arguments go to the back end's command line.
    explicit StandIn(const QStringList &extraArguments = {})
        : process(folder.path(), extraArguments)
    {
    }

    bool start()
    {
        if (!process.start())
            return false;
        CSVGContext::openSettings()->setValue(QLatin1String(BackendService::ApiBaseUrlKey), process.apiBaseUrl());
        if (!store.open(process.databasePath()))
            return false;
        const auto keys = CuttingStore(store.database()).storageKeys();
        const std::unique_ptr<QSettings> settings = CSVGContext::openSettings();
        settings->setValue(QLatin1String(ObjectStorage::AccessKeyKey), keys.first);
        settings->setValue(QLatin1String(ObjectStorage::SecretKeyKey), keys.second);
        token = login();
        CSVGContext::instance().setLoginToken(token);
        return !token.isEmpty();
    }

    QString login()
    {
        const QString code = QStringLiteral("0f3a9c1e55d24b7a8e61c0d9f2b4a7e3") + QString::number(QDateTime::currentSecsSinceEpoch());
        const QJsonObject reply = call(QStringLiteral("user/loginNewNNNN"),
                                       {{"account", "demo"}, {"password", process.demoPassword()}, {"verify_code", code}},
                                       QString());
        return reply["data"].toObject()["userinfo"].toObject()["token"].toString();
    }

    qint64 demoUserId() { return store.userByAccount(QStringLiteral("demo"))->id; }

    bool addMachine(const QJsonObject &record) { return CuttingStore(store.database()).addMachine(demoUserId(), record); }

    // Posts a form to the back end and waits for its JSON answer.
    QJsonObject call(const QString &path, const QList<QPair<QString, QString>> &params, const QString &withToken)
    {
        HttpRequest request = BackendService::request(path, withToken);
        for (const auto &p : params)
            request.param(p.first, p.second);
        return QJsonDocument::fromJson(send(std::move(request), HttpRequest::Post)).object();
    }

    // The bytes at url as they are (the builder's reply text is line-based).
    static QByteArray fetch(const QString &url)
    {
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray data = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        delete reply;
        return data;
    }

    QJsonArray cuts()
    {
        return call(QStringLiteral("template/cutlogNew"), {{"keywords", ""}, {"limit", "20"}, {"page", "1"}}, token)["data"]
            .toObject()["data"]
            .toArray();
    }

    QString storageUrl(const QString &key) const
    {
        return QStringLiteral("http://127.0.0.1:%1/storage/%2").arg(process.port()).arg(key);
    }

    // The reply's text is kept by the callbacks, not in this frame: a reply
    // that comes after the wait must not write into a returned stack.
    static QByteArray send(HttpRequest request, int verb)
    {
        const auto text = std::make_shared<QByteArray>();
        ReplyWait reply;
        request.success([text](const QString &answer) { *text = answer.toUtf8(); })
            .fail([](const QString &, int) {})
            .complete(reply.done());
        request.execute(verb);
        reply.wait();
        return *text;
    }

    QTemporaryDir folder;
    BackendProcess process;
    BackendStore store;
    QString token;
};

// A drawing on a page of the given size (millimetres) from SVG shapes.
inline std::unique_ptr<CSVGDocument> drawing(const QString &shapes, double width = 300, double height = 200)
{
    auto document = std::make_unique<CSVGDocument>();
    document->loadFromText(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1mm\" height=\"%2mm\" "
                                          "viewBox=\"0 0 %1 %2\">%3</svg>")
                               .arg(width)
                               .arg(height)
                               .arg(shapes),
                           false);
    document->setPageRect(QRectF(0, 0, width, height));
    return document;
}
