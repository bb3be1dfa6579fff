#pragma once

#include <QString>

#include "nesting/online/WireJsonDocument.h"

// The parameter object of one request to the nesting service.
class CommandParameter
{
public:
    virtual ~CommandParameter() = default;
    void insert(const QString &key, const WireJsonValue &value) { m_object.insert(key, value); }
    const WireJsonObject &object() const { return m_object; }
    // Empty without members, else the compact text.
    QString toString() const
    {
        if (m_object.isEmpty())
            return QString();
        return QString::fromUtf8(WireJsonDocument(m_object).toJson(WireJsonDocument::Compact));
    }

private:
    WireJsonObject m_object;
};
