/*
 * Serves the object store over HTTP. An upload passes form parsing, fault injection, the key check
 * and the policy check before ObjectStore::put(), while reads and listings pass a signature check
 * before the store is asked. The constructor sets limits, routes and logger; then come bind(),
 * listen() and, from elsewhere, stop(). Handlers run on the server's worker threads, so the upload
 * counter and the stop flag they share are atomic.
 */
#include "servers/storage/StorageServer.h"

#include "servers/common/RequestDeadline.h"
#include "servers/common/SignedAddress.h"

#include <QDateTime>
#include <QJsonDocument>

#include <httplib.h>

#include <chrono>
#include <map>
#include <thread>

namespace {

const size_t kObjectLimit = 64u * 1024u * 1024u;

void sendError(httplib::Response &response, int status, const QString &code, const QString &message)
{
    response.status = status;
    response.set_content(QJsonDocument(QJsonObject{{"error", code}, {"message", message}}).toJson(QJsonDocument::Compact)
                             .toStdString(),
                         "application/json");
}

// Fits the routes whose first capture group is the bucket; the route with the signature in its
// path has it third and reads it itself.
QString decodedBucket(const httplib::Request &request)
{
    return QString::fromStdString(request.matches[1].str());
}

// The size of the body a request brought: for an upload the stored file, which
// the multipart parser takes out of the raw body.
size_t loggedBodySize(const httplib::Request &request)
{
    if (request.is_multipart_form_data() && request.has_file("file"))
        return request.get_file_value("file").content.size();
    return request.body.size();
}

} // namespace

StorageServer::StorageServer(ObjectStore &objects, const PostPolicy::Credentials &credentials, StorageFaults faults,
                             std::FILE *log)
    : m_objects(objects)
    , m_credentials(credentials)
    , m_faults(std::move(faults))
    , m_log(log)
    , m_server(std::make_unique<httplib::Server>())
{
    RequestDeadline::Limits limits;
    // The raw body also carries boundaries and the other form fields, so it gets 64 KiB more than
    // an object: 67108864 + 65536 = 67174400 bytes.
    limits.bodyLimit = kObjectLimit + 64 * 1024;
    RequestDeadline::install(*m_server, limits);
    routes();
    // Paths, sizes and statuses only: policies and signatures stay out of the log.
    m_server->set_logger([this](const httplib::Request &request, const httplib::Response &response) {
        // Called before the log test, so the end of a request is reported without a log too.
        RequestDeadline::requestDone();
        if (!m_log)
            return;
        std::fprintf(m_log, "%s %s %s %d %zu\n", qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)),
                     request.method.c_str(), request.path.c_str(), response.status, loggedBodySize(request));
        std::fflush(m_log);
    });
}

// Defined here, where httplib::Server is a complete type: unique_ptr needs that to delete it, and
// the header only declares it.
StorageServer::~StorageServer() = default;

// Port 0 lets the system choose. The result is the bound port, or -1 on failure.
int StorageServer::bind(int port)
{
    if (port == 0)
        return m_server->bind_to_any_port("127.0.0.1");
    return m_server->bind_to_port("127.0.0.1", port) ? port : -1;
}

// Blocks until stop() and needs a successful bind() first.
bool StorageServer::listen()
{
    return m_server->listen_after_bind();
}

void StorageServer::stop()
{
    // Set first: uploads held by the silent switch poll this flag, and the server cannot finish
    // while its workers wait in them.
    m_stopping = true;
    m_server->stop();
}

bool StorageServer::injectFault(const QString &key, httplib::Response &response)
{
    // Counts the uploads that reach this point, including those refused later; malformed forms
    // were turned away before. The atomic increment gives simultaneous uploads different numbers.
    const int number = ++m_uploads;
    if (m_faults.silent) {
        while (!m_stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        response.status = 503;
        return true;
    }
    // With failEvery 3, upload 6 fails because 6 % 3 is 0, and upload 4 passes. The test for more
    // than 0 also prevents a division by zero.
    const bool nth = m_faults.failEvery > 0 && number % m_faults.failEvery == 0;
    // The empty test keeps an unset failKey from matching an upload that has no key field.
    if (!nth && (m_faults.failKey.isEmpty() || key != m_faults.failKey))
        return false;
    // Only the n-th uploads are dropped; one that fails by its key alone gets the 500.
    if (nth && m_faults.drop) {
        // Headers promise a body that never comes: the client sees the connection end.
        response.set_content_provider(
            16, "application/json", [](size_t, size_t, httplib::DataSink &) { return false; });
        return true;
    }
    sendError(response, 500, QStringLiteral("InternalError"), QStringLiteral("Injected failure"));
    return true;
}

void StorageServer::upload(const httplib::Request &request, httplib::Response &response)
{
    const QString bucket = decodedBucket(request);
    if (!request.is_multipart_form_data() || !request.has_file("file"))
        return sendError(response, 400, QStringLiteral("InvalidArgument"), QStringLiteral("A multipart form with a file is expected"));
    // The policy check takes the form's fields without the file. A name met twice keeps the last
    // value, as insert() replaces.
    QMap<QString, QString> fields;
    for (const auto &entry : request.files) {
        if (entry.first != "file")
            fields.insert(QString::fromStdString(entry.first), QString::fromStdString(entry.second.content));
    }
    const QString key = fields.value(QStringLiteral("key"));
    // Faults come before the key and policy checks, so they also hit uploads that would be
    // refused.
    if (injectFault(key, response))
        return;
    if (!PostPolicy::isSafeKey(key))
        return sendError(response, 400, QStringLiteral("InvalidObjectName"), QStringLiteral("The key is not a valid object name"));
    const std::string &content = request.get_file_value("file").content;
    // An empty refusal means the policy holds; otherwise its text becomes the message of the 403.
    const QString refusal = PostPolicy::check(m_credentials, bucket, fields, qint64(content.size()),
                                              QDateTime::currentDateTimeUtc());
    if (!refusal.isEmpty())
        return sendError(response, 403, QStringLiteral("AccessDenied"), refusal);
    if (!m_objects.put(bucket, key, QByteArray::fromStdString(content)))
        return sendError(response, 500, QStringLiteral("InternalError"), QStringLiteral("The object could not be stored"));
    // Only 200 and 201 can be asked for: "201" answers 201, while "302" or a missing field answers
    // 204.
    const QString status = fields.value(QStringLiteral("success_action_status"));
    response.status = status == QLatin1String("200") || status == QLatin1String("201") ? status.toInt() : 204;
}

bool StorageServer::signedFor(const httplib::Request &request, const QString &key, httplib::Response &response)
{
    // The check asks for query parameters by name; one that the request lacks reads as empty text.
    const QString refusal = SignedAddress::check(
        m_credentials, QString::fromStdString(request.method), decodedBucket(request), key,
        [&request](const char *name) { return QString::fromStdString(request.get_param_value(name)); },
        QDateTime::currentSecsSinceEpoch());
    if (refusal.isEmpty())
        return true;
    sendError(response, 403, QStringLiteral("AccessDenied"), refusal);
    return false;
}

void StorageServer::routes()
{
    httplib::Server &server = *m_server;
    // One character, 1 to 61 more and a last one make names of 3 to 63 characters, with no hyphen
    // at either end. The whole path must match, so "/abc/key" does not reach the bucket routes.
    const char *bucketPattern = R"(/([a-z0-9][a-z0-9-]{1,61}[a-z0-9]))";
    server.Post(bucketPattern, [this](const httplib::Request &request, httplib::Response &response) {
        upload(request, response);
    });
    // Listings and reads need an address signed with the account's key pair.
    server.Get(bucketPattern, [this](const httplib::Request &request, httplib::Response &response) {
        if (!signedFor(request, QString(), response))
            return;
        response.set_content(QJsonDocument(m_objects.list(decodedBucket(request))).toJson(QJsonDocument::Compact).toStdString(),
                             "application/json");
    });
    // The same read with the signature in the path ("/signed/<expires>/<signature>/<bucket>/<key>").
    server.Get(std::string(R"(/signed/(\d{1,12})/([A-Za-z0-9_-]{1,64}))") + bucketPattern + "/(.+)",
               [this](const httplib::Request &request, httplib::Response &response) {
        const QString bucket = QString::fromStdString(request.matches[3].str());
        const QString key = QString::fromStdString(request.matches[4].str());
        // A path segment cannot carry the "/" of plain Base64, so the signature comes in the
        // URL-safe alphabet and is turned into the plain one for the check.
        const QByteArray given = QByteArray::fromBase64(QByteArray::fromStdString(request.matches[2].str()),
                                                        QByteArray::Base64UrlEncoding);
        // Takes the place of the query parameters, so both kinds of address go through the same
        // check. It can be asked for these names only, as at() throws on another.
        const std::map<std::string, QString> fields{{"OSSAccessKeyId", m_credentials.accessKeyId},
                                                    {"Expires", QString::fromStdString(request.matches[1].str())},
                                                    {"Signature", QString::fromLatin1(given.toBase64())}};
        const QString refusal = SignedAddress::check(
            m_credentials, QString::fromStdString(request.method), bucket, key,
            [&fields](const char *name) { return fields.at(name); }, QDateTime::currentSecsSinceEpoch());
        if (!refusal.isEmpty())
            return sendError(response, 403, QStringLiteral("AccessDenied"), refusal);
        const auto data = m_objects.get(bucket, key);
        if (!data)
            return sendError(response, 404, QStringLiteral("NoSuchKey"), QStringLiteral("The object does not exist"));
        response.set_content(data->toStdString(), "application/octet-stream");
    });
    // Registered after the signed-path route: this pattern also fits "/signed/..." with "signed"
    // as the bucket, and the first match wins. The key may hold slashes: "/abc/a/b.svg" gives
    // bucket "abc" and key "a/b.svg".
    server.Get(std::string(bucketPattern) + "/(.+)", [this](const httplib::Request &request, httplib::Response &response) {
        const QString key = QString::fromStdString(request.matches[2].str());
        if (!signedFor(request, key, response))
            return;
        const auto data = m_objects.get(decodedBucket(request), key);
        if (!data)
            return sendError(response, 404, QStringLiteral("NoSuchKey"), QStringLiteral("The object does not exist"));
        response.set_content(data->toStdString(), "application/octet-stream");
    });
}
