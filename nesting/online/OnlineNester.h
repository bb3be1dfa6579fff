/*
 * Abstract layer that adds the job commands to AbstractService, whose constructors it inherits.
 * Each command declared here is pure virtual, so a concrete client must supply them all; each
 * returns its outcome as a QByteArray.
 */
#pragma once

#include "nesting/online/AbstractService.h"

// The commands of the online nesting service.
class OnlineNester : public AbstractService
{
    Q_OBJECT
public:
    using AbstractService::AbstractService;

public slots:
    virtual QByteArray setServer(const QString &domain, const QString &user, const QString &password,
                                 const QString &server) = 0;
    virtual QByteArray move(const QString &jobId, int step) = 0;
    virtual QByteArray pickup(const QString &jobId) = 0;
    virtual QByteArray pickupex(const QString &jobId) = 0;
    virtual QByteArray cancel(const QString &jobId) = 0;
    virtual QByteArray create(const QString &jobName, const QByteArray &markerData, int jobTime) = 0;
    virtual QByteArray list(const QString &userName) = 0;

protected:
    QString m_userName;
};
