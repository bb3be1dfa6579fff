#pragma once

#include <QJsonValue>
#include <QString>

// The back end's reply envelope {"code", "msg", "data"}: code 1 is success,
// anything else (0 when absent or when the text is no JSON object) a refusal.
class BackendReply
{
public:
    static BackendReply parse(const QString &text);

    bool isObject() const { return m_isObject; }
    bool succeeded() const { return m_code == 1; }
    int code() const { return m_code; }
    QString msg() const { return m_msg; }
    QJsonValue data() const { return m_data; }

private:
    bool m_isObject = false;
    int m_code = 0;
    QString m_msg;
    QJsonValue m_data;
};
