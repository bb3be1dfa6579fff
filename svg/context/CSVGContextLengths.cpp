/*
 * Turns a length in millimetres into text, in inches for unit 1: 50.8 with two decimals gives
 * "2.00 in".
 */
#include "CSVGContext.h"

QString CSVGContext::lengthText(double millimetres, bool withoutUnit, int unit, int decimals)
{
    const double value = unit == 1 ? millimetres / 25.4 : millimetres;
    const QString word = withoutUnit ? QString() : (unit == 1 ? QStringLiteral("in") : QStringLiteral("mm"));
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', decimals), word);
}
