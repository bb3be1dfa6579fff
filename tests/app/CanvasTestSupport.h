/*
 * Drives a real canvas view through Qt events, so a test exercises the view's own input handling.
 * The fixture shows a view wired to a recording host, and the input helpers it inherits turn
 * document points into viewport pixels at the moment of each call, so tests may zoom or scroll
 * between calls. The helpers use the view pointer that SetUp fills, so it has to run first.
 */
#pragma once

#include "edit/EditTestSupport.h"

#include "app/CSVGScene.h"
#include "app/CSVGView.h"
#include "app/CanvasHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

// A host window that only counts what the canvas asks of it.
class RecordingHost : public CanvasHost
{
public:
    CSVGRect canvasRect() const override { return CSVGRect(0, 0, 400, 200); }
    void updateSizeFields(double length, double height) override { size = QSizeF(length, height); }
    void showCoordinates(const QPointF &p) override { coordinates = p; }
    void updateActions() override { ++actionRefreshes; }
    PastePreview *pastePreview() override { return preview; }
    // Stays null unless a test sets it; the host does not delete it.
    PastePreview *preview = nullptr;
    QSizeF size;
    QPointF coordinates;
    int actionRefreshes = 0;
};

// Real mouse, wheel and key events on a canvas's viewport, at document points.
class CanvasInput
{
public:
    // Rounds to whole pixels: at a scale of 4, points less than a quarter unit apart can give the
    // same pixel.
    QPoint at(const QPointF &documentPoint) const { return view->mapFromScene(documentPoint); }

    void send(QEvent *event) { QApplication::sendEvent(view->viewport(), event); }
    void press(const QPointF &p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        QMouseEvent e(QEvent::MouseButtonPress, at(p), view->viewport()->mapToGlobal(at(p)), button, button, mods);
        send(&e);
        // Remembered so that later moves report the button as held. It replaces the earlier value,
        // so one button at a time is tracked.
        buttons = button;
    }
    void move(const QPointF &p, Qt::KeyboardModifiers mods = {})
    {
        QMouseEvent e(QEvent::MouseMove, at(p), view->viewport()->mapToGlobal(at(p)), Qt::NoButton, buttons, mods);
        send(&e);
    }
    void release(const QPointF &p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        QMouseEvent e(QEvent::MouseButtonRelease, at(p), view->viewport()->mapToGlobal(at(p)), button, Qt::NoButton,
                      mods);
        send(&e);
        buttons = Qt::NoButton;
    }
    // Press, a few moves along the way, release.
    void dragMouse(const QPointF &from, const QPointF &to, Qt::KeyboardModifiers mods = {})
    {
        press(from, Qt::LeftButton, mods);
        // Dividing by 4.0 keeps the fraction: from x 60 to 80 the moves go to 65, 70, 75 and 80,
        // so the release comes where the last move ended.
        for (int i = 1; i <= 4; ++i)
            move(from + (to - from) * (i / 4.0), mods);
        release(to, Qt::LeftButton, mods);
    }
    void click(const QPointF &p, Qt::KeyboardModifiers mods = {})
    {
        press(p, Qt::LeftButton, mods);
        release(p, Qt::LeftButton, mods);
    }
    void wheel(int delta, const QPointF &p, Qt::MouseButtons held = Qt::NoButton)
    {
        const QPoint pos = at(p);
        QWheelEvent e(QPointF(pos), QPointF(view->viewport()->mapToGlobal(pos)), QPoint(), QPoint(0, delta), held,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        send(&e);
    }
    void key(int k, Qt::KeyboardModifiers mods = {})
    {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        // Goes to the view itself, not its viewport, and needs no keyboard focus.
        QApplication::sendEvent(view, &e);
    }

    CSVGView *view = nullptr;
    Qt::MouseButtons buttons = Qt::NoButton;
};

// A shown canvas at four pixels per document unit, centred on (100, 50), that
// takes real events on its viewport at document points.
class CanvasFixture : public ::testing::Test, public CanvasInput
{
protected:
    void SetUp() override
    {
        view = new CSVGView(&host);
        view->resize(800, 600);
        view->show();
        QApplication::processEvents();
        view->setTransform(QTransform::fromScale(4, 4));
        // Centred after scaling, since the scroll position depends on the transform.
        view->centerOn(100, 50);
        QApplication::processEvents();
    }
    // Deletes whichever view is current, so a test may delete the view and call SetUp again
    // midway.
    void TearDown() override { delete view; }

    CSVGDocument &doc() { return view->document(); }

    CSVGElement *addRect(double x, double y, double w, double h)
    {
        // QString::number keeps six significant digits, so 123.4567 is stored as 123.457.
        CSVGElement *e = addElement(doc(), "rect", {{"x", QString::number(x)}, {"y", QString::number(y)},
                                                     {"width", QString::number(w)}, {"height", QString::number(h)},
                                                     {"fill", "#FFFFFF"}, {"stroke", "#000000"}});
        doc().ensureIds();
        doc().emitChanged();
        return e;
    }

    RecordingHost host;
};
