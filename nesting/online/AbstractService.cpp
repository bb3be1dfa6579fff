/*
 * Runs a client session with the nesting service: it finds the endpoint, connects with retries,
 * can agree a session key, and exchanges text requests for text replies. Requests go through
 * buildRequestUrl or echo into sendFrames, which cuts them into pieces, frames them, calls the
 * transport and joins the decoded replies. Failures travel as reply texts carrying an error
 * marker, so callers test the text, and reportError turns it into m_lastError and perhaps a
 * message box. Token, account and session key are shared state: the account must be set before a
 * key can be agreed, and login needs a connection for that step.
 */
#include "nesting/online/AbstractService.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRandomGenerator>
#include <QSettings>
#include <QThread>

#include "geometry/WarningPrompter.h"
#include "nesting/online/BigUnsignedInABase.h"
#include "nesting/online/BlowfishCtr.h"
#include "nesting/online/CommandParameter.h"
#include "nesting/online/NestingProtocol.h"
#include "nesting/online/NestingWire.h"
#include "nesting/online/VennorErrors.h"
#include "svg/context/CSVGContext.h"

namespace {

// 10 * 1024 * 1024 bytes, the piece size used when the setting is missing, is not a number or is
// below 1.
const int kDefaultSendBuffer = 10485760;
// Continuation replies fetched for one request at most.
const int kMaxReplyRounds = 65536;

std::unique_ptr<QSettings> personalSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("personal"));
}

// The marker counts anywhere in the reply, not just at its start, because sendFrames may join an
// error text to reply parts already gathered.
bool isError(const QByteArray &reply)
{
    return reply.contains(nestingprotocol::kErrorMarker);
}

QByteArray errorReply(const QByteArray &text)
{
    return QByteArray(nestingprotocol::kErrorMarker) + text;
}

} // namespace

// The transport is a QObject child of this service, which therefore owns it. The frame limit of
// the transport also caps unpacked and joined replies here.
AbstractService::AbstractService(QWidget *parent, const Options &options)
    : QObject(parent), m_transport(new SymRequest(1, options.deadlines, this)), m_parent(parent),
      m_sendBufferSize(readSendBufferSize()), m_keyAgreement(options.keyAgreement),
      m_maxReply(options.deadlines.maxFrame)
{
}

// The transport is still alive here: QObject's destructor deletes children only after this body
// has run.
AbstractService::~AbstractService()
{
    m_transport->disconnect();
}

// Writes the default back when the entry is absent, so the setting can be found and edited. A
// stored 4096 is used as it is; "abc" or 0 gives the default.
int AbstractService::readSendBufferSize()
{
    auto settings = personalSettings();
    settings->beginGroup(QStringLiteral("http"));
    if (!settings->contains(QStringLiteral("send_buffer_size")))
        settings->setValue(QStringLiteral("send_buffer_size"), kDefaultSendBuffer);
    bool ok = false;
    const int size = settings->value(QStringLiteral("send_buffer_size")).toInt(&ok);
    // Below 1 the splitting would never shorten the request.
    return ok && size >= 1 ? size : kDefaultSendBuffer;
}

void AbstractService::setSendBufferSize(int size)
{
    m_sendBufferSize = size >= 1 ? size : kDefaultSendBuffer;
}

// A stored server setting wins over both arguments; they only form the fallback, as in "h" and
// "80" giving "h:80". With an empty host the port argument is ignored too, and the default pair is
// used.
QString AbstractService::endpoint(const QByteArray &host, const QByteArray &port) const
{
    QString fallback = QStringLiteral("%1:%2").arg(QString::fromLatin1(host), QString::fromLatin1(port));
    if (host.isEmpty())
        fallback = QStringLiteral("%1:%2").arg(QString::fromLatin1(nestingprotocol::kDefaultHost))
                       .arg(nestingprotocol::kDefaultPort);
    auto settings = personalSettings();
    return settings->value(QStringLiteral("share/server111"), fallback).toString();
}

QByteArray AbstractService::host() const
{
    return m_transport->impl() ? m_transport->impl()->host() : QByteArray();
}

QByteArray AbstractService::port() const
{
    return m_transport->impl() ? m_transport->impl()->port() : QByteArray();
}

// Returns an empty array on success and the last reply after the final failed attempt, so errors
// are reported once and not per attempt. An endpoint that does not split into exactly two parts at
// ':' throws instead.
QByteArray AbstractService::connect(const QByteArray &host, const QByteArray &port)
{
    const QStringList parts = endpoint(host, port).split(QLatin1Char(':'));
    if (parts.size() != 2)
        BOOST_THROW_EXCEPTION(
            Vennor::AssertionError(QCoreApplication::translate("Vennor", "Invalid Operation")));
    auto settings = CSVGContext::openSettings();
    const int attempts = settings->value(QStringLiteral("network/retry_cout"), 3).toInt();
    QByteArray reply;
    for (int i = 0; i < attempts; ++i) {
        if (m_transport->isConnected()) {
            // An open connection is reused only if it answers the heartbeat. Otherwise it is
            // dropped along with its key, which uses up one attempt: of three, two remain for
            // connecting anew.
            reply = echo();
            if (reply.contains(nestingprotocol::kHeartbeat) && !isError(reply))
                return QByteArray();
            m_transport->disconnect();
            m_sessionKey.clear();
        } else {
            reply = m_transport->connect(parts.at(0).toLatin1(), parts.at(1).toLatin1());
            if (!isError(reply)) {
                // Without an account the key step is skipped here, and login makes up for it once
                // the account is known.
                if (m_keyAgreement && !m_account.isEmpty() && !setupSessionKey()) {
                    // No key, no session: a guessed key would garble every frame.
                    m_transport->disconnect();
                    reply = errorReply("setup: " + m_lastError.toUtf8());
                } else {
                    echo();
                    return QByteArray();
                }
            }
        }
        QThread::msleep(100);
    }
    if (!reply.isEmpty())
        reportError(reply);
    return reply;
}

QByteArray AbstractService::echo()
{
    if (!m_transport->isConnected())
        return QByteArray();
    return sendFrames(QByteArray(nestingprotocol::kEchoRequest), m_sessionKey, m_sendBufferSize);
}

QByteArray AbstractService::sessionKeyFromShared(const QByteArray &decimal)
{
    return NestingWire::sessionKeyFromShared(decimal);
}

// Diffie-Hellman exchange: sends g^secret mod p and raises the service's value to the same secret.
// With p = 23, g = 5 and secret 6, ours is 8; a reply of 19 gives the shared value 2. m_sessionKey
// is assigned only at the end, so a failure leaves it as it was and puts the reason in
// m_lastError.
bool AbstractService::setupSessionKey()
{
    if (!m_keyAgreement || m_account.isEmpty())
        return true;
    try {
        // The private exponent comes from the system's random source.
        const quint64 secret = QRandomGenerator::system()->generate64();
        const BigUnsigned modulus = parseBigUnsigned(nestingprotocol::kModulus);
        const BigUnsigned generator = parseBigUnsigned(nestingprotocol::kGenerator);
        const BigUnsigned exponent(secret);
        const BigUnsigned ours = powerModulo(BigInteger(generator), exponent, modulus);
        const QByteArray request = QByteArray(nestingprotocol::kSetupRequestPrefix)
            + QByteArray::fromStdString(formatBigUnsigned(ours)) + ", account: \"" + m_account.toUtf8() + "\", }";
        // Sent with an empty key, hence unenciphered, as both sides have no common key until this
        // exchange is done.
        const QByteArray reply = sendFrames(request, QByteArray(), m_sendBufferSize);
        const int start = reply.indexOf(nestingprotocol::kSetupReplyMarker);
        const int valueStart = start < 0 ? -1 : start + int(qstrlen(nestingprotocol::kSetupReplyMarker));
        const int end = valueStart < 0 ? -1 : reply.indexOf(',', valueStart);
        // One comparison covers three cases: no marker (-1 and -1), no comma after the value (end
        // is -1) and an empty value (both equal).
        if (isError(reply) || end <= valueStart) {
            m_lastError = QStringLiteral("no public value in the setup reply");
            return false;
        }
        const BigUnsigned theirs = parseBigUnsigned(reply.mid(valueStart, end - valueStart).toStdString());
        // 0, 1 and values not below p give a key anyone can guess.
        if (theirs < BigUnsigned(2) || !(theirs < modulus)) {
            m_lastError = QStringLiteral("invalid public value in the setup reply");
            return false;
        }
        const BigUnsigned shared = powerModulo(BigInteger(theirs), exponent, modulus);
        // The key is derived from the decimal digits of the shared number, not from its bytes.
        m_sessionKey = sessionKeyFromShared(QByteArray::fromStdString(formatBigUnsigned(shared)));
        return true;
    } catch (const std::exception &e) {
        m_lastError = QString::fromUtf8(e.what());
        return false;
    }
}

QByteArray AbstractService::buildFrame(const QByteArray &bytes, const QByteArray &key, bool encipher)
{
    return NestingWire::frame(bytes, key, encipher);
}

// Falls back to the body as received whenever it does not decipher and unpack. That lets the
// transport's own error texts, which are never enciphered, reach isError even while a key is set.
QByteArray AbstractService::decodeReply(const QByteArray &body, const QByteArray &key) const
{
    if (key.isEmpty() || body.isEmpty())
        return body;
    const QByteArray plain = BlowfishCtr::crypt(body, key);
    if (plain.size() < 4)
        return body;
    // qUncompress allocates what the header announces: hold it to the frame cap.
    const quint32 announced = (quint32(uchar(plain[0])) << 24) | (quint32(uchar(plain[1])) << 16)
        | (quint32(uchar(plain[2])) << 8) | uchar(plain[3]);
    if (announced > m_maxReply)
        return body;
    const QByteArray unpacked = qUncompress(plain);
    return unpacked.isEmpty() ? body : unpacked;
}

// Sends the request from its tail to its head and returns the joined reply, or a text with the
// error marker. A piece with more to follow carries the continue prefix; the one without it ends
// the request.
QByteArray AbstractService::sendFrames(const QByteArray &request, const QByteArray &key, int pieceSize)
{
    const int size = pieceSize >= 1 ? pieceSize : kDefaultSendBuffer;
    const bool encipher = !key.isEmpty();
    QByteArray remaining = request;
    QByteArray result;
    bool last = false;
    while (!last) {
        // With 25 bytes and a size of 10, bytes 15-24 go first, then 5-14, both prefixed, and last
        // 0-4 without prefix.
        QByteArray piece = remaining.right(size);
        remaining.chop(piece.size());
        if (!remaining.isEmpty())
            piece.prepend(nestingprotocol::kContinuePrefix);
        else
            last = true;
        const QByteArray frame = buildFrame(piece, key, encipher);
        for (int round = 0;; ++round) {
            if (round >= kMaxReplyRounds)
                return errorReply("frame: the reply does not end");
            // While the reply starts with the continue prefix, the same frame is sent again to
            // fetch the next part.
            QByteArray reply = decodeReply(m_transport->request({frame}, 30000), key);
            const bool error = isError(reply);
            const bool more = !error && reply.startsWith(nestingprotocol::kContinuePrefix);
            reply.replace(nestingprotocol::kContinuePrefix, QByteArray());
            // Parts are prepended because replies, like requests, are put together from the tail.
            // A bare session prefix carries no content and is left out.
            if (reply != nestingprotocol::kSessionPrefix)
                result.prepend(reply);
            // Checked after every part, so the limit holds for the sum over all pieces and rounds,
            // not for single replies.
            if (static_cast<quint32>(result.size()) > m_maxReply)
                return errorReply("frame: the reply exceeds the limit");
            if (error)
                return result;
            if (!more)
                break;
        }
    }
    return result;
}

// Extracts the text between the quotes after the session prefix; inner quotes are kept, and text
// is untouched on false.
bool AbstractService::textResult(const QByteArray &reply, QByteArray &text)
{
    const QByteArray open = QByteArray(nestingprotocol::kSessionPrefix) + '"';
    // The extra 1 demands a closing quote of its own: otherwise a lone opening quote would pass
    // both the start and the end test.
    if (reply.size() < open.size() + 1 || !reply.startsWith(open) || !reply.endsWith('"'))
        return false;
    text = reply.mid(open.size(), reply.size() - open.size() - 1);
    return true;
}

// The text reads scheme, token, "@account" if there is one, then "/command?params"; before login
// the token part is empty. Clearing m_lastError first keeps an older failure from being taken for
// this request's.
QByteArray AbstractService::buildRequestUrl(const QByteArray &scheme, const QByteArray &command,
                                            const QByteArray &params)
{
    QByteArray text = scheme + m_token.toUtf8();
    if (!m_account.isEmpty())
        text += "@" + m_account.toUtf8();
    text += "/" + command + "?" + params;
    m_lastError.clear();
    return sendFrames(text, m_sessionKey, m_sendBufferSize);
}

// Returns the whole reply on success. An empty result means either a reported failure or that a
// token is already held, in which case no request is sent; logout clears the token.
QByteArray AbstractService::login(const QString &user, const QString &password, const QString &domain)
{
    m_user = user;
    m_password = password;
    m_account = domain;
    // The key comes before the login request because that carries the password, and sendFrames
    // enciphers only when given a key.
    if (m_keyAgreement && m_transport->isConnected() && m_sessionKey.isEmpty() && !setupSessionKey()) {
        reportError(errorReply("setup: " + m_lastError.toUtf8()));
        return QByteArray();
    }
    if (!m_token.isEmpty())
        return QByteArray();
    CommandParameter parameter;
    parameter.insert(QStringLiteral("username"), user);
    parameter.insert(QStringLiteral("password"), password);
    parameter.insert(QStringLiteral("shr_name"), domain);
    const QByteArray reply = buildRequestUrl(nestingprotocol::kScheme, "login", parameter.toString().toUtf8());
    QByteArray token;
    if (isError(reply) || !textResult(reply, token) || token.isEmpty()) {
        reportError(isError(reply) ? reply : errorReply("login: no token in the reply"));
        return QByteArray();
    }
    m_token = QString::fromUtf8(token);
    return reply;
}

// The request must be built before the fields are cleared, since it contains the token and
// account. They are cleared whatever the reply says.
QByteArray AbstractService::logout()
{
    const QByteArray reply = buildRequestUrl(nestingprotocol::kScheme, "logout", QByteArray());
    m_user.clear();
    m_password.clear();
    m_account.clear();
    m_token.clear();
    return reply;
}

void AbstractService::reportError(const QByteArray &reply)
{
    if (reply.isEmpty())
        return;
    QString text = QString::fromLocal8Bit(reply);
    text.remove(QLatin1String(nestingprotocol::kErrorMarker));
    text.remove(QLatin1String(nestingprotocol::kSessionPrefix));
    // Drops the leading part up to the first colon: "setup: no public value" leaves " no public
    // value".
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        text.remove(0, colon + 1);
    if (text.isEmpty())
        return;
    m_lastError = text;
    if (!m_parent || !m_parent->isWindow())
        return;
    // Widgets may be used only on the application's main thread, so other threads write to the
    // debug log instead.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        WarningPrompter::current().warning(QCoreApplication::translate("AbstractService", "Network Error"), text);
    else
        qDebug() << text;
}

void AbstractService::disconnectService()
{
    const QByteArray reply = m_transport->disconnect();
    if (isError(reply))
        reportError(reply);
}
