#pragma once

#include "servers/backend/BackendStore.h"
#include "servers/backend/LoginGuard.h"
#include "servers/backend/LibraryRoutes.h"
#include "servers/backend/SignatureRoutes.h"

#include <QString>

#include <cstdio>
#include <memory>
#include <mutex>

namespace httplib {
class Server;
struct Request;
struct Response;
}

// The stand-in back end's HTTP side: the account and settings paths under
// "/api/", answered from the store, on loopback only.
class BackendServer
{
public:
    BackendServer(BackendStore &store, std::FILE *requestLog, LibraryOptions library = LibraryOptions());
    ~BackendServer();

    // Binds 127.0.0.1 at the port (0 picks a free one); the bound port or -1.
    int bind(int port);
    // Serves until stop() is called.
    bool listen();
    void stop();
    // The object storage whose uploads "/getqrvtoken/" signs; set before listen().
    void setObjectStorage(const ObjectStorageLink &link) { *m_objectStorage = link; }
    // The storage client token made at the first start (shown once), else empty.
    QString firstClientToken() const { return m_firstClientToken; }

private:
    void routes();
    void logRequest(const httplib::Request &request, const httplib::Response &response);

    BackendStore &m_store;
    std::FILE *m_log;
    LibraryOptions m_library;
    std::mutex m_storeLock;
    std::mutex m_logLock;
    std::unique_ptr<httplib::Server> m_server;
    std::shared_ptr<ObjectStorageLink> m_objectStorage = std::make_shared<ObjectStorageLink>();
    QString m_firstClientToken;
    LoginGuard m_loginGuard;
};
