/*
 * Cuts one tall picture into rows and offers each row as a button in a pop-up menu. The row number
 * travels as action data from buildMenu() to OnSelected(), which emits it as the chosen index.
 */
#include "app/CMenuCombox.h"

#include "app/AppResources.h"

#include <QGridLayout>
#include <QPixmap>
#include <QToolButton>
#include <QWidgetAction>

CMenuCombox::CMenuCombox() = default;

QString CMenuCombox::pictureFor(int kind)
{
    // Has to come before the returned path is used, as the pictures are read from the
    // application's resources.
    ensureAppResources();
    if (kind == 0)
        return QStringLiteral(":/images/linewidth.png");
    if (kind == 1)
        return QStringLiteral(":/images/linetype.png");
    return QString();
}

// Meant to run once for a menu: each call adds another list below the earlier one. A kind without
// a picture adds an empty list.
void CMenuCombox::buildMenu(int kind)
{
    m_listAction = new QWidgetAction(this);
    m_listWidget = new QWidget(this);
    auto *grid = new QGridLayout(m_listWidget);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(5);
    const QString name = pictureFor(kind);
    if (!name.isEmpty()) {
        const QPixmap picture(name);
        // Whole rows only: a height of 110 gives 5 rows and drops the last 10 pixels, and a
        // picture that failed to load has height 0 and gives none.
        const int rows = picture.height() / RowHeight;
        for (int i = 0; i < rows; ++i) {
            const QIcon icon(picture.copy(0, RowHeight * i, 80, RowHeight));
            auto *button = new QToolButton(m_listWidget);
            button->setFixedSize(80, RowHeight);
            button->setIconSize(QSize(80, RowHeight));
            button->setAutoRaise(true);
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            auto *action = new QAction(icon, QString(), button);
            action->setData(i);
            button->setDefaultAction(action);
            connect(action, &QAction::triggered, this, &CMenuCombox::OnSelected);
            grid->addWidget(button, i, 0);
        }
    }
    m_listAction->setDefaultWidget(m_listWidget);
    addAction(m_listAction);
}

void CMenuCombox::OnSelected()
{
    auto *action = qobject_cast<QAction *>(sender());
    bool ok = false;
    int index = action ? action->data().toInt(&ok) : 0;
    // Without a sending action, or with data that is no number, the first row is reported.
    if (!ok)
        index = 0;
    emit OnSelect(index);
    hide();
}
