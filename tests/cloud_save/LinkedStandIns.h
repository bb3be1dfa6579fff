/*
 * Runs a storage process and a back end for one test and lets the test read what reached each of
 * them. A test calls start() first, because the other methods, apart from the static counter,
 * dereference processes that exist only from then on. Uploads are then checked from three sides:
 * the bucket's listing, the storage's log and the back end's log.
 */
#pragma once

#include "../plot_dialog/PlotDialogSupport.h"
#include "../servers/StorageProcess.h"

#include "servers/backend/SignatureRoutes.h"
#include "servers/common/SignedAddress.h"

#include <map>
#include <memory>

// The stand-in storage (with its switches) and a back end linked to it, the
// demo user logged in and the program's storage settings pointed at both.
class LinkedStandIns
{
public:
    bool start(const QStringList &storageSwitches, int timeoutMs = 5000)
    {
        // The storage has to run before the back end is created, since the back end's arguments
        // are taken from the live storage.
        storage = std::make_unique<StorageProcess>(folder.path(), storageSwitches);
        if (!storage->start())
            return false;
        backend = std::make_unique<StandIn>(objectStorageArguments(*storage));
        if (!backend->start())
            return false;
        const QString clientToken = QStringLiteral("linked-client-token");
        // The same token goes into the back end's store and into the settings, so the program's
        // signature requests match a registered client.
        if (!addStorageClientToken(backend->store.database(), clientToken, 0))
            return false;
        const std::unique_ptr<QSettings> settings = CSVGContext::openSettings();
        settings->setValue(QLatin1String(ObjectStorage::ClientTokenKey), clientToken);
        settings->setValue(QLatin1String(ObjectStorage::SignatureUrlKey),
                           QStringLiteral("http://127.0.0.1:%1/getqrvtoken/?r=").arg(backend->process.port()));
        settings->setValue(QLatin1String(ObjectStorage::TimeoutKey), timeoutMs);
        return true;
    }

    // key -> sha256 of what the region's bucket holds (read with an address signed by the storage's key pair).
    std::map<QString, QString> listing(const QString &bucket = QStringLiteral("designs-hz")) const
    {
        PostPolicy::Credentials credentials;
        PostPolicy::load(storage->credentialsPath(), &credentials);
        const QString query = SignedAddress::query(credentials, QStringLiteral("GET"), bucket, QString(),
                                                   QDateTime::currentSecsSinceEpoch() + 600);
        // An answer that is not a JSON array leaves the map empty, just like an empty bucket.
        std::map<QString, QString> objects;
        for (const QJsonValue &entry :
             QJsonDocument::fromJson(StandIn::fetch(storage->url() + "/" + bucket + "?" + query)).array())
            objects[entry["key"].toString()] = entry["sha256"].toString();
        return objects;
    }

    int storageUploads() const { return int(storage->log().filter(" POST /designs-").size()); }
    int signatureRequests() const { return countIn(backend->process.logPath(), QStringLiteral("/getqrvtoken/")); }

    // A log that cannot be opened counts as zero occurrences.
    static int countIn(const QString &path, const QString &what)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).count(what) : 0;
    }

    // Declared first so that it is destroyed last: both servers are gone before their folder is
    // removed.
    QTemporaryDir folder;
    std::unique_ptr<StorageProcess> storage;
    std::unique_ptr<StandIn> backend;
};
