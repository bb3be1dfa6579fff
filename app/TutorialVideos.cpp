/*
 * Fetches the video list by HTTP and acts on the reply. request() posts the query, and its success
 * callback passes the body to show(), which checks it first. The video widget is kept in the
 * frame, so a later reply reuses it.
 */
#include "app/TutorialVideos.h"

#include "app/CMainFrame.h"
#include "app/MainFrameHost.h"
#include "cloud/HttpRequest.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QUrl>

const char *const TutorialVideos::CmsApiKeyKey = "network/cms_api_key";
const char *const TutorialVideos::DefaultCmsApiKey = "quandrelo";

TutorialVideos::TutorialVideos(CMainFrame &frame) : m_frame(frame) {}

void TutorialVideos::request()
{
    // The reply may come after the window is gone: the guarded pointer is then null and the body
    // is dropped. The callback doesn't capture this, which may be gone too.
    QPointer<CMainFrame> self(&m_frame);
    QSettings settings;
    const QString apiKey = settings.value(QLatin1String(CmsApiKeyKey), QLatin1String(DefaultCmsApiKey)).toString();
    HttpRequest::create(m_frame.host().cmsListUrl())
        .header(QStringLiteral("token"), m_frame.host().token())
        .param(QStringLiteral("apikey"), apiKey)
        .param(QStringLiteral("channel"), 20)
        .param(QStringLiteral("limit"), 1000)
        .param(QStringLiteral("model"), QStringLiteral("video"))
        .param(QStringLiteral("page"), 1)
        .success([self](const QString &body) {
            if (self)
                TutorialVideos(*self).show(body);
        })
        .post();
}

void TutorialVideos::show(const QString &body)
{
    const QJsonObject reply = QJsonDocument::fromJson(body.toUtf8()).object();
    const QJsonValue code = reply.value(QStringLiteral("code"));
    const QJsonValue data = reply.value(QStringLiteral("data"));
    // A body that isn't JSON parses to an empty object and stops here, as does a code sent as the
    // string "1".
    if (!code.isDouble() || code.toDouble() != 1 || !data.isArray())
        return;
    const QJsonArray videos = data.toArray();
    // An empty list takes this branch too: 0 or 2 videos show the widget, 1 goes on to its link.
    if (videos.size() != 1) {
        if (!m_frame.videoWidget)
            m_frame.videoWidget = m_frame.host().createVideoWidget(&m_frame);
        if (m_frame.videoWidget)
            m_frame.videoWidget->show();
        return;
    }
    const QJsonObject video = videos.first().toObject();
    if (video.contains(QStringLiteral("share_url")))
        QDesktopServices::openUrl(QUrl(video.value(QStringLiteral("share_url")).toString()));
}
