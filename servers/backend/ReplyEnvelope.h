#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <httplib.h>

// The form field of a request, empty when absent.
inline QString formParam(const httplib::Request &request, const char *name)
{
    return QString::fromStdString(request.get_param_value(name));
}

// "http://" and the host the request was sent to: addresses in replies point back at this server.
inline QString hostBase(const httplib::Request &request)
{
    return QStringLiteral("http://") + QString::fromStdString(request.get_header_value("Host"));
}

// The back end's reply envelope: {"code", "msg", "data"}, code 1 for success.
inline void sendEnvelope(httplib::Response &response, int code, const QString &msg, const QJsonValue &data = QJsonValue())
{
    response.set_content(QJsonDocument(QJsonObject{{"code", code}, {"msg", msg}, {"data", data}})
                             .toJson(QJsonDocument::Compact)
                             .toStdString(),
                         "application/json; charset=utf-8");
}
