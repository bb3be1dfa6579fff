#pragma once

#include "cloud/HttpRequest.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class QNetworkAccessManager;

// What a builder collects, and what its reply handler keeps of it.
struct HttpRequestPrivate
{
    QString url;
    QString body;
    // Kept as typed: QUrlQuery would read "%41" in a value as an escape.
    QList<QPair<QString, QString>> parameters;
    QString charset = QStringLiteral("UTF-8");
    QHash<QString, QString> headers;
    QNetworkAccessManager *networkManager = nullptr;
    bool jsonMode = false;
    bool debug = false;
    bool ownManager = true;
    int transferTimeout = HttpRequest::DefaultTransferTimeout;
    std::function<void(const QString &)> successCallback;
    std::function<void(const QString &, int)> failCallback;
    std::function<void()> completeCallback;
    std::function<void(qint64, qint64)> progressCallback;
};

struct HttpRequestState
{
    std::function<void(const QString &)> successCallback;
    std::function<void(const QString &, int)> failCallback;
    std::function<void()> completeCallback;
    std::function<void(qint64, qint64)> progressCallback;
    bool debug = false;
    bool ownManager = true;
    QString charset;
    QNetworkAccessManager *networkManager = nullptr;
};
