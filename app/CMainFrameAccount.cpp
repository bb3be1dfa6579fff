#include "app/CMainFrame.h"

#include "app/MainFrameHost.h"
#include "cloud/BodyDownload.h"
#include "cloud/HttpRequest.h"
#include "cloud/OpenMyshare.h"
#include "geometry/WarningPrompter.h"
#include "svg/CSVGDocument.h"
#include "svg/context/CSVGContext.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

#include <algorithm>

namespace {

bool grants(const char *right)
{
    return CSVGContext::instance().userInfoValue(QLatin1String(right)).toInt() != 0;
}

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

const char *const CMainFrame::CmsApiKeyKey = "network/cms_api_key";
const char *const CMainFrame::DefaultCmsApiKey = "quandrelo";

void CMainFrame::afterLogin()
{
    QPointer<CMainFrame> self(this);
    HttpRequest::create(m_host.apiBaseUrl() + QStringLiteral("user/index"))
        .header(QStringLiteral("token"), m_host.token())
        .success([self](const QString &body) {
            if (self)
                self->applyUserRecord(body);
        })
        .fail([self](const QString &error, int) {
            QMessageBox::warning(self, tr("Warring"), error, QMessageBox::Ok);
        })
        .post();
    recoverAutosaved();
}

void CMainFrame::applyUserRecord(const QString &body)
{
    const QJsonValue data = QJsonDocument::fromJson(body.toUtf8()).object().value(QStringLiteral("data"));
    if (!data.isObject())
        return;
    CSVGContext::instance().setUserInfo(data.toObject().value(QStringLiteral("userinfo")).toObject());
    const struct
    {
        const char *right;
        QAction *action;
    } rights[] = {{"report_auth", actionImportFile},
                  {"openimg_auth", actionImageContour},
                  {"vector_auth", actionVectorEngine},
                  {"color_auth", actionColor},
                  {"note_auth", actionNote}};
    for (const auto &entry : rights) {
        if (entry.action)
            entry.action->setVisible(grants(entry.right));
    }
    if (tutorialButton)
        tutorialButton->setVisible(grants("video_auth"));
}

void CMainFrame::requestAlbum(const QString &address, bool reportFailure)
{
    QPointer<CMainFrame> self(this);
    const QString code = QFileInfo(QUrl(address).path(QUrl::FullyDecoded)).completeBaseName();
    HttpRequest request = HttpRequest::create(m_host.apiBaseUrl() + QStringLiteral("template_new/getImagesByCode"));
    request.param(QStringLiteral("code"), code).success([self](const QString &body) {
        if (self)
            self->albumUrls = QJsonDocument::fromJson(body.toUtf8()).object().value(QStringLiteral("data")).toArray();
    });
    if (reportFailure)
        request.fail([](const QString &, int) { showDownloadFailure(); });
    request.post();
}

void CMainFrame::downloadDesign(const QString &address, const QString &name, bool reportFailure, bool plainSvg)
{
    QPointer<CMainFrame> self(this);
    // The body's bytes as they came: reading it as lines would change the drawing.
    downloadBody(
        this, address,
        [self, name, plainSvg](const QByteArray &body) {
            if (!self)
                return;
            // A design package starts with ten random letters before its Base64 text.
            const QString data = plainSvg ? QString::fromLatin1(body.toBase64()) : QString::fromLatin1(body.mid(10));
            // A body of another kind would open as an empty drawing: nothing opens, and the user is told.
            if (!holdsShapes(QByteArray::fromBase64(data.toLatin1()))) {
                WarningPrompter::current().warning(tr("Warning"), tr("The drawing %1 could not be read.").arg(name));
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

void CMainFrame::sendata(QString str, QString name)
{
    requestAlbum(str, false);
    openDocumentData(str, name);
}

void CMainFrame::sendfiledata(QString str, QString name)
{
    requestAlbum(str, true);
    downloadDesign(str, name, true, false);
}

void CMainFrame::sendfiledataImage(QString str, QString name, QString image)
{
    qDebug() << image;
    requestAlbum(str, true);
    downloadDesign(str, name, false, false);
}

void CMainFrame::sendnewfiledata(QString str, QString name)
{
    requestAlbum(str, false);
    downloadDesign(str, name, true, true);
}

void CMainFrame::getShareData(int kind, QString str1, QString str2)
{
    if (kind == 0)
        sendfiledata(str1, str2);
    else if (kind == 1)
        sendnewfiledata(str1, str2);
}

void CMainFrame::fileShare()
{
    auto *dialog = new OpenMyshare(this);
    connect(dialog, &OpenMyshare::sendData, this, &CMainFrame::getShareData);
    dialog->show();
}

void CMainFrame::openVideo()
{
    QPointer<CMainFrame> self(this);
    QSettings settings;
    const QString apiKey = settings.value(QLatin1String(CmsApiKeyKey), QLatin1String(DefaultCmsApiKey)).toString();
    HttpRequest::create(m_host.cmsListUrl())
        .header(QStringLiteral("token"), m_host.token())
        .param(QStringLiteral("apikey"), apiKey)
        .param(QStringLiteral("channel"), 20)
        .param(QStringLiteral("limit"), 1000)
        .param(QStringLiteral("model"), QStringLiteral("video"))
        .param(QStringLiteral("page"), 1)
        .success([self](const QString &body) {
            if (self)
                self->showVideoList(body);
        })
        .post();
}

void CMainFrame::showVideoList(const QString &body)
{
    const QJsonObject reply = QJsonDocument::fromJson(body.toUtf8()).object();
    const QJsonValue code = reply.value(QStringLiteral("code"));
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (!code.isDouble() || code.toDouble() != 1 || !data.isArray())
        return;
    const QJsonArray videos = data.toArray();
    if (videos.size() != 1) {
        if (!videoWidget)
            videoWidget = m_host.createVideoWidget(this);
        if (videoWidget)
            videoWidget->show();
        return;
    }
    const QJsonObject video = videos.first().toObject();
    if (video.contains(QStringLiteral("share_url")))
        QDesktopServices::openUrl(QUrl(video.value(QStringLiteral("share_url")).toString()));
}
