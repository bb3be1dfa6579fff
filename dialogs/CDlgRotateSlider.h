#pragma once

#include <QWidget>

class QSlider;
class QSpinBox;

// A rotation angle kept in step between a slider and a spin box.
class CDlgRotateSlider : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgRotateSlider(QWidget *parent = nullptr);

    int value() const { return m_value; }
    QSlider *slider() const { return m_slider; }
    QSpinBox *spinBox() const { return m_spin; }

signals:
    void RotatevalueChanged(int nValue);

public slots:
    void OnvalueChanged(int value);
    void OnSpinvalueChanged(int value);

private:
    QSlider *m_slider;
    QSpinBox *m_spin;
    int m_value = 0;
};
