#include "servers/backend/StaffRoutes.h"

#include "servers/backend/BackendStore.h"
#include "servers/backend/PasswordHash.h"
#include "servers/backend/ReplyEnvelope.h"
#include "servers/backend/StaffStore.h"

#include <QDateTime>

namespace {

const qint64 kTokenLifetime = 30 * 24 * 3600;

} // namespace

void addStaffRoutes(httplib::Server &server, BackendStore &store, std::mutex &storeLock)
{
    {
        std::lock_guard<std::mutex> lock(storeLock);
        StaffStore(store.database()).prepare();
    }

    server.Post("/api/user/loginNewN", [&store, &storeLock](const httplib::Request &request, httplib::Response &response) {
        const QString account = formParam(request, "account");
        const QString password = formParam(request, "password");
        if (account.isEmpty() || password.isEmpty())
            return sendEnvelope(response, 0, QStringLiteral("Account or password cannot be empty"));
        std::lock_guard<std::mutex> lock(storeLock);
        StaffStore staff(store.database());
        const std::optional<StaffStore::Member> member = staff.memberByAccount(account);
        // One answer for an unknown account and a wrong password.
        if (!member || !PasswordHash::verify(password, member->passwordHash))
            return sendEnvelope(response, 0, QStringLiteral("Account or password error"));
        const QString token = PasswordHash::randomText(40);
        if (!staff.addToken(member->id, token, QDateTime::currentSecsSinceEpoch() + kTokenLifetime))
            return sendEnvelope(response, 0, QStringLiteral("Login failed"));
        const QJsonObject info{{"id", member->id}, {"token", token}, {"menu_ids", member->menuIds}};
        sendEnvelope(response, 1, QStringLiteral("Logged in successfully"), QJsonObject{{"userinfo", info}});
    });
}
