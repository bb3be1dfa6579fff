/*
 * Saves a design to cloud storage and enters it in the account's list, as a chain of callbacks.
 * submit checks the input and takes the m_busy lock; an overwrite first looks up the designs of
 * that name; upload stores the text and its thumbnail; registerDesign enters them; removeReplaced
 * deletes the earlier entries. Each step starts the next only when it succeeded, and otherwise
 * calls finish, which releases the lock and reports the result. The chain may outlive the dialog,
 * so its callbacks check a QPointer before they go on.
 */
#include "cloud/SaveFile.h"

#include "cloud/BackendService.h"
#include "cloud/HttpRequest.h"
#include "cloud/ObjectStorage.h"
#include "cloud/OSSUploader.h"
#include "geometry/WarningPrompter.h"
#include "svg/context/CSVGContext.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QUrl>

#include <climits>

namespace {

// Part of the keys the files are stored under and of the addresses registerDesign sends. It has no
// slash in front; registerDesign adds one.
const char *const kKeyPrefix = "allcutorsave/";

QString formText(const char *text)
{
    return QCoreApplication::translate("SaveFileClass", text);
}

// "host:port" of an address, as the user sees which server did not answer.
QString serverOf(const QString &address)
{
    const QUrl url(address);
    // port() is -1 when the address names none; the host then stands alone.
    return url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
}

QString secondsText(int milliseconds)
{
    // At most three significant digits: 30000 becomes "30" and 1500 "1.5".
    return QString::number(milliseconds / 1000.0, 'g', 3);
}

// A request that ended by the time-out (Qt reports it as cancelled): the
// server named does not answer.
QString notAnswered(const char *text, const QString &address, int milliseconds)
{
    // The text needs %1 for the server and %2 for the seconds. Both are filled in by one call, so
    // a percent sign in the first is not taken for a place marker.
    return formText(text).arg(serverOf(address), secondsText(milliseconds));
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
    // The buttons are not connected here: until setDocument has supplied something to save,
    // pressing them does nothing.
    m_save = new QPushButton(formText(QT_TRANSLATE_NOOP("SaveFileClass", "Save")), this);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setGeometry(40, 90, 171, 28);
    m_cover = new QPushButton(formText(QT_TRANSLATE_NOOP("SaveFileClass", "Overwrite Existing File")), this);
    m_cover->setObjectName(QStringLiteral("cover"));
    m_cover->setGeometry(250, 90, 181, 28);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setGeometry(40, 128, 391, 22);
    m_progress->hide();
}

void SaveFile::setDocument(const QString &text, const QImage &thumbnail)
{
    // Text is stored as UTF-8; the other overload takes its bytes as they are.
    setDocument(text.toUtf8(), thumbnail);
}

void SaveFile::setDocument(const QByteArray &text, const QImage &thumbnail)
{
    m_text = text;
    m_thumbnail = thumbnail;
    m_save->setStyleSheet(QStringLiteral("background-color: #40a9ff;border:none;color:#FFF"));
    m_cover->setStyleSheet(QStringLiteral("background-color: #52c41a;border:none;color:#FFF"));
    // setDocument may run many times on one dialog. UniqueConnection keeps a single connection per
    // button, so a press does not call the slot once for each document set.
    connect(m_save, &QPushButton::clicked, this, &SaveFile::saveToApiFile, Qt::UniqueConnection);
    connect(m_cover, &QPushButton::clicked, this, &SaveFile::coverToApiFile, Qt::UniqueConnection);
}

// Makes the name both stored files share, without their endings. Ten random letters follow the
// time, so two saves within the same second still get different names: 22 characters for a new
// design, 20 for an overwrite with today's ten-digit epoch seconds.
QString SaveFile::baseName(bool cover)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    QString tail;
    // bounded(26) gives 0 to 25 and so never picks the terminating zero, which is the array's 27th
    // element.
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

// Checks come first and the lock after them, so a refused save leaves the buttons usable. An
// overwrite differs from a new save only in the lookup before the upload and the removal at the
// end.
void SaveFile::submit(bool cover)
{
    if (m_busy)
        return;
    const QString name = m_fileName->text();
    if (name.isEmpty()) {
        // The dialog stays open for the name, whichever button was pressed.
        WarningPrompter::current().information(formText(QT_TRANSLATE_NOOP("SaveFileClass", "info")),
                                               formText(QT_TRANSLATE_NOOP("SaveFileClass", "The file name cannot be empty.")));
        return;
    }
    // A value that is not a number reads as 0 and is refused below. Past the check, area 1 means
    // the plain form upload and 2 to 5 the signed one, the same range ObjectStorage::signatureUrl
    // accepts.
    const int area = CSVGContext::instance().userInfoValue(QStringLiteral("media_area")).toInt();
    if (area < 1 || area > 5) {
        // A design without stored files would be listed but never open.
        finish(formText(QT_TRANSLATE_NOOP("SaveFileClass", "Your account has no cloud storage for designs (storage area %1).")).arg(area));
        return;
    }
    // From here on each way out has to pass through finish, or both buttons stay disabled and
    // later saves return at the top.
    m_busy = true;
    m_save->setEnabled(false);
    m_cover->setEnabled(false);
    // Made once and handed along, since the two files and the registered addresses must carry the
    // same name.
    const QString base = baseName(cover);
    if (!cover)
        return upload(area, name, base, {});
    // The designs to replace are those of the name when the overwrite starts;
    // they go only once the new one is registered.
    QPointer<SaveFile> self(this);
    // The ids travel through the whole chain as an argument, not as a member, so they belong to
    // this save alone.
    findDesignsNamed(name, [self, area, name, base](const QList<int> &ids) {
        if (self)
            self->upload(area, name, base, ids);
    });
}

// Builds the failure handler for back-end requests that set no time-out of their own, which is why
// it names the default one. whatFailed is kept as a bare pointer, so it must be a string literal,
// and its text needs %1 for the error.
std::function<void(const QString &, int)> SaveFile::backEndFailure(const QString &api, const char *whatFailed)
{
    QPointer<SaveFile> self(this);
    return [self, api, whatFailed](const QString &error, int code) {
        if (!self)
            return;
        if (code == QNetworkReply::OperationCanceledError)
            return self->finish(notAnswered(QT_TRANSLATE_NOOP("SaveFileClass", "The server %1 did not answer for %2 s."), api,
                                            HttpRequest::DefaultTransferTimeout));
        self->finish(formText(whatFailed).arg(error));
    };
}

// Calls next with the ids of the designs whose name equals the given one. The list may be empty;
// the overwrite then goes on as a plain save. If the listing fails, the save ends here, before
// anything has been uploaded.
void SaveFile::findDesignsNamed(const QString &name, const std::function<void(const QList<int> &)> &next)
{
    QPointer<SaveFile> self(this);
    const QString api = BackendService::apiBaseUrl();
    BackendService::request(QStringLiteral("template/myTemplateNew"), CSVGContext::instance().loginToken())
        .param(QStringLiteral("keywords"), name)
        .param(QStringLiteral("limit"), 100)
        .param(QStringLiteral("page"), 1)
        .success([self, name, next](const QString &body) {
            if (!self)
                return;
            const QJsonObject reply = QJsonDocument::fromJson(body.toUtf8()).object();
            // A text that cannot be parsed also lands here, as its code reads as 0. The server's
            // own message is preferred; the fixed text serves when there is none.
            if (reply.value(QStringLiteral("code")).toInt() != 1) {
                const QString msg = reply.value(QStringLiteral("msg")).toString();
                return self->finish(msg.isEmpty() ? formText(QT_TRANSLATE_NOOP("SaveFileClass", "Your saved designs could not be listed.")) : msg);
            }
            QList<int> ids;
            // The rows sit two levels deep, in "data" within "data". If either is missing, the
            // loop sees an empty array.
            for (const QJsonValue &row : reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("data")).toArray()) {
                // The search matches parts of names; only the same name is replaced.
                const QJsonObject design = row.toObject();
                // A search for "cat" may also return "cat 2", which must not be deleted by an
                // overwrite of "cat".
                if (design.value(QStringLiteral("name")).toString() == name)
                    ids << design.value(QStringLiteral("id")).toInt();
            }
            next(ids);
        })
        .fail(backEndFailure(api, QT_TRANSLATE_NOOP("SaveFileClass", "Your saved designs could not be listed: %1")))
        .post();
}

void SaveFile::upload(int area, const QString &name, const QString &base, const QList<int> &replaced)
{
    // The thumbnail is encoded in memory first, because its size is part of the progress range set
    // below.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    m_thumbnail.save(&buffer, "PNG");
    showProgress(0, m_text.size() + png.size());
    QPointer<SaveFile> self(this);
    if (area != 1)
        return uploadBatch(area, name, base, png, replaced);
    // The thumbnail goes after the design, and the design is registered only
    // when both are stored.
    const qint64 designSize = m_text.size();
    uploadObject(base + QStringLiteral(".pdb"), m_text, 0, [self, base, png, area, name, replaced, designSize] {
        if (!self)
            return;
        self->uploadObject(base + QStringLiteral(".png"), png, designSize, [self, area, name, base, replaced] {
            if (self)
                self->registerDesign(area, name, base, replaced);
        });
    });
}

// Stores one object and calls next only after the storage has confirmed it. The argument before is
// the number of bytes already stored by earlier calls and moves the progress by that much.
void SaveFile::uploadObject(const QString &objectName, const QByteArray &data, qint64 before,
                            const std::function<void()> &next)
{
    QPointer<SaveFile> self(this);
    const QString key = QLatin1String(kKeyPrefix) + objectName;
    const QString address = ObjectStorage::formUploadUrl();
    // Read once, so the message after a time-out names the limit this request really had, even if
    // the setting changes meanwhile.
    const int timeout = ObjectStorage::transferTimeout();
    HttpRequest::create(address)
        .timeout(timeout)
        .progress([self, before, data](qint64 sent, qint64 total) {
            // The form is a little larger than the object: the object's share of it.
            if (self && self->m_progress)
                self->showProgress(before + data.size() * sent / total, -1);
        })
        .success([self, key, next](const QString &body) {
            if (!self)
                return;
            // Success of the request is not enough: the answer must repeat the full key, prefix
            // included. An answer that is not JSON gives an empty text, which differs from the key
            // and ends the save.
            const QString stored = QJsonDocument::fromJson(body.toUtf8()).object().value(QStringLiteral("key")).toString();
            if (stored != key)
                return self->finish(formText(QT_TRANSLATE_NOOP("SaveFileClass", "The storage did not keep %1.")).arg(key));
            next();
        })
        .fail([self, key, address, timeout](const QString &error, int code) {
            if (!self)
                return;
            if (code == QNetworkReply::OperationCanceledError)
                return self->finish(notAnswered(QT_TRANSLATE_NOOP("SaveFileClass", "The storage %1 did not answer for %2 s."),
                                                address, timeout));
            self->finish(formText(QT_TRANSLATE_NOOP("SaveFileClass", "%1 could not be uploaded: %2")).arg(key, error));
        })
        .uploadData(objectName, ObjectStorage::designBucket(), QLatin1String(kKeyPrefix), data);
}

// Stores both files through an OSSUploader, which asks for a signature for each. It reports
// success only if no file failed, so the design is not registered when one of them did.
void SaveFile::uploadBatch(int area, const QString &name, const QString &base, const QByteArray &png,
                           const QList<int> &replaced)
{
    QPointer<SaveFile> self(this);
    const QString key = QLatin1String(kKeyPrefix) + base;
    // The order must match the list given to setUploadData below, as the failure message finds its
    // key by the file's index.
    const QStringList keys{key + QStringLiteral(".pdb"), key + QStringLiteral(".png")};
    // Without a parent, so closing and destroying the dialog does not cut an upload short. It is
    // released when uploadFinished arrives.
    auto *uploader = new OSSUploader;
    // Shared by two handlers: one collects a line per failed file, the other joins them when the
    // batch ends.
    auto failures = std::make_shared<QStringList>();
    connect(uploader, &OSSUploader::fileUploadFinished, uploader,
            [failures, keys](int index, const QString &, bool success, const QString &message) {
                if (!success)
                    *failures << formText(QT_TRANSLATE_NOOP("SaveFileClass", "%1 could not be uploaded: %2")).arg(keys.value(index), message);
            });
    // Here the dialog is the receiver, so Qt drops the connection when the dialog is destroyed and
    // the bare this is never used after that.
    connect(uploader, &OSSUploader::batchUploadProgress, this,
            [this](int, int, qlonglong uploaded, qlonglong total) { showProgress(uploaded, total); });
    // The uploader itself is the receiver, so this handler runs and frees it even when the dialog
    // is gone.
    connect(uploader, &OSSUploader::uploadFinished, uploader, [self, uploader, failures, area, name, base,
                                                               replaced](bool success, const QString &message) {
        // Not a plain delete: this runs inside the uploader's own signal, and the uploader goes on
        // to emit statusChanged after it.
        uploader->deleteLater();
        if (!self)
            return;
        // The list is empty when the batch ended before any file was started, for instance because
        // no copy could be written; the uploader's own message then explains it.
        if (!success)
            return self->finish(failures->isEmpty() ? message : failures->join(QLatin1Char('\n')));
        self->registerDesign(area, name, base, replaced);
    });
    // Must stay after the connections: with nothing to upload, uploadFinished is emitted before
    // this call returns, and an unconnected handler would leave the dialog locked.
    uploader->setUploadData({{keys[0], m_text}, {keys[1], png}}, ObjectStorage::signatureUrl(area));
}

// Enters the stored files in the account's list. Nothing is uploaded here, so base must be the
// name both files were stored under; it gives "/allcutorsave/" plus the base and ".pdb" or ".png".
void SaveFile::registerDesign(int area, const QString &name, const QString &base, const QList<int> &replaced)
{
    QPointer<SaveFile> self(this);
    const QString api = BackendService::apiBaseUrl();
    BackendService::request(QStringLiteral("template/saveNew"), CSVGContext::instance().loginToken())
        .param(QStringLiteral("type"), 1)
        .param(QStringLiteral("media_area"), area)
        .param(QStringLiteral("name"), name)
        .param(QStringLiteral("url"), QStringLiteral("/") + QLatin1String(kKeyPrefix) + base + QStringLiteral(".pdb"))
        .param(QStringLiteral("image"), QStringLiteral("/") + QLatin1String(kKeyPrefix) + base + QStringLiteral(".png"))
        .success([self, replaced](const QString &body) {
            qDebug() << "template/saveNew:" << body.size() << "bytes";
            if (!self)
                return;
            const QJsonObject reply = QJsonDocument::fromJson(body.toUtf8()).object();
            if (reply.value(QStringLiteral("code")).toInt() != 1) {
                const QString msg = reply.value(QStringLiteral("msg")).toString();
                return self->finish(msg.isEmpty() ? formText(QT_TRANSLATE_NOOP("SaveFileClass", "The design could not be registered.")) : msg);
            }
            // The earlier designs go only after the server has accepted the new one, so a failure
            // up to here leaves them as they were.
            self->removeReplaced(replaced);
        })
        .fail(backEndFailure(api, QT_TRANSLATE_NOOP("SaveFileClass", "The design could not be registered: %1")))
        .post();
}

// Deletes one design per request and calls itself with the rest: 7 and 9 become a request for 7,
// then one for 9, then an empty list, which ends the save as a success. A plain save starts with
// the empty list.
void SaveFile::removeReplaced(QList<int> ids)
{
    if (ids.isEmpty())
        return finish(QString());
    // The list is passed by value, so taking the first id off changes only this call's copy; the
    // success handler keeps the remainder.
    const int id = ids.takeFirst();
    QPointer<SaveFile> self(this);
    // The new design is saved: a removal that fails leaves the old entry beside it, and says so.
    const auto failed = [self](const QString &reason) {
        if (self)
            self->finish(formText(QT_TRANSLATE_NOOP("SaveFileClass", "The design was saved, but the earlier one of the same name could not be removed: %1")).arg(reason));
    };
    BackendService::request(QStringLiteral("template/del"), CSVGContext::instance().loginToken())
        .param(QStringLiteral("id"), id)
        .success([self, ids, failed](const QString &body) {
            if (!self)
                return;
            const QJsonObject reply = QJsonDocument::fromJson(body.toUtf8()).object();
            // The first refusal ends the chain, and the ids still in the list are not tried.
            // finish then gets a failure text, so the dialog stays open although the design is
            // stored.
            if (reply.value(QStringLiteral("code")).toInt() != 1)
                return failed(reply.value(QStringLiteral("msg")).toString());
            self->removeReplaced(ids);
        })
        .fail([failed](const QString &error, int) { failed(error); })
        .post();
}

void SaveFile::showProgress(qint64 done, qint64 total)
{
    // A total of zero or less keeps the range as it is; uploadObject passes -1 because upload has
    // already set the range for both files.
    if (total > 0)
        m_progress->setRange(0, int(qMin<qint64>(total, INT_MAX)));
    // QProgressBar counts in int and ignores a value outside its range, so the figure is cut to
    // the maximum instead of leaving the bar where it was.
    m_progress->setValue(int(qMin<qint64>(done, m_progress->maximum())));
    m_progress->show();
}

// The common end of a save: an empty text means success, anything else is the message shown. It is
// also called before the lock is taken, for an account without storage, where releasing changes
// nothing.
void SaveFile::finish(const QString &failure)
{
    m_busy = false;
    m_save->setEnabled(true);
    m_cover->setEnabled(true);
    m_progress->hide();
    // Emitted after the lock is released and before the message, so a receiver already finds the
    // dialog ready for another save.
    emit saveFinished(failure);
    if (!failure.isEmpty()) {
        WarningPrompter::current().warning(formText(QT_TRANSLATE_NOOP("SaveFileClass", "Warning")), failure);
        // The dialog stays open after a failure, with name and document kept, so the user can
        // simply press again.
        return;
    }
    WarningPrompter::current().information(formText(QT_TRANSLATE_NOOP("SaveFileClass", "About")),
                                           formText(QT_TRANSLATE_NOOP("SaveFileClass", "Submitted successfully")));
    hide();
}
