#pragma once

#include "servers/storage/ObjectStore.h"
#include "servers/common/PostPolicy.h"

#include <atomic>
#include <cstdio>
#include <memory>

namespace httplib {
class Server;
struct Request;
struct Response;
}

// Test switches: which uploads fail and how.
struct StorageFaults
{
    // Every n-th upload request fails (0: none).
    int failEvery = 0;
    // Fails by dropping the connection instead of answering 500.
    bool drop = false;
    // Uploads of this key always answer 500.
    QString failKey;
    // Uploads are never answered.
    bool silent = false;
};

// The stand-in object storage on loopback: POST-policy uploads into
// "/<bucket>", reads at "/<bucket>/<key>" and a JSON listing at "/<bucket>"
// by signed addresses only.
class StorageServer
{
public:
    StorageServer(ObjectStore &objects, const PostPolicy::Credentials &credentials, StorageFaults faults,
                  std::FILE *log);
    ~StorageServer();

    int bind(int port);
    bool listen();
    void stop();

private:
    void routes();
    void upload(const httplib::Request &request, httplib::Response &response);
    // True when the switches made this request fail (the response is set).
    bool injectFault(const QString &key, httplib::Response &response);
    // True when the request's address is signed for the key (empty: the listing); else answers 403.
    bool signedFor(const httplib::Request &request, const QString &key, httplib::Response &response);

    ObjectStore &m_objects;
    PostPolicy::Credentials m_credentials;
    StorageFaults m_faults;
    std::FILE *m_log;
    std::atomic<int> m_uploads{0};
    // Set by stop(), which may run in a signal handler: a flag only, no lock.
    std::atomic<bool> m_stopping{false};
    std::unique_ptr<httplib::Server> m_server;
};
