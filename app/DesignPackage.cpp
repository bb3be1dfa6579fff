/*
 * Turns SVG bytes into a package string and one line of a design table into a record, and screens
 * codes. readTable gives raw lines, header included, while record takes a single line; no state is
 * kept between calls.
 */
#include "app/DesignPackage.h"

#include <QFile>
#include <QRandomGenerator>

namespace DesignPackage {

QByteArray build(const QByteArray &svgUtf8)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QByteArray package;
    // bounded(52) yields 0 to 51, one index for each letter, so the array's closing null is never
    // picked.
    for (int i = 0; i < 10; ++i)
        package += letters[QRandomGenerator::global()->bounded(52)];
    return package + svgUtf8.toBase64() + '\n';
}

QJsonObject record(const QString &line)
{
    static const char *const keys[] = {"code",   "type1",  "type2",  "brand1", "brand2",    "series1",   "series2",
                                       "model1", "model2", "year1",  "year2",  "submodel1", "submodel2", "images"};
    const QStringList fields = line.split(QLatin1Char(','));
    if (fields.value(0).isEmpty())
        return {};
    QJsonObject result;
    // value(i) gives an empty string past the last field, so a short line still yields all
    // fourteen keys.
    for (int i = 0; i < 14; ++i)
        result.insert(QLatin1String(keys[i]), fields.value(i));
    return result;
}

bool isSafeCode(const QString &code)
{
    return !code.isEmpty() && !code.contains(QLatin1Char('/')) && !code.contains(QLatin1Char('\\'))
           && !code.contains(QLatin1String("..")) && !code.contains(QLatin1Char('\0'));
}

QStringList readTable(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

} // namespace DesignPackage
