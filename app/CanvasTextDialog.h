#pragma once

#include <QDialog>
#include <QPointF>

// The text tool's modeless dialog as the canvas sees it: the canvas hands it
// the point picked after its "Get Position" request.
class CanvasTextDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;
    virtual void setPosition(const QPointF &point) = 0;
};
