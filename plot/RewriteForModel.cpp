#include "RewriteForModel.h"

#include "DeviceRecord.h"

#include <QString>
#include <QStringList>

namespace {

// Replaces every second comma (the one that closes a coordinate pair) by the
// given text, so that each pair after the first becomes a command of its own.
// A part with an odd number of commas keeps its last one; the scan never
// goes back.
void splitPairs(QString &part, const QString &replacement)
{
    int pos = 0;
    for (;;) {
        const int first = part.indexOf(QLatin1Char(','), pos);
        if (first < 0)
            return;
        const int second = part.indexOf(QLatin1Char(','), first + 1);
        if (second < 0)
            return;
        part.replace(second, 1, replacement);
        pos = second + replacement.size();
    }
}

void rewriteModel14(QByteArray &job)
{
    job.replace("SP1;", "SP3;");
    job.replace("PU", "PU;PA");
    job.replace("PD", "PD;PA");
    job.replace("PU;PA;SP3;", "PU;SP3;");
}

void rewriteModel46(QByteArray &job)
{
    QStringList parts = QString::fromUtf8(job).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString &part : parts) {
        if (part.contains(QLatin1String("PU"))) {
            part.replace(QLatin1String("PU"), QLatin1String("U"));
        } else if (part.contains(QLatin1String("PD")) && part.contains(QLatin1Char(','))) {
            part.replace(QLatin1String("PD"), QLatin1String("D"));
            splitPairs(part, QStringLiteral(";D"));
        }
    }
    job = (parts.join(QLatin1Char(';')) + QLatin1Char(';')).toLatin1();
}

void rewriteOther(QByteArray &job)
{
    QStringList parts = QString::fromUtf8(job).mid(10).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString &part : parts) {
        if (part.count(QLatin1Char(',')) > 1)
            splitPairs(part, QStringLiteral(";PD"));
    }
    job = parts.join(QLatin1Char(';')).toLatin1().trimmed();
    if (!job.endsWith(';'))
        job += ';';
}

} // namespace

void rewriteForModel(QByteArray &job, const DeviceRecord &record)
{
    switch (record.id()) {
    case 14:
        rewriteModel14(job);
        break;
    case 46:
        rewriteModel46(job);
        break;
    default:
        rewriteOther(job);
        break;
    }
}
