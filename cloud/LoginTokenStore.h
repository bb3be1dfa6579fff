#pragma once

#include <QObject>
#include <QString>

// The login token of the current user: held in memory and kept in the
// system keyring, so that it never sits in clear in the settings file. Where
// no keyring answers, it lives in memory only, for this run.
class LoginTokenStore : public QObject
{
    Q_OBJECT
public:
    static LoginTokenStore &instance();

    QString token() const;
    // Where the last stored token went: true when the keyring took it.
    bool inKeyring() const { return m_inKeyring; }

    // Takes the token kept by an earlier run, when the keyring has one.
    bool restore(int timeoutMs = 3000);

public slots:
    // Called by the log-in page; the token is usable at once, the keyring
    // copy follows.
    void store(const QString &token);

signals:
    void stored(bool inKeyring);

private:
    explicit LoginTokenStore(QObject *parent = nullptr);

    bool m_inKeyring = false;
};
