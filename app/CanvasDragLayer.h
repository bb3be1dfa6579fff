#pragma once

#include <QImage>
#include <QTransform>

class CSVGView;
class QPainter;

// The selection while the canvas drags it: painted once into an image of the
// viewport when the drag starts, then shown moved by the drag the document holds,
// so that a mouse move costs one image and not a write of every selected shape.
class CanvasDragLayer
{
public:
    explicit CanvasDragLayer(CSVGView *view) : m_view(view) {}

    // Paints the dragged selection over the viewport while a drag is held; forgets
    // the image once none is.
    void paint(QPainter *painter);
    bool isShown() const { return !m_image.isNull(); }

private:
    void build();

    CSVGView *m_view;
    QImage m_image;
    // The view's transform the image was painted for.
    QTransform m_viewTransform;
};
