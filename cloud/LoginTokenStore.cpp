/*
 * Keeps login tokens in memory and copies them to the system keyring through asynchronous jobs.
 * store() and storeStaff() set the memory copy first and share keep(), whose result arrives later
 * through stored(). restore() instead waits for its answer, and it reads only the user's token,
 * not the staff one.
 */
#include "cloud/LoginTokenStore.h"

#include "svg/context/CSVGContext.h"

#include <QEventLoop>
#include <QTimer>
#include <qt5keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("BRIVANTO");
const QString kKey = QStringLiteral("token");
const QString kStaffKey = QStringLiteral("_token");

} // namespace

LoginTokenStore &LoginTokenStore::instance()
{
    // Not deleted anywhere here, so no destructor runs at program exit.
    static LoginTokenStore *store = new LoginTokenStore;
    return *store;
}

LoginTokenStore::LoginTokenStore(QObject *parent)
    : QObject(parent)
{
}

QString LoginTokenStore::token() const
{
    return CSVGContext::instance().loginToken();
}

void LoginTokenStore::store(const QString &token)
{
    CSVGContext::instance().setLoginToken(token);
    keep(kKey, token);
}

void LoginTokenStore::storeStaff(const QString &token)
{
    m_staffToken = token;
    keep(kStaffKey, token);
}

void LoginTokenStore::keep(const QString &key, const QString &token)
{
    // One flag serves both tokens; it stays false until a keyring job succeeds.
    m_inKeyring = false;
    auto *job = new QKeychain::WritePasswordJob(kService, this);
    job->setAutoDelete(true);
    // Never the plain-text file that some back ends fall back to.
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(token);
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job *finished) {
        m_inKeyring = finished->error() == QKeychain::NoError;
        if (!m_inKeyring)
            qDebug().noquote() << "No keyring took the login token; it is kept in memory only:"
                               << finished->errorString();
        emit stored(m_inKeyring);
    });
    job->start();
}

bool LoginTokenStore::restore(int timeoutMs)
{
    auto *job = new QKeychain::ReadPasswordJob(kService, this);
    // The result is read after the loop, so the job must not delete itself on finishing.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(kKey);
    QEventLoop loop;
    bool done = false;
    // With loop as the receiver the connection ends with it, so a late answer cannot touch these
    // locals.
    connect(job, &QKeychain::Job::finished, &loop, [&]() {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // If the job finished inside start(), quit() came too early and exec() would wait for the
    // time-out.
    if (!done)
        loop.exec();
    const bool found = done && job->error() == QKeychain::NoError && !job->textData().isEmpty();
    if (found) {
        // Set directly, not through store(), which would write the token back to the keyring.
        CSVGContext::instance().setLoginToken(job->textData());
        m_inKeyring = true;
    }
    // A keyring that never answered may still finish later: let the job go then.
    if (done)
        job->deleteLater();
    else
        job->setAutoDelete(true);
    return found;
}
