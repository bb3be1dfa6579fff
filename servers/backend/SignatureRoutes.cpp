/*
 * Signs uploads to the linked object storage for logged-in users and builds read addresses for
 * objects in it. A request to the route passes the client token, the session, the region, the link
 * and the file's data in turn, then claims its key if it names one, and PostPolicy::issue() makes
 * the policy of the reply. The route takes the store's lock around its database work, while
 * addStorageClientToken() leaves locking to its caller. ObjectStorageLink signs its own reads with
 * the same key pair.
 */
#include "servers/backend/SignatureRoutes.h"

#include "servers/backend/BackendStore.h"
#include "servers/backend/PasswordHash.h"
#include "servers/common/SignedAddress.h"
#include "servers/common/SqlStatement.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <httplib.h>

namespace {

// In bytes, 64 * 1024 * 1024 = 67108864. It bounds the size a client declares and, through the
// policy, the size of the upload itself.
const qint64 kUploadLimit = 64LL * 1024 * 1024;

// Storage areas 2 to 5 of an account and their region codes.
QString regionOfArea(int area)
{
    switch (area) {
    case 2: return QStringLiteral("hz");
    case 3: return QStringLiteral("hk");
    case 4: return QStringLiteral("m1");
    case 5: return QStringLiteral("e1");
    default: return QString();
    }
}

bool knownRegion(const QString &region)
{
    for (int area = 2; area <= 5; ++area) {
        // Going through regionOfArea() keeps one list of codes; a new area needs a case there and
        // a wider loop here.
        if (regionOfArea(area) == region)
            return true;
    }
    return false;
}

void sendPlain(httplib::Response &response, int status, const QJsonObject &object)
{
    response.status = status;
    response.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

void refuse(httplib::Response &response, int status, const char *message)
{
    sendPlain(response, status, QJsonObject{{"error", QString::fromLatin1(message)}});
}

bool clientTokenValid(sqlite3 *db, const QString &token)
{
    if (token.isEmpty())
        return false;
    // Tokens are looked up by digest, as they are stored. An expiry of 0 never ends; any other
    // must still lie ahead, so a token stops working in the very second it names.
    Statement query(db, "SELECT 1 FROM storage_client_tokens WHERE digest = ? AND (expires = 0 OR expires > ?)");
    query.bind(1, PasswordHash::digest(token)).bind(2, QDateTime::currentSecsSinceEpoch());
    return query.step();
}

// True when the key is the user's: it was signed for them before, or for nobody (and now is theirs).
bool claimKey(sqlite3 *db, const QString &bucket, const QString &key, qint64 userId)
{
    // The insert leaves an existing row alone, so the select below reads the first owner. If user
    // 7 has claimed a key and user 9 asks for it, the row keeps 7 and user 9 gets false; user 7
    // may ask again and gets true.
    Statement claim(db, "INSERT INTO storage_key_owners VALUES (?, ?, ?) ON CONFLICT(bucket, object_key) DO NOTHING");
    claim.bind(1, bucket).bind(2, key).bind(3, userId).run();
    Statement owner(db, "SELECT user_id FROM storage_key_owners WHERE bucket = ? AND object_key = ?");
    owner.bind(1, bucket).bind(2, key);
    return owner.step() && owner.number(0) == userId;
}

} // namespace

QString ObjectStorageLink::bucket(const QString &region)
{
    return QStringLiteral("designs-") + region;
}

QString ObjectStorageLink::heldObjectAddress(int area, const QString &path) const
{
    const QString region = regionOfArea(area);
    // The path is the key with a leading "/", which mid(1) drops: "/a/b.png" is checked and signed
    // as "a/b.png".
    if (!isSet() || region.isEmpty() || !path.startsWith(QLatin1Char('/')) || !PostPolicy::isSafeKey(path.mid(1)))
        return QString();
    const QString address = url + QLatin1Char('/') + bucket(region) + path;
    QUrl target(address);
    // The signature is made for HEAD and lasts 300 seconds, enough for this one request; the
    // caller gets the plain address without it.
    target.setQuery(SignedAddress::query(credentials, QStringLiteral("HEAD"), bucket(region), path.mid(1),
                                         QDateTime::currentSecsSinceEpoch() + 300));
    httplib::Client client(target.host().toStdString(), target.port(80));
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    // The call blocks until the storage answers or a timeout ends it. No reply at all counts the
    // same as a status other than 200: the object is not held.
    const auto reply = client.Head(target.toString(QUrl::FullyEncoded | QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString().c_str());
    return reply && reply->status == 200 ? address : QString();
}

QString ObjectStorageLink::signedAddress(const QString &address, qint64 lifetime) const
{
    if (!isSet() || !address.startsWith(url + QLatin1Char('/')))
        return address;
    const QUrl target(address);
    const QString path = target.path(QUrl::FullyDecoded);
    // Splits bucket from key at the second "/": in "/designs-hz/a.png" it is at 11, so the bucket
    // is "designs-hz" and the key "a.png". This takes the storage's url to have no path of its
    // own.
    const int slash = path.indexOf(QLatin1Char('/'), 1);
    if (slash < 0 || target.hasQuery())
        return address;
    // The signature goes into the path: the program appends its own "?r=..." to design addresses.
    const QString prefix = SignedAddress::pathPrefix(credentials, QStringLiteral("GET"), path.mid(1, slash - 1),
                                                     path.mid(slash + 1), QDateTime::currentSecsSinceEpoch() + lifetime);
    // The signature covers the decoded key, but the rest of the address is copied as it came, so
    // its percent-encoding stays unchanged.
    return url + prefix + address.mid(url.size());
}

bool addStorageClientToken(sqlite3 *db, const QString &token, qint64 expires)
{
    Statement insert(db, "INSERT INTO storage_client_tokens VALUES (?, ?)");
    // The digest is the table's primary key, so a token that is already there is not inserted
    // again and keeps its old expiry.
    return insert.bind(1, PasswordHash::digest(token)).bind(2, expires).run();
}

QString addSignatureRoutes(httplib::Server &server, BackendStore &store, std::mutex &storeLock,
                           std::shared_ptr<const ObjectStorageLink> link)
{
    sqlite3 *db = store.database();
    QString firstToken;
    {
        std::lock_guard<std::mutex> lock(storeLock);
        // Only digests are kept: the database alone does not let anyone sign.
        Statement(db, "CREATE TABLE IF NOT EXISTS storage_client_tokens (digest TEXT PRIMARY KEY,"
                      " expires INTEGER NOT NULL)")
            .run();
        Statement(db, "CREATE TABLE IF NOT EXISTS storage_key_owners (bucket TEXT NOT NULL, object_key TEXT NOT NULL,"
                      " user_id INTEGER NOT NULL, PRIMARY KEY (bucket, object_key))")
            .run();
        Statement count(db, "SELECT COUNT(*) FROM storage_client_tokens");
        // Expired rows count too: a table that holds nothing but expired tokens gets no new first
        // token.
        if (count.step() && count.number(0) == 0) {
            firstToken = PasswordHash::randomText(30);
            addStorageClientToken(db, firstToken, 0);
        }
    }

    // The handler keeps references to the store and its lock, so both must outlive the server; the
    // link is shared and stays alive with the handler.
    server.Post("/getqrvtoken/", [db, &store, &storeLock, link](const httplib::Request &request,
                                                                  httplib::Response &response) {
        qint64 userId = 0;
        {
            // The lock ends with this block, before the body is parsed and the policy signed;
            // claiming a key takes it again.
            std::lock_guard<std::mutex> lock(storeLock);
            if (!clientTokenValid(db, QString::fromStdString(request.get_header_value("Token"))))
                return refuse(response, 401, "invalid client token");
            // The user's session comes bare in "Authorization", as for the image service.
            const auto user = store.userByToken(QString::fromStdString(request.get_header_value("Authorization")),
                                                QDateTime::currentSecsSinceEpoch());
            if (!user)
                return refuse(response, 401, "please log in");
            userId = user->id;
        }
        const QString region = QString::fromStdString(request.get_param_value("r"));
        if (!knownRegion(region))
            return refuse(response, 400, "unknown region");
        if (!link || !link->isSet())
            return refuse(response, 503, "no object storage");
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        bool sizeOk = false;
        // The size must come as a JSON string. For a JSON number toString() gives an empty text,
        // the conversion fails and the request is answered with 400.
        const qint64 size = body.value(QStringLiteral("fileSize")).toString().toLongLong(&sizeOk);
        const QString fileName = body.value(QStringLiteral("fileName")).toString();
        const QString key = body.value(QStringLiteral("ossKey")).toString();
        if (!sizeOk || size < 0 || size > kUploadLimit || fileName.isEmpty() || (!key.isEmpty() && !PostPolicy::isSafeKey(key)))
            return refuse(response, 400, "invalid file");
        // The claim comes before signing, so no policy goes out for a key that another account
        // holds.
        if (!key.isEmpty()) {
            std::lock_guard<std::mutex> lock(storeLock);
            if (!claimKey(db, ObjectStorageLink::bucket(region), key, userId))
                return refuse(response, 403, "the key belongs to another account");
        }
        // Without a key of its own the file goes into the account's folder the reply names.
        const QString dir = QStringLiteral("uploads/%1/").arg(userId);
        // A given key must match exactly, while the folder is a prefix. Its closing "/" matters:
        // "uploads/1/" does not cover "uploads/12/", as "uploads/1" would.
        const PostPolicy::Issued issued =
            PostPolicy::issue(link->credentials, region, ObjectStorageLink::bucket(region), key.isEmpty() ? dir : key,
                              key.isEmpty(), kUploadLimit, QDateTime::currentDateTimeUtc(), link->policyLifetime);
        sendPlain(response, 200,
                  QJsonObject{{"host", link->url + QLatin1Char('/') + ObjectStorageLink::bucket(region)},
                              {"policy", issued.policy},
                              {"signature", issued.signature},
                              {"x_oss_credential", issued.credential},
                              {"x_oss_date", issued.date},
                              {"dir", dir}});
    });
    return firstToken;
}
