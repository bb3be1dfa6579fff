/*
 * Fills the album dock with one thumbnail per picture address and opens the picture window at the
 * one double-clicked. The frame's cache, keyed by address, links the two steps: fill stores
 * downloaded bytes there, and showImages reads them back. Replies may come after the list has
 * gone, so they work through the frame and a guarded list pointer, not through the panel object.
 */
#include "app/ModelAlbumPanel.h"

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

// Qt leaves roles from Qt::UserRole upwards to the application, so this one cannot clash with the
// icon or text roles.
constexpr int kPictureRole = Qt::UserRole + 1;

// Bytes that are empty or cannot be decoded give a fully transparent pixmap of the full size,
// which serves as the placeholder until a download arrives.
QPixmap thumbnail(const QByteArray &bytes, int width, int height)
{
    QPixmap pixmap(width, height);
    // Parts that no picture covers stay transparent, never left-over memory.
    pixmap.fill(Qt::transparent);
    QImage image;
    if (image.loadFromData(bytes)) {
        QPainter painter(&pixmap);
        // The picture is stretched to the target without keeping its proportions: a 400 x 200
        // picture in a 100 x 100 thumbnail is squeezed to half its width.
        painter.drawImage(QRect(0, 0, width, height), image);
    }
    return pixmap;
}

} // namespace

ModelAlbumPanel::ModelAlbumPanel(CMainFrame &frame) : m_frame(frame) {}

// The pictures arrive in the background; each thumbnail is filled in when its
// picture comes, so a slow or silent picture server never holds the window.
void ModelAlbumPanel::fill(const QJsonArray &urls)
{
    if (!m_frame.modelAlbumDock)
        return;
    const int width = CSVGContext::instance().value(QStringLiteral("PreViewImageWidth")).toInt();
    const int height = CSVGContext::instance().value(QStringLiteral("PreViewImageHeight")).toInt();
    auto *list = new QListWidget(&m_frame);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(width, height));
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setFlow(QListView::LeftToRight);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSpacing(1);
    // The handlers capture the frame, not this panel, which may be gone when they run; the double
    // click builds a fresh panel for itself.
    CMainFrame *frame = &m_frame;
    QObject::connect(list, &QListWidget::itemDoubleClicked, frame,
                     [frame, list](QListWidgetItem *item) { ModelAlbumPanel(*frame).showImages(list, item); });
    m_frame.modelAlbumDock->setWidget(list);
    // Leaves room for two thumbnails side by side: a width of 120 gives int(259.2) = 259, of which
    // the icons take 240.
    m_frame.modelAlbumDock->setFixedWidth(int(width * 2.16));
    m_frame.modelAlbumDock->setStyleSheet(QStringLiteral("QDockWidget::title { text-align: center; color: red; }"));
    m_frame.modelAlbumDock->setWindowTitle(
        CMainFrame::tr("Pictures are for reference only. Please verify with the actual vehicle"));

    QPointer<QListWidget> guard(list);
    for (const QJsonValue &value : urls) {
        const QString url = value.toString();
        auto *item = new QListWidgetItem(list);
        const QByteArray cached = m_frame.albumImageCache.value(url);
        item->setIcon(QIcon(thumbnail(cached, width, height)));
        item->setData(kPictureRole, cached);
        // The key is tested, not the bytes, so an address stored with an empty reply is not
        // fetched again.
        if (m_frame.albumImageCache.contains(url))
            continue;
        // The item has just appended itself to the list, so it is the last row. The reply looks
        // the item up by this row, which holds as long as rows are neither removed nor reordered.
        const int row = list->count() - 1;
        downloadBody(
            list, url,
            [frame, guard, row, url, width, height](const QByteArray &bytes) {
                // Caching comes before the guard test, so the bytes are kept for the next fill
                // even if the list has been destroyed meanwhile.
                frame->albumImageCache.insert(url, bytes);
                if (!guard || !guard->item(row))
                    return;
                guard->item(row)->setIcon(QIcon(thumbnail(bytes, width, height)));
                guard->item(row)->setData(kPictureRole, bytes);
            },
            [](const QString &) {});
    }
}

void ModelAlbumPanel::showImages(QListWidget *list, QListWidgetItem *item)
{
    if (!m_frame.imageWindow || !m_frame.currentView || !list || !item)
        return;
    QObject *viewer = nullptr;
    for (QObject *child : m_frame.imageWindow->findChildren<QObject *>()) {
        if (child->inherits("ImageViewer")) {
            viewer = child;
            break;
        }
    }
    if (!viewer)
        return;
    // The row is passed on as an index into these pictures, so albumUrls must have the order that
    // fill was given. A picture not yet loaded goes in as an empty array, which keeps the later
    // indices in step.
    QList<QByteArray> pictures;
    for (const QJsonValue &value : m_frame.currentView->albumUrls())
        pictures << m_frame.albumImageCache.value(value.toString());
    // The viewer lives above the window's library: it is reached by its slot's name.
    QMetaObject::invokeMethod(viewer, "setImagePaths", Q_ARG(QList<QByteArray>, pictures),
                              Q_ARG(int, list->row(item)));
    m_frame.imageWindow->show();
}
