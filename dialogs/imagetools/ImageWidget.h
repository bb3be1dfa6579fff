/*
 * Holds a picture, its region, the scale and the state of the mouse gesture under way. The setters
 * for picture, region and scale repaint at once, while changes made with the mouse are reported
 * through the two signals.
 */
#pragma once

#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QPolygon>

class QMenu;

// The picture with its editable four-cornered region of interest (ROI), in
// picture pixels; drawn scaled, dragged by its corners, panned with space.
class ImageWidget : public QLabel
{
    Q_OBJECT
public:
    // Hit-test results: corners 0, 1, 2, 3 are handles 4, 5, 7, 6.
    enum Handle { Corner0 = 4, Corner1 = 5, Corner3 = 6, Corner2 = 7, Inside = 8, Outside = 9 };
    // setScale() clamps to these limits, and ignores a scale that is not finite or not above zero.
    static constexpr double kMinScale = 1.0 / 32;
    static constexpr double kMaxScale = 32.0;

    explicit ImageWidget(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    void setRoi(const QPolygon &roi);
    QPolygon roi() const { return m_roi; }
    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }
    void setScale(double scale);
    double scale() const { return m_scale; }
    // Takes widget pixels; not const because it sets the cursor over a corner.
    int hitTest(const QPoint &position);
    // Four corners at the origin: no region.
    static QPolygon emptyRoi();

public slots:
    void zoomIn();
    void zoomOut();

signals:
    // Sent for left-button moves while editable, even if the region stayed the same; setRoi() does
    // not send it.
    void roiRectChange(int pixelWidth, int pixelHeight);
    void scrollChange(int width, int height);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint scaled(const QPoint &corner) const;
    QPolygon scaledRoi() const;
    bool onStoredCorner(const QPoint &position) const;

    QImage m_image;
    // Four points at all times, in picture pixels.
    QPolygon m_roi;
    double m_scale = 1.0;
    bool m_editable = false;
    bool m_dragging = false;
    // Counts only while m_dragging is set.
    int m_handle = Outside;
    QPoint m_lastPosition;
    QPoint m_lastPanPosition;
    bool m_panning = false;
    QMenu *m_menu = nullptr;
};
