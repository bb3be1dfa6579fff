/*
 * Declares a thin owner that hides the transport type behind AbstractRequestImpl.
 */
#pragma once

#include <QObject>

#include <memory>

#include "nesting/online/AbstractRequestImpl.h"
#include "nesting/online/TcpRequestImpl.h"

// Holds the transport of one kind (1: TCP) and forwards to it.
class SymRequest : public QObject
{
    Q_OBJECT
public:
    explicit SymRequest(int kind, const Vennor::TcpRequestImpl::Deadlines &deadlines = {},
                        QObject *parent = nullptr);
    ~SymRequest() override;

    QByteArray connect(const QByteArray &host, const QByteArray &port);
    QByteArray disconnect();
    bool isConnected() const;
    QByteArray request(const QList<QByteArray> &frames, int timeoutMs);
    // A borrowed pointer: it is null for an unsupported kind and dies with this object, so callers
    // must neither delete nor outlive it.
    AbstractRequestImpl *impl() const { return m_impl; }

private:
    AbstractRequestImpl *m_impl = nullptr;
};
