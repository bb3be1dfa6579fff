#pragma once

#include <QObject>
#include <QString>

// The login tokens of the current user and of a back-office (staff) log-in:
// held in memory and kept in the system keyring under their own keys, so that
// they never sit in clear in the settings file. Where no keyring answers,
// they live in memory only, for this run.
class LoginTokenStore : public QObject
{
    Q_OBJECT
public:
    static LoginTokenStore &instance();

    Q_INVOKABLE QString token() const;
    Q_INVOKABLE QString staffToken() const { return m_staffToken; }
    // Where the last stored token went: true when the keyring took it.
    bool inKeyring() const { return m_inKeyring; }

    // Takes the token kept by an earlier run, when the keyring has one.
    bool restore(int timeoutMs = 3000);

public slots:
    // Called by the log-in page; the token is usable at once, the keyring
    // copy follows.
    void store(const QString &token);
    void storeStaff(const QString &token);

signals:
    void stored(bool inKeyring);

private:
    explicit LoginTokenStore(QObject *parent = nullptr);
    void keep(const QString &key, const QString &token);

    bool m_inKeyring = false;
    QString m_staffToken;
};
