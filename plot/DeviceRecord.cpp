/*
 * Reads typed values from one JSON object. The readers check the JSON type first, so a missing key
 * and a wrong type fall back to the same default.
 */
#include "DeviceRecord.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

DeviceRecord::DeviceRecord(const QJsonObject &object)
    : m_object(object)
{
}

QString DeviceRecord::text(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    return v.isString() ? v.toString() : QString();
}

int DeviceRecord::integer(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    if (!v.isDouble())
        return 0;
    // Checked as a double first, since casting an out-of-range value to int is undefined. 14.0
    // gives 14, while 14.5 gives 0.
    const double d = v.toDouble();
    // A fractional or out-of-range number is no valid integer key.
    if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()
        || d != std::trunc(d))
        return 0;
    return static_cast<int>(d);
}

double DeviceRecord::number(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    return v.isDouble() ? v.toDouble() : 0.0;
}

bool DeviceRecord::flag(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    return v.isBool() && v.toBool();
}

std::optional<bool> DeviceRecord::isPrecut() const
{
    const QString key = QStringLiteral("isprecut");
    if (!m_object.contains(key))
        return std::nullopt;
    // A key that is present with another type counts as false, not as absent.
    return flag(key);
}

std::optional<double> DeviceRecord::numericOverride(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isDouble())
        return v.toDouble();
    // Numbers may also come as text: " 0.5 " gives 0.5. Unreadable text gives 0.0, which still
    // overrides the stored setting.
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    return std::nullopt;
}
