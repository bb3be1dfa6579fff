#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QLineEdit;
class QProgressBar;
class QPushButton;

// Saves the drawing into the account's cloud storage: the design text and its
// thumbnail are uploaded as two objects, then the design is registered with
// the back end. Success is shown only when both uploads stored their objects
// and the back end accepted the design; otherwise the failure is shown,
// nothing is registered and the dialog stays open. "Overwrite Existing File"
// replaces the account's designs of the typed name with the new one. A
// transfer that makes no progress for the storage time-out ends the save with
// a message naming the server that did not answer. Every box goes through
// the installed WarningPrompter.
class SaveFile : public QDialog
{
    Q_OBJECT
public:
    explicit SaveFile(QWidget *parent = nullptr);

    // The design's text as the UTF-8 bytes to upload.
    void setDocument(const QByteArray &text, const QImage &thumbnail);
    void setDocument(const QString &text, const QImage &thumbnail);

    // The base name of the stored objects, "yyMMddhhmmss" or the seconds since
    // 1970, followed by ten random letters.
    static QString baseName(bool cover);
    // True while uploads or the registration are on their way.
    bool isBusy() const { return m_busy; }

public slots:
    void saveToApiFile();
    void coverToApiFile();

signals:
    // The outcome of one save, after the last request: empty on success.
    void saveFinished(const QString &failure);

private:
    void submit(bool cover);
    // Ids of the account's designs named name, then next with them.
    void findDesignsNamed(const QString &name, const std::function<void(const QList<int> &)> &next);
    void upload(int area, const QString &name, const QString &base, const QList<int> &replaced);
    void uploadObject(const QString &objectName, const QByteArray &data, qint64 before,
                      const std::function<void()> &next);
    // Storage areas 2 to 5: both objects through the batch uploader.
    void uploadBatch(int area, const QString &name, const QString &base, const QByteArray &png,
                     const QList<int> &replaced);
    void registerDesign(int area, const QString &name, const QString &base, const QList<int> &replaced);
    // Removes the replaced designs one after another, then finishes.
    void removeReplaced(QList<int> ids);
    void showProgress(qint64 done, qint64 total);
    void finish(const QString &failure);
    // The failure of a back-end call: a time-out names the server, any other
    // error follows whatFailed (a translatable text with %1 for the error).
    std::function<void(const QString &, int)> backEndFailure(const QString &api, const char *whatFailed);

    QByteArray m_text;
    QImage m_thumbnail;
    QLineEdit *m_fileName = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cover = nullptr;
    QProgressBar *m_progress = nullptr;
    bool m_busy = false;
};
