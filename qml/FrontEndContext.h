#pragma once

#include <QString>

class QObject;
class QQmlContext;
class QQuickView;

// The names the pages use, published on the view's root context: "mw" (the
// main window), "view", "databtn" and "databtn1" (the "Data Center" and
// "Design Center" buttons), "tokenStore", and the values "$appVersion",
// "$usertype", "$api", "$publicApi", "$mac", "$admin_id", "$backPath", the
// helper objects "fileupload" and "$tools", and the engine's checked
// thumbnail loader "image://thumbnail/".
struct FrontEndContext
{
    QObject *mainWindow = nullptr;
    QQuickView *view = nullptr;
    QObject *dataCenterButton = nullptr;
    QObject *designCenterButton = nullptr;
    QObject *fileUpload = nullptr;
    QObject *tools = nullptr;
    QString appVersion;
    int userType = 1;
    QString apiBaseUrl;
    QString publicApiUrl;
    QString macAddresses;
    int adminId = 214;

    void publish(QQmlContext *context) const;
};
