/*
 * Sends files and memory blocks as multipart forms, each with a freshly signed token. The upload
 * methods take the reply state, prepare the file part, have uploadToken() sign a policy and
 * uploadForm() join the parts, then hand the form to postUpload(), which uses the same reply
 * handling as plain requests. Ownership forms a chain: an opened file belongs to the form and the
 * form to the reply, so deleting the reply frees them all.
 */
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
    // QMessageAuthenticationCode::hash takes the message first, the reverse of this method's
    // order.
    return QString::fromLatin1(QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha1).toBase64());
}

QString HttpRequest::uploadToken(const QString &bucket, const QString &saveKey, qint64 now)
{
    // Times are in seconds: now = 1000 gives a deadline of 4600. An empty saveKey is left out of
    // the policy.
    QJsonObject policy{{"deadline", now + 3600}, {"scope", bucket}};
    if (!saveKey.isEmpty())
        policy.insert(QStringLiteral("saveKey"), saveKey);
    const QByteArray encodedPolicy = QJsonDocument(policy).toJson(QJsonDocument::Indented).toBase64();
    // The signature covers the Base64 text of the policy, not the JSON itself, so even the
    // indented layout is part of what is signed.
    const QString signature = hmacSha1(ObjectStorage::secretKey().toUtf8(), encodedPolicy);
    QString token = ObjectStorage::accessKey() + QLatin1Char(':') + signature + QLatin1Char(':')
                    + QString::fromLatin1(encodedPolicy);
    token.replace(QLatin1Char('+'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('_'));
    return token;
}

namespace {

QHttpPart formPart(const QByteArray &disposition)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", disposition);
    return part;
}

// token, then the key where one is given, then the file part (its content
// already set); the caller posts it.
QHttpMultiPart *uploadForm(const QString &token, const QByteArray *key, QHttpPart file)
{
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart tokenPart = formPart("form-data; name=\"token\"");
    tokenPart.setBody(token.toUtf8());
    form->append(tokenPart);
    // Callers that pass no key have put the name into the token's policy as saveKey.
    if (key) {
        QHttpPart keyPart = formPart("form-data; name=\"key\"");
        keyPart.setBody(*key);
        form->append(keyPart);
    }
    file.setRawHeader("Content-Type", "application/octet-stream");
    form->append(file);
    return form;
}

// Opened before anything is signed; the file is read while the request goes out.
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

void HttpRequest::postUpload(const HttpRequestState &state, QHttpMultiPart *form)
{
    QNetworkReply *reply = state.networkManager->post(buildNetworkRequest(Upload), form);
    // The form must stay alive while it is being sent; as the reply's child it goes when
    // handleReply() deletes the reply.
    form->setParent(reply);
    connectReply(state, reply);
}

void HttpRequest::uploadData(const QString &objectName, const QString &bucket, const QString &keyPrefix,
                             const QByteArray &data)
{
    const HttpRequestState state = takeState();
    QHttpPart file = formPart("form-data; name=\"file\";");
    file.setBody(data);
    postUpload(state, uploadForm(uploadToken(bucket, keyPrefix + objectName, QDateTime::currentSecsSinceEpoch()),
                                 nullptr, file));
}

QString HttpRequest::generatedSaveName(const QString &fileName, const QDateTime &when)
{
    QString letters;
    // Scales 32 random bits to 0..25: 2^31 * 26 >> 32 is 13, the letter "n". The product needs 64
    // bits.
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
    const QByteArray key = name.toLocal8Bit();
    QHttpPart part = formPart("form-data; name=\"file\"");
    // The part neither copies nor owns the file, which must stay open until the request is sent;
    // the parent set below sees to that.
    part.setBodyDevice(file);
    // The name stands in the scope, so no saveKey is passed and the form carries the key itself.
    QHttpMultiPart *form =
        uploadForm(uploadToken(bucket + QLatin1Char(':') + name, QString(), QDateTime::currentSecsSinceEpoch()), &key, part);
    file->setParent(form);
    postUpload(state, form);
}

void HttpRequest::uploadFileWithSaveKey(const QString &path, const QString &bucket, const QString &keyPrefix)
{
    const HttpRequestState state = takeState();
    QFile *file = openUpload(path);
    if (!file)
        return;
    // The generated name is signed into the token, so the form needs no key field.
    const QString saveKey = keyPrefix + generatedSaveName(QFileInfo(path).fileName(), QDateTime::currentDateTime());
    QHttpPart part = formPart("form-data; name=\"file\"");
    part.setBodyDevice(file);
    QHttpMultiPart *form = uploadForm(uploadToken(bucket, saveKey, QDateTime::currentSecsSinceEpoch()), nullptr, part);
    file->setParent(form);
    postUpload(state, form);
}
