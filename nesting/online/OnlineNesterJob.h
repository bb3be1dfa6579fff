#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

// One job of the online nesting service, as listed and as submitted.
struct OnlineNesterJob
{
    QString title;
    QString subtitle;
    QString jobId;
    QString owner;
    QString position;
    QString estimatedStart;
    QString completePercent;
    QString efficient;
    QString data;
    QString resultFileName;
    QString errorMsg;
    int errorCode = 0;
    QByteArray jobData;
    QString encodedName;
};

Q_DECLARE_METATYPE(OnlineNesterJob)
