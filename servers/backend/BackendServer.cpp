/*
 * Runs the HTTP API on the loopback interface and ties the route groups to one store. The
 * constructor installs the request limits, registers the routes and sets the logger; after that
 * the caller uses bind(), then listen(), and stop() to end it. Handlers run on the HTTP library's
 * worker threads, so the handlers here take m_storeLock around store calls and release it before
 * slow work such as reading a large body or checking a password. Most answers are a JSON envelope
 * of code, msg and data, where 1 means success.
 */
#include "servers/backend/BackendServer.h"

#include "servers/backend/CuttingRoutes.h"
#include "servers/backend/ImageRoutes.h"
#include "servers/backend/DesignRoutes.h"
#include "servers/backend/LibraryRoutes.h"
#include "servers/backend/PasswordHash.h"
#include "servers/backend/StaffRoutes.h"
#include "servers/common/RequestDeadline.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVersionNumber>

#include <httplib.h>

namespace {

// In seconds: 2,592,000, added to the current time when a log-in stores its token.
const qint64 kTokenLifetime = 30 * 24 * 3600;
// A log-in must carry a time stamp this server handed out recently.
const qint64 kVerifyCodeWindow = 600;
// Applies to the settings record alone, which is read by hand; the larger limit below covers
// request bodies in general.
const size_t kSettingsBodyLimit = 4 * 1024 * 1024;
// The largest legal body: an upload to "/storage/upload" and its form.
const size_t kBodyLimit = 64 * 1024 * 1024 + 64 * 1024;

// A missing parameter comes back as an empty string, so handlers test for emptiness instead of
// presence.
QString param(const httplib::Request &request, const char *name)
{
    return QString::fromStdString(request.get_param_value(name));
}

void sendJson(httplib::Response &response, const QJsonObject &object)
{
    response.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json; charset=utf-8");
}

void sendEnvelope(httplib::Response &response, int code, const QString &msg, const QJsonValue &data = QJsonValue())
{
    sendJson(response, QJsonObject{{"code", code}, {"msg", msg}, {"data", data}});
}

// Sets the envelope's code, not the HTTP status. Unless the handler sets response.status itself, a
// refusal still travels as an HTTP success.
void refuse(httplib::Response &response, const QString &msg, int code = 0)
{
    sendEnvelope(response, code, msg);
}

// Gives 0 for empty, non-numeric, negative or overflowing text, so 0 stands for "no valid id": "
// 12 " becomes 12, "-3" and "12a" become 0.
qint64 positiveNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value > 0 ? value : 0;
}

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

bool verifyCodeIsFresh(const QString &code)
{
    // Matches the whole run of digits at the end of the code, which may include digits of the
    // request code in front of the stamp.
    static const QRegularExpression trailingStamp(QStringLiteral("(\\d{9,})$"));
    const QRegularExpressionMatch match = trailingStamp.match(code);
    if (!match.hasMatch())
        return false;
    // The client puts a 32-digit request code in front; try the stamp lengths near now.
    const QString digits = match.captured(1);
    // Takes as many digits from the end as the current time has. With ten-digit times, a run of 42
    // digits ending in 1700000000 gives the stamp 1700000000, while a run of nine digits is
    // refused.
    const int length = int(QString::number(now()).size());
    if (digits.size() < length)
        return false;
    const qint64 stamp = digits.right(length).toLongLong();
    // The difference counts in both directions, so a stamp up to 600 seconds ahead also passes:
    // 600 is accepted, 601 is not.
    return qAbs(now() - stamp) <= kVerifyCodeWindow;
}

// The id goes in last and therefore replaces any "id" in the stored info. The password hash is a
// separate field of the user and is not added to the reply.
QJsonObject userRecord(const BackendStore::User &user)
{
    QJsonObject info = user.info;
    info.insert(QStringLiteral("id"), user.id);
    return info;
}

// Both ends are included: 6 and 18 pass, 5 and 19 do not. The size counts UTF-16 units, so a
// character outside the basic plane counts as two.
bool validNewPassword(const QString &password)
{
    return password.size() >= 6 && password.size() <= 18;
}

} // namespace

BackendServer::BackendServer(BackendStore &store, std::FILE *requestLog, LibraryOptions library)
    : m_store(store)
    , m_log(requestLog)
    , m_library(std::move(library))
    , m_server(std::make_unique<httplib::Server>())
{
    // Has to come before routes(), which hands m_library to the library routes; it also replaces
    // any storage the caller put into the options.
    m_library.objectStorage = m_objectStorage;
    RequestDeadline::Limits limits;
    limits.bodyLimit = kBodyLimit;
    RequestDeadline::install(*m_server, limits);
    routes();
    // The library calls the logger once a response is done, which makes it the place to end the
    // request's deadline. That happens even without a log file, because the test for m_log comes
    // later, in logRequest().
    m_server->set_logger([this](const httplib::Request &request, const httplib::Response &response) {
        RequestDeadline::requestDone();
        logRequest(request, response);
    });
}

// Defined here because destroying the server through its unique_ptr needs the complete
// httplib::Server type.
BackendServer::~BackendServer() = default;

// Returns the port in use or -1 on failure. Port 0 lets the system choose a free one, and the
// caller learns it from the return value.
int BackendServer::bind(int port)
{
    if (port == 0)
        return m_server->bind_to_any_port("127.0.0.1");
    return m_server->bind_to_port("127.0.0.1", port) ? port : -1;
}

// Needs a successful bind() first and blocks until the server stops, so stop() has to come from
// another thread or from a handler.
bool BackendServer::listen()
{
    return m_server->listen_after_bind();
}

void BackendServer::stop()
{
    m_server->stop();
}

void BackendServer::logRequest(const httplib::Request &request, const httplib::Response &response)
{
    if (!m_log)
        return;
    // Names only: values may be passwords, tokens or whole settings records.
    QStringList names;
    for (const auto &entry : request.params)
        names << QString::fromStdString(entry.first);
    const QString line = QStringLiteral("%1 %2 %3 %4 %5 [%6]\n")
                             .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
                                  QString::fromStdString(request.remote_addr),
                                  QString::fromStdString(request.method), QString::fromStdString(request.path))
                             .arg(response.status)
                             .arg(names.join(QLatin1Char(',')));
    // Worker threads finish requests at the same time; the lock keeps their lines whole. The text
    // is built beforehand so that the lock covers just the write and the flush.
    std::lock_guard<std::mutex> lock(m_logLock);
    std::fputs(line.toUtf8().constData(), m_log);
    std::fflush(m_log);
}

// The route groups receive references to the same store and lock, so their store work can be
// serialised with the handlers below. The staff routes also share m_loginGuard with the log-in and
// password handlers here.
void BackendServer::routes()
{
    httplib::Server &server = *m_server;
    addCuttingRoutes(server, m_store, m_storeLock);
    addStaffRoutes(server, m_store, m_storeLock, m_loginGuard);
    addImageRoutes(server, m_store, m_storeLock);
    addDesignRoutes(server, m_store, m_storeLock, m_objectStorage);
    m_firstClientToken = addSignatureRoutes(server, m_store, m_storeLock, m_objectStorage);
    addLibraryRoutes(server, m_store, m_storeLock, m_library);

    // The record itself answers, not an envelope; an unknown record is an empty object.
    server.Post("/api/common/getSettingConfigbyid", [this](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard<std::mutex> lock(m_storeLock);
        const std::optional<QString> content = m_store.settings(positiveNumber(param(request, "id")));
        response.set_content(content ? content->toStdString() : std::string("{}"), "application/json; charset=utf-8");
    });

    // Settings records outgrow the library's 8 KB cap on form bodies, so this
    // body is read here and parsed with the library's own form parser.
    server.Post("/api/common/setSettingConfigbyid", [this](const httplib::Request &request, httplib::Response &response,
                                                           const httplib::ContentReader &reader) {
        // The library hands a multipart body only to part readers, which this path has none of.
        if (request.is_multipart_form_data()) {
            response.status = 415;
            return refuse(response, QStringLiteral("Invalid parameters"));
        }
        // The record is what every installation of a shop starts from: only a
        // signed-in account of that shop may rewrite it, and its body is read
        // only after the session is checked.
        qint64 shop = 0;
        {
            // The inner block releases the store before the body is read; otherwise one slow
            // upload would hold up the other handlers that need the lock.
            std::lock_guard<std::mutex> lock(m_storeLock);
            const auto user = m_store.userByToken(QString::fromStdString(request.get_header_value("token")),
                                                  QDateTime::currentSecsSinceEpoch());
            if (!user)
                return sendEnvelope(response, 401, QStringLiteral("Please login first"));
            // Going through a variant accepts the shop number as a JSON number or as numeric text.
            // A missing value gives 0, which can match no request, since id 0 is refused further
            // down.
            shop = user->info.value(QStringLiteral("admin_id")).toVariant().toLongLong();
        }
        std::string body;
        // Returning false stops the reading, so the body can exceed the limit by at most the last
        // piece received.
        const bool complete = reader([&body](const char *data, size_t length) {
            body.append(data, length);
            return body.size() <= kSettingsBodyLimit;
        });
        // Reading that ends early for another reason, such as a broken connection, is answered in
        // the same way as an oversized body.
        if (!complete || body.size() > kSettingsBodyLimit) {
            response.status = 413;
            return;
        }
        httplib::Params form;
        // Lives in the library's internal namespace, so check this call when the library is
        // upgraded.
        httplib::detail::parse_query_text(body, form);
        const auto field = [&form](const char *name) {
            const auto it = form.find(name);
            return it == form.end() ? QString() : QString::fromStdString(it->second);
        };
        const qint64 id = positiveNumber(field("id"));
        // Only a JSON object is accepted; arrays and broken text give no object. The parsed record
        // is stored again in compact form, so the sender's spacing is not kept.
        const QJsonDocument content = QJsonDocument::fromJson(field("content").toUtf8());
        if (id == 0 || !content.isObject())
            return refuse(response, QStringLiteral("Invalid parameters"));
        // The id comes from the request and the shop from the session, so an account can write no
        // record other than its own shop's.
        if (id != shop)
            return refuse(response, QStringLiteral("No right to change these settings"));
        std::lock_guard<std::mutex> lock(m_storeLock);
        if (!m_store.setSettings(id, QString::fromUtf8(content.toJson(QJsonDocument::Compact))))
            return refuse(response, QStringLiteral("Saving failed"));
        sendEnvelope(response, 1, QStringLiteral("Saved"));
    });

    server.Post("/api/common/getAdminParams", [this](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard<std::mutex> lock(m_storeLock);
        const std::optional<QJsonObject> params = m_store.adminParams(positiveNumber(param(request, "admin_id")));
        if (!params)
            return refuse(response, QStringLiteral("Invalid administrator"));
        sendEnvelope(response, 1, QStringLiteral("ok"), *params);
    });

    // "url" stands at the top level of this reply.
    server.Post("/api/common/checkUpdate", [this](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard<std::mutex> lock(m_storeLock);
        const auto release = m_store.latestRelease(positiveNumber(param(request, "_id")));
        if (!release)
            return refuse(response, QStringLiteral("Invalid administrator"));
        // Versions compare by number, segment by segment: with 1.9.0 running and 1.10.0 released
        // the update is offered, where a text comparison would refuse it. An unreadable running
        // version or an empty address means no offer.
        const QVersionNumber running = QVersionNumber::fromString(param(request, "_version"));
        const QVersionNumber latest = QVersionNumber::fromString(release->first);
        if (running.isNull() || release->second.isEmpty() || QVersionNumber::compare(running, latest) >= 0)
            return refuse(response, QStringLiteral("It is the latest version"));
        sendJson(response, QJsonObject{{"code", 1}, {"msg", "New version"}, {"url", release->second},
                                       {"version", release->first}, {"data", QJsonValue()}});
    });

    // Plain text instead of an envelope. A client puts this stamp at the end of "verify_code",
    // where the log-in looks for it, so clocks on other computers do not matter.
    server.Post("/api/user/getTimeStamp", [](const httplib::Request &, httplib::Response &response) {
        response.set_content(QString::number(now()).toStdString(), "text/plain");
    });

    server.Post("/api/user/loginNewNNNN", [this](const httplib::Request &request, httplib::Response &response) {
        const QString account = param(request, "account");
        const QString password = param(request, "password");
        if (account.isEmpty() || password.isEmpty())
            return refuse(response, QStringLiteral("Account or password cannot be empty"));
        if (!verifyCodeIsFresh(param(request, "verify_code")))
            return refuse(response, QStringLiteral("Verification failed, please try again"));
        std::optional<BackendStore::User> user;
        {
            // Held for the lookup alone; the password check below works on the copied user and
            // leaves the store free for other requests.
            std::lock_guard<std::mutex> lock(m_storeLock);
            user = m_store.userByAccount(account);
        }
        // An unknown account goes through the guard too, with no hash to compare, so it takes the
        // same path as a wrong password. The code after the checks dereferences user and so relies
        // on Match being returned only when a hash was given.
        const LoginGuard::Result checked = m_loginGuard.check(
            request.remote_addr, password, user ? std::optional<QString>(user->passwordHash) : std::nullopt);
        if (checked == LoginGuard::BackedOff)
            return refuse(response, QStringLiteral("Too many failed attempts, please try again later"));
        if (checked == LoginGuard::Busy) {
            response.status = 503;
            response.set_header("Retry-After", "1");
            return refuse(response, QStringLiteral("The service is busy, please try again"));
        }
        // One answer for an unknown account and a wrong password.
        if (checked != LoginGuard::Match)
            return refuse(response, QStringLiteral("Account or password error"));
        // The token is stored before it is sent, so a client does not receive one the store failed
        // to record.
        const QString token = PasswordHash::randomText(40);
        {
            std::lock_guard<std::mutex> lock(m_storeLock);
            if (!m_store.addToken(user->id, token, now() + kTokenLifetime))
                return refuse(response, QStringLiteral("Login failed"));
        }
        QJsonObject info = userRecord(*user);
        // Added to this reply only; "/api/user/index" builds the same record without it.
        info.insert(QStringLiteral("token"), token);
        sendEnvelope(response, 1, QStringLiteral("Logged in successfully"), QJsonObject{{"userinfo", info}});
    });

    server.Post("/api/user/index", [this](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard<std::mutex> lock(m_storeLock);
        // An unknown or expired token and a missing header end alike, with 401 as the envelope's
        // code.
        const auto user = m_store.userByToken(QString::fromStdString(request.get_header_value("token")), now());
        if (!user)
            return refuse(response, QStringLiteral("Please login first"), 401);
        sendEnvelope(response, 1, QStringLiteral("ok"), QJsonObject{{"userinfo", userRecord(*user)}});
    });

    server.Post("/api/user/changepwd", [this](const httplib::Request &request, httplib::Response &response) {
        std::optional<BackendStore::User> user;
        {
            // Copies the user and lets go of the lock, since the two hash operations below are
            // slow.
            std::lock_guard<std::mutex> lock(m_storeLock);
            user = m_store.userByToken(QString::fromStdString(request.get_header_value("token")), now());
        }
        if (!user)
            return refuse(response, QStringLiteral("Please login first"), 401);
        const QString oldPassword = param(request, "oldpassword");
        const QString newPassword = param(request, "newpassword");
        if (oldPassword.isEmpty() || newPassword.isEmpty())
            return refuse(response, QStringLiteral("The input cannot be empty!"));
        if (newPassword != param(request, "renewpassword"))
            return refuse(response, QStringLiteral("Two input password is inconsistent!"));
        if (!validNewPassword(newPassword))
            return refuse(response, QStringLiteral("Please enter 6~18 digit password!"));
        QString newHash;
        {
            // One permit covers both verifying the old password and hashing the new one. It is
            // returned at the end of this block, before the store lock is taken, so a wait for the
            // store does not occupy it.
            const WorkPermits::Permit permit = m_loginGuard.hashPermit();
            if (!permit) {
                response.status = 503;
                response.set_header("Retry-After", "1");
                return refuse(response, QStringLiteral("The service is busy, please try again"));
            }
            if (!PasswordHash::verify(oldPassword, user->passwordHash))
                return refuse(response, QStringLiteral("Old password error"));
            newHash = PasswordHash::make(newPassword);
        }
        // The new hash and the removal of the user's tokens share one lock, so no other holder of
        // the lock sees the new password while the old sessions are still valid.
        std::lock_guard<std::mutex> lock(m_storeLock);
        // The user logs in again with the new password.
        if (!m_store.setPassword(user->id, newHash) || !m_store.dropTokens(user->id))
            return refuse(response, QStringLiteral("Change failed"));
        sendEnvelope(response, 1, QStringLiteral("Password changed, please log in again"));
    });
}
