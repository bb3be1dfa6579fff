#pragma once

#include "servers/backend/LoginBackoff.h"
#include "servers/backend/PasswordHash.h"
#include "servers/common/WorkPermits.h"

#include <QString>

#include <optional>
#include <string>

// The password check of every log-in: never under the store's lock, as much
// work for an unknown account as for a known one, a few hashes at once, and
// a back-off for an address after its failures.
class LoginGuard
{
public:
    enum Result { Match, NoMatch, Busy, BackedOff };

    LoginGuard() : m_unknownAccountHash(PasswordHash::make(PasswordHash::randomText(16))) {}

    // The stored hash of the account, or nothing for an unknown account.
    Result check(const std::string &address, const QString &password, const std::optional<QString> &storedHash)
    {
        if (!m_backoff.mayTry(address))
            return BackedOff;
        const WorkPermits::Permit permit = m_hashes.tryTake();
        if (!permit)
            return Busy;
        const bool matches = PasswordHash::verify(password, storedHash ? *storedHash : m_unknownAccountHash);
        if (!storedHash || !matches) {
            m_backoff.failed(address);
            return NoMatch;
        }
        m_backoff.succeeded(address);
        return Match;
    }

    // A hash of a signed-in user (changing a password): bounded, no back-off.
    WorkPermits::Permit hashPermit() { return m_hashes.tryTake(); }

private:
    QString m_unknownAccountHash;
    LoginBackoff m_backoff;
    WorkPermits m_hashes{4};
};
