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
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace {

void showDownloadFailure()
{
    QMessageBox::about(nullptr, CMainFrame::tr("info"),
                       CMainFrame::tr("Network interruption or a problem loading the drawing, please contact "
                                      "customer service!"));
}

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
    const QString code = QFileInfo(QUrl(address).path(QUrl::FullyDecoded)).completeBaseName();
    HttpRequest request = HttpRequest::create(m_frame.host().apiBaseUrl() + QStringLiteral("template_new/getImagesByCode"));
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
    downloadBody(
        &m_frame, address,
        [self, name, plainSvg](const QByteArray &body) {
            if (!self)
                return;
            // A design package starts with ten random letters before its Base64 text.
            const QString data = plainSvg ? QString::fromLatin1(body.toBase64()) : QString::fromLatin1(body.mid(10));
            // A body of another kind would open as an empty drawing: nothing opens, and the user is told.
            if (!holdsShapes(QByteArray::fromBase64(data.toLatin1()))) {
                WarningPrompter::current().warning(CMainFrame::tr("Warning"), CMainFrame::tr("The drawing %1 could not be read.").arg(name));
                return;
            }
            self->openDocumentData(data, name);
        },
        [reportFailure](const QString &) {
            if (reportFailure)
                showDownloadFailure();
            else
                QMessageBox::about(nullptr, QApplication::translate("HttpRequest", "Warning"),
                                   QApplication::translate("HttpRequest", "Network Error"));
        });
}
