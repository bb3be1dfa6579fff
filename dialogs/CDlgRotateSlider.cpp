/*
 * Whichever control the user moves updates m_value, then the other control, then emits one
 * RotatevalueChanged. Both share the range -180 to 180, so neither clamps the other's value.
 */
#include "dialogs/CDlgRotateSlider.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QSpinBox>

CDlgRotateSlider::CDlgRotateSlider(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_spin = new QSpinBox(this);
    m_slider->setRange(-180, 180);
    m_spin->setRange(-180, 180);
    m_spin->setSuffix(QStringLiteral("°"));
    layout->addWidget(m_slider);
    layout->addWidget(m_spin);
    connect(m_slider, &QSlider::valueChanged, this, &CDlgRotateSlider::OnvalueChanged);
    connect(m_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &CDlgRotateSlider::OnSpinvalueChanged);
}

void CDlgRotateSlider::OnvalueChanged(int value)
{
    if (value == m_value)
        return;
    // Set before the spin box: its setValue(30) re-enters OnSpinvalueChanged, which finds 30
    // already stored and stops.
    m_value = value;
    m_spin->setValue(value);
    emit RotatevalueChanged(value);
}

void CDlgRotateSlider::OnSpinvalueChanged(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    m_slider->setValue(value);
    emit RotatevalueChanged(value);
}
