/*
 * Turns reply text into an envelope object, leaving the defaults when it holds no JSON object.
 */
#include "cloud/BackendReply.h"

#include <QJsonDocument>
#include <QJsonObject>

BackendReply BackendReply::parse(const QString &text)
{
    BackendReply reply;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return reply;
    const QJsonObject object = document.object();
    reply.m_isObject = true;
    // Going through QVariant also accepts a code sent as text: "1" becomes 1.
    reply.m_code = object.value(QStringLiteral("code")).toVariant().toInt();
    reply.m_msg = object.value(QStringLiteral("msg")).toString();
    reply.m_data = object.value(QStringLiteral("data"));
    return reply;
}
