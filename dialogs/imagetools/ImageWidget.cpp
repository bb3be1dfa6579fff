/*
 * Shows a picture at a chosen scale and lets the user drag the corners of a region on it. The
 * region is kept in picture pixels: scaled() turns corners into widget pixels for painting and hit
 * tests, and a corner drag divides by the scale to get back. A left press picks the handle, moves
 * apply it and report the region's size, and the release ends the drag. With space held, a press
 * and the moves after it emit scroll steps instead, and the wheel zooms.
 */
#include "dialogs/imagetools/ImageWidget.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// In widget pixels, so a handle is as easy to catch at a small scale as at a large one.
constexpr double kHandleReach = 6.0;
constexpr int kMinRoiSide = 10;

// Corners are tried 0, 3, 1, 2 when a press looks for a handle.
constexpr int kTestOrder[4] = {0, 3, 1, 2};
constexpr int kHandleOf[4] = {ImageWidget::Corner0, ImageWidget::Corner1, ImageWidget::Corner2,
                              ImageWidget::Corner3};

int cornerOf(int handle)
{
    for (int i = 0; i < 4; ++i)
        if (kHandleOf[i] == handle)
            return i;
    // Inside and Outside belong to no corner, so a drag begun inside the region leaves it
    // unchanged.
    return -1;
}

} // namespace

ImageWidget::ImageWidget(QWidget *parent) : QLabel(parent), m_roi(emptyRoi())
{
    // Without tracking, moves arrive only while a button is held, and the hover cursors would not
    // change.
    setMouseTracking(true);
    // Space and Delete reach the widget only while it has the keyboard focus.
    setFocusPolicy(Qt::StrongFocus);
    m_menu = new QMenu(this);
    QAction *remove = m_menu->addAction(tr("Delete"));
    m_menu->addAction(tr("Save"));
    connect(remove, &QAction::triggered, this, [this] { setRoi(emptyRoi()); });
}

QPolygon ImageWidget::emptyRoi()
{
    return QPolygon(QVector<QPoint>(4, QPoint(0, 0)));
}

void ImageWidget::setImage(const QImage &image)
{
    m_image = image;
    setMinimumSize(int(m_image.width() * m_scale), int(m_image.height() * m_scale));
    update();
}

void ImageWidget::setRoi(const QPolygon &roi)
{
    // hitTest() indexes corners 0 to 3 without a check, so a polygon of another size must not be
    // stored.
    m_roi = roi.size() == 4 ? roi : emptyRoi();
    update();
}

void ImageWidget::setScale(double scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        return;
    m_scale = std::clamp(scale, kMinScale, kMaxScale);
    // Setting the same picture again recomputes the minimum size for the new scale and repaints.
    setImage(m_image);
}

void ImageWidget::zoomIn()
{
    setScale(m_scale * 1.1);
}

void ImageWidget::zoomOut()
{
    // Not the inverse of zoomIn(): one step in and one out leave 1.1 * 0.9 = 0.99 of the scale.
    setScale(m_scale * 0.9);
}

QPoint ImageWidget::scaled(const QPoint &corner) const
{
    return QPoint(int(std::lround(corner.x() * m_scale)), int(std::lround(corner.y() * m_scale)));
}

QPolygon ImageWidget::scaledRoi() const
{
    QPolygon polygon;
    for (const QPoint &p : m_roi)
        polygon << scaled(p);
    return polygon;
}

// The first corner of kTestOrder within reach wins where handles overlap; an empty region pressed
// near the origin therefore gives Corner0. Only a corner hit sets the cursor here, the other two
// results leave it to the caller.
int ImageWidget::hitTest(const QPoint &position)
{
    for (int corner : kTestOrder) {
        const QPoint d = scaled(m_roi[corner]) - position;
        if (std::hypot(d.x(), d.y()) < kHandleReach) {
            setCursor(Qt::CrossCursor);
            return kHandleOf[corner];
        }
    }
    return scaledRoi().containsPoint(position, Qt::OddEvenFill) ? Inside : Outside;
}

bool ImageWidget::onStoredCorner(const QPoint &position) const
{
    return std::find(m_roi.begin(), m_roi.end(), position) != m_roi.end();
}

void ImageWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QLabel::mousePressEvent(event);
    // Tested before the handles, so that a press with space held cannot start a corner drag.
    if (m_panning) {
        setCursor(Qt::ClosedHandCursor);
        m_lastPanPosition = event->globalPos();
        return;
    }
    const int handle = hitTest(event->pos());
    if (handle == Outside) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    m_lastPosition = event->pos();
    m_dragging = true;
    m_handle = handle;
}

void ImageWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_editable)
        return;
    if (!(event->buttons() & Qt::LeftButton)) {
        const int handle = hitTest(event->pos());
        if (handle == Outside)
            setCursor(Qt::ArrowCursor);
        else if (handle == Inside)
            setCursor(Qt::OpenHandCursor);
        return;
    }
    if (m_dragging) {
        const int corner = cornerOf(m_handle);
        if (corner >= 0) {
            QPolygon moved = m_roi;
            moved[corner] = QPoint(int(std::lround(event->pos().x() / m_scale)),
                                   int(std::lround(event->pos().y() / m_scale)));
            // The bounding rectangle counts both end pixels: corners at x 20 and 29 make a width
            // of 10 and pass, 20 and 28 do not. A refused position keeps the last accepted region.
            const QRect box = moved.boundingRect();
            if (box.width() >= kMinRoiSide && box.height() >= kMinRoiSide)
                m_roi = moved;
        }
        m_lastPosition = event->pos();
    } else if (m_panning) {
        // Global positions, as scrolling may move the widget itself under the cursor.
        const QPoint step = event->globalPos() - m_lastPanPosition;
        emit scrollChange(step.x(), step.y());
        m_lastPanPosition = event->globalPos();
    }
    update();
    const QRect box = m_roi.boundingRect();
    emit roiRectChange(box.width(), box.height());
}

void ImageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (onStoredCorner(event->pos()))
        setCursor(Qt::ArrowCursor);
    m_dragging = false;
    QLabel::mouseReleaseEvent(event);
}

void ImageWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        setRoi(emptyRoi());
    } else if (event->key() == Qt::Key_Space) {
        m_panning = true;
    } else {
        QLabel::keyPressEvent(event);
    }
}

void ImageWidget::keyReleaseEvent(QKeyEvent *event)
{
    // A held key can send repeated releases; taking those as real would end panning while space is
    // still down.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        m_panning = false;
    else
        QLabel::keyReleaseEvent(event);
}

void ImageWidget::wheelEvent(QWheelEvent *event)
{
    if (!m_panning)
        return QLabel::wheelEvent(event);
    setScale(m_scale * (event->angleDelta().y() > 0 ? 1.1 : 0.9));
    event->accept();
}

void ImageWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() rather than exec(): no nested event loop.
    if (onStoredCorner(event->pos()))
        m_menu->popup(event->globalPos());
    event->accept();
}

void ImageWidget::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QRectF(0, 0, m_image.width() * m_scale, m_image.height() * m_scale), m_image);
    const QRect box = m_roi.boundingRect();
    if (!m_editable || box.width() == 0 || box.height() == 0)
        return;
    QPen pen(Qt::red);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(scaledRoi(), Qt::OddEvenFill);
    for (const QPoint &corner : scaledRoi())
        painter.fillRect(QRect(corner.x() - 3, corner.y() - 3, 6, 6), Qt::red);
}
