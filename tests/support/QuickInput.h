#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// Mouse and keys for QML pages, sent to the window as a user's would be.
namespace QuickInput {

inline QQuickItem *item(QQuickWindow &window, const char *name)
{
    return window.contentItem()->findChild<QQuickItem *>(QLatin1String(name));
}

inline void click(QQuickWindow &window, QQuickItem *target)
{
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Clicks into a text field and types the text over what it held.
inline void type(QQuickWindow &window, QQuickItem *field, const QString &text)
{
    click(window, field);
    field->setProperty("text", QString());
    for (const QChar ch : text)
        QTest::keyClick(&window, ch.toLatin1());
}

} // namespace QuickInput
