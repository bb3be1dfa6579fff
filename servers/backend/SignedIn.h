#pragma once

#include "servers/backend/BackendStore.h"
#include "servers/backend/ReplyEnvelope.h"

#include <QDateTime>

#include <httplib.h>

#include <functional>
#include <mutex>

using SignedInHandler = std::function<void(qint64 userId, const httplib::Request &request, httplib::Response &response)>;

// A path of the logged-in user: the header "token" must name a live session;
// the handler runs under the store's lock.
inline httplib::Server::Handler signedIn(BackendStore &store, std::mutex &storeLock, SignedInHandler handler)
{
    return [&store, &storeLock, handler](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard<std::mutex> lock(storeLock);
        const auto user = store.userByToken(QString::fromStdString(request.get_header_value("token")),
                                            QDateTime::currentSecsSinceEpoch());
        if (!user)
            return sendEnvelope(response, 401, QStringLiteral("Please login first"));
        handler(user->id, request, response);
    };
}
