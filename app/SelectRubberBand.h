#pragma once

#include <QRubberBand>

// The rectangle of a band selection on the canvas's viewport.
class SelectRubberBand : public QRubberBand
{
public:
    SelectRubberBand(Shape shape, QWidget *parent) : QRubberBand(shape, parent) {}

protected:
    void paintEvent(QPaintEvent *event) override { QRubberBand::paintEvent(event); }
};
