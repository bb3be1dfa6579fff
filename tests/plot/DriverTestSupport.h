#pragma once

#include "plot/AbstractPlotter.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <vector>

// What a driver tells the job while it runs.
struct DriverRecorder
{
    struct Status
    {
        QString text;
        QColor color;
    };

    explicit DriverRecorder(AbstractPlotter &p)
    {
        QObject::connect(&p, qOverload<int>(&AbstractPlotter::finished), [this](int r) { results << r; });
        QObject::connect(&p, &AbstractPlotter::statusUpdate,
                         [this](const QString &t, const QColor &c) { status.push_back({t, c}); });
    }

    bool said(const QString &text, const QColor &color) const
    {
        for (const Status &s : status)
            if (s.text == text && s.color == color)
                return true;
        return false;
    }
    bool said(const QString &text) const
    {
        for (const Status &s : status)
            if (s.text == text)
                return true;
        return false;
    }

    QList<int> results;
    std::vector<Status> status;
};

// A job of n bytes that holds zero bytes, so nothing may stop at the first.
inline QByteArray jobWithZeros(int n)
{
    QByteArray job(n, '\0');
    for (int i = 0; i < n; ++i)
        job[i] = (i % 17 == 5) ? '\0' : char('A' + i % 23);
    return job;
}
