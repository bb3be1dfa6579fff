#include "cloud/SaveFile.h"

#include "cloud/BackendService.h"
#include "cloud/HttpRequest.h"
#include "cloud/ObjectStorage.h"
#include "cloud/OSSUploader.h"
#include "svg/context/CSVGContext.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>

namespace {

const char *const kKeyPrefix = "allcutorsave/";

QString formText(const char *text)
{
    return QCoreApplication::translate("SaveFileClass", text);
}

} // namespace

SaveFile::SaveFile(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SaveFileClass"));
    resize(474, 161);
    setWindowTitle(formText(QT_TRANSLATE_NOOP("SaveFileClass", "SaveFile")));
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_fileName->setGeometry(120, 30, 311, 31);
    m_fileName->setPlaceholderText(formText(QT_TRANSLATE_NOOP("SaveFileClass", "Please input file name")));
    auto *label = new QLabel(formText(QT_TRANSLATE_NOOP("SaveFileClass", "File Name")), this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(40, 40, 72, 15);
    m_save = new QPushButton(formText(QT_TRANSLATE_NOOP("SaveFileClass", "Save")), this);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setGeometry(40, 90, 171, 28);
    m_cover = new QPushButton(formText(QT_TRANSLATE_NOOP("SaveFileClass", "Overwrite Existing File")), this);
    m_cover->setObjectName(QStringLiteral("cover"));
    m_cover->setGeometry(250, 90, 181, 28);
}

void SaveFile::setDocument(const QString &text, const QImage &thumbnail)
{
    setDocument(text.toUtf8(), thumbnail);
}

void SaveFile::setDocument(const QByteArray &text, const QImage &thumbnail)
{
    m_text = text;
    m_thumbnail = thumbnail;
    m_save->setStyleSheet(QStringLiteral("background-color: #40a9ff;border:none;color:#FFF"));
    m_cover->setStyleSheet(QStringLiteral("background-color: #52c41a;border:none;color:#FFF"));
    connect(m_save, &QPushButton::clicked, this, &SaveFile::saveToApiFile, Qt::UniqueConnection);
    connect(m_cover, &QPushButton::clicked, this, &SaveFile::coverToApiFile, Qt::UniqueConnection);
}

QString SaveFile::baseName(bool cover)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    QString tail;
    for (int i = 0; i < 10; ++i)
        tail += QLatin1Char(letters[QRandomGenerator::global()->bounded(26)]);
    const QString head = cover ? QString::number(QDateTime::currentSecsSinceEpoch())
                               : QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmss"));
    return head + tail;
}

void SaveFile::saveToApiFile()
{
    submit(false);
}

void SaveFile::coverToApiFile()
{
    submit(true);
}

void SaveFile::submit(bool cover)
{
    if (m_busy)
        return;
    const QString name = m_fileName->text();
    if (name.isEmpty()) {
        QMessageBox::about(this, formText(QT_TRANSLATE_NOOP("SaveFileClass", "info")), formText(QT_TRANSLATE_NOOP("SaveFileClass", "The file name cannot be empty.")));
        if (cover)
            hide();
        return;
    }
    const int area = CSVGContext::instance().userInfoValue(QStringLiteral("media_area")).toInt();
    if (area < 1 || area > 5) {
        // A design without stored files would be listed but never open.
        finish(formText(QT_TRANSLATE_NOOP("SaveFileClass", "Your account has no cloud storage for designs (storage area %1).")).arg(area));
        return;
    }
    m_busy = true;
    m_save->setEnabled(false);
    m_cover->setEnabled(false);
    const QString base = baseName(cover);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    m_thumbnail.save(&buffer, "PNG");
    QPointer<SaveFile> self(this);
    if (area != 1)
        return uploadBatch(area, name, base, png);
    // The thumbnail goes after the design, and the design is registered only
    // when both are stored.
    uploadObject(base + QStringLiteral(".pdb"), m_text, [self, base, png, area, name] {
        if (!self)
            return;
        self->uploadObject(base + QStringLiteral(".png"), png, [self, area, name, base] {
            if (self)
                self->registerDesign(area, name, base);
        });
    });
}

void SaveFile::uploadObject(const QString &objectName, const QByteArray &data, const std::function<void()> &next)
{
    QPointer<SaveFile> self(this);
    const QString key = QLatin1String(kKeyPrefix) + objectName;
    HttpRequest::create(ObjectStorage::formUploadUrl())
        .timeout(ObjectStorage::transferTimeout())
        .success([self, key, next](const QString &body) {
            if (!self)
                return;
            const QString stored = QJsonDocument::fromJson(body.toUtf8()).object().value(QStringLiteral("key")).toString();
            if (stored != key)
                return self->finish(formText(QT_TRANSLATE_NOOP("SaveFileClass", "The storage did not keep %1.")).arg(key));
            next();
        })
        .fail([self, key](const QString &error, int) {
            if (self)
                self->finish(formText(QT_TRANSLATE_NOOP("SaveFileClass", "%1 could not be uploaded: %2")).arg(key, error));
        })
        .uploadData(objectName, ObjectStorage::designBucket(), QLatin1String(kKeyPrefix), data);
}

void SaveFile::uploadBatch(int area, const QString &name, const QString &base, const QByteArray &png)
{
    QPointer<SaveFile> self(this);
    const QString key = QLatin1String(kKeyPrefix) + base;
    const QStringList keys{key + QStringLiteral(".pdb"), key + QStringLiteral(".png")};
    auto *uploader = new OSSUploader;
    auto failures = std::make_shared<QStringList>();
    connect(uploader, &OSSUploader::fileUploadFinished, uploader,
            [failures, keys](int index, const QString &, bool success, const QString &message) {
                if (!success)
                    *failures << formText(QT_TRANSLATE_NOOP("SaveFileClass", "%1 could not be uploaded: %2")).arg(keys.value(index), message);
            });
    connect(uploader, &OSSUploader::uploadFinished, uploader, [self, uploader, failures, area, name, base](bool success,
                                                                                                           const QString &message) {
        uploader->deleteLater();
        if (!self)
            return;
        if (!success)
            return self->finish(failures->isEmpty() ? message : failures->join(QLatin1Char('\n')));
        self->registerDesign(area, name, base);
    });
    uploader->setUploadData({{keys[0], m_text}, {keys[1], png}}, ObjectStorage::signatureUrl(area));
}

void SaveFile::registerDesign(int area, const QString &name, const QString &base)
{
    QPointer<SaveFile> self(this);
    BackendService::request(QStringLiteral("template/saveNew"), CSVGContext::instance().loginToken())
        .param(QStringLiteral("type"), 1)
        .param(QStringLiteral("media_area"), area)
        .param(QStringLiteral("name"), name)
        .param(QStringLiteral("url"), QStringLiteral("/") + QLatin1String(kKeyPrefix) + base + QStringLiteral(".pdb"))
        .param(QStringLiteral("image"), QStringLiteral("/") + QLatin1String(kKeyPrefix) + base + QStringLiteral(".png"))
        .success([self](const QString &body) {
            qDebug() << "template/saveNew:" << body.size() << "bytes";
            if (!self)
                return;
            const QJsonObject reply = QJsonDocument::fromJson(body.toUtf8()).object();
            if (reply.value(QStringLiteral("code")).toInt() != 1) {
                const QString msg = reply.value(QStringLiteral("msg")).toString();
                return self->finish(msg.isEmpty() ? formText(QT_TRANSLATE_NOOP("SaveFileClass", "The design could not be registered.")) : msg);
            }
            self->finish(QString());
        })
        .fail([self](const QString &error, int) {
            if (self)
                self->finish(formText(QT_TRANSLATE_NOOP("SaveFileClass", "The design could not be registered: %1")).arg(error));
        })
        .post();
}

void SaveFile::finish(const QString &failure)
{
    m_busy = false;
    m_save->setEnabled(true);
    m_cover->setEnabled(true);
    emit saveFinished(failure);
    if (!failure.isEmpty()) {
        QMessageBox::warning(this, formText(QT_TRANSLATE_NOOP("SaveFileClass", "Warning")), failure);
        return;
    }
    QMessageBox::about(nullptr, formText(QT_TRANSLATE_NOOP("SaveFileClass", "About")), formText(QT_TRANSLATE_NOOP("SaveFileClass", "Submitted successfully")));
    hide();
}
