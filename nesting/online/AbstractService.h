#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "nesting/online/SymRequest.h"

struct NestingServiceOptions
{
    Vennor::TcpDeadlines deadlines;
    // The key agreement; the program leaves it off.
    bool keyAgreement = false;
};

// Client side of a session with the nesting service: endpoint, connection
// with retries and liveness check, the optional key agreement, frames and
// split requests, log-in and log-out, error reporting.
class AbstractService : public QObject
{
    Q_OBJECT
public:
    using Options = NestingServiceOptions;

    explicit AbstractService(QWidget *parent = nullptr, const Options &options = Options());
    ~AbstractService() override;

    QByteArray connect(const QByteArray &host, const QByteArray &port);
    QString endpoint(const QByteArray &host, const QByteArray &port) const;
    QByteArray echo();
    // False, with the reason in lastErr(), when no valid key was agreed.
    bool setupSessionKey();
    QByteArray buildRequestUrl(const QByteArray &scheme, const QByteArray &command, const QByteArray &params);
    QByteArray sendFrames(const QByteArray &request, const QByteArray &key, int pieceSize);
    static QByteArray buildFrame(const QByteArray &bytes, const QByteArray &key, bool encipher);
    // Deciphers and uncompresses a reply body under the key; the raw body when that fails.
    QByteArray decodeReply(const QByteArray &body, const QByteArray &key) const;
    void reportError(const QByteArray &reply);
    void disconnectService();
    QByteArray host() const;
    QByteArray port() const;
    int sendBufferSize() const { return m_sendBufferSize; }
    void setSendBufferSize(int size);
    bool hasSessionKey() const { return !m_sessionKey.isEmpty(); }

    // Session key from a shared value: its decimal text padded with "0" to
    // the next multiple of 8 (a full 8 when already a multiple).
    static QByteArray sessionKeyFromShared(const QByteArray &decimal);
    // A text result is a reply of the form _ssn:///"text"; false for anything else.
    static bool textResult(const QByteArray &reply, QByteArray &text);

public slots:
    virtual QByteArray login(const QString &user, const QString &password, const QString &domain);
    virtual QByteArray logout();
    QString token() const { return m_token; }
    QString lastErr() const { return m_lastError; }

protected:
    QWidget *parentWidget() const { return m_parent; }

private:
    // Settings of the "personal" store.
    static int readSendBufferSize();

    SymRequest *m_transport;
    QString m_token;
    QByteArray m_sessionKey;
    QString m_user;
    QString m_password;
    QString m_account;
    QPointer<QWidget> m_parent;
    int m_sendBufferSize;
    QString m_lastError;
    bool m_keyAgreement;
    quint32 m_maxReply;
};
