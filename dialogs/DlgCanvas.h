#pragma once

#include <QDialog>
#include <QSize>

// The canvas size dialog: eight preset sizes or a custom "width*length" text
// (shown height first), and the program-wide unit. Accepted, the unit and the
// size are stored in the settings.
class DlgCanvas : public QDialog
{
    Q_OBJECT
public:
    explicit DlgCanvas(QWidget *parent = nullptr);
    ~DlgCanvas() override;

    QSize canvasSize() const;

public slots:
    void accept() override;

private:
    struct Form;

    void fillPresets(bool millimetres);
    bool customSize(double *width, double *height) const;

    Form *ui;
};
