/*
 * Declares the networked implementation of the OnlineNester commands, with static helpers for
 * turning reply text into OnlineNesterJob values and for quoting request text. The helpers need no
 * instance and therefore no connection. The job commands take plain arguments and return a
 * QByteArray, while call() accepts scheme, command and params as separate byte strings and adds a
 * success flag to the reply.
 */
#pragma once

#include <QList>

#include "nesting/online/OnlineNester.h"
#include "nesting/online/OnlineNesterJob.h"
#include "nesting/online/WireJsonDocument.h"

// The online nesting client: each command connects, sends one request and
// disconnects again.
class InternetNester : public OnlineNester
{
    Q_OBJECT
public:
    // success starts out false, so a result counts as failed until it is explicitly marked.
    struct CallResult
    {
        QByteArray reply;
        bool success = false;
    };

    explicit InternetNester(QWidget *parent = nullptr, const Options &options = Options());

    static QList<OnlineNesterJob> parseJobList(const QByteArray &text);
    static OnlineNesterJob parseJob(const WireJsonObject &object);
    static void decodeJobName(OnlineNesterJob &job);
    // A text written into a request as the writer writes strings, quotation marks included.
    static QByteArray quoted(const QString &text);

public slots:
    // login() overrides a base above OnlineNester, which does not declare it.
    QByteArray login(const QString &user, const QString &password, const QString &domain) override;
    QByteArray setServer(const QString &domain, const QString &user, const QString &password,
                         const QString &server) override;
    QByteArray move(const QString &jobId, int step) override;
    QByteArray pickup(const QString &jobId) override;
    QByteArray pickupex(const QString &jobId) override;
    QByteArray cancel(const QString &jobId) override;
    QByteArray create(const QString &jobName, const QByteArray &markerData, int jobTime) override;
    QByteArray list(const QString &userName) override;
    CallResult call(const QByteArray &scheme, const QByteArray &command, const QByteArray &params);

private:
    QByteArray pickupCommand(const QByteArray &command, const QString &jobId);
};
