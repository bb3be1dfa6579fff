/*
 * Registers three POST handlers behind signedIn that share one database connection: one saves a
 * design, one opens a shared design by code and password, one records a report. Saving first turns
 * the design and picture paths into full addresses, which works only for objects that the local
 * storage or the linked one holds, and then hands the record to LibraryStore. The reports table is
 * created under the store lock before the routes are added, since the report handler inserts into
 * it.
 */
#include "servers/backend/DesignRoutes.h"
#include "servers/backend/LibraryStore.h"

#include "servers/backend/BackendStore.h"
#include "servers/backend/CuttingStore.h"
#include "servers/backend/ReplyEnvelope.h"
#include "servers/backend/SignatureRoutes.h"
#include "servers/backend/SignedIn.h"
#include "servers/common/SqlStatement.h"

#include <QDateTime>
#include <QJsonArray>

#include <httplib.h>

#include <cstdio>
#include <functional>

namespace {

// "/key" of an object the storage holds, else an empty text.
QString storedKey(sqlite3 *db, const QString &path)
{
    // Without the leading slash the text is no key, so the caller gets the same empty answer as
    // for an object that is not held.
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    const QString key = path.mid(1);
    return CuttingStore(db).object(key) ? key : QString();
}

// Joins the host base of the request with the key: "a.png" gives an address ending in
// "/storage/a.png".
QString objectAddress(const httplib::Request &request, const QString &key)
{
    return hostBase(request) + QStringLiteral("/storage/") + key;
}

} // namespace

void addDesignRoutes(httplib::Server &server, BackendStore &store, std::mutex &storeLock,
                     std::shared_ptr<const ObjectStorageLink> objectStorage)
{
    {
        std::lock_guard<std::mutex> lock(storeLock);
        Statement(store.database(), "CREATE TABLE IF NOT EXISTS reports (id INTEGER PRIMARY KEY, user_id INTEGER,"
                                    " name TEXT, url TEXT)")
            .run();
    }
    // The handlers keep this raw pointer, so the store has to outlive the server.
    sqlite3 *db = store.database();

    // The shared pointer is copied into the handler, which keeps the linked storage alive as long
    // as the route.
    server.Post("/api/template/saveNew", signedIn(store, storeLock, [db, objectStorage](qint64 userId, const httplib::Request &request,
                                                                        httplib::Response &response) {
        // A text that is no number gives 0, which takes the same branch as area 1.
        const int area = formParam(request, "media_area").toInt();
        // Area 1 is this server's form-upload storage, areas 2 to 5 the linked one.
        const auto address = [&](const char *field) {
            const QString path = formParam(request, field);
            // Without a linked storage these areas give an empty address, so the save is refused
            // below.
            if (area >= 2 && area <= 5)
                return objectStorage ? objectStorage->heldObjectAddress(area, path) : QString();
            const QString key = storedKey(db, path);
            return key.isEmpty() ? key : objectAddress(request, key);
        };
        const QString url = address("url");
        const QString image = address("image");
        const QString name = formParam(request, "name");
        // One empty address is enough to refuse: no record may point to a file that the storage
        // does not hold.
        if (url.isEmpty() || image.isEmpty() || name.isEmpty())
            return sendEnvelope(response, 0, QStringLiteral("The design's files are not stored"));
        const QJsonObject record{{"name", name},
                                 {"content", QString()},
                                 {"turl", url},
                                 {"type", formParam(request, "type").toInt()},
                                 {"createtime", double(QDateTime::currentSecsSinceEpoch())},
                                 {"image", image}};
        if (LibraryStore(db).addSavedDesign(userId, record) == 0)
            return sendEnvelope(response, 0, QStringLiteral("Saving failed"));
        std::fprintf(stderr, "saveNew user %lld %s\n", static_cast<long long>(userId), qPrintable(url));
        sendEnvelope(response, 1, QStringLiteral("ok"));
    }));

    server.Post("/api/template/open",
                signedIn(store, storeLock, [db, objectStorage](qint64, const httplib::Request &request,
                                                               httplib::Response &response) {
                    const QString code = formParam(request, "share_code");
                    const QString password = formParam(request, "password");
                    Statement query(db, "SELECT turl, name, type FROM saved_designs WHERE share_code = ? AND password = ?"
                                        " AND status = 'normal'");
                    query.bind(1, code).bind(2, password);
                    // Both texts must be filled before the query is stepped, so a row with an
                    // empty code or password cannot be opened by leaving the fields out.
                    if (code.isEmpty() || password.isEmpty() || !query.step())
                        return sendEnvelope(response, 0, QStringLiteral("No record found"));
                    // The stored address is signed anew at each opening; without a linked storage
                    // it goes out as stored.
                    sendEnvelope(response, 1, QStringLiteral("ok"),
                                 QJsonObject{{"url", objectStorage ? objectStorage->signedAddress(query.text(0))
                                                                   : query.text(0)},
                                             {"name", query.text(1)},
                                             {"type", query.number(2)}});
                }));

    server.Post("/api/template/report",
                signedIn(store, storeLock, [db](qint64 userId, const httplib::Request &request, httplib::Response &response) {
                    const QString name = formParam(request, "name");
                    const QString url = formParam(request, "url");
                    if (name.isEmpty() || url.isEmpty())
                        return sendEnvelope(response, 0, QStringLiteral("Invalid parameters"));
                    // Placeholders keep the user's text out of the SQL; they count from 1.
                    Statement insert(db, "INSERT INTO reports (user_id, name, url) VALUES (?, ?, ?)");
                    insert.bind(1, userId).bind(2, name).bind(3, url);
                    sendEnvelope(response, insert.run() ? 1 : 0, QStringLiteral("ok"));
                }));
}
