/*
 * Checks that the login token is kept in the keyring when one answers and in memory when none
 * does, and that it stays out of the settings either way. Each test begins by storing a token, and
 * the keyring's answer decides which of them goes on, while the other skips itself. Both work on
 * the one shared store.
 */
#include "cloud/LoginTokenStore.h"
#include "svg/context/CSVGContext.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Stores a token and waits for the keyring's answer: true when it took it.
bool storeAndWait(const QString &token)
{
    QSignalSpy stored(&LoginTokenStore::instance(), &LoginTokenStore::stored);
    LoginTokenStore::instance().store(token);
    EXPECT_TRUE(stored.wait(10000));
    // False covers a keyring that refused as well as no answer within ten seconds; the latter also
    // fails the test.
    return !stored.isEmpty() && stored.first().first().toBool();
}

bool settingsHold(const QString &text)
{
    // A key whose name contains "token" counts as a hit whatever its value is.
    QSettings settings;
    for (const QString &key : settings.allKeys())
        if (key.contains(QLatin1String("token")) || settings.value(key).toString().contains(text))
            return true;
    return false;
}

TEST(LoginTokenStore, KeyringKeepsTheTokenForTheNextRun)
{
    if (!storeAndWait(QStringLiteral("token-for-the-keyring")))
        GTEST_SKIP() << "no keyring answers here (run through tests/cloud/with-keyring.sh)";
    EXPECT_TRUE(LoginTokenStore::instance().inKeyring());

    // A new run starts with nothing in memory.
    CSVGContext::instance().setLoginToken(QString());
    EXPECT_TRUE(LoginTokenStore::instance().restore());
    EXPECT_EQ(LoginTokenStore::instance().token(), QStringLiteral("token-for-the-keyring"));
    EXPECT_FALSE(settingsHold(QStringLiteral("token-for-the-keyring")));
}

TEST(LoginTokenStore, WithoutKeyringTheTokenStaysInMemoryOnly)
{
    if (storeAndWait(QStringLiteral("token-in-memory")))
        GTEST_SKIP() << "a keyring answers here";
    EXPECT_FALSE(LoginTokenStore::instance().inKeyring());
    EXPECT_EQ(LoginTokenStore::instance().token(), QStringLiteral("token-in-memory"));
    EXPECT_FALSE(settingsHold(QStringLiteral("token-in-memory")));

    QElapsedTimer clock;
    clock.start();
    // Without a keyring, restore() has to give up within five seconds and must not wipe the token
    // already in memory.
    EXPECT_FALSE(LoginTokenStore::instance().restore());
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(LoginTokenStore::instance().token(), QStringLiteral("token-in-memory"));
}

} // namespace
