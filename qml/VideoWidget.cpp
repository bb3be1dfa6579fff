/*
 * Shows the tutorial window and its cards. Shortly after construction the window posts one request
 * for the list; the reply handler replaces the placeholder row with a new row holding a card per
 * video. Each card then downloads its own thumbnail with its own network manager, so picture
 * replies do not reach the window's handler. Addresses of pictures and pages pass through
 * webAddress() before use, and a failed request leaves what is already on screen.
 */
#include "qml/VideoWidget.h"

#include "qml/ThumbnailProvider.h"
#include "qml/VideoItemWidget.h"
#include "svg/context/CSVGContext.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QSize kThumbnail(298, 188);

// Addresses from the service are used only as absolute web addresses.
QUrl webAddress(const QString &text)
{
    // Strict parsing rejects malformed text instead of repairing it. Callers test the result with
    // isEmpty(), so each refusal has to return an empty QUrl.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

// Used both for the empty placeholder row and for the filled one, so spacing and margins stay the
// same when the list arrives.
QWidget *rowWidget(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    return row;
}

} // namespace

// Builds the fixed-size card at once and fills the picture in later. Without a usable image
// address the constructor stops before the download, leaving the grey box and the title.
VideoItemWidget::VideoItemWidget(const QString &imageUrl, const QString &title, const QString &link, QWidget *parent)
    : QWidget(parent)
    , m_link(link)
    , m_thumbnail(new QLabel(this))
    , m_title(new QLabel(title))
    , m_manager(new QNetworkAccessManager(this))
{
    setFixedSize(300, 250);
    setStyleSheet(QStringLiteral("border: 1px solid #E6E6E6;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    m_thumbnail->setFixedSize(kThumbnail);
    m_thumbnail->setAlignment(Qt::AlignCenter);
    m_thumbnail->setStyleSheet(QStringLiteral("background-color: #f0f0f0;"));
    m_thumbnail->setScaledContents(true);

    auto *titleBox = new QWidget(this);
    titleBox->setFixedSize(290, 50);
    auto *titleLayout = new QHBoxLayout(titleBox);
    titleLayout->setContentsMargins(5, 5, 5, 5);
    // The label was created without a parent; the title box owns it from here on.
    m_title->setParent(titleBox);
    m_title->setWordWrap(true);
    m_title->setStyleSheet(QStringLiteral("font-family: 'Microsoft YaHei'; font-size: 12pt;"));
    m_title->setFixedSize(280, 40);
    titleLayout->addWidget(m_title);

    layout->addWidget(m_thumbnail);
    layout->addWidget(titleBox);

    const QUrl image = webAddress(imageUrl);
    if (image.isEmpty())
        return;
    QNetworkRequest request(image);
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_manager->get(request);
    // The reply is also the context object, so this connection ends together with it. abort()
    // leads to the finished handler below, which sees an error and keeps the grey box.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > ThumbnailProvider::MaxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply]() {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return;
        // The empty size means no scaling during decoding; the pixel limit still applies, and the
        // result is scaled to the box afterwards.
        const QImage picture = ThumbnailProvider::decode(reply->readAll(), QSize());
        if (picture.isNull())
            return;
        // Fills the whole box: the larger scale wins, the label crops.
        m_thumbnail->setPixmap(QPixmap::fromImage(
            picture.scaled(kThumbnail, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
    });
}

void VideoItemWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The link is checked at the click, not when the card is built, so link() still returns
        // the text as the service sent it. A refused address makes the click do nothing.
        const QUrl url = webAddress(m_link);
        if (!url.isEmpty())
            QDesktopServices::openUrl(url);
    }
    QWidget::mousePressEvent(event);
}

VideoWidget::VideoWidget(QWidget *parent, const QString &listUrl, const QString &token)
    : QMainWindow(parent)
    , m_listUrl(listUrl)
    , m_token(token)
    , m_manager(new QNetworkAccessManager(this))
    , m_scrollArea(new QScrollArea)
    , m_contentLayout(nullptr)
{
    setWindowTitle(QStringLiteral("Video"));
    resize(1260, 800);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_scrollArea);
    setCentralWidget(central);

    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *content = new QWidget;
    m_contentLayout = new QHBoxLayout(content);
    m_contentLayout->setAlignment(Qt::AlignTop);
    m_contentLayout->setSpacing(10);
    m_contentLayout->setContentsMargins(4, 4, 4, 4);
    // An empty row stands in until the list arrives; the reply handler removes it like any earlier
    // row.
    m_contentLayout->addWidget(rowWidget(content));
    m_scrollArea->setWidget(content);

    // Connected to the manager rather than to a single reply, so any request sent through
    // m_manager is treated as a video list.
    connect(m_manager, &QNetworkAccessManager::finished, this, &VideoWidget::onNetworkReplyFinished);
    // The request starts from the event loop, after the constructor has returned. With this window
    // as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(100, this, &VideoWidget::initData);
}

void VideoWidget::initData()
{
    QNetworkRequest request{QUrl(m_listUrl)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The log-in token travels as a header, while the service's key is part of the JSON body
    // below.
    request.setRawHeader("token", m_token.toUtf8());
    request.setTransferTimeout(30000);
    const QString apiKey = CSVGContext::openSettings()->value(QStringLiteral("network/cms_api_key"), QStringLiteral("quandrelo")).toString();
    // One request asks for page 1 with a limit of 1000; no further pages are requested here.
    const QJsonObject body{{"apikey", apiKey}, {"model", "video"}, {"channel", 20}, {"page", 1}, {"limit", 1000}};
    m_manager->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

void VideoWidget::onNetworkReplyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        return;
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    // A body that is not a JSON object gives an empty object, and a missing or non-numeric code
    // reads as 0, so both keep the current row.
    if (answer.value(QStringLiteral("code")).toInt() != 1)
        return;
    const QJsonArray videos = answer.value(QStringLiteral("data")).toArray();
    // takeAt() hands over the layout item but not the widget it shows, so both are deleted.
    // Deleting a row also destroys its cards and, with them, their network managers and running
    // downloads.
    while (QLayoutItem *item = m_contentLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget *row = rowWidget(m_scrollArea->widget());
    for (const QJsonValue value : videos) {
        const QJsonObject video = value.toObject();
        // Missing fields become empty strings: such a card still appears, without picture, title
        // or a working click.
        row->layout()->addWidget(new VideoItemWidget(video.value(QStringLiteral("image")).toString(),
                                                     video.value(QStringLiteral("title")).toString(),
                                                     video.value(QStringLiteral("share_url")).toString(), row));
    }
    m_contentLayout->addWidget(row);
}
