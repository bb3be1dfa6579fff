#pragma once

#include <QWidget>

// The page of the last tab: selecting it creates a new drawing.
class CNewFileView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};
