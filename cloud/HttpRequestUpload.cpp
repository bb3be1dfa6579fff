#include "cloud/HttpRequest.h"
#include "cloud/HttpRequestPrivate.h"

#include "cloud/ObjectStorage.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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

namespace {

QHttpPart formPart(const char *name)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", QByteArray("form-data; name=\"") + name + '"');
    return part;
}

// Opened before anything is signed; the file becomes the body's child and is
// read while the request goes out.
QFile *openUpload(const QString &path)
{
    auto *file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        qDebug() << "Open file failed: %1" << QFileInfo(path).fileName() << file->errorString();
        delete file;
        return nullptr;
    }
    return file;
}

} // namespace

QString HttpRequest::generatedSaveName(const QString &fileName, const QDateTime &when)
{
    QString letters;
    for (int i = 0; i < 5; ++i)
        letters += QLatin1Char(char('a' + int((quint64(QRandomGenerator::global()->generate()) * 26) >> 32)));
    return when.toString(QStringLiteral("yyyyMMdd_hhmmss")) + QLatin1Char('_') + letters + QLatin1Char('.')
           + fileName.right(3);
}

void HttpRequest::uploadFile(const QString &path, const QString &bucket)
{
    const HttpRequestState state = takeState();
    QFile *file = openUpload(path);
    if (!file)
        return;
    const QString name = QFileInfo(path).fileName();
    auto *body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart tokenPart = formPart("token");
    tokenPart.setBody(uploadToken(bucket + QLatin1Char(':') + name, QString(), QDateTime::currentSecsSinceEpoch()).toUtf8());
    body->append(tokenPart);
    QHttpPart keyPart = formPart("key");
    keyPart.setBody(name.toLocal8Bit());
    body->append(keyPart);
    QHttpPart filePart = formPart("file");
    filePart.setRawHeader("Content-Type", "application/octet-stream");
    filePart.setBodyDevice(file);
    file->setParent(body);
    body->append(filePart);

    QNetworkReply *reply = state.networkManager->post(buildNetworkRequest(Upload), body);
    body->setParent(reply);
    connectReply(state, reply);
}

void HttpRequest::uploadFileWithSaveKey(const QString &path, const QString &bucket, const QString &keyPrefix)
{
    const HttpRequestState state = takeState();
    QFile *file = openUpload(path);
    if (!file)
        return;
    const QString saveKey = keyPrefix + generatedSaveName(QFileInfo(path).fileName(), QDateTime::currentDateTime());
    auto *body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart tokenPart = formPart("token");
    tokenPart.setBody(uploadToken(bucket, saveKey, QDateTime::currentSecsSinceEpoch()).toUtf8());
    body->append(tokenPart);
    QHttpPart filePart = formPart("file");
    filePart.setRawHeader("Content-Type", "application/octet-stream");
    filePart.setBodyDevice(file);
    file->setParent(body);
    body->append(filePart);

    QNetworkReply *reply = state.networkManager->post(buildNetworkRequest(Upload), body);
    body->setParent(reply);
    connectReply(state, reply);
}
