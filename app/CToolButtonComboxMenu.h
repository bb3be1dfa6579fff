#pragma once

#include <QToolButton>

class CMenuCombox;

// A line-width (kind 0) or line-type button that shows the chosen row's picture.
class CToolButtonComboxMenu : public QToolButton
{
    Q_OBJECT
public:
    CToolButtonComboxMenu(int kind, int index, QWidget *parent = nullptr);
    ~CToolButtonComboxMenu() override;

    int index() const { return m_index; }
    CMenuCombox *comboMenu() const { return m_menu; }

signals:
    void OnSelected(int nIndex);

public slots:
    void Select(int nIndex);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void updateIcon();

    CMenuCombox *m_menu;
    int m_index;
    int m_kind;
};
