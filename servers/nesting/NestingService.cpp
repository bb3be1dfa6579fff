/*
 * Turns one request text into one reply text. handle() answers the heartbeat, splits the address
 * into token, share, command and JSON parameters, then lets login through and ties every other
 * command to the account of a stored session. Job commands go on to the queue, whose failures come
 * back as error replies like the local ones. Lasting state is left to the store and the queue; a
 * request changes nothing in this object.
 */
#include "servers/nesting/NestingService.h"

#include "nesting/online/NestingProtocol.h"
#include "nesting/online/WireJsonDocument.h"
#include "servers/nesting/NestingJobQueue.h"
#include "servers/nesting/NestingStore.h"

QByteArray NestingService::error(const char *word, const QString &message)
{
    return QByteArray(nestingprotocol::kErrorMarker) + word + ": " + message.toUtf8();
}

QByteArray NestingService::textReply(const QByteArray &text)
{
    // The text goes between the quotes without escaping, so callers must pass text free of quotes
    // and backslashes, such as hex, base64 or a fixed word.
    return QByteArray(nestingprotocol::kSessionPrefix) + '"' + text + '"';
}

namespace {
// The queue's "word: message" texts as error replies.
QByteArray queueError(const QString &why)
{
    // Only the first colon splits: "state: busy: wait" gives the word "state" and the message
    // "busy: wait". The temporary behind constData() lives until the whole call ends, so the
    // pointer stays valid inside error().
    return NestingService::error(why.section(QLatin1Char(':'), 0, 0).toUtf8().constData(),
                                 why.section(QLatin1Char(':'), 1).trimmed());
}
} // namespace

QByteArray NestingService::handle(const QByteArray &request)
{
    if (request.startsWith("_ssn:///echo?"))
        return textReply(nestingprotocol::kHeartbeat);
    if (!request.startsWith(nestingprotocol::kScheme))
        return error("command", QStringLiteral("unknown request"));

    // vnr://TOKEN@SHARE/COMMAND?PARAMS
    const int schemeLength = int(qstrlen(nestingprotocol::kScheme));
    // The first slash after the scheme ends the address part, so a command may contain slashes
    // itself: T@1/nesting/list? gives token T, share 1 and command nesting/list. The question mark
    // is required even when no parameters follow.
    const int slash = request.indexOf('/', schemeLength);
    const int question = slash < 0 ? -1 : request.indexOf('?', slash);
    if (slash < 0 || question < 0)
        return error("command", QStringLiteral("malformed request"));
    const QByteArray auth = request.mid(schemeLength, slash - schemeLength);
    const QByteArray command = request.mid(slash + 1, question - slash - 1);
    const QByteArray paramText = request.mid(question + 1);
    const int at = auth.indexOf('@');
    const QString token = QString::fromUtf8(at < 0 ? auth : auth.left(at));
    const QString share = at < 0 ? QString() : QString::fromUtf8(auth.mid(at + 1));

    WireJsonObject params;
    if (!paramText.isEmpty()) {
        WireJsonParseError parseError;
        const WireJsonDocument document = WireJsonDocument::fromJson(paramText, &parseError);
        if (parseError.error != WireJsonParseError::NoError || !document.isObject())
            return error("params", QStringLiteral("parameters unreadable (code %1 at %2)")
                                       .arg(parseError.error).arg(parseError.offset));
        params = document.object();
    }
    auto text = [&params](const char *key) { return params.value(QLatin1String(key)).toString(); };

    if (command == "login") {
        const QString account = text("username");
        if (share != text("shr_name") || !m_store->checkPassword(account, text("password"), share))
            return error("auth", QStringLiteral("wrong account or password"));
        const QString newToken = m_store->createSession(account, share);
        if (newToken.isEmpty())
            return error(nestingprotocol::kServiceFaultWords[1], QStringLiteral("no session could be stored"));
        return textReply(newToken.toUtf8());
    }

    // Every other command needs a session of this share.
    const QString account = m_store->sessionAccount(token, share);
    if (account.isEmpty())
        return error("auth", QStringLiteral("not logged in"));

    QString why;
    if (command == "logout") {
        m_store->dropSession(token);
        return textReply("ok");
    }
    if (command == "nesting/create") {
        const QByteArray svg = QByteArray::fromBase64(text("marker_data").toLatin1());
        if (text("job_name").isEmpty() || svg.isEmpty())
            return error("params", QStringLiteral("job_name and marker_data are required"));
        // Checked before create(), so with the default of 16 a seventeenth job is refused without
        // its drawing being handed on.
        if (m_jobs->jobCount(account) >= m_maxJobs)
            return error("limit", QStringLiteral("too many jobs of this account"));
        const QString id = m_jobs->create(account, text("job_name"), svg, &why);
        return id.isEmpty() ? error("params", why) : textReply(id.toUtf8());
    }
    if (command == "nesting/list")
        return QByteArray(nestingprotocol::kSessionPrefix)
            + WireJsonDocument(m_jobs->list(account)).toJson(WireJsonDocument::Compact);
    if (command == "nesting/pickup" || command == "nesting/pickupex") {
        // Both commands fetch the drawing, but only pickup passes collect as true. An empty
        // drawing means failure, with the reason in why.
        const QByteArray svg = m_jobs->result(account, text("jobid"), command == "nesting/pickup", &why);
        if (svg.isEmpty())
            return queueError(why);
        // Replies use the URL-safe base64 alphabet, while marker_data is decoded with the standard
        // one.
        return textReply(svg.toBase64(QByteArray::Base64UrlEncoding));
    }
    if (command == "nesting/move") {
        const WireJsonValue step = params.value(QStringLiteral("move_step"));
        if (!step.isDouble())
            return error("params", QStringLiteral("move_step is required"));
        if (!m_jobs->move(account, text("jobid"), step.toInt(), &why))
            return queueError(why);
        return textReply("ok");
    }
    if (command == "nesting/cancel") {
        if (!m_jobs->cancel(account, text("jobid"), &why))
            return queueError(why);
        return textReply("ok");
    }
    // At most 64 bytes of the command are echoed, which keeps the reply short whatever the request
    // held.
    return error("command", QStringLiteral("unknown command %1").arg(QString::fromUtf8(command.left(64))));
}
