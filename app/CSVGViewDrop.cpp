/*
 * Handles files, SVG text and pictures dropped on the canvas or the main window. Addresses are
 * looked at first and end a drop on the canvas: each local SVG path goes to the frame's
 * openDocument. Otherwise text is imported into the current document and encoded pictures are
 * inserted as image elements, both at the drop point in document coordinates. The main window
 * takes addresses only.
 */
#include "app/CSVGView.h"

#include "app/CMainFrame.h"
#include "edit/CSVGSelectionQueries.h"

#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace {

// Local SVG files among the dropped addresses (".svg" in any case after the first character).
QStringList droppedSvgFiles(const QMimeData *data)
{
    QStringList files;
    for (const QUrl &url : data->urls()) {
        // toLocalFile gives an empty string for an address that is not a local file, so web links
        // never match.
        const QString path = url.toLocalFile();
        if (path.indexOf(QLatin1String(".svg"), 0, Qt::CaseInsensitive) > 0)
            files << path;
    }
    return files;
}

} // namespace

void CSVGView::dragMoveEvent(QDragMoveEvent *event)
{
    // The scene takes no drops: the canvas handles them itself.
    event->acceptProposedAction();
}

void CSVGView::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    auto *frame = dynamic_cast<CMainFrame *>(m_frame);
    if (data->hasUrls()) {
        if (frame) {
            for (const QString &path : droppedSvgFiles(data))
                frame->openDocument(path);
        }
        // Reached even when no SVG file was among the addresses; text that came with them is not
        // read.
        return;
    }
    const QPoint p = event->pos();
    const QByteArray text = data->data(QStringLiteral("text"));
    if (!text.isEmpty()) {
        CSVGDocument dropped;
        // The text is parsed into a separate document and written out again, so the import gets
        // the parser's own SVG output, not the raw text.
        dropped.loadFromText(QString::fromUtf8(text), false);
        const QPoint q = CSVGSelectionQueries::mapToDocument(&m_document, m_session, p.x(), p.y());
        m_document.importAtPosition(dropped.toSvgText(), CSVGPoint(q.x(), q.y()));
    }
    static const char *const kinds[] = {"jpg",  "bmp",  "png", "jpeg", "gif", "tiff", "jfif",
                                        "tif",  "pcx",  "tga", "exif", "fpx", "avif"};
    for (const char *kind : kinds) {
        const QByteArray base64 = data->data(QStringLiteral("text") + QLatin1String(kind));
        if (base64.isEmpty())
            continue;
        const QImage image = QImage::fromData(QByteArray::fromBase64(base64));
        const QPoint q = CSVGSelectionQueries::mapToDocument(&m_document, m_session, p.x(), p.y());
        const int w = image.width(), h = image.height();
        // The picture is centred on the drop point: 100 by 50 pixels dropped at (200, 300) gives x
        // 150 and y 275.
        m_document.insertSvgFragment(
            QStringLiteral("<image x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" xlink:href=\"data:image/%5; base64, %6\"/>")
                .arg(q.x() - w / 2)
                .arg(q.y() - h / 2)
                .arg(w)
                .arg(h)
                .arg(QLatin1String(kind), QString::fromLatin1(base64)));
    }
    if (frame)
        frame->updateActions();
    if (m_document.isSceneDirty())
        repaint();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CMainFrame::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    for (const QString &path : droppedSvgFiles(event->mimeData()))
        openDocument(path);
}
