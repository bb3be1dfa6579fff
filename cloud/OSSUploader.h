#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryDir;

// Uploads files one after another to the object storage that takes
// POST-policy uploads: for each file a fresh policy and signature from the
// back end's signature endpoint, then the file as a multipart form to the
// host the signature names. A network error, a time-out or a 5xx answer is
// tried again (three attempts in all, each with a fresh signature, after a
// growing pause); every file is counted once, as a success or a failure.
// A request that makes no progress for the storage time-out is not tried
// again: it ends the batch, and the message names the server that did not answer.
class OSSUploader : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxAttempts = 3;

    explicit OSSUploader(QObject *parent = nullptr);
    ~OSSUploader() override;

    // Stores the batch and starts it at once.
    void setUploadOptions(const QStringList &filePaths, const QStringList &objectKeys, const QString &signatureUrl);
    // Objects held in memory: written to private files of this uploader
    // (removed with it), then uploaded as setUploadOptions does.
    void setUploadData(const QList<QPair<QString, QByteArray>> &objects, const QString &signatureUrl);

    // "512 B", "1.5 KB", "2.0 MB", "1.0 GB".
    static QString sizeText(qint64 bytes);

public slots:
    void onGetSignatureFinished();
    void onUploadFinished();

signals:
    void statusChanged(QString message);
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void uploadFinished(bool success, QString message);
    void signatureRequestStarted();
    void signatureRequestFinished(bool success, QString message);
    void batchUploadStarted(int totalFiles, qlonglong totalSize);
    void batchUploadProgress(int currentIndex, int totalFiles, qlonglong totalUploaded, qlonglong totalSize);
    void fileUploadStarted(int index, QString filePath, qlonglong fileSize);
    void fileUploadFinished(int index, QString filePath, bool success, QString message);
    void batchUploadFinished(bool overallSuccess, int successCount, int failedCount, QString summary);

private:
    struct FileRecord
    {
        QString path;
        QString key;
        qint64 size = 0;
        int index = 0;
        bool success = false;
        QString message;
    };

    void startFile();
    void requestSignature();
    void uploadCurrentFile();
    void onProgress(qint64 sent, qint64 total);
    // A failed attempt: tried again when it may pass and attempts are left.
    void attemptFailed(QNetworkReply *reply, const QString &message);
    void finishFile(bool success, const QString &message);

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_currentReply;
    QStringList m_filePaths;
    QStringList m_objectKeys;
    QString m_signatureUrl;
    QJsonObject m_signatureData;
    QList<FileRecord> m_files;
    int m_currentIndex = 0;
    int m_successCount = 0;
    int m_failedCount = 0;
    qint64 m_totalSize = 0;
    qint64 m_uploadedSize = 0;
    bool m_uploading = false;
    int m_attempt = 1;
    // The current request goes to the signature server, not the storage.
    bool m_signing = false;
    // A server did not answer: the rest of the batch is not tried.
    bool m_stopped = false;
    // Retries start a file's bytes again; the batch's figure never goes back.
    qint64 m_reportedProgress = 0;
    std::unique_ptr<QTemporaryDir> m_stagingFolder;
};
