#pragma once

#include "ShapelyOracle.h"

// Runs the offsetting reference script: one JSON object per case in, one
// line of numbers per case out. Empty on failure.
inline QJsonArray oracleRing(const QPolygonF &ring)
{
    QJsonArray points;
    for (const QPointF &pt : ring)
        points.append(QJsonArray{pt.x(), pt.y()});
    return points;
}

inline QVector<QVector<double>> runOffsetOracle(const QJsonArray &cases)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(OFFSET_ORACLE)});
    p.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
    p.closeWriteChannel();
    QVector<QVector<double>> rows;
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return rows;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        QVector<double> row;
        for (const QString &field : line.split(' '))
            row.append(field.toDouble());
        rows.append(row);
    }
    if (rows.size() != cases.size())
        rows.clear();
    return rows;
}
