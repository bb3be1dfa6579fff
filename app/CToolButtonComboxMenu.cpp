/*
 * Shows one row of a popup menu's picture as the button's icon: a left press opens the menu, whose
 * choice reaches Select, which stores the index, redraws the icon and only then emits OnSelected.
 */
#include "app/CToolButtonComboxMenu.h"

#include "app/CMenuCombox.h"

#include <QMouseEvent>
#include <QPixmap>

CToolButtonComboxMenu::CToolButtonComboxMenu(int kind, int index, QWidget *parent)
    : QToolButton(parent), m_menu(new CMenuCombox), m_index(index), m_kind(kind)
{
    m_menu->buildMenu(kind);
    connect(m_menu, &CMenuCombox::OnSelect, this, &CToolButtonComboxMenu::Select);
    updateIcon();
}

CToolButtonComboxMenu::~CToolButtonComboxMenu()
{
    // The menu was given no parent, so the button deletes it.
    delete m_menu;
}

void CToolButtonComboxMenu::updateIcon()
{
    const QPixmap picture(CMenuCombox::pictureFor(m_kind == 0 ? 0 : 1));
    const int rows = picture.height() / CMenuCombox::RowHeight;
    // A null pixmap has height 0 and so no rows, which clears the icon; with 5 rows, indexes 0 to
    // 4 pass.
    if (m_index < 0 || m_index >= rows) {
        setIcon(QIcon());
        return;
    }
    setIcon(QIcon(picture.copy(0, CMenuCombox::RowHeight * m_index, 100, CMenuCombox::RowHeight)));
}

void CToolButtonComboxMenu::Select(int nIndex)
{
    m_index = nIndex;
    updateIcon();
    emit OnSelected(nIndex);
}

void CToolButtonComboxMenu::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        m_menu->exec(mapToGlobal(rect().bottomLeft()));
}
