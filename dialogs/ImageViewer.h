#pragma once

#include <QByteArray>
#include <QGraphicsView>
#include <QList>

class QGraphicsOpacityEffect;
class QGraphicsPixmapItem;
class QLabel;
class QPushButton;

// Shows one of a list of encoded pictures at a time, with fading "Previous" and
// "Next" buttons, a position counter, arrow keys and wheel zoom.
class ImageViewer : public QGraphicsView
{
    Q_OBJECT
public:
    explicit ImageViewer(QWidget *parent = nullptr);

    // Pictures declared larger than this many pixels show the placeholder undecoded.
    static constexpr qint64 MaxPixels = 100000000;

    int index() const { return m_index; }
    int count() const { return m_images.size(); }
    QGraphicsPixmapItem *currentItem() const { return m_item; }
    QLabel *counterLabel() const { return m_counter; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QGraphicsOpacityEffect *previousEffect() const { return m_previousEffect; }
    QGraphicsOpacityEffect *nextEffect() const { return m_nextEffect; }

public slots:
    // Reached by name from the main window, which does not know this class.
    void setImagePaths(const QList<QByteArray> &images, int index);
    void setImagePaths(const QList<QByteArray> &images);
    void showPrevious();
    void showNext();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showImage();
    void fitItem();
    void placeControls();
    void fade(QGraphicsOpacityEffect *effect, double to);
    static QImage placeholder();

    QList<QByteArray> m_images;
    int m_index = 0;
    QGraphicsPixmapItem *m_item = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QGraphicsOpacityEffect *m_previousEffect = nullptr;
    QGraphicsOpacityEffect *m_nextEffect = nullptr;
};
