#pragma once

#include <QColor>
#include <QString>
#include <QMenu>


class QWidgetAction;

// A pop-up menu with a colour grid; kind 1 adds the gradient and pattern entries.
class CMenuColor : public QMenu
{
    Q_OBJECT
public:
    explicit CMenuColor(int kind, QWidget *parent = nullptr);

    // The grid colour at row 0..5, column 0..7.
    static QColor gridColor(int row, int column);
    static constexpr int GridRows = 6;
    static constexpr int GridColumns = 8;

signals:
    void colorSelected(QColor colour);
    void colorSelectedRadient(QString text);
    void colorSelectedPattern(QString text);
    void colorSelectedPicture(QString text);

public slots:
    void OnColorSelected();
    void OnTransprent(QAction *pAction);
    void OnMoreColor();
    void OnRadient();
    void OnPattern();

private:
    void buildMenu();

    int m_kind;
    QWidgetAction *m_gridAction = nullptr;
    QWidget *m_gridWidget = nullptr;
};
