/*
 * Holds the nesting mutex for the whole request, so other users of it wait until the reply is in.
 */
#include "nesting/onlinedialog/Worker.h"

#include <QMutexLocker>

#include "nesting/online/InternetNester.h"
#include "nesting/onlinedialog/NestingMutex.h"

void Worker::run()
{
    QMutexLocker locker(&nestingMutex());
    if (!m_client)
        return;
    const QByteArray reply = m_client->list(m_user);
    // An empty reply marks the poll as failed but keeps the earlier list.
    m_lastPollFailed = reply.isEmpty();
    if (!reply.isEmpty() && reply != m_lastJobList)
        m_lastJobList = reply;
}
