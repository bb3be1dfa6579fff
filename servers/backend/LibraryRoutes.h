#pragma once

#include "servers/backend/SignatureRoutes.h"

#include <QJsonArray>
#include <QMap>
#include <QString>

#include <memory>
#include <mutex>

namespace httplib {
class Server;
}
class BackendStore;

// Options of the template library paths, from the command line.
struct LibraryOptions
{
    // Folder written by the seed script, loaded into an empty library.
    QString seedFolder;
    // Templates a user may open a day.
    int dailyViews = 50;
    // Test switch: "path" or "path:text" (the body holds the text) to the
    // milliseconds by which its replies are held back.
    QMap<QString, int> delays;
    // The storage whose object addresses are signed when a reply hands them out.
    std::shared_ptr<const ObjectStorageLink> objectStorage;

    // Reads one "--delay" value "path[:text]=ms"; false when malformed.
    bool addDelay(const QString &rule);
};

// The rows with their stored objects' addresses ("turl", "url", "image")
// signed for reading, when they name the linked storage's objects.
QJsonArray withSignedAddresses(QJsonArray rows, const std::shared_ptr<const ObjectStorageLink> &objectStorage);

// The template library paths of the stand-in back end: the data center's
// lines, catalogue, templates and views with their files ("/library/..."),
// the album, the placeholder picture, the public-IP lookup ("/ip"), the users' saved designs and their
// sharing, and the back office's template workflow and customer lists, each
// checked against the caller's token and menu rights.
void addLibraryRoutes(httplib::Server &server, BackendStore &store, std::mutex &storeLock, const LibraryOptions &options);
