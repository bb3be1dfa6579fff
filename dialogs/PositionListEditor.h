#pragma once

#include <QComboBox>
#include <QJsonArray>

// A combo box of custom positions: the name in the application's language, the
// id under the user role, the position's colour behind it.
class PositionListEditor : public QComboBox
{
    Q_OBJECT
public:
    explicit PositionListEditor(QWidget *parent = nullptr);

public slots:
    void onCustomPositionsChanged(QJsonArray positions);
};
