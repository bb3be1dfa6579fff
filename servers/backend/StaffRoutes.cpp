/*
 * Logs staff members in: it looks the account up, lets the LoginGuard judge the password, and on a
 * match stores a new token and returns it with the member's menu rights. The store's lock is taken
 * twice, for the lookup and for the token, and is free in between.
 */
#include "servers/backend/StaffRoutes.h"

#include "servers/backend/BackendStore.h"
#include "servers/backend/LoginGuard.h"
#include "servers/backend/PasswordHash.h"
#include "servers/backend/ReplyEnvelope.h"
#include "servers/backend/StaffStore.h"

#include <QDateTime>

namespace {

// In seconds: 30 * 24 * 3600 = 2592000.
const qint64 kTokenLifetime = 30 * 24 * 3600;

} // namespace

void addStaffRoutes(httplib::Server &server, BackendStore &store, std::mutex &storeLock, LoginGuard &guard)
{
    {
        std::lock_guard<std::mutex> lock(storeLock);
        // The tables must exist before the first log-in, since the lookup and addToken() do not
        // create them.
        StaffStore(store.database()).prepare();
    }

    server.Post("/api/user/loginNewN", [&store, &storeLock, &guard](const httplib::Request &request,
                                                                                  httplib::Response &response) {
        const QString account = formParam(request, "account");
        const QString password = formParam(request, "password");
        if (account.isEmpty() || password.isEmpty())
            return sendEnvelope(response, 0, QStringLiteral("Account or password cannot be empty"));
        std::optional<StaffStore::Member> member;
        {
            // Released before the guard runs, so a password check does not hold up other users of
            // the store.
            std::lock_guard<std::mutex> lock(storeLock);
            member = StaffStore(store.database()).memberByAccount(account);
        }
        // An unknown account goes to the guard as well, without a hash, instead of being turned
        // away early.
        const LoginGuard::Result checked = guard.check(
            request.remote_addr, password, member ? std::optional<QString>(member->passwordHash) : std::nullopt);
        if (checked == LoginGuard::BackedOff)
            return sendEnvelope(response, 0, QStringLiteral("Too many failed attempts, please try again later"));
        if (checked == LoginGuard::Busy) {
            response.status = 503;
            return sendEnvelope(response, 0, QStringLiteral("The service is busy, please try again"));
        }
        // One answer for an unknown account and a wrong password.
        if (checked != LoginGuard::Match)
            return sendEnvelope(response, 0, QStringLiteral("Account or password error"));
        // From here member is used without a test, which relies on the guard not answering Match
        // when it got no hash.
        std::lock_guard<std::mutex> lock(storeLock);
        StaffStore staff(store.database());
        const QString token = PasswordHash::randomText(40);
        // The table gets the token's digest; the plain token leaves in this reply and cannot be
        // read back later.
        if (!staff.addToken(member->id, token, QDateTime::currentSecsSinceEpoch() + kTokenLifetime))
            return sendEnvelope(response, 0, QStringLiteral("Login failed"));
        const QJsonObject info{{"id", member->id}, {"token", token}, {"menu_ids", member->menuIds}};
        sendEnvelope(response, 1, QStringLiteral("Logged in successfully"), QJsonObject{{"userinfo", info}});
    });
}
