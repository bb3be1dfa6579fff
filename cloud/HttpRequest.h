#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

struct HttpRequestPrivate;
struct HttpRequestState;

// Builds one back-end request in a fluent statement and sends it; the
// callbacks run later on the GUI thread, after the builder is gone.
class QDateTime;
class QHttpMultiPart;

class HttpRequest
{
public:
    enum Verb { Get = 0, Post = 1, Put = 2, Delete = 3, Upload = 4 };

    // Without a time-out an unanswered back end would keep a request for ever.
    static constexpr int DefaultTransferTimeout = 30000;

    static HttpRequest create(const QString &url);

    HttpRequest(HttpRequest &&other) noexcept;
    HttpRequest &operator=(HttpRequest &&other) noexcept;
    HttpRequest(const HttpRequest &) = delete;
    HttpRequest &operator=(const HttpRequest &) = delete;
    ~HttpRequest();

    HttpRequest &header(const QString &name, const QString &value);
    HttpRequest &param(const QString &name, const QVariant &value);
    HttpRequest &params(const QMap<QString, QVariant> &map);
    HttpRequest &json(const QString &body);
    HttpRequest &charset(const QString &codecName);
    HttpRequest &manager(QNetworkAccessManager *networkManager);
    HttpRequest &debug(bool on);
    HttpRequest &timeout(int milliseconds);
    HttpRequest &success(std::function<void(const QString &)> callback);
    HttpRequest &fail(std::function<void(const QString &, int)> callback);
    HttpRequest &complete(std::function<void()> callback);
    // Bytes of the body sent and their total, as they go (uploads).
    HttpRequest &progress(std::function<void(qint64, qint64)> callback);

    void get();
    void post();
    void execute(int verb);

    QNetworkRequest buildNetworkRequest(int verb);

    // Form upload to the object-storage service at the builder's URL: data is
    // stored under keyPrefix + objectName in the bucket. The data travels
    // in memory, so no shared temporary file can be read or swapped by others.
    void uploadData(const QString &objectName, const QString &bucket, const QString &keyPrefix,
                    const QByteArray &data);
    // Form uploads of a local file, read while the request is sent: under its own
    // file name (scope "bucket:name"), or under keyPrefix and a generated name.
    // A file that cannot be opened sends nothing and calls no callback.
    void uploadFile(const QString &path, const QString &bucket);
    void uploadFileWithSaveKey(const QString &path, const QString &bucket, const QString &keyPrefix);
    // "yyyyMMdd_hhmmss_", five random lowercase letters, "." and the last three
    // characters of the file name.
    static QString generatedSaveName(const QString &fileName, const QDateTime &when);
    // Standard Base64 of the HMAC-SHA1 of message under key.
    static QString hmacSha1(const QByteArray &key, const QByteArray &message);
    // The storage service's upload token for the bucket and key, signed with
    // the key pair of the settings, valid for an hour from now.
    static QString uploadToken(const QString &bucket, const QString &saveKey, qint64 now);

    static QString readReplyText(QIODevice *device, const QString &codecName);
    // Requests sent whose replies have not come yet: a caller that must not leave
    // any behind (a test before it stops its server) waits for none.
    static int pendingRequests();

private:
    explicit HttpRequest(const QString &url);

    HttpRequestState takeState();
    static void connectReply(const HttpRequestState &state, QNetworkReply *reply);
    void postUpload(const HttpRequestState &state, QHttpMultiPart *form);
    static void handleReply(const HttpRequestState &state, QNetworkReply *reply,
                            const QString &replyText, const QString &errorText);
    QByteArray formBody() const;
    void logRequest() const;

    std::unique_ptr<HttpRequestPrivate> d;
};
