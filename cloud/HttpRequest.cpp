/*
 * Collects an HTTP request through chained setters, sends it and routes the reply to callbacks.
 * execute() copies what the reply needs into an HttpRequestState, builds the request and sends it;
 * connectReply() ties that copy to the reply, and handleReply() runs success or fail, then
 * complete, and frees the network objects. Since the reply handler holds only the copy, the
 * builder may be destroyed as soon as the sending call returns. One count of pending requests is
 * shared by all builders.
 */
#include "cloud/HttpRequest.h"
#include "cloud/HttpRequestPrivate.h"
#include "geometry/WarningPrompter.h"

#include <QApplication>
#include <QDebug>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextStream>

namespace {

// Passwords and tokens never reach the debug log.
bool isSecretName(const QString &name)
{
    return name.contains(QLatin1String("password"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("token"), Qt::CaseInsensitive);
}

// Every character but the unreserved ones is escaped, so "&", "=" and "+"
// in a value cannot split or change the fields of a form body.
QString encodeFormComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Requests sent whose reply has not been handled yet (GUI thread only).
int &pending()
{
    static int count = 0;
    return count;
}

} // namespace

HttpRequest::HttpRequest(const QString &url)
    : d(std::make_unique<HttpRequestPrivate>())
{
    d->url = url;
}

// Defaulted here because unique_ptr needs the full HttpRequestPrivate to delete it, and the header
// only declares it. A moved-from builder has a null d, so its setters and senders must not be
// called.
HttpRequest::HttpRequest(HttpRequest &&other) noexcept = default;
HttpRequest &HttpRequest::operator=(HttpRequest &&other) noexcept = default;
HttpRequest::~HttpRequest() = default;

HttpRequest HttpRequest::create(const QString &url)
{
    return HttpRequest(url);
}

HttpRequest &HttpRequest::header(const QString &name, const QString &value)
{
    // A second value for the same name replaces the first.
    d->headers.insert(name, value);
    return *this;
}

HttpRequest &HttpRequest::param(const QString &name, const QVariant &value)
{
    // Appending keeps the order of calls and repeated names, so a field may be sent more than
    // once.
    d->parameters.append(qMakePair(name, value.toString()));
    return *this;
}

HttpRequest &HttpRequest::params(const QMap<QString, QVariant> &map)
{
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        param(it.key(), it.value());
    return *this;
}

HttpRequest &HttpRequest::json(const QString &body)
{
    // From here on a POST or PUT sends this body and ignores the parameters; a GET still puts them
    // in the URL.
    d->jsonMode = true;
    d->body = body;
    return *this;
}

HttpRequest &HttpRequest::charset(const QString &codecName)
{
    d->charset = codecName;
    return *this;
}

HttpRequest &HttpRequest::manager(QNetworkAccessManager *networkManager)
{
    d->networkManager = networkManager;
    // Null goes back to creating a manager for each request. One passed in is not deleted here and
    // must live until the reply is handled.
    d->ownManager = networkManager == nullptr;
    return *this;
}

HttpRequest &HttpRequest::debug(bool on)
{
    d->debug = on;
    return *this;
}

HttpRequest &HttpRequest::timeout(int milliseconds)
{
    d->transferTimeout = milliseconds;
    return *this;
}

HttpRequest &HttpRequest::success(std::function<void(const QString &)> callback)
{
    d->successCallback = std::move(callback);
    return *this;
}

HttpRequest &HttpRequest::fail(std::function<void(const QString &, int)> callback)
{
    d->failCallback = std::move(callback);
    return *this;
}

HttpRequest &HttpRequest::complete(std::function<void()> callback)
{
    d->completeCallback = std::move(callback);
    return *this;
}

HttpRequest &HttpRequest::progress(std::function<void(qint64, qint64)> callback)
{
    d->progressCallback = std::move(callback);
    return *this;
}

void HttpRequest::get()
{
    execute(Get);
}

void HttpRequest::post()
{
    execute(Post);
}

QByteArray HttpRequest::formBody() const
{
    QStringList pairs;
    // The name "q" with the value "a&b" becomes "q=a%26b".
    for (const auto &item : d->parameters)
        pairs << encodeFormComponent(item.first) + QLatin1Char('=') + encodeFormComponent(item.second);
    return pairs.join(QLatin1Char('&')).toUtf8();
}

void HttpRequest::logRequest() const
{
    qDebug().noquote() << "HttpRequest" << d->url;
    if (d->jsonMode) {
        // A JSON body may carry anything; only its size is logged.
        qDebug().noquote() << "  body of" << d->body.toUtf8().size() << "bytes";
        return;
    }
    for (const auto &item : d->parameters)
        qDebug().noquote() << "  " + item.first + QLatin1Char('=')
                                  + (isSecretName(item.first) ? QStringLiteral("***") : item.second);
}

QNetworkRequest HttpRequest::buildNetworkRequest(int verb)
{
    if (verb == Post || verb == Put || verb == Delete) {
        // Replaces a Content-Type the caller set under this name. Upload gets none here, so that
        // QNetworkAccessManager can add the multipart type with its boundary.
        d->headers.insert(QStringLiteral("Content-Type"),
                          d->jsonMode ? QStringLiteral("application/json; charset=utf-8")
                                      : QStringLiteral("application/x-www-form-urlencoded"));
    }
    QString url = d->url;
    if (verb == Get && !d->parameters.isEmpty())
        url += QLatin1Char('?') + QString::fromUtf8(formBody());

    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    for (auto it = d->headers.constBegin(); it != d->headers.constEnd(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    // Zero or a negative value leaves the transfer without a time-out.
    if (d->transferTimeout > 0)
        request.setTransferTimeout(d->transferTimeout);
    if (d->debug)
        logRequest();
    return request;
}

// Copies the callbacks rather than moving them, so the builder keeps them for another send. Each
// call without a supplied manager creates a new one; deleting it is left to handleReply().
HttpRequestState HttpRequest::takeState()
{
    HttpRequestState state;
    state.successCallback = d->successCallback;
    state.failCallback = d->failCallback;
    state.completeCallback = d->completeCallback;
    state.progressCallback = d->progressCallback;
    state.debug = d->debug;
    state.ownManager = d->ownManager || !d->networkManager;
    state.charset = d->charset;
    state.networkManager = state.ownManager ? new QNetworkAccessManager : d->networkManager;
    return state;
}

void HttpRequest::connectReply(const HttpRequestState &state, QNetworkReply *reply)
{
    ++pending();
    if (state.progressCallback) {
        const auto report = state.progressCallback;
        // Without a body or a known size the total is 0 or -1; skipping those lets a callback
        // divide by it.
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [report](qint64 done, qint64 total) {
            if (total > 0)
                report(done, total);
        });
    }
    QObject::connect(reply, &QNetworkReply::finished, reply, [state, reply]() {
        // Counted down before the callbacks run, so a callback that asks for pendingRequests()
        // does not count its own request.
        --pending();
        handleReply(state, reply, readReplyText(reply, state.charset), reply->errorString());
    }, Qt::DirectConnection);
}

int HttpRequest::pendingRequests()
{
    return pending();
}

void HttpRequest::execute(int verb)
{
    const HttpRequestState state = takeState();
    const QNetworkRequest request = buildNetworkRequest(verb);
    const QByteArray body = d->jsonMode ? d->body.toUtf8() : formBody();
    QNetworkReply *reply = nullptr;
    // A verb not listed goes out as GET; the upload methods use postUpload() instead.
    switch (verb) {
    case Post: reply = state.networkManager->post(request, body); break;
    case Put: reply = state.networkManager->put(request, body); break;
    case Delete: reply = state.networkManager->deleteResource(request); break;
    default: reply = state.networkManager->get(request); break;
    }
    connectReply(state, reply);
}

QString HttpRequest::readReplyText(QIODevice *device, const QString &codecName)
{
    QTextStream stream(device);
    stream.setCodec(codecName.toLatin1().constData());
    QString text;
    // readLine() strips line ends and nothing is put back, so "a\nb" becomes "ab".
    while (!stream.atEnd())
        text += stream.readLine();
    return text;
}

void HttpRequest::handleReply(const HttpRequestState &state, QNetworkReply *reply,
                              const QString &replyText, const QString &errorText)
{
    // HTTP error statuses land here too, and their reply text is not passed on. The number given
    // to fail is Qt's error code, not the HTTP status: a 404 arrives as 203.
    if (reply->error() != QNetworkReply::NoError) {
        if (state.debug)
            qDebug().noquote() << "HttpRequest failed:" << errorText;
        if (state.failCallback) {
            state.failCallback(errorText, int(reply->error()));
        } else {
            // Through the installed prompter: the program shows a box, a test or
            // batch caller records it instead of being held by a modal box.
            WarningPrompter::current().warning(QApplication::translate("HttpRequest", "Warning"),
                                               QApplication::translate("HttpRequest", "Network Error"));
        }
    } else {
        if (state.debug)
            qDebug().noquote() << "HttpRequest reply of" << replyText.size() << "characters";
        if (state.successCallback)
            state.successCallback(replyText);
    }
    // Runs after either outcome, while reply and manager still exist.
    if (state.completeCallback)
        state.completeCallback();
    // Deferred, since this runs inside the reply's own finished signal.
    reply->deleteLater();
    if (state.ownManager)
        state.networkManager->deleteLater();
}
