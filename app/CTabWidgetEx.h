#pragma once

#include <QTabWidget>

// The main window's tab widget.
class CTabWidgetEx : public QTabWidget
{
    Q_OBJECT
public:
    using QTabWidget::QTabWidget;
};
