#pragma once

#include <QImage>
#include <QList>
#include <QTransform>

class CSVGElement;
class CSVGView;
class QPainter;

// The selection while the canvas drags it: painted once into an image of the
// viewport, then shown moved by the drag the document holds, so that a mouse move
// costs one image and not a write of every selected shape.
//
// A press on the selection starts the image; each repaint paints shapes into it
// for a short time only and asks for the next repaint until all are in, so that
// neither the press nor the first move waits for thousands of shapes.
class CanvasDragLayer
{
public:
    explicit CanvasDragLayer(CSVGView *view) : m_view(view) {}

    // A press on the selection: a drag of it may follow. On the selection as it
    // stood before the press, the image is begun at once (its memory touched now, not
    // by the first move); on shapes the press selected, at the next repaint.
    void prepare(bool onKeptSelection = false);
    // Paints the dragged selection over the viewport while a drag is held; forgets
    // the image once the button is up.
    void paint(QPainter *painter);
    bool isShown() const { return m_shown; }
    // True while shapes of the selection remain to be painted into the image.
    bool isPainting() const { return m_started && m_next < m_selection.size(); }

    // The time a repaint on screen spends on shapes of the image.
    static constexpr int kPaintBudgetMs = 5;

private:
    void start();
    // Paints shapes into the image until the budget ends (all of them when negative).
    void paintShapes(int budgetMs);
    void reset();

    CSVGView *m_view;
    QImage m_image;
    // True while the image holds the selection of the press under way.
    bool m_started = false;
    bool m_prepared = false;
    bool m_shown = false;
    // The selection the image shows (its list shared with the drawing's while that
    // stays as it was) and the next of its shapes to paint.
    QList<CSVGElement *> m_selection;
    int m_next = 0;
    // The view's transform the image was painted for.
    QTransform m_viewTransform;
};
