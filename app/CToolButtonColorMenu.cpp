/*
 * Draws a tool button with a colour bar and handles presses on its two parts. The constructor
 * builds the menu for the button's kind and connects its signals. A plain colour picked in the
 * menu is stored, redraws the icon and is reported; gradient, pattern and picture choices are
 * passed on and change neither the stored colour nor the icon. A later press on the left part
 * therefore reports the last plain colour.
 */
#include "app/CToolButtonColorMenu.h"

#include "app/AppResources.h"
#include "app/CMenuColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

CToolButtonColorMenu::CToolButtonColorMenu(int kind, QColor colour, QWidget *parent)
    : QToolButton(parent), m_menu(new CMenuColor(kind == 2 ? 1 : 0, parent)), m_kind(kind), m_colour(colour)
{
    // Without a parent the menu would outlive nobody; the button owns it then.
    if (!parent)
        m_menu->setParent(this, m_menu->windowFlags());
    makeIcon();
    connect(m_menu, &CMenuColor::colorSelected, this, &CToolButtonColorMenu::OnColorSelect);
    connect(m_menu, &CMenuColor::colorSelectedRadient, this, &CToolButtonColorMenu::OncolorSelectedRadient);
    connect(m_menu, &CMenuColor::colorSelectedPattern, this, &CToolButtonColorMenu::OncolorSelectedPattern);
    connect(m_menu, &CMenuColor::colorSelectedPicture, this, &CToolButtonColorMenu::OncolorSelectedPicture);
}

void CToolButtonColorMenu::makeIcon()
{
    ensureAppResources();
    static const char *const pictures[] = {":/images/textcolor.png", ":/images/linecolor.png",
                                           ":/images/fillcolor.png"};
    QPixmap picture;
    if (m_kind >= 0 && m_kind <= 2) {
        picture.load(QString::fromLatin1(pictures[m_kind]));
        setIconSize(QSize(32, 24));
    }
    // Painting needs a real pixmap, so a failed load or another kind gets a transparent one that
    // still carries the colour bar.
    if (picture.isNull()) {
        picture = QPixmap(32, 24);
        picture.fill(Qt::transparent);
    }
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    // The bar fills rows 20 to 23, the bottom of a picture 24 pixels high.
    painter.drawRect(QRect(0, 20, 20, 4));
    painter.end();
    QIcon icon;
    icon.addPixmap(picture, QIcon::Normal, QIcon::Off);
    setIcon(icon);
}

void CToolButtonColorMenu::OnColorSelect(QColor clr)
{
    m_colour = clr;
    makeIcon();
    emit ColorSelected(clr);
}

void CToolButtonColorMenu::OncolorSelectedRadient(QString str)
{
    emit colorSelectedRadient(str);
}

void CToolButtonColorMenu::OncolorSelectedPattern(QString str)
{
    emit colorSelectedPattern(str);
}

void CToolButtonColorMenu::OncolorSelectedPicture(QString str)
{
    emit colorSelectedPicture(str);
}

void CToolButtonColorMenu::mousePressEvent(QMouseEvent *event)
{
    // QToolButton's own press handling is not called, so a mouse press does not lead to clicked().
    if (event->button() != Qt::LeftButton || !rect().contains(event->pos()))
        return;
    // A press at x 23 applies the colour, one at x 24 opens the menu.
    if (event->pos().x() >= ApplyWidth) {
        m_menu->exec(mapToGlobal(rect().bottomLeft()));
        return;
    }
    makeIcon();
    emit ColorSelected(m_colour);
}
