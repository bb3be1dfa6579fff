#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QQmlProperty>

// The top buttons beside the front end take the pages' button colour when the
// pages' administrator parameters set it, so that one request serves both.
class TopButtonColour : public QObject
{
    Q_OBJECT
public:
    // page: the front end's root item, which holds "page_btn_color".
    TopButtonColour(QObject *page, const QList<QPushButton *> &buttons, QObject *parent = nullptr);

    static QString styleFor(const QString &colour);

public slots:
    void apply();

private:
    QQmlProperty m_colour;
    QList<QPointer<QPushButton>> m_buttons;
};
