/*
 * Runs a list of files through a chain of asynchronous requests, with m_currentIndex as the
 * cursor. setUploadOptions fills the records and calls startFile; requestSignature asks for a
 * policy, onGetSignatureFinished checks it, uploadCurrentFile posts the form and onUploadFinished
 * judges the answer. An outcome goes to finishFile, which moves the cursor and schedules the next
 * file, or first to attemptFailed, which may lead back to requestSignature. One request is open at
 * a time, so the reply, the signature and the attempt count can be plain members. m_uploading
 * stays true until the summary, also during the pauses between steps.
 */
#include "cloud/OSSUploader.h"

#include "cloud/ObjectStorage.h"
#include "svg/context/CSVGContext.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {

// Used twice in uploadCurrentFile: to separate the parts and in the Content-Type header. Both must
// carry the same text, or the server cannot split the form.
const QByteArray kBoundary = "----OSSUploaderBoundary";
// Pause before the second attempt; doubled before each further one.
const int kFirstRetryPauseMs = 250;

QHttpPart textPart(const QByteArray &name, const QString &value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"" + name + "\"");
    part.setBody(value.toUtf8());
    return part;
}

// The body came shorter than the head promised. Qt may finish such a reply
// without an error when the connection ends before it reads the rest.
bool cameCutOff(QNetworkReply *reply)
{
    // Compares the length header with the bytes still waiting in the reply, so it works only while
    // the body is unread. Both callers ask before any readAll; after one, a complete answer would
    // look cut off.
    const QVariant promised = reply->header(QNetworkRequest::ContentLengthHeader);
    // A packed body is counted unpacked: nothing to compare.
    if (!promised.isValid() || reply->hasRawHeader("Content-Encoding"))
        return false;
    return reply->bytesAvailable() < promised.toLongLong();
}

bool isHttpAddress(const QString &address)
{
    // A bare host name without a scheme parses as a path, so its host is empty and it is refused.
    // QUrl lowers the scheme's case, so "HTTP" passes too.
    const QUrl url(address);
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

OSSUploader::OSSUploader(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
}

// Defined here, not in the header, because the unique_ptr needs the complete QTemporaryDir to
// delete it, and the header only declares that class. Deleting it removes the staged copies.
OSSUploader::~OSSUploader() = default;

QString OSSUploader::sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1024 * 1024)
        return QString::number(bytes / 1024.0, 'f', 1) + QStringLiteral(" KB");
    if (bytes < 1024LL * 1024 * 1024)
        return QString::number(bytes / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(bytes / 1073741824.0, 'f', 1) + QStringLiteral(" GB");
}

void OSSUploader::setUploadData(const QList<QPair<QString, QByteArray>> &objects, const QString &signatureUrl)
{
    m_stagingFolder = std::make_unique<QTemporaryDir>();
    QStringList paths;
    QStringList keys;
    // An invalid folder ends the loop at once; setUploadOptions then gets empty lists and reports
    // the failure through uploadFinished. The number in front keeps equal names apart: the keys
    // "a/x.pdb" and "b/x.pdb" become "0_x.pdb" and "1_x.pdb".
    for (int i = 0; i < objects.size() && m_stagingFolder->isValid(); ++i) {
        // The file's name travels in the signature request: the key's last part, under a private folder.
        const QString path = m_stagingFolder->filePath(QString::number(i) + QLatin1Char('_')
                                                       + objects[i].first.section(QLatin1Char('/'), -1));
        QSaveFile file(path);
        // QSaveFile puts the file in place only on commit, so a short write leaves no partial copy
        // under the final name. Path and key are added together to keep the two lists in step.
        if (file.open(QIODevice::WriteOnly) && file.write(objects[i].second) == objects[i].second.size() && file.commit()) {
            paths << path;
            keys << objects[i].first;
        } else {
            qWarning() << "Unable to write the upload copy of" << objects[i].first;
        }
    }
    setUploadOptions(paths, keys, signatureUrl);
}

void OSSUploader::setUploadOptions(const QStringList &filePaths, const QStringList &objectKeys,
                                   const QString &signatureUrl)
{
    if (m_uploading) {
        // One batch at a time: a second call while running would mix the records.
        emit uploadFinished(false, tr("An upload is already running."));
        return;
    }
    m_filePaths = filePaths;
    m_objectKeys = objectKeys;
    m_signatureUrl = signatureUrl;
    emit statusChanged(tr("Upload options have been set. Files: %1").arg(filePaths.size()));
    if (filePaths.isEmpty()) {
        emit uploadFinished(false, tr("File list is empty."));
        return;
    }
    QStringList paths;
    QStringList keys;
    // Drops entries that are not regular files, folders included, while i still counts the
    // caller's list, so each path keeps its own key. A key list that is too short yields empty
    // keys; uploadCurrentFile then builds the key from the signature's folder.
    for (int i = 0; i < filePaths.size(); ++i) {
        if (!QFileInfo(filePaths[i]).isFile()) {
            qWarning() << "File does not exist:" << filePaths[i];
            continue;
        }
        paths << filePaths[i];
        keys << objectKeys.value(i);
    }
    if (paths.isEmpty()) {
        emit uploadFinished(false, tr("No valid files to upload."));
        return;
    }
    m_filePaths = paths;
    m_objectKeys = keys;
    m_files.clear();
    m_totalSize = 0;
    // Indexes in the records and signals count the files kept here, not the caller's list: of a, b
    // and c with b missing, c has index 1. The sizes are taken once, so the total and the progress
    // figures of the batch rest on the same numbers.
    for (int i = 0; i < paths.size(); ++i) {
        FileRecord record;
        record.path = paths[i];
        record.key = keys[i];
        record.size = QFileInfo(paths[i]).size();
        record.index = i;
        m_totalSize += record.size;
        m_files.append(record);
    }
    // Everything a batch counts is reset before startFile. A leftover m_stopped would fail the new
    // batch after its first file, and a leftover m_reportedProgress would hold its progress at the
    // old figure.
    m_currentIndex = 0;
    m_successCount = 0;
    m_failedCount = 0;
    m_uploadedSize = 0;
    m_reportedProgress = 0;
    m_stopped = false;
    // Set before the signals below, so a slot that asks for another upload is turned away instead
    // of replacing the records under this batch.
    m_uploading = true;
    emit statusChanged(tr("Preparing to upload %1 files, total size: %2").arg(paths.size()).arg(sizeText(m_totalSize)));
    emit batchUploadStarted(paths.size(), m_totalSize);
    startFile();
}

void OSSUploader::startFile()
{
    // The reference stays valid because m_files is rebuilt only in setUploadOptions, which refuses
    // to do so while a batch runs.
    const FileRecord &file = m_files[m_currentIndex];
    // Attempts count per file, so a file that needed all three leaves the next one its full
    // number.
    m_attempt = 1;
    emit fileUploadStarted(m_currentIndex, file.path, file.size);
    emit statusChanged(tr("Starting upload of file %1/%2: %3")
                           .arg(m_currentIndex + 1)
                           .arg(m_files.size())
                           .arg(QFileInfo(file.path).fileName()));
    requestSignature();
}

// Entry point of each attempt, not just of each file: attemptFailed returns here, so a retry never
// sends an old policy. Nothing here touches m_attempt, which startFile sets and attemptFailed
// raises.
void OSSUploader::requestSignature()
{
    const FileRecord &file = m_files[m_currentIndex];
    const QString fileName = QFileInfo(file.path).fileName();
    emit signatureRequestStarted();
    emit statusChanged(tr("Obtaining signature for file: %1").arg(fileName));
    // The size is read again for each attempt and sent as text, not as a JSON number. With a key
    // of the caller's the request names it in ossKey; without one the answer's "dir" decides where
    // the file goes.
    QJsonObject body{{"fileName", fileName}, {"fileSize", QString::number(QFileInfo(file.path).size())}};
    if (!file.key.isEmpty())
        body.insert(QStringLiteral("ossKey"), file.key);
    QNetworkRequest request{QUrl(m_signatureUrl)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Token", ObjectStorage::clientToken().toUtf8());
    // The signed-in user's session: a policy is signed only for that account's own keys.
    request.setRawHeader("Authorization", CSVGContext::instance().loginToken().toUtf8());
    request.setTransferTimeout(ObjectStorage::transferTimeout());
    // Tells attemptFailed which server to name if this request goes silent; uploadCurrentFile
    // clears it before posting to the storage.
    m_signing = true;
    m_currentReply = m_manager->post(request, QJsonDocument(body).toJson(QJsonDocument::Indented));
    connect(m_currentReply, &QNetworkReply::finished, this, &OSSUploader::onGetSignatureFinished);
}

void OSSUploader::onGetSignatureFinished()
{
    QNetworkReply *reply = m_currentReply;
    // m_currentReply is a QPointer and becomes null if the reply is destroyed first; there is then
    // nothing to judge.
    if (!reply)
        return;
    m_currentReply = nullptr;
    // The reply is deleted only when control is back in the event loop, so attemptFailed can still
    // read its error, status and address below.
    reply->deleteLater();
    // Only a failed transfer may be tried again. An answer that arrived but cannot be used goes
    // straight to finishFile further down, so it costs the file its turn but not the batch.
    if (reply->error() != QNetworkReply::NoError) {
        const QString message = tr("Failed to obtain signature:") + reply->errorString();
        emit signatureRequestFinished(false, message);
        return attemptFailed(reply, message);
    }
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    QString message;
    bool success = false;
    if (!document.isObject()) {
        message = tr("Signature data parsing failed.");
    } else {
        m_signatureData = document.object();
        // Only these three are required. The credential and date fields are sent as empty text
        // when the answer lacks them, and the security token is left out altogether.
        const bool complete = m_signatureData.contains(QStringLiteral("host"))
                              && m_signatureData.contains(QStringLiteral("policy"))
                              && m_signatureData.contains(QStringLiteral("signature"));
        if (!complete) {
            message = tr("Signature data is incomplete.");
            // Logs the names of the fields, not their values, as those authorize an upload.
            qDebug() << "Available keys:" << m_signatureData.keys();
        } else if (!isHttpAddress(m_signatureData.value(QStringLiteral("host")).toString())) {
            // The file goes only where an http(s) address points.
            message = tr("Signature data is incomplete.");
            qDebug() << "Upload host is not an http(s) address";
        } else {
            message = tr("Signature obtained successfully.");
            success = true;
        }
    }
    emit signatureRequestFinished(success, message);
    if (!success)
        return finishFile(false, message);
    emit statusChanged(tr("Signature obtained, starting file upload..."));
    uploadCurrentFile();
}

void OSSUploader::uploadCurrentFile()
{
    const FileRecord &file = m_files[m_currentIndex];
    // The file is streamed from disk while it is sent, not loaded whole, so it must stay open
    // until the reply is done. On the early return no form owns it yet, hence the delete by hand.
    auto *source = new QFile(file.path);
    if (!source->open(QIODevice::ReadOnly)) {
        delete source;
        return finishFile(false, tr("Unable to open file: ") + file.path);
    }
    const QString fileName = QFileInfo(file.path).fileName();
    QString key = file.key;
    // The caller's key wins. Otherwise it is the signed folder plus the file name, with one slash
    // made sure of: "uploads" and "a.png" give "uploads/a.png".
    if (key.isEmpty()) {
        QString dir = m_signatureData.value(QStringLiteral("dir")).toString();
        if (!dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        key = dir + fileName;
    }
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->setBoundary(kBoundary);
    // Asks the storage to answer success with 200; onUploadFinished accepts 204 as well.
    form->append(textPart("success_action_status", QStringLiteral("200")));
    form->append(textPart("policy", m_signatureData.value(QStringLiteral("policy")).toString()));
    form->append(textPart("x-oss-signature", m_signatureData.value(QStringLiteral("signature")).toString()));
    form->append(textPart("x-oss-signature-version", QStringLiteral("OSS4-HMAC-SHA256")));
    form->append(textPart("x-oss-credential", m_signatureData.value(QStringLiteral("x_oss_credential")).toString()));
    form->append(textPart("x-oss-date", m_signatureData.value(QStringLiteral("x_oss_date")).toString()));
    form->append(textPart("key", key));
    if (m_signatureData.contains(QStringLiteral("security_token")))
        form->append(textPart("x-oss-security-token", m_signatureData.value(QStringLiteral("security_token")).toString()));
    QHttpPart filePart;
    filePart.setRawHeader("Content-Disposition",
                          "form-data; name=\"file\"; filename=\"" + fileName.toUtf8() + "\"");
    filePart.setRawHeader("Content-Type", "application/octet-stream");
    filePart.setBodyDevice(source);
    // QHttpPart does not own its device. The file belongs to the form and the form, further down,
    // to the reply, so the reply's deleteLater frees all three, and none of them before sending
    // has ended.
    source->setParent(form);
    // The file goes last: POST-policy storage takes the form fields from before the file and
    // disregards what follows it. New fields belong above this line.
    form->append(filePart);

    QNetworkRequest request{QUrl(m_signatureData.value(QStringLiteral("host")).toString())};
    request.setRawHeader("Content-Type", "multipart/form-data;boundary=" + kBoundary);
    request.setTransferTimeout(ObjectStorage::transferTimeout());
    m_signing = false;
    m_currentReply = m_manager->post(request, form);
    form->setParent(m_currentReply);
    connect(m_currentReply, &QNetworkReply::uploadProgress, this, &OSSUploader::onProgress);
    connect(m_currentReply, &QNetworkReply::finished, this, &OSSUploader::onUploadFinished);
    emit statusChanged(tr("Uploading file %1/%2").arg(m_currentIndex + 1).arg(m_files.size()));
}

void OSSUploader::onProgress(qint64 sent, qint64 total)
{
    // Files already dealt with count with their full size, failed ones too, so the batch figure
    // moves on past a failure.
    qint64 earlier = 0;
    for (int i = 0; i < m_currentIndex; ++i)
        earlier += m_files[i].size;
    // The form is a little larger than the file: the batch figure stays within the file's share.
    const qint64 share = total > 0 ? m_files[m_currentIndex].size * sent / total : 0;
    // Scales the bytes sent to the file's own size: with a file of 1000000 bytes in a form of
    // 1001000, 500500 sent count as 500000. A total of zero or less counts as nothing. The larger
    // of old and new is kept because a retry starts again from zero.
    m_reportedProgress = qMax(m_reportedProgress, earlier + share);
    emit uploadProgress(sent, total);
    emit batchUploadProgress(m_currentIndex, m_files.size(), m_reportedProgress, m_totalSize);
    emit statusChanged(tr("File %1/%2: %3% uploaded")
                           .arg(m_currentIndex + 1)
                           .arg(m_files.size())
                           .arg(total > 0 ? sent * 100 / total : 0));
}

void OSSUploader::onUploadFinished()
{
    QNetworkReply *reply = m_currentReply;
    if (!reply)
        return;
    m_currentReply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The order matters: Qt reports 4xx and 5xx answers as errors, so they end here with Qt's
    // text. What reaches the status check below is an answer without an error but with another
    // code, such as 201, which is not tried again.
    if (reply->error() != QNetworkReply::NoError)
        return attemptFailed(reply, tr("Upload failed: ") + reply->errorString());
    if (cameCutOff(reply))
        return attemptFailed(reply, tr("Upload failed: ") + tr("Connection closed"));
    if (status != 200 && status != 204)
        return attemptFailed(reply, tr("Upload failed with status code: %1").arg(status));
    finishFile(true, tr("Upload successful"));
}

// Decides between a stop of the batch, another attempt and the end of this file. It needs the
// reply alive and its body unread, as cameCutOff is asked once more here.
void OSSUploader::attemptFailed(QNetworkReply *reply, const QString &message)
{
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        // The transfer made no progress for the time-out: a server that stopped
        // answering will not answer the next attempt either, so the batch ends here.
        const QUrl url = reply->url();
        // port() is -1 when the address names none; the host then stands alone.
        const QString server = url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
        // At most three significant digits, without trailing zeros: 30000 ms become "30" and 2500
        // ms "2.5".
        const QString seconds = QString::number(ObjectStorage::transferTimeout() / 1000.0, 'g', 3);
        const QString silent = m_signing ? tr("The signature server %1 did not answer for %2 s.").arg(server, seconds)
                                         : tr("The storage %1 did not answer for %2 s.").arg(server, seconds);
        // Must be set before finishFile, which reads it to fail the remaining files as well.
        m_stopped = true;
        return finishFile(false, silent);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A connection that failed, dropped or timed out, or a server fault, may pass
    // next time; a refusal (4xx) or an odd success status will not.
    const QNetworkReply::NetworkError error = reply->error();
    // Relies on the order of Qt's error codes: those between NoError and the first proxy error
    // concern the connection itself, such as refused, closed or host not found. Proxy and content
    // errors lie above and are not tried again, unless the status is 500 or more.
    const bool connectionFailed = (error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError)
                                  || cameCutOff(reply);
    const bool mayPass = connectionFailed || status >= 500;
    if (!mayPass || m_attempt >= MaxAttempts)
        return finishFile(false, message);
    // The shift doubles the pause: 250 ms after the first attempt, 500 ms after the second. A
    // third failure has already returned above. It uses the old count, so it must come before the
    // increment.
    const int pause = kFirstRetryPauseMs << (m_attempt - 1);
    ++m_attempt;
    emit statusChanged(tr("%1 Trying again (attempt %2 of %3)").arg(message).arg(m_attempt).arg(MaxAttempts));
    QTimer::singleShot(pause, this, &OSSUploader::requestSignature);
}

// The single place where a file is counted and the cursor moves, so it must run exactly once per
// file started. A second call would skip the next file or index past the end of m_files.
void OSSUploader::finishFile(bool success, const QString &message)
{
    FileRecord &file = m_files[m_currentIndex];
    if (success) {
        ++m_successCount;
        m_uploadedSize += file.size;
    } else {
        ++m_failedCount;
    }
    file.success = success;
    file.message = message;
    emit fileUploadFinished(m_currentIndex, file.path, success, message);
    ++m_currentIndex;
    if (m_stopped) {
        // The files not tried fail for the same reason.
        for (; m_currentIndex < m_files.size(); ++m_currentIndex) {
            ++m_failedCount;
            m_files[m_currentIndex].message = message;
            emit fileUploadFinished(m_currentIndex, m_files[m_currentIndex].path, false, message);
        }
    }
    if (m_currentIndex < m_files.size()) {
        // Goes through the event loop, so the call stack does not grow with the number of files.
        // m_uploading stays true meanwhile and keeps other batches out.
        QTimer::singleShot(100, this, &OSSUploader::startFile);
        return;
    }
    const QString summary = tr("Upload completed. Successful: %1, Failed: %2").arg(m_successCount).arg(m_failedCount);
    // Cleared before the closing signals, so a slot of uploadFinished can start the next batch.
    // The summary is a local text and survives that; the last statusChanged still comes after
    // uploadFinished, so a receiver must not delete the uploader directly in its slot.
    m_uploading = false;
    emit batchUploadFinished(m_failedCount == 0, m_successCount, m_failedCount, summary);
    emit uploadFinished(m_failedCount == 0, summary);
    emit statusChanged(summary);
}
