/*
 * Sends polygon cases as JSON to a Python process and parses its answer, one text line for each
 * case, so that results can be compared with an independent computation. Tests ask
 * shapelyAvailable first and skip if it says no, because a failed run gives only an empty list.
 */
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPolygonF>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

// Runs the shapely reference script over boolean-operation cases. The
// python3 on PATH may lack shapely; the system one is asked explicitly.
struct OracleResult
{
    // The order of the fields matters: runShapelyOracle fills them by position.
    double area = 0.0;
    int holes = 0;
    int pieces = 0;
};

// One shape: its outer ring first, then its holes.
using OracleShape = QVector<QPolygonF>;

struct OracleCase
{
    QString op; // "union" or "difference"
    QVector<OracleShape> subjects;
    QVector<OracleShape> clips;
};

inline bool shapelyAvailable()
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        return false;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import shapely")});
    // A failed start or a run over 30 seconds counts as not available, as does a failing import.
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Gives [[[x,y],...],...], keeping the outer ring in front of its holes.
inline QJsonArray oracleRings(const OracleShape &shape)
{
    QJsonArray rings;
    for (const QPolygonF &ring : shape) {
        QJsonArray points;
        for (const QPointF &pt : ring)
            points.append(QJsonArray{pt.x(), pt.y()});
        rings.append(points);
    }
    return rings;
}

// Empty on failure.
inline QVector<OracleResult> runShapelyOracle(const QVector<OracleCase> &cases)
{
    QJsonArray input;
    for (const OracleCase &c : cases) {
        QJsonArray subjects, clips;
        for (const OracleShape &s : c.subjects)
            subjects.append(oracleRings(s));
        for (const OracleShape &s : c.clips)
            clips.append(oracleRings(s));
        input.append(QJsonObject{{"op", c.op}, {"subjects", subjects}, {"clips", clips}});
    }
    QProcess p;
    // SHAPELY_ORACLE must be a macro that expands to a string literal, or QStringLiteral does not
    // compile.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(SHAPELY_ORACLE)});
    p.write(QJsonDocument(input).toJson(QJsonDocument::Compact));
    // Signals the end of the input; a script that reads to the end would otherwise wait until the
    // timeout.
    p.closeWriteChannel();
    QVector<OracleResult> results;
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return results;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList f = line.split(' ');
        // One malformed line discards everything, so a result never moves to the wrong case. "12.5
        // 1 2" reads as area 12.5, one hole, two pieces.
        if (f.size() != 3)
            return {};
        results.append({f[0].toDouble(), f[1].toInt(), f[2].toInt()});
    }
    return results;
}
