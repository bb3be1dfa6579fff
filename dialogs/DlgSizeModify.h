#pragma once

#include <QDialog>
#include <QSizeF>
#include <QString>

// The resize dialog: the selection's size, a scale factor or a result size per
// axis, optionally with the aspect ratio kept. Texts are in the program's unit.
class DlgSizeModify : public QDialog
{
    Q_OBJECT
public:
    DlgSizeModify(const QSizeF &size, QWidget *parent = nullptr);
    ~DlgSizeModify() override;

    // The result size in millimetres; a side that is no positive number keeps the starting side.
    QSizeF resultSize() const;

private slots:
    void on_dsbScaleX_valueChanged(double value);
    void on_dsbScaleY_valueChanged(double value);
    void on_leResultSizeX_textEdited(const QString &text);
    void on_leResultSizeY_textEdited(const QString &text);

private:
    struct Form;

    void setAxis(bool x, double factor);
    void editResult(bool x, const QString &text);

    Form *ui;
    QSizeF m_size;
};
