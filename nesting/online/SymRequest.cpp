/*
 * Forwards calls to the transport chosen at construction, and answers for it when there is none.
 */
#include "nesting/online/SymRequest.h"

#include "nesting/online/NestingProtocol.h"

SymRequest::SymRequest(int kind, const Vennor::TcpRequestImpl::Deadlines &deadlines, QObject *parent)
    : QObject(parent)
{
    // Other kinds leave m_impl null: connect() and request() then return marked error text,
    // disconnect() returns nothing and isConnected() is false.
    if (kind == 1)
        m_impl = new Vennor::TcpRequestImpl(deadlines);
}

SymRequest::~SymRequest()
{
    if (m_impl)
        m_impl->disconnect();
    // The transport was created without a parent, so it is deleted here.
    delete m_impl;
}

QByteArray SymRequest::connect(const QByteArray &host, const QByteArray &port)
{
    return m_impl ? m_impl->connect(host, port) : QByteArray(nestingprotocol::kErrorMarker) + "no transport";
}

QByteArray SymRequest::disconnect()
{
    return m_impl ? m_impl->disconnect() : QByteArray();
}

bool SymRequest::isConnected() const
{
    return m_impl && m_impl->isConnected();
}

QByteArray SymRequest::request(const QList<QByteArray> &frames, int timeoutMs)
{
    return m_impl ? m_impl->request(frames, timeoutMs) : QByteArray(nestingprotocol::kErrorMarker) + "no transport";
}
