#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QLineEdit;
class QPushButton;

// Saves the drawing into the account's cloud storage: the design text and its
// thumbnail are uploaded as two objects, then the design is registered with
// the back end. Success is shown only when both uploads stored their objects
// and the back end accepted the design; otherwise the failure is shown,
// nothing is registered and the dialog stays open.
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
    void uploadObject(const QString &objectName, const QByteArray &data, const std::function<void()> &next);
    // Storage areas 2 to 5: both objects through the batch uploader.
    void uploadBatch(int area, const QString &name, const QString &base, const QByteArray &png);
    void registerDesign(int area, const QString &name, const QString &base);
    void finish(const QString &failure);

    QByteArray m_text;
    QImage m_thumbnail;
    QLineEdit *m_fileName = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cover = nullptr;
    bool m_busy = false;
};
