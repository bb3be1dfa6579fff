/*
 * Fetches a drawing from an address and hands it to the main frame as Base64 text, and separately
 * asks the server for the image list belonging to a design's code. Both requests finish later
 * through callbacks, which hold the frame by a guarded pointer and not the downloader itself. A
 * downloaded body is parsed once as a trial before the frame gets it, so an unreadable one leaves
 * the open document alone.
 */
#include "app/DesignDownload.h"

#include "app/CMainFrame.h"
#include "app/MainFrameHost.h"
#include "cloud/BodyDownload.h"
#include "cloud/HttpRequest.h"
#include "geometry/WarningPrompter.h"
#include "svg/CSVGDocument.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStatusBar>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace {

// Through the installed prompter, so that no caller is held by a modal box it did not expect.
void showDownloadFailure(const QString &reason = QString())
{
    QString text = CMainFrame::tr("Network interruption or a problem loading the drawing, please contact "
                                  "customer service!");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    WarningPrompter::current().information(CMainFrame::tr("info"), text);
}

// Rounds up, so a started kilobyte counts as whole: 0 bytes give 0, 1 gives 1, 1024 gives 1 and
// 1025 gives 2.
QString kilobytes(qint64 bytes)
{
    return QString::number((bytes + 1023) / 1024);
}

// Parses into a throwaway document and looks at the root's direct children only, without
// descending into them. Text that fails to load, has no root or has an empty root gives false.
bool holdsShapes(const QByteArray &svg)
{
    CSVGDocument probe;
    if (!probe.loadFromText(QString::fromUtf8(svg), false) || !probe.rootElement())
        return false;
    const QVector<CSVGElement *> children = probe.rootElement()->children();
    return std::any_of(children.begin(), children.end(), [](const CSVGElement *e) { return e->isShape(); });
}

} // namespace

DesignDownload::DesignDownload(CMainFrame &frame) : m_frame(frame) {}

void DesignDownload::requestAlbum(const QString &address, bool reportFailure)
{
    QPointer<CMainFrame> self(&m_frame);
    // The code is the file name up to its last dot, with any query left out: a path ending in
    // AB12.v2.svg gives AB12.v2.
    const QString code = QFileInfo(QUrl(address).path(QUrl::FullyDecoded)).completeBaseName();
    HttpRequest request = HttpRequest::create(m_frame.host().apiBaseUrl() + QStringLiteral("template_new/getImagesByCode"));
    // A reply that is not JSON, or has no data array, leaves albumUrls empty instead of keeping
    // the earlier list.
    request.param(QStringLiteral("code"), code).success([self](const QString &body) {
        if (self)
            self->albumUrls = QJsonDocument::fromJson(body.toUtf8()).object().value(QStringLiteral("data")).toArray();
    });
    if (reportFailure)
        request.fail([](const QString &, int) { showDownloadFailure(); });
    request.post();
}

void DesignDownload::open(const QString &address, const QString &name, bool reportFailure, bool plainSvg)
{
    QPointer<CMainFrame> self(&m_frame);
    // The body's bytes as they came: reading it as lines would change the drawing.
    m_frame.statusBar()->showMessage(CMainFrame::tr("Downloading %1...").arg(name));
    downloadBody(
        &m_frame, address,
        [self, name, plainSvg](const QByteArray &body) {
            // The frame may be destroyed while the download runs; the pointer is then null and the
            // body is dropped.
            if (!self)
                return;
            // A plain drawing is encoded here so that both kinds take the same path from here on:
            // the check decodes the text, and openDocumentData receives it still encoded.
            self->statusBar()->clearMessage();
            // A design package starts with ten random letters before its Base64 text.
            const QString data = plainSvg ? QString::fromLatin1(body.toBase64()) : QString::fromLatin1(body.mid(10));
            // A body of another kind would open as an empty drawing: nothing opens, and the user is told.
            if (!holdsShapes(QByteArray::fromBase64(data.toLatin1()))) {
                WarningPrompter::current().warning(CMainFrame::tr("Warning"), CMainFrame::tr("The drawing %1 could not be read.").arg(name));
                return;
            }
            self->openDocumentData(data, name);
        },
        [self, reportFailure](const QString &reason) {
            if (self)
                self->statusBar()->clearMessage();
            // The user is told either way; the flag only selects the wording.
            if (reportFailure)
                showDownloadFailure(reason);
            else
                WarningPrompter::current().warning(QApplication::translate("HttpRequest", "Warning"),
                                                   QApplication::translate("HttpRequest", "Network Error")
                                                       + QLatin1Char('\n') + reason);
        },
        [self, name](qint64 received, qint64 total) {
            if (!self)
                return;
            // Without a positive total only the received amount is shown. With 1536 of 4096 bytes
            // the message reads 2 of 4 KB.
            self->statusBar()->showMessage(total > 0 ? CMainFrame::tr("Downloading %1: %2 of %3 KB")
                                                           .arg(name, kilobytes(received), kilobytes(total))
                                                     : CMainFrame::tr("Downloading %1: %2 KB").arg(name, kilobytes(received)));
        });
}
