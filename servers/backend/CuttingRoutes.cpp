/*
 * Registers the HTTP paths for machines, cut history and stored objects, each working through a
 * CuttingStore made on the spot over the shared database. The account paths go through signedIn(),
 * which supplies the user id, and answer with envelopes. An upload instead carries a signed token,
 * which admittedKey() turns into the bucket and key to store under; uploads and object reads
 * report failure by HTTP status. Handlers keep references to store and storeLock, so both must
 * outlive the server's use of them.
 */
#include "servers/backend/CuttingRoutes.h"

#include "servers/backend/BackendStore.h"
#include "servers/backend/CuttingStore.h"
#include "servers/backend/ReplyEnvelope.h"
#include "servers/backend/SignedIn.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QPair>

#include <httplib.h>

#include <functional>

namespace {

// Applies to the file part alone; a file of exactly this size still passes.
const size_t kObjectLimit = 64 * 1024 * 1024;
const int kKeyLimit = 512;

using SessionHandler = std::function<void(qint64 userId, CuttingStore &cuts, const httplib::Request &request,
                                           httplib::Response &response)>;

// A path of the logged-in user, with the cut records at hand.
httplib::Server::Handler inSession(BackendStore &store, std::mutex &storeLock, SessionHandler handler)
{
    // handler is copied into the lambda, since the server calls it after this function has
    // returned.
    return signedIn(store, storeLock, [&store, handler](qint64 userId, const httplib::Request &request,
                                                        httplib::Response &response) {
        CuttingStore cuts(store.database());
        handler(userId, cuts, request, response);
    });
}

// Text that is no number, or too large for an int, gives the fallback; a number outside the range
// is clamped. With fallback 10 and range 1 to 100, "abc" gives 10 and "500" gives 100.
int boundedNumber(const QString &text, int fallback, int low, int high)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? qBound(low, value, high) : fallback;
}

// Maps the URL-safe Base64 alphabet to the standard one, "a-b_" to "a+b/"; text already standard
// is unchanged.
QByteArray fromUrlSafe(QByteArray text)
{
    return text.replace('-', '+').replace('_', '/');
}

// The bucket and key under which a signed upload may store its object, or empty texts
// when the token is not one of this service's: the access key must be known,
// the signature must be the policy's under its secret, and the policy must
// still be valid, name the bucket and carry the key.
QPair<QString, QString> admittedKey(CuttingStore &cuts, const QString &token)
{
    // The parts are access key, signature and policy. Neither Base64 alphabet contains a colon, so
    // the last two cannot be split by accident.
    const QStringList parts = token.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return {};
    const std::optional<QString> secret = cuts.secretKey(parts[0]);
    if (!secret)
        return {};
    const QByteArray policyText = fromUrlSafe(parts[2].toLatin1());
    // The HMAC covers the policy's Base64 text in the standard alphabet, not the decoded JSON. A
    // signer that hashes the URL-safe spelling gets another signature whenever the text holds "-"
    // or "_".
    const QByteArray expected = QMessageAuthenticationCode::hash(policyText, secret->toUtf8(), QCryptographicHash::Sha1)
                                    .toBase64();
    if (fromUrlSafe(parts[1].toLatin1()) != expected)
        return {};
    // Read only after the signature has matched. A policy that is not a JSON object becomes an
    // empty one and fails the checks below.
    const QJsonObject policy = QJsonDocument::fromJson(QByteArray::fromBase64(policyText)).object();
    QString bucket = policy.value(QStringLiteral("scope")).toString();
    QString key = policy.value(QStringLiteral("saveKey")).toString();
    // A scope "bucket:name" without a save key stores under that name.
    const int colon = bucket.indexOf(QLatin1Char(':'));
    // "designs:a/b.png" gives bucket "designs" and key "a/b.png". With a leading colon the key
    // stays empty and the token is refused.
    if (key.isEmpty() && colon > 0) {
        key = bucket.mid(colon + 1);
        bucket.truncate(colon);
    }
    // deadline is in seconds since the epoch; the second it names still counts as valid, and a
    // missing one reads as 0, long past.
    if (policy.value(QStringLiteral("deadline")).toDouble() < QDateTime::currentSecsSinceEpoch() || bucket.isEmpty()
        || key.isEmpty() || key.size() > kKeyLimit)
        return {};
    return {bucket, key};
}

} // namespace

void addCuttingRoutes(httplib::Server &server, BackendStore &store, std::mutex &storeLock)
{
    {
        // The handlers' queries need these tables, so they are made before the paths below are
        // registered.
        std::lock_guard<std::mutex> lock(storeLock);
        CuttingStore(store.database()).prepare();
    }

    server.Post("/api/user/printer_lists",
                inSession(store, storeLock, [](qint64 userId, CuttingStore &cuts, const httplib::Request &,
                                               httplib::Response &response) {
                    sendEnvelope(response, 1, QStringLiteral("ok"), QJsonObject{{"data", cuts.machines(userId)}});
                }));

    server.Post("/api/template/cutNew",
                inSession(store, storeLock, [](qint64 userId, CuttingStore &cuts, const httplib::Request &request,
                                               httplib::Response &response) {
                    CuttingStore::Cut cut;
                    cut.mediaArea = boundedNumber(formParam(request, "media_area"), 0, 0, 1000);
                    cut.type = boundedNumber(formParam(request, "type"), 1, 0, 1000);
                    cut.machine = formParam(request, "machine");
                    cut.area = formParam(request, "area");
                    cut.name = formParam(request, "name");
                    cut.image = formParam(request, "image");
                    cut.url = formParam(request, "url");
                    if (cut.url.isEmpty() || cut.image.isEmpty())
                        return sendEnvelope(response, 0, QStringLiteral("Invalid parameters"));
                    if (!cuts.addCut(userId, cut))
                        return sendEnvelope(response, 0, QStringLiteral("Saving failed"));
                    sendEnvelope(response, 1, QStringLiteral("ok"));
                }));

    server.Post("/api/template/cutlogNew",
                inSession(store, storeLock, [](qint64 userId, CuttingStore &cuts, const httplib::Request &request,
                                               httplib::Response &response) {
                    qint64 total = 0;
                    // The clamps keep the offset in cuts() from going negative. total counts every
                    // match, not only the rows of this page.
                    const QJsonArray rows = cuts.cuts(userId, formParam(request, "keywords"),
                                                      boundedNumber(formParam(request, "limit"), 10, 1, 100),
                                                      boundedNumber(formParam(request, "page"), 1, 1, 1000000), &total);
                    sendEnvelope(response, 1, QStringLiteral("ok"), QJsonObject{{"total", total}, {"data", rows}});
                }));

    // The storage service's form upload: a "token" part and the file part.
    // The program names the file part with a trailing ";", which the
    // library's form parser reads as a part without a name.
    server.Post("/storage/upload", [&store, &storeLock](const httplib::Request &request, httplib::Response &response) {
        const auto file = request.files.count("file") ? request.files.find("file") : request.files.find("");
        if (!request.is_multipart_form_data() || !request.has_file("token") || file == request.files.end()) {
            response.status = 400;
            return;
        }
        if (file->second.content.size() > kObjectLimit) {
            response.status = 413;
            return;
        }
        // Taken after the size check, so an oversized upload is turned away without waiting for
        // the database; held to the end because the token lookup and the storing both use the
        // shared connection.
        std::lock_guard<std::mutex> lock(storeLock);
        CuttingStore cuts(store.database());
        const auto [bucket, key] = admittedKey(cuts, QString::fromStdString(request.get_file_value("token").content));
        // The "key" part is optional; when sent it must equal the signed key, so it cannot choose
        // another name.
        const bool keyMatches = !request.has_file("key")
                                || QString::fromStdString(request.get_file_value("key").content) == key;
        if (key.isEmpty() || !keyMatches) {
            response.status = 401;
            response.set_content("{\"error\":\"invalid token\"}", "application/json");
            return;
        }
        const QByteArray data = QByteArray::fromStdString(file->second.content);
        if (!cuts.putObject(bucket, key, data)) {
            response.status = 500;
            return;
        }
        response.set_content(QJsonDocument(QJsonObject{{"key", key}}).toJson(QJsonDocument::Compact).toStdString(),
                             "application/json");
    });

    // (.+) also matches slashes, so a key such as "a/b.png" is taken whole.
    server.Get(R"(/storage/(.+))", [&store, &storeLock](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard<std::mutex> lock(storeLock);
        const std::optional<QByteArray> data
            = CuttingStore(store.database()).object(QString::fromStdString(request.matches[1].str()));
        if (!data) {
            response.status = 404;
            return;
        }
        response.set_content(data->toStdString(), "application/octet-stream");
    });
}
