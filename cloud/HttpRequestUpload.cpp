#include "cloud/HttpRequest.h"
#include "cloud/HttpRequestPrivate.h"

#include "cloud/ObjectStorage.h"

#include <QDateTime>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>

QString HttpRequest::hmacSha1(const QByteArray &key, const QByteArray &message)
{
    return QString::fromLatin1(QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha1).toBase64());
}

QString HttpRequest::uploadToken(const QString &bucket, const QString &saveKey, qint64 now)
{
    QJsonObject policy{{"deadline", now + 3600}, {"scope", bucket}};
    if (!saveKey.isEmpty())
        policy.insert(QStringLiteral("saveKey"), saveKey);
    const QByteArray encodedPolicy = QJsonDocument(policy).toJson(QJsonDocument::Indented).toBase64();
    const QString signature = hmacSha1(ObjectStorage::secretKey().toUtf8(), encodedPolicy);
    QString token = ObjectStorage::accessKey() + QLatin1Char(':') + signature + QLatin1Char(':')
                    + QString::fromLatin1(encodedPolicy);
    token.replace(QLatin1Char('+'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('_'));
    return token;
}

void HttpRequest::uploadData(const QString &objectName, const QString &bucket, const QString &keyPrefix,
                             const QByteArray &data)
{
    const HttpRequestState state = takeState();

    auto *body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart tokenPart;
    tokenPart.setRawHeader("Content-Disposition", "form-data; name=\"token\"");
    tokenPart.setBody(uploadToken(bucket, keyPrefix + objectName, QDateTime::currentSecsSinceEpoch()).toUtf8());
    body->append(tokenPart);
    QHttpPart filePart;
    filePart.setRawHeader("Content-Type", "application/octet-stream");
    filePart.setRawHeader("Content-Disposition", "form-data; name=\"file\";");
    filePart.setBody(data);
    body->append(filePart);

    QNetworkReply *reply = state.networkManager->post(buildNetworkRequest(Upload), body);
    body->setParent(reply);
    connectReply(state, reply);
}
