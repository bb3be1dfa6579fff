/*
 * Builds a colour menu and reports the choice through signals. Each colour entry carries its
 * QColor as action data, and one shared slot reads it back from the action that fired. The
 * remaining entries close the menu first and then ask a chooser or the installed dialog factory,
 * emitting only when a usable result comes back.
 */
#include "app/CMenuColor.h"

#include "app/DrawingDialogFactory.h"
#include "app/UserChooser.h"

#include <QGridLayout>
#include <QPixmap>
#include <QToolButton>
#include <QWidgetAction>

CMenuColor::CMenuColor(int kind, QWidget *parent) : QMenu(parent), m_kind(kind)
{
    buildMenu();
}

// Computes the palette instead of storing it: red depends on the half of the grid and on odd or
// even columns, green on the column pair, blue on the row within its half. Row 4, column 5 gives
// red 255, green greens[2] = 170 and blue blues[1] = 127.
QColor CMenuColor::gridColor(int row, int column)
{
    // The one cell off the formula, which would give (170, 255, 0) here.
    if (row == 0 && column == 7)
        return QColor(170, 250, 0);
    const bool odd = column % 2 != 0;
    const int red = row < 3 ? (odd ? 170 : 0) : (odd ? 255 : 85);
    static const int greens[] = {0, 85, 170, 255};
    static const int blues[] = {0, 127, 255};
    return QColor(red, greens[(column / 2) % 4], blues[row % 3]);
}

void CMenuColor::buildMenu()
{
    QAction *transparent = addAction(QString());
    transparent->setIconText(tr("transparent"));
    transparent->setText(tr("transparent"));
    transparent->setData(QColor(Qt::transparent));
    connect(transparent, &QAction::triggered, this, &CMenuColor::OnColorSelected);
    addSeparator();

    m_gridAction = new QWidgetAction(this);
    m_gridWidget = new QWidget(this);
    auto *grid = new QGridLayout(m_gridWidget);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    for (int row = 0; row < GridRows; ++row) {
        for (int column = 0; column < GridColumns; ++column) {
            const QColor colour = gridColor(row, column);
            QPixmap swatch(20, 20);
            swatch.fill(colour);
            auto *button = new QToolButton(m_gridWidget);
            button->setFixedSize(20, 20);
            button->setIconSize(QSize(20, 20));
            // The button owns its action, and the action's data is the link from a swatch to its
            // colour in OnColorSelected().
            auto *action = new QAction(QIcon(swatch), QString(), button);
            action->setData(colour);
            button->setDefaultAction(action);
            connect(action, &QAction::triggered, this, &CMenuColor::OnColorSelected);
            grid->addWidget(button, row, column);
        }
    }
    m_gridAction->setDefaultWidget(m_gridWidget);
    addAction(m_gridAction);
    addSeparator();

    QAction *more = addAction(tr("more color"));
    more->setData(QColor(Qt::transparent));
    connect(more, &QAction::triggered, this, &CMenuColor::OnMoreColor);

    if (m_kind == 1) {
        addSeparator();
        connect(addAction(tr("gradual")), &QAction::triggered, this, &CMenuColor::OnRadient);
        addSeparator();
        connect(addAction(tr("pattern")), &QAction::triggered, this, &CMenuColor::OnPattern);
    }
}

void CMenuColor::OnColorSelected()
{
    // The sender is known only while a signal is being delivered; without an action holding a
    // colour, an invalid QColor is emitted.
    auto *action = qobject_cast<QAction *>(sender());
    QColor colour;
    if (action && action->data().canConvert<QColor>())
        colour = action->data().value<QColor>();
    emit colorSelected(colour);
    // A click on a button inside a widget action does not close the menu by itself.
    hide();
}

void CMenuColor::OnTransprent(QAction *)
{
    hide();
}

void CMenuColor::OnMoreColor()
{
    hide();
    const QColor colour = UserChooser::current().color(nullptr, Qt::white);
    // An invalid colour means no choice, so nothing is emitted and listeners keep what they had.
    if (colour.isValid())
        emit colorSelected(colour);
}

// The fill dialogs live above this menu; the installed factory runs them.
void CMenuColor::OnRadient()
{
    hide();
    // With no factory installed the entry just closes the menu.
    if (DrawingDialogFactory *dialogs = DrawingDialogFactory::current()) {
        const QString text = dialogs->gradientFragment();
        if (!text.isEmpty())
            emit colorSelectedRadient(text);
    }
}

void CMenuColor::OnPattern()
{
    hide();
    if (DrawingDialogFactory *dialogs = DrawingDialogFactory::current()) {
        const QString text = dialogs->patternFragment();
        if (!text.isEmpty())
            emit colorSelectedPattern(text);
    }
}
