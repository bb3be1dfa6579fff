/*
 * Copies a colour property of the QML page onto a set of widget buttons whenever the property's
 * notify signal fires. Construction only connects; the buttons keep their style until the first
 * signal or a direct call.
 */
#include "TopButtonColour.h"

TopButtonColour::TopButtonColour(QObject *page, const QList<QPushButton *> &buttons, QObject *parent)
    : QObject(parent), m_colour(page, QStringLiteral("page_btn_color"))
{
    for (QPushButton *button : buttons)
        m_buttons << button;
    m_colour.connectNotifySignal(this, SLOT(apply()));
}

QString TopButtonColour::styleFor(const QString &colour)
{
    return QStringLiteral("background-color:%1; color: rgb(255,255,255);font-size:16px").arg(colour);
}

void TopButtonColour::apply()
{
    const QString colour = m_colour.read().toString();
    if (colour.isEmpty())
        return;
    // A guarded pointer turns null once its button is deleted.
    for (QPushButton *button : qAsConst(m_buttons)) {
        if (button)
            button->setStyleSheet(styleFor(colour));
    }
}
