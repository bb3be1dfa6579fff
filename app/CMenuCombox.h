#pragma once

#include <QMenu>

class QWidgetAction;

// A pop-up menu of line-width (kind 0) or line-type (kind 1) pictures, one row per index.
class CMenuCombox : public QMenu
{
    Q_OBJECT
public:
    CMenuCombox();

    void buildMenu(int kind);

    // The picture of a kind and its number of 20-pixel rows.
    static QString pictureFor(int kind);
    static constexpr int RowHeight = 20;

signals:
    void OnSelect(int nIndex);

public slots:
    void OnSelected();

private:
    QWidgetAction *m_listAction = nullptr;
    QWidget *m_listWidget = nullptr;
};
