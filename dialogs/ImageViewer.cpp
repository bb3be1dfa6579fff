#include "dialogs/ImageViewer.h"
#include "trace/ImageFile.h"

#include <QBuffer>
#include <QGraphicsOpacityEffect>
#include <QGraphicsPixmapItem>

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>

namespace {

const char kButtonStyle[] = "QPushButton {   background: rgba(30, 30, 46, 180);   color: white;   border: 1px solid "
                            "#cba6f7;   border-radius: 20px;}QPushButton:hover {   background: rgba(49, 50, 68, 220);}";

QPushButton *roundButton(const QString &text, const QString &tip, QWidget *parent, QGraphicsOpacityEffect **effect)
{
    auto *button = new QPushButton(text, parent);
    button->setToolTip(tip);
    button->setFixedSize(40, 40);
    button->setStyleSheet(QString::fromLatin1(kButtonStyle));
    *effect = new QGraphicsOpacityEffect(button);
    (*effect)->setOpacity(0.0);
    button->setGraphicsEffect(*effect);
    return button;
}

} // namespace

ImageViewer::ImageViewer(QWidget *parent) : QGraphicsView(parent)
{
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setFrameShape(QFrame::NoFrame);
    setScene(new QGraphicsScene(this));
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("background: #1e1e2e;"));
    setMouseTracking(true);

    m_counter = new QLabel(this);
    m_counter->setStyleSheet(QStringLiteral(
        "QLabel {background-color: rgba(0, 0, 0, 120);color: white;padding: 5px 10px;border-radius: 10px;font: "
        "10pt 'Segoe UI';}"));
    m_counter->setAlignment(Qt::AlignCenter);
    m_counter->setFixedSize(100, 30);
    m_counter->hide();

    m_previous = roundButton(QStringLiteral("<"), tr("Previous"), this, &m_previousEffect);
    m_next = roundButton(QStringLiteral(">"), tr("Next"), this, &m_nextEffect);
    connect(m_previous, &QPushButton::clicked, this, &ImageViewer::showPrevious);
    connect(m_next, &QPushButton::clicked, this, &ImageViewer::showNext);
    placeControls();
}

void ImageViewer::setImagePaths(const QList<QByteArray> &images, int index)
{
    m_images = images;
    m_index = index;
    showImage();
}

void ImageViewer::setImagePaths(const QList<QByteArray> &images)
{
    if (images.isEmpty())
        return;
    setImagePaths(images, 0);
}

QImage ImageViewer::placeholder()
{
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Arial"), 24));
    painter.drawText(image.rect(), Qt::AlignCenter, tr("Image Not Found"));
    return image;
}

void ImageViewer::showImage()
{
    if (m_images.isEmpty())
        return;
    // The index stays inside the list, so the counter never reads past the end.
    m_index = qBound(0, m_index, m_images.size() - 1);
    scene()->clear();
    m_item = nullptr;

    QByteArray data = m_images.at(m_index);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Album pictures are downloads: a huge declared size is not decoded at all.
    QImage image = Vennor::ImageFile::load(&buffer, MaxPixels);
    if (image.isNull())
        image = placeholder();

    m_item = scene()->addPixmap(QPixmap::fromImage(image));
    scene()->setSceneRect(m_item->boundingRect());
    fitItem();

    if (m_images.size() >= 2) {
        m_counter->setText(QStringLiteral("%1/%2").arg(m_index + 1).arg(m_images.size()));
        m_counter->show();
    } else {
        m_counter->hide();
    }
}

void ImageViewer::fitItem()
{
    if (!m_item)
        return;
    fitInView(m_item, Qt::KeepAspectRatio);
    resetTransform();
}

void ImageViewer::showPrevious()
{
    if (m_images.isEmpty() || m_index <= 0)
        return;
    --m_index;
    showImage();
}

void ImageViewer::showNext()
{
    if (m_images.isEmpty() || m_index >= m_images.size() - 1)
        return;
    ++m_index;
    showImage();
}

void ImageViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: showPrevious(); break;
    case Qt::Key_Right:
    case Qt::Key_Down: showNext(); break;
    default: QGraphicsView::keyPressEvent(event);
    }
}

void ImageViewer::fade(QGraphicsOpacityEffect *effect, double to)
{
    auto *animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(300);
    animation->setStartValue(effect->opacity());
    animation->setEndValue(to);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ImageViewer::mouseMoveEvent(QMouseEvent *event)
{
    QGraphicsView::mouseMoveEvent(event);
    const double x = event->pos().x();
    if (x < width() * 0.15) {
        fade(m_previousEffect, 1.0);
    } else if (x > width() * 0.85) {
        fade(m_nextEffect, 1.0);
    } else {
        fade(m_previousEffect, 0.0);
        fade(m_nextEffect, 0.0);
    }
}

void ImageViewer::leaveEvent(QEvent *event)
{
    QGraphicsView::leaveEvent(event);
    fade(m_previousEffect, 0.0);
    fade(m_nextEffect, 0.0);
}

void ImageViewer::wheelEvent(QWheelEvent *event)
{
    const double factor = event->angleDelta().y() < 0 ? 1.0 / 1.15 : 1.15;
    scale(factor, factor);
}

void ImageViewer::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    fitItem();
    placeControls();
}

void ImageViewer::placeControls()
{
    const int y = (height() - m_previous->height()) / 2;
    m_previous->move(20, y);
    m_next->move(width() - 20 - m_next->width(), y);
    m_counter->move(20, 20);
}
