/*
 * Fills the album dock with thumbnails and hands full pictures to the image viewer. Picture bytes
 * are kept in albumImageCache under their URL, shared by both steps: the list draws its icons from
 * them, and a double click collects them for the viewer. A row number links a thumbnail to its
 * picture, so list and URL array have to keep the same order.
 */
#include "app/CMainFrame.h"

#include "app/CSVGView.h"
#include "cloud/BodyDownload.h"
#include "svg/context/CSVGContext.h"

#include <QDockWidget>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace {

constexpr int kPictureRole = Qt::UserRole + 1;

// Bytes that are empty or no readable picture give a blank pixmap of the full size, so the row
// keeps its place until the download arrives. A picture is stretched to width by height; its
// proportions are not kept.
QPixmap thumbnail(const QByteArray &bytes, int width, int height)
{
    QPixmap pixmap(width, height);
    // Parts that no picture covers stay transparent, never left-over memory.
    pixmap.fill(Qt::transparent);
    QImage image;
    if (image.loadFromData(bytes)) {
        QPainter painter(&pixmap);
        painter.drawImage(QRect(0, 0, width, height), image);
    }
    return pixmap;
}

} // namespace

// The pictures arrive in the background; each thumbnail is filled in when its
// picture comes, so a slow or silent picture server never holds the window.
void CMainFrame::fillModelAlbum(const QJsonArray &urls)
{
    if (!modelAlbumDock)
        return;
    const int width = CSVGContext::instance().value(QStringLiteral("PreViewImageWidth")).toInt();
    const int height = CSVGContext::instance().value(QStringLiteral("PreViewImageHeight")).toInt();
    auto *list = new QListWidget(this);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(width, height));
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setFlow(QListView::LeftToRight);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSpacing(1);
    connect(list, &QListWidget::itemDoubleClicked, this,
            [this, list](QListWidgetItem *item) { showAlbumImages(list, item); });
    modelAlbumDock->setWidget(list);
    // The dock follows the configured thumbnail width: 100 gives 216, the fraction being cut off.
    modelAlbumDock->setFixedWidth(int(width * 2.16));
    modelAlbumDock->setStyleSheet(QStringLiteral("QDockWidget::title { text-align: center; color: red; }"));
    modelAlbumDock->setWindowTitle(tr("Pictures are for reference only. Please verify with the actual vehicle"));

    QPointer<QListWidget> guard(list);
    for (const QJsonValue &value : urls) {
        const QString url = value.toString();
        auto *item = new QListWidgetItem(list);
        const QByteArray cached = albumImageCache.value(url);
        item->setIcon(QIcon(thumbnail(cached, width, height)));
        item->setData(kPictureRole, cached);
        // The test is on the key, not on the bytes: an entry with an empty body also counts as
        // fetched.
        if (albumImageCache.contains(url))
            continue;
        const int row = list->count() - 1;
        downloadBody(
            list, url,
            [this, guard, row, url, width, height](const QByteArray &bytes) {
                // The cache is filled before the guard is tested, so a picture that arrives after
                // its list is gone still serves the next list.
                albumImageCache.insert(url, bytes);
                if (!guard || !guard->item(row))
                    return;
                guard->item(row)->setIcon(QIcon(thumbnail(bytes, width, height)));
                guard->item(row)->setData(kPictureRole, bytes);
            },
            [](const QString &) {});
    }
}

void CMainFrame::showAlbumImages(QListWidget *list, QListWidgetItem *item)
{
    if (!imageWindow || !currentView || !list || !item)
        return;
    QObject *viewer = nullptr;
    for (QObject *child : imageWindow->findChildren<QObject *>()) {
        if (child->inherits("ImageViewer")) {
            viewer = child;
            break;
        }
    }
    if (!viewer)
        return;
    // A picture not yet downloaded goes in as an empty array instead of being skipped; otherwise
    // the row passed as start index would point at a different picture.
    QList<QByteArray> pictures;
    for (const QJsonValue &value : currentView->albumUrls())
        pictures << albumImageCache.value(value.toString());
    // The viewer lives above the window's library: it is reached by its slot's name.
    QMetaObject::invokeMethod(viewer, "setImagePaths", Q_ARG(QList<QByteArray>, pictures),
                              Q_ARG(int, list->row(item)));
    imageWindow->show();
}
