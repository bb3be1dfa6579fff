#pragma once

#include "servers/common/PostPolicy.h"

#include <QString>

#include <memory>
#include <mutex>

namespace httplib {
class Server;
}
class BackendStore;
struct sqlite3;

// The object storage whose upload policies the back end signs: its address
// and the account's key pair (the storage stand-in's credentials file).
struct ObjectStorageLink
{
    QString url;
    PostPolicy::Credentials credentials;
    // Seconds a policy stays valid.
    int policyLifetime = 900;

    bool isSet() const { return !url.isEmpty() && !credentials.secret.isEmpty(); }
    // "designs-<region code>".
    static QString bucket(const QString &region);
    // The public address of a "/key" that the storage holds in the area's
    // bucket (areas 2 to 5), else an empty text.
    QString heldObjectAddress(int area, const QString &path) const;
    // The address with a signed read path ("/signed/<expires>/<signature>"
    // before the bucket) that holds for the lifetime, when it names an
    // object of this storage; any other address as it is.
    QString signedAddress(const QString &address, qint64 lifetime = 3600) const;
};

// "/getqrvtoken/?r=<region>": a policy and signature for one file's upload
// to the linked storage, for callers whose "Token" header carries a client
// token of the table "storage_client_tokens" that has not expired and whose
// "Authorization" header a signed-in user's session. A key belongs to the first
// account it is signed for; another account's key is refused, and a file
// without a key goes under "uploads/<user id>/". The table
// keeps digests; a first token is made when it is empty and returned (shown
// once by the caller), else the text is empty.
QString addSignatureRoutes(httplib::Server &server, BackendStore &store, std::mutex &storeLock,
                           std::shared_ptr<const ObjectStorageLink> link);
// Adds a client token (0: it never expires).
bool addStorageClientToken(sqlite3 *db, const QString &token, qint64 expires);
