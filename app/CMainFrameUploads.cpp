/*
 * Picks files through UserChooser and turns them into previews, packages and uploads. The two
 * table handlers skip the first line of a CSV file, take a code from each further row and use it
 * to name files in folders beside the table; their results leave through signals. The storage
 * handlers send files through HttpRequest and learn the outcome in callbacks, so whatever a
 * callback needs is captured by value or kept in shared pointers.
 */
#include "app/CMainFrame.h"

#include "app/CSVGView.h"
#include "svg/DesignPackage.h"
#include "app/UserChooser.h"
#include "app/MainFrameHost.h"
#include "app/SafeFileWrite.h"
#include "cloud/HttpRequest.h"
#include "cloud/ObjectStorage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>

namespace {

// An empty string means nothing was chosen: value(0) gives a default string for an empty list, so
// callers test isEmpty().
QString chooseOne(QWidget *parent, const QString &filter)
{
    return UserChooser::current().openFileNames(parent, QStringLiteral("Open File"), QString(), filter).value(0);
}

// The ok flag tells a file that could not be opened from one that is merely empty, since both
// return an empty string.
QString readUtf8(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? QString::fromUtf8(file.readAll()) : QString();
}

// The preview of an SVG file, rendered in a canvas of its own that goes when done.
bool writePreview(CanvasHost *host, const QString &path, const QString &pngPath)
{
    CSVGView view(host);
    // The thumbnail is tried only after the file has opened, and true means that both steps
    // succeeded.
    return view.openFile(path) && view.saveThumbnail(pngPath);
}

} // namespace

void CMainFrame::fileUploadOpen()
{
    const QString path = chooseOne(nullptr, tr("svg(*.svg)"));
    if (path.isEmpty())
        return;
    const QString apiBaseUrl = m_host.apiBaseUrl();
    const QString token = m_host.token();
    const QString name = QFileInfo(path).fileName();
    // The reply can come after this method has returned. If the frame is gone by then, the pointer
    // is null and the warning box has no parent; the other values are copies, so the callback
    // never reads m_host.
    QPointer<CMainFrame> self(this);
    HttpRequest::create(ObjectStorage::formUploadUrl())
        .success([self, apiBaseUrl, token, name](const QString &body) {
            // A body that is no JSON object, or one without a string under "key", yields an empty
            // key and so takes the warning path below.
            const QString key = QJsonDocument::fromJson(body.toUtf8()).object().value(QStringLiteral("key")).toString();
            // Without a stored key there is nothing to report.
            if (key.isEmpty()) {
                QMessageBox::warning(self, tr("Warning"), tr("%1 was not stored.").arg(name));
                return;
            }
            HttpRequest::create(apiBaseUrl + QStringLiteral("template/report"))
                .header(QStringLiteral("token"), token)
                .param(QStringLiteral("name"), name)
                .param(QStringLiteral("url"), ObjectStorage::publicBaseUrl() + key)
                .post();
        })
        .uploadFileWithSaveKey(path, ObjectStorage::importBucket(), QStringLiteral("uploads/svg/"));
    // The drawing opens whatever becomes of the upload, whose outcome is not awaited here.
    openDocument(path);
}

void CMainFrame::genetePdbPng(QString path, QString pngpath)
{
    writePreview(this, path, pngpath);
}

void CMainFrame::fileSaveQita(QString strPath)
{
    for (const QString &item : strPath.split(QLatin1Char(','))) {
        // Each picture lands beside its source: "/d/a.svg,/d/b" gives "/d/a.png" and "/d/b.png",
        // the second having no dot to cut at.
        const int dot = item.lastIndexOf(QLatin1Char('.'));
        writePreview(this, item, (dot < 0 ? item : item.left(dot)) + QStringLiteral(".png"));
    }
}

void CMainFrame::newuploadFiles()
{
    const QString csv = chooseOne(nullptr, tr("csv(*.csv)"));
    if (csv.isEmpty())
        return;
    const QDir folder = QFileInfo(csv).absoluteDir();
    folder.mkpath(QStringLiteral("pdbpng"));
    folder.mkpath(QStringLiteral("svg"));
    bool ok = false;
    const QStringList lines = DesignPackage::readTable(csv, &ok);
    if (!ok)
        qDebug() << "OPEN FILE FAILED";
    // Two steps for each row after the first line: a table of 4 lines gives a maximum of 6, which
    // the last row reaches as 2 * 3. An empty table would give -2, hence the lower limit of 0.
    QProgressDialog progress(QStringLiteral("文件生成并入库..."), QString(), 0, qMax(0, 2 * lines.size() - 2), this);
    progress.setWindowTitle(QStringLiteral("请等待"));
    progress.setWindowModality(Qt::WindowModal);
    progress.show();
    QJsonArray records;
    for (int i = 1; i < lines.size(); ++i) {
        // Lets the progress dialog repaint, as the loop otherwise keeps the event loop from
        // running.
        QCoreApplication::processEvents();
        const QJsonObject record = DesignPackage::record(lines[i]);
        const QString code = record.value(QStringLiteral("code")).toString();
        // The code becomes part of the file paths below, so it has to pass isSafeCode before any
        // path is built from it.
        if (record.isEmpty() || !DesignPackage::isSafeCode(code))
            continue;
        // Recorded before the drawing is looked for, so a row without an SVG file still appears in
        // the emitted JSON.
        records.append(record);
        const QString svg = folder.filePath(QStringLiteral("svg/") + code + QStringLiteral(".svg"));
        qDebug() << svg;
        if (!QFileInfo::exists(svg))
            continue;
        writePreview(this, svg, folder.filePath(QStringLiteral("pdbpng/") + code + QStringLiteral(".png")));
        bool read = false;
        // Here the .pdb file holds the drawing's plain text and a line break, whereas
        // uploadFiles() fills its own through DesignPackage::write().
        const QString text = readUtf8(svg, &read);
        if (read)
            writeFileSafely(folder.filePath(QStringLiteral("pdbpng/") + code + QStringLiteral(".pdb")),
                            (text + QLatin1Char('\n')).toUtf8());
        // Set from the row index and not from a count of finished rows, so the next finished row
        // makes up for skipped ones.
        progress.setValue(2 * i);
    }
    // One signal carries all the records as a compact JSON array, which is "[]" when no row
    // qualified.
    emit newsendtoupload(QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact)));
    progress.close();
}

void CMainFrame::uploadFiles()
{
    const QString csv = chooseOne(nullptr, tr("csv(*.csv)"));
    if (csv.isEmpty())
        return;
    bool ok = false;
    const QStringList lines = DesignPackage::readTable(csv, &ok);
    if (!ok) {
        qDebug() << "OPEN FILE FAILED";
        return;
    }
    const QDir folder = QFileInfo(csv).absoluteDir();
    for (int i = 1; i < lines.size(); ++i) {
        // A row without a code is passed over silently; any other row ends in exactly one
        // sendtoupload signal, either success or error.
        const QString code = DesignPackage::record(lines[i]).value(QStringLiteral("code")).toString();
        if (code.isEmpty())
            continue;
        const QString info = code + QStringLiteral(".svg");
        // A code is a file name inside the table's folders, never a way out of them.
        if (!DesignPackage::isSafeCode(code)) {
            emit sendtoupload(info + QStringLiteral(",无法生成！"), QStringLiteral("error"));
            continue;
        }
        bool read = false;
        const QString text = readUtf8(folder.filePath(QStringLiteral("svg/") + info), &read);
        // Nothing is written unless the drawing was read, so an unreadable file does not leave a
        // package made from empty text.
        const bool packed =
            read && writeFileSafely(folder.filePath(QStringLiteral("pdb/") + code + QStringLiteral(".pdb")),
                                    DesignPackage::write(text.toUtf8()));
        // The preview is rendered from the SVG file itself, and only once the package has been
        // written.
        const bool previewed = packed && writePreview(this, folder.filePath(QStringLiteral("svg/") + info),
                                                      folder.filePath(QStringLiteral("png/") + code + QStringLiteral(".png")));
        if (packed && previewed)
            emit sendtoupload(info, QStringLiteral("success"));
        else
            emit sendtoupload(info + QStringLiteral(",无法生成！"), QStringLiteral("error"));
    }
}

void CMainFrame::uploadFilesQiniu()
{
    const QStringList files = UserChooser::current().openFileNames(this, QStringLiteral("多选文件"), QString(),
                                                                   QStringLiteral("(file(*.png *.pdb))"));
    if (files.isEmpty())
        return;
    QProgressDialog progress(QStringLiteral("文件上传中..."), QString(), 0, files.size(), this);
    progress.setWindowTitle(QStringLiteral("请等待"));
    progress.setWindowModality(Qt::WindowModal);
    progress.show();
    const auto targets = ObjectStorage::regionalTargets();
    QStringList failures;
    for (int i = 0; i < files.size(); ++i) {
        const QString name = QFileInfo(files[i]).fileName();
        // Shared with the callbacks because the wait below can give up first: a late answer then
        // still changes a live counter and list, which belong to this file alone.
        auto pending = std::make_shared<int>(targets.size());
        auto failed = std::make_shared<QStringList>();
        for (const auto &target : targets) {
            const QString bucket = target.second;
            // Counted as answered at once, since no request is made for this target and the wait
            // would otherwise run to its limit.
            if (!QFileInfo(files[i]).isReadable()) {
                --*pending;
                *failed << bucket + QStringLiteral(": ") + tr("cannot be read");
                continue;
            }
            HttpRequest::create(target.first)
                .success([pending, failed, bucket, name](const QString &body) {
                    --*pending;
                    // Only a reply naming the file's own name as the key counts as stored; a
                    // malformed body gives an empty key and is listed as a failure.
                    const QString key = QJsonDocument::fromJson(body.toUtf8()).object().value(QStringLiteral("key")).toString();
                    if (key != name)
                        *failed << bucket + QStringLiteral(": ") + tr("not stored");
                })
                .fail([pending, failed, bucket](const QString &error, int) {
                    --*pending;
                    *failed << bucket + QStringLiteral(": ") + error;
                })
                .uploadFile(files[i], bucket);
        }
        // Each file's three uploads are answered (or time out) before the next one starts.
        QElapsedTimer clock;
        clock.start();
        // The limit lies five seconds beyond the transfer timeout, so that a request timing out
        // can still report through its fail callback before the wait ends.
        while (*pending > 0 && clock.elapsed() < HttpRequest::DefaultTransferTimeout + 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Added once however many targets are still open; failures already reported stay in the
        // list.
        if (*pending > 0)
            *failed << tr("no answer");
        // One line for each file with trouble, such as "a.png — bucket: not stored; no answer".
        if (!failed->isEmpty())
            failures << name + QStringLiteral(" — ") + failed->join(QStringLiteral("; "));
        progress.setValue(i + 1);
    }
    progress.close();
    if (failures.isEmpty())
        QMessageBox::information(this, tr("Upload"), tr("%n file(s) uploaded.", nullptr, files.size()));
    else
        QMessageBox::warning(this, tr("Upload"), tr("Not uploaded:\n%1").arg(failures.join(QLatin1Char('\n'))));
}
