#pragma once

#include <QString>
#include <QWidget>

// A form's widget, made under parent with its object name (and fixed geometry).
template <class W>
W *formWidget(QWidget *parent, const QString &name)
{
    auto *widget = new W(parent);
    widget->setObjectName(name);
    return widget;
}

template <class W>
W *formWidget(QWidget *parent, const QString &name, int x, int y, int width, int height)
{
    W *widget = formWidget<W>(parent, name);
    widget->setGeometry(x, y, width, height);
    return widget;
}
