#include "servers/backend/DesignRoutes.h"

#include "servers/backend/BackendStore.h"
#include "servers/backend/CuttingStore.h"
#include "servers/backend/ReplyEnvelope.h"
#include "servers/backend/SignedIn.h"
#include "servers/backend/SqlStatement.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRandomGenerator>

#include <httplib.h>

#include <cstdio>
#include <functional>

namespace {

QString randomText(const char *alphabet, int alphabetSize, int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(alphabetSize)]);
    return text;
}

// "/key" of an object the storage holds, else an empty text.
QString storedKey(sqlite3 *db, const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    const QString key = path.mid(1);
    return CuttingStore(db).object(key) ? key : QString();
}

QString objectAddress(const httplib::Request &request, const QString &key)
{
    return QStringLiteral("http://%1/storage/%2").arg(QString::fromStdString(request.get_header_value("Host")), key);
}

} // namespace

void addDesignRoutes(httplib::Server &server, BackendStore &store, std::mutex &storeLock)
{
    {
        std::lock_guard<std::mutex> lock(storeLock);
        Statement(store.database(),
                  "CREATE TABLE IF NOT EXISTS designs (id INTEGER PRIMARY KEY, user_id INTEGER, type INTEGER,"
                  " media_area INTEGER, name TEXT, url TEXT, image TEXT, createtime TEXT, status TEXT,"
                  " password TEXT, share_code TEXT)")
            .run();
        Statement(store.database(), "CREATE TABLE IF NOT EXISTS reports (id INTEGER PRIMARY KEY, user_id INTEGER,"
                                    " name TEXT, url TEXT)")
            .run();
        Statement(store.database(), "CREATE TABLE IF NOT EXISTS album_images (id INTEGER PRIMARY KEY, code TEXT,"
                                    " url TEXT)")
            .run();
    }
    sqlite3 *db = store.database();

    server.Post("/api/template/saveNew", signedIn(store, storeLock, [db](qint64 userId, const httplib::Request &request,
                                                                        httplib::Response &response) {
        const QString url = storedKey(db, formParam(request, "url"));
        const QString image = storedKey(db, formParam(request, "image"));
        const QString name = formParam(request, "name");
        if (url.isEmpty() || image.isEmpty() || name.isEmpty())
            return sendEnvelope(response, 0, QStringLiteral("The design's files are not stored"));
        Statement insert(db, "INSERT INTO designs (user_id, type, media_area, name, url, image, createtime, status,"
                             " password, share_code) VALUES (?, ?, ?, ?, ?, ?, ?, 'hidden', NULL, NULL)");
        insert.bind(1, userId)
            .bind(2, qint64(formParam(request, "type").toInt()))
            .bind(3, qint64(formParam(request, "media_area").toInt()))
            .bind(4, name)
            .bind(5, url)
            .bind(6, image)
            .bind(7, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        if (!insert.run())
            return sendEnvelope(response, 0, QStringLiteral("Saving failed"));
        std::fprintf(stderr, "saveNew user %lld %s\n", static_cast<long long>(userId), qPrintable(url));
        sendEnvelope(response, 1, QStringLiteral("ok"));
    }));

    server.Post("/api/template/myTemplateNew",
                signedIn(store, storeLock, [db](qint64 userId, const httplib::Request &request, httplib::Response &response) {
                    const qint64 limit = qBound(1, formParam(request, "limit").toInt(), 100);
                    const qint64 page = qMax(1, formParam(request, "page").toInt());
                    const QString words = QStringLiteral("%") + formParam(request, "keywords") + QStringLiteral("%");
                    Statement count(db, "SELECT COUNT(*) FROM designs WHERE user_id = ? AND name LIKE ?");
                    count.bind(1, userId).bind(2, words);
                    const qint64 total = count.step() ? count.number(0) : 0;
                    Statement rows(db, "SELECT id, type, createtime, status, password, share_code, image, name, url"
                                       " FROM designs WHERE user_id = ? AND name LIKE ? ORDER BY id DESC LIMIT ? OFFSET ?");
                    rows.bind(1, userId).bind(2, words).bind(3, limit).bind(4, (page - 1) * limit);
                    QJsonArray data;
                    while (rows.step()) {
                        data.append(QJsonObject{{"id", rows.number(0)},
                                                {"content", QString()},
                                                {"turl", objectAddress(request, rows.text(8))},
                                                {"type", rows.number(1)},
                                                {"createtime", rows.text(2)},
                                                {"status", rows.text(3)},
                                                {"password", rows.text(4).isEmpty() ? QJsonValue() : rows.text(4)},
                                                {"share_code", rows.text(5)},
                                                {"image", objectAddress(request, rows.text(6))},
                                                {"name", rows.text(7)}});
                    }
                    sendEnvelope(response, 1, QStringLiteral("ok"), QJsonObject{{"total", total}, {"data", data}});
                }));

    server.Post("/api/template/share",
                signedIn(store, storeLock, [db](qint64 userId, const httplib::Request &request, httplib::Response &response) {
                    const qint64 id = formParam(request, "id").toLongLong();
                    const bool share = formParam(request, "type") == QLatin1String("share");
                    const QString password = share ? randomText("0123456789", 10, 6) : QString();
                    const QString code = share ? randomText("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", 32, 8) : QString();
                    Statement update(db, "UPDATE designs SET status = ?, password = ?, share_code = ?"
                                         " WHERE id = ? AND user_id = ?");
                    update.bind(1, share ? QStringLiteral("normal") : QStringLiteral("hidden"))
                        .bind(2, password)
                        .bind(3, code)
                        .bind(4, id)
                        .bind(5, userId);
                    if (!update.run() || sqlite3_changes(db) != 1)
                        return sendEnvelope(response, 0, QStringLiteral("No such design"));
                    sendEnvelope(response, 1, QStringLiteral("ok"),
                                 QJsonObject{{"password", password}, {"share_code", code}});
                }));

    server.Post("/api/template/open",
                signedIn(store, storeLock, [db](qint64, const httplib::Request &request, httplib::Response &response) {
                    const QString code = formParam(request, "share_code");
                    const QString password = formParam(request, "password");
                    Statement query(db, "SELECT url, name, type FROM designs WHERE share_code = ? AND password = ?"
                                        " AND status = 'normal'");
                    query.bind(1, code).bind(2, password);
                    if (code.isEmpty() || password.isEmpty() || !query.step())
                        return sendEnvelope(response, 0, QStringLiteral("No record found"));
                    sendEnvelope(response, 1, QStringLiteral("ok"),
                                 QJsonObject{{"url", objectAddress(request, query.text(0))},
                                             {"name", query.text(1)},
                                             {"type", query.number(2)}});
                }));

    server.Post("/api/template/report",
                signedIn(store, storeLock, [db](qint64 userId, const httplib::Request &request, httplib::Response &response) {
                    const QString name = formParam(request, "name");
                    const QString url = formParam(request, "url");
                    if (name.isEmpty() || url.isEmpty())
                        return sendEnvelope(response, 0, QStringLiteral("Invalid parameters"));
                    Statement insert(db, "INSERT INTO reports (user_id, name, url) VALUES (?, ?, ?)");
                    insert.bind(1, userId).bind(2, name).bind(3, url);
                    sendEnvelope(response, insert.run() ? 1 : 0, QStringLiteral("ok"));
                }));

    // The album of a design: the picture addresses kept for its code (no log-in needed).
    server.Post("/api/template_new/getImagesByCode", [db, &storeLock](const httplib::Request &request,
                                                                     httplib::Response &response) {
        std::lock_guard<std::mutex> lock(storeLock);
        Statement query(db, "SELECT url FROM album_images WHERE code = ? ORDER BY id");
        query.bind(1, formParam(request, "code"));
        QJsonArray urls;
        while (query.step())
            urls.append(query.text(0));
        sendEnvelope(response, 1, QStringLiteral("ok"), urls);
    });
}
