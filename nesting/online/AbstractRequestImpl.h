#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

// A transport of length-prefixed frames to the nesting service. Failures
// come back as texts containing "_err://vnr/", never as exceptions.
class AbstractRequestImpl : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    virtual bool isConnected() const = 0;
    virtual QByteArray connect(const QByteArray &host, const QByteArray &port) = 0;
    virtual QByteArray disconnect() = 0;
    virtual QByteArray request(const QList<QByteArray> &frames, int timeoutMs) = 0;
    virtual QByteArray host() const { return m_host; }
    virtual QByteArray port() const { return m_port; }

protected:
    QByteArray m_host;
    QByteArray m_port;
};
